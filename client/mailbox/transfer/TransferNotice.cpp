/*
 * Hands notice texts to the main window through its message queue and swaps the frames of a
 * dialog's icon, loaded from files on disk.
 */
#include "client/mailbox/transfer/TransferNotice.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "client/shell/Drelo1App.h"
#include "client/shell/session/SessionMessages.h"
#include "platform/mfc/LoadImage.h"
#include "platform/win32/Gbk.h"

namespace transfer {

namespace {
constexpr size_t kMaxNoticeBytes = 1024;
}

void postNotice(const char* text) {
    CWnd* frame = theApp.m_pMainWnd;
    if (!text || !frame || !::IsWindow(frame->GetSafeHwnd()))
        return;
    // A copy of its own: the main window may be busy with this thread's end.
    const std::string_view whole = text;
    // Cuts at a whole GBK character, so a text over 1024 bytes may end a byte sooner.
    const size_t n = vplat::gbkSafeCut(whole, kMaxNoticeBytes);
    char* copy = new char[n + 1];
    std::memcpy(copy, whole.data(), n);
    copy[n] = '\0';
    // Once posted, the copy belongs to the message's receiver; only a failed post frees it here.
    if (!::PostMessageA(frame->GetSafeHwnd(), WM_SESSIONNOTICE, reinterpret_cast<WPARAM>(copy), 0))
        delete[] copy;
}

bool showIconFrame(HWND dialog, int staticId, const char* folder, int index, HICON* held) {
    char name[96];
    std::snprintf(name, sizeof name, "resource\\%s\\%d.ico", folder, index);
    auto icon =
        static_cast<HICON>(::LoadImageA(nullptr, name, IMAGE_ICON, 64, 64, LR_LOADFROMFILE));
    if (!icon)
        return false;
    ::SendMessageA(::GetDlgItem(dialog, staticId), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    // Destroyed only now, when the static already shows the new icon.
    if (*held)
        ::DestroyIcon(*held);
    *held = icon;
    return true;
}

}  // namespace transfer
