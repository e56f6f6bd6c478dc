// The compose window's attach command: a picture is converted by the
// converter in the program folder and attached; any other file is printed
// to the virtual printer, whose file comes back through the hand-over.
#include <strings.h>

#include <array>
#include <cstring>

#include "client/mailbox/compose/ComposePageView.h"
#include "client/mailbox/compose/PrinterRoutines.h"
#include "client/mailbox/compose/SafeArrayWrapper.h"
#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/mailbox/store/FaxRecords.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/SysConfig.h"
#include "foundation/core/Log.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/shell/Shell.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Process.h"

namespace {

constexpr const char* kFilter =
    "All Files (*.*)|*.*|Tif Files(*.tif)|*.tif|Bmp Files(*.bmp)|*.bmp|PCX Files(*.pcx)|*.pcx|"
    "JPEG Files(*.jpg)|*.jpg|GIF Files(*.gif)|*.gif|MIFF Files(*.miff)|*.miff|EPS "
    "Files(*.eps)|*.eps|WMF Files(*.wmf)|*.wmf|Txt Files(*.txt)|*.txt|Word Files(*.doc)|*.doc|"
    "Excel Files(*.xls)|*.xls|Html Files(*.html)|*.html||";
constexpr DWORD kConverterWaitMs = 10000;
constexpr const char* kNoConverter = "没有发现转换程序";
constexpr const char* kNotSupported = "该版本不支持该格式文件的发送";

bool endsWithNoCase(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

// Known by the end of the path alone, as the converter's callers always did:
// "gif" without a dot counts too.
bool isPicture(const std::string& path) {
    for (const char* tail : {"bmp", "tif", "jpg", "gif", "ico", "jpeg", "jng", "png"})
        if (endsWithNoCase(path, tail))
            return true;
    return false;
}

bool sameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

void CSendFaxFrm::OnAddAttachFile() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path(dialog.GetPathName());
    if (path.empty())
        return;
    if (isPicture(path))
        AttachPicture(path);
    else
        PrintDocument(path);
}

// "<temp>\a.jpg.tif", or "<temp>\a.jpg(2).tif" while the name is attached
// here already: a conversion never writes over an attachment.
std::string CSendFaxFrm::ConverterTarget(const std::string& path) {
    const std::string folder = std::string(theApp.getAppDirectory()) + "\\temp";
    if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(folder.c_str(), nullptr);
    const std::string name = FaxRecords::lastName(path);
    const std::vector<AttachEntry> attached = m_subjectBar.GetAttachFiles();
    const auto isAttached = [&](const std::string& candidate) {
        for (const AttachEntry& entry : attached)
            if (sameName(entry.path, candidate))
                return true;
        return false;
    };
    std::string target = folder + "\\" + name + ".tif";
    for (int n = 2; isAttached(target); ++n)
        target = folder + "\\" + name + "(" + std::to_string(n) + ").tif";
    return target;
}

void CSendFaxFrm::AttachPicture(const std::string& path) {
    const std::string target = ConverterTarget(path);
    if (RunConverter(path, target) != 1) {
        AfxMessageBox(kNotSupported);
        return;
    }
    if (!m_subjectBar.AddAttachFile(target.c_str(), 0))
        return;
    if (ComposePageView* view = pageView())
        view->OpenFile(target.c_str());
    m_modified = 1;
}

// The paths go to the converter as arguments of their own, so that no text
// of a name is ever read as part of a command.
int CSendFaxFrm::RunConverter(const std::string& source, const std::string& target) {
    const std::string program = std::string(theApp.getAppDirectory()) + "\\brasko.exe";
    HANDLE process = vplat::createProcess(program, {source, target});
    if (!process) {
        AfxMessageBox(kNoConverter);
        return 0;
    }
    int result = 0;
    if (WaitForSingleObject(process, kConverterWaitMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        result = GetExitCodeProcess(process, &code) && code == 1 ? 1 : 0;
    } else {
        cpLog(LOG_WARNING, "converter of %s did not end in time", source.c_str());
        TerminateProcess(process, static_cast<UINT>(-1));
    }
    CloseHandle(process);
    return result;
}

void CSendFaxFrm::PrintDocument(const std::string& path) {
    const std::string virtualPrinter = SysConfig::getInstance()->getPrinterName();
    std::array<char, 128> current{};
    DWORD size = static_cast<DWORD>(current.size());
    if (!GetDefaultPrinterName(current.data(), &size)) {
        AfxMessageBox("get default printer failed");
        return;
    }
    // A print whose file has not come back yet made the virtual printer the
    // default: the printer saved then is the one to restore.
    if (m_savedPrinter.empty() || !sameName(current.data(), virtualPrinter))
        m_savedPrinter = current.data();
    if (!sameName(m_savedPrinter, virtualPrinter)) {
        while (!SetDefaultPrinterName(virtualPrinter.c_str()))
            if (AfxMessageBox("set default printer[Lorvane] failed , try....", MB_YESNO) != IDYES)
                return;
    }
    if (PrintByScript(path))
        return;
    const auto shown = reinterpret_cast<intptr_t>(
        ShellExecuteA(m_hWnd, "print", path.c_str(), nullptr, nullptr, SW_HIDE));
    if (shown > 32)
        return;
    AfxMessageBox(("打印失败，可能文件" + path + "不能打印!").c_str());
    if (!sameName(m_savedPrinter, virtualPrinter))
        SetDefaultPrinterName(m_savedPrinter.c_str());
    m_savedPrinter.clear();
}

// The script's print_main with the document's path as its one argument.
bool CSendFaxFrm::PrintByScript(const std::string& path) {
    CSafeArrayWrapper args;
    VARIANT document;
    document.vt = VT_BSTR;
    document.bstrVal = path;
    VARIANT result;
    if (!args.Create(VT_VARIANT, 0, 1) || !args.PutElement(0, &document))
        return false;
    SAFEARRAY* array = args.GetArray();
    if (!m_ScriptObj.RunProcedure("print_main", &array, &result)) {
        cpLog(LOG_WARNING, "print_main of %s failed: %s", path.c_str(),
              m_ScriptObj.GetErrorString());
        return false;
    }
    cpLog(LOG_INFO, " m_ScriptObj.RunProcedure , return<%s>", result.bstrVal.c_str());
    return true;
}
