/*
 * Gives the settings pages their shared text and check helpers. They keep no state of their own;
 * the edition test reads the configuration anew at each call.
 */
#include "client/shell/settings/SettingsText.h"

#include <cstdint>

#include "client/shell/SysConfig.h"
#include "platform/win32/Gbk.h"

namespace settings {

const char* const kPairBarRefusal = "输入的内容不能包含字符“|”，请重新输入！";

std::string loadText(UINT id) {
    const char* text = vplat::mfc::findString(id);
    return text ? text : "";
}

bool editionIs(std::initializer_list<const char*> names) {
    const std::string edition = SysConfig::getInstance()->getName();
    for (const char* name : names) {
        if (vplat::gbkEqualsNoCase(edition, name))
            return true;
    }
    return false;
}

int invokeIdOf(HWND window) {
    // Where handles are wider than int, the upper bits are dropped. Comparisons hold because
    // sender and receiver shorten the handle in the same way.
    return static_cast<int>(reinterpret_cast<intptr_t>(window));
}

bool holdsPairBar(std::string_view text) {
    return text.find('|') != std::string_view::npos;
}

void DDV_NoPairBar(CDataExchange* dx, const CString& value) {
    // Nothing is checked while values go to the controls, nor after an earlier failure, so the
    // user sees one refusal at a time.
    if (!dx->m_bSaveAndValidate || dx->m_bFailed || !holdsPairBar(value.str()))
        return;
    AfxMessageBox(kPairBarRefusal, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> entries;
    size_t start = 0;
    // For "a,,b" the ranges are 0-1, 2-2 and 3-4: the empty middle one is skipped, giving "a" and
    // "b". An empty list runs the loop once and adds nothing.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        if (end > start)
            entries.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::string joinList(const std::vector<std::string>& entries) {
    std::string list;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            list += ',';
        list += entries[i];
    }
    return list;
}

}  // namespace settings
