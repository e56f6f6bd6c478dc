// The client's start-up: one instance runs the main window; a later one
// hands its file over and ends. Steps run in a fixed order because each
// reads what the one before it loaded.
#include <strings.h>

#include <cstring>

#include "client/addressbook/AddressIndex.h"
#include "client/resources/FrameIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/FaultHandlers.h"
#include "client/shell/FaxServerTable.h"
#include "client/shell/HandOver.h"
#include "client/shell/ProxyConfig.h"
#include "client/shell/SealedPassword.h"
#include "client/shell/SysConfig.h"
#include "foundation/core/Log.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/Resources.h"
#include "platform/net/Sockets.h"
#include "platform/shell/Shell.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Registry.h"

namespace {

constexpr const char* kBrowserButtonKey =
    "Software\\Microsoft\\Internet Explorer\\Extensions\\{5A1C7E42-9B3D-4c8e-A2F6-81D04B7E93C5}";
constexpr UINT kComposeTitles[] = {IDS_COMPOSE_TITLE, IDS_EDIT_TITLE, IDS_FORWARD_TITLE,
                                   IDS_REPLY_TITLE};

std::string loadString(UINT id) {
    const char* text = vplat::mfc::findString(id);
    return text ? text : "";
}

void showMessage(const char* text) {
    AfxMessageBox(text, MB_OK);
}

// Ends the process with code 0 on the spot; destructors of objects still on the stack do not run.
[[noreturn]] void endProcess() {
    ::ExitProcess(0);
}

// The arguments after the program's own path.
std::vector<std::string> fileArguments() {
    std::vector<std::string> args = vplat::commandLineArgs();
    if (!args.empty())
        args.erase(args.begin());
    return args;
}

std::string dataDirectory() {
    std::string directory;
    CAccountHelp::getInstance()->getAccountDirectory(directory);
    return directory;
}

// The window a later instance hands its file to: a compose window first.
HWND findComposeWindow() {
    // The order of kComposeTitles decides which window gets the file when several are open.
    for (UINT id : kComposeTitles)
        if (HWND found = ::FindWindowA(nullptr, loadString(id).c_str()))
            return found;
    return nullptr;
}

// The classes of the single-document template, found by name: the mailbox's
// document and folder tree stand in for themselves once they are linked.
const CRuntimeClass* documentClass() {
    // FromName gives null when no class of that name is linked; plain CDocument then keeps the
    // template usable.
    const CRuntimeClass* cls = CRuntimeClass::FromName("CDrelo1Doc");
    return cls ? cls : RUNTIME_CLASS(CDocument);
}

}  // namespace

// A failed or finished start-up ends the process here instead of returning FALSE to MFC.
BOOL CDrelo1App::InitInstance() {
    if (startUp())
        return TRUE;
    endProcess();
}

// Runs the start-up in order and returns false when this process should end: the stores did not
// load, a running instance was found, the list could not be opened or no main window came up.
bool CDrelo1App::startUp() {
    createSingleInstanceMutex();
    vplat::net::WSADATA winsock{};
    vplat::net::WSAStartup(0x0202, &winsock);
    installFaultHandlers();
    SetRegistryKey("VELMORA");
    std::string folder;
    CDrelo1App::splitPath(vplat::commandLineArgs().at(0).c_str(), &folder, nullptr);
    // A program path without a drive counts as relative, and the current directory takes its
    // place: started as "velmora.exe" in D:\fax, the folder becomes D:\fax.
    if (folder.find(':') == std::string::npos) {
        char current[256] = {};
        ::GetCurrentDirectoryA(sizeof current, current);
        folder = current;
    }
    setAppDirectory(folder.c_str());
    ::SetCurrentDirectoryA(folder.back() == '\\' ? folder.c_str() : (folder + "\\").c_str());
    setCurAccountPath("");
    // Must follow setAppDirectory, because proxy.cfg is looked for under getAppDirectory().
    if (!loadStores())
        return false;
    setOnline(0);
    setNetFaxNo("");
    setNetFaxFlag("");
    cpLogSetPriority(10);
    cpLog(LOG_NOTICE, "VELMORA3.8 Compiled at %s %s", __DATE__, __TIME__);
    cpLog(LOG_INFO, "CurDir:[%s]", getAppDirectory());
    CAccountHelp::getInstance()->checkAccountDirectory(getAppDirectory());
    if (!registerAppMessage())
        cpLog(LOG_INFO, "RegisterWindowMessage , Failed");
    cpLog(LOG_INFO, "ExeFileName:[%s]", "velmora.exe");
    const std::vector<std::string> args = fileArguments();
    // Asked only after the stores are loaded, since the hand-over needs the account's data
    // directory and the window title from SysConfig.
    if (isAlreadyRunning()) {
        handOverToRunningInstance(args);
        return false;
    }
    // May not return: when the updater starts, the process ends before a file is taken over or a
    // window opened.
    startUpdaterIfWaiting();
    std::string document;
    // Only ListFailed stops the start. After CopyFailed the window still opens, with the source
    // path in document.
    if (!args.empty() && handover::takeOverFile(args, getAppDirectory(), dataDirectory(),
                                                &document) == handover::TakeOver::ListFailed) {
        showMessage("open temp file failed!");
        return false;
    }
    if (!openMainWindow(document))
        return false;
    // Posted only once the main window exists to receive it; the value 1 is the same one a later
    // instance sends when it finds no compose window.
    if (!document.empty())
        ::PostMessageA(HWND_BROADCAST, getRegisteredMessage(), 1, 0);
    cpLog(LOG_INFO, "end");
    registerBrowserButton();
    return true;
}

// Both message functions are set before anything is loaded, because reading the proxy settings can
// already raise a password notice, which would otherwise reach only the log.
bool CDrelo1App::loadStores() {
    CAccountHelp::setMessageBox(showMessage);
    // A stored password that does not open here is the user's to know of.
    setPasswordNotice(showMessage);
    CAccountHelp* store = CAccountHelp::getInstance();
    AddressIndex::getInstance()->load();
    SysConfig* config = SysConfig::getInstance();
    // A failure is only logged at this point; the isLoaded() test further down turns it into a
    // message and a false result.
    if (!config->load())
        cpLog(LOG_INFO, "open config.xml failed");
    // The one call at start-up: read() appends its pairs to the settings.
    CProxyConfig::getInstance()->read();
    store->ensureFolders(loadString(IDS_LANGUAGE).c_str());
    config->loadFaxServers();
    faxServerTable().currentIndex = config->pickCurrentServer();
    setGjFlag(0);
    // isLoaded() comes first so that checkIntegrity() is not run on a configuration that did not
    // load. Either failure shows the same message.
    if (!config->isLoaded() || !config->checkIntegrity()) {
        showMessage(loadString(IDS_CONFIG_INVALID).c_str());
        return false;
    }
    return true;
}

void CDrelo1App::startUpdaterIfWaiting() {
    cpLog(LOG_DEBUG, "check NeedUpdate");
    if (!CAccountHelp::getInstance()->needUpdate())
        return;
    cpLog(LOG_DEBUG, "start vormick....");
    const std::string folder = getAppDirectory();
    const std::string waiting = folder + "\\Vormick_new.exe";
    const std::string updater = folder + "\\Vormick.exe";
    // The && chain deletes the waiting file only after it was copied over the old updater; if the
    // copy fails, it stays for the next start and the existing Vormick.exe is run.
    if (::GetFileAttributesA(waiting.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ::CopyFileA(waiting.c_str(), updater.c_str(), FALSE))
        ::DeleteFileA(waiting.c_str());
    // ShellExecute reports success by a value above 32. A result of 2, file not found, therefore
    // falls through to the warning and a normal start.
    const auto started = reinterpret_cast<intptr_t>(
        ::ShellExecuteA(nullptr, "open", updater.c_str(), folder.c_str(), nullptr, SW_SHOWNORMAL));
    if (started > 32)
        endProcess();
    // A missing or broken updater must not stop every start.
    cpLog(LOG_WARNING, "updater not started (%ld), normal start", static_cast<long>(started));
}

// Three outcomes: an open compose window gets the file, otherwise the main window is told of it,
// and with neither window the file is not taken over.
void CDrelo1App::handOverToRunningInstance(const std::vector<std::string>& args) {
    cpLog(LOG_INFO, "VELMORA is Active");
    if (args.empty())
        return;
    const std::string data = dataDirectory();
    if (HWND compose = findComposeWindow()) {
        cpLog(LOG_INFO, "add file:[%s]", args[0].c_str());
        // Only the value 2 carries a window: the broadcast reaches all top-level windows, and
        // lParam names the compose window it is meant for. The list is written before the post, so
        // the entry is there when the message arrives.
        if (handover::takeOverFile(args, getAppDirectory(), data, nullptr) ==
            handover::TakeOver::ListFailed)
            showMessage("open temp file failed!");
        else
            ::PostMessageA(HWND_BROADCAST, getRegisteredMessage(), 2,
                           static_cast<LPARAM>(reinterpret_cast<intptr_t>(compose)));
        return;
    }
    if (!::FindWindowA(nullptr, SysConfig::getInstance()->getTitle().c_str()))
        return;
    cpLog(LOG_INFO, "append File ...[%s]", handover::listPath(data).c_str());
    if (handover::takeOverFile(args, getAppDirectory(), data, nullptr) ==
        handover::TakeOver::ListFailed)
        showMessage("open temp file failed!");
    else
        ::PostMessageA(HWND_BROADCAST, getRegisteredMessage(), 1, 0);
}

// Needs CMainFrame to be linked in, as it is found by name; without it the result is false before
// a template is made.
bool CDrelo1App::openMainWindow(const std::string& document) {
    const CRuntimeClass* frameClass = CRuntimeClass::FromName("CMainFrame");
    if (!frameClass)
        return false;
    auto* docTemplate = new CSingleDocTemplate(IDR_MAINFRAME, documentClass(), frameClass,
                                               CRuntimeClass::FromName("CLeftView"));
    // From here the application owns the template and deletes it.
    AddDocTemplate(docTemplate);
    cpLog(LOG_INFO, "begin parseCommandLine");
    cpLog(LOG_INFO, "begin ProcessShellCommand");
    // A file that is no image opens no document; the window then opens
    // empty rather than not at all.
    CDocument* doc = document.empty() ? nullptr : OpenDocumentFile(document.c_str());
    // Null makes the template create an empty document along with its frame, which also covers a
    // start without a file.
    if (!doc)
        doc = docTemplate->OpenDocumentFile(nullptr);
    // Opening the document is what creates the frame and sets m_pMainWnd, so both are checked
    // before the window is shown.
    if (!doc || !m_pMainWnd) {
        cpLog(LOG_ERR, "main window not created");
        return false;
    }
    cpLog(LOG_INFO, "begin ShowWindow");
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    return true;
}

// Rewrites the values at each normal start, so the button follows the program when its folder
// changes. Writing below HKEY_LOCAL_MACHINE usually needs administrator rights; when the key
// cannot be opened, the start goes on without the button.
void CDrelo1App::registerBrowserButton() {
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBrowserButtonKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::string program = vplat::commandLineArgs().at(0);
    const std::string icon = program + ",128";
    const std::pair<const char*, std::string> values[] = {
        {"CLSID", "{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}"},
        {"Default Visible", "Yes"},
        {"ButtonText", "网络传真"},
        {"MenuText", "网络传真"},
        {"Icon", icon},
        {"HotIcon", icon},
        {"Exec", program},
    };
    // The size of a REG_SZ value includes its closing zero, hence the + 1: "Yes" is stored as 4
    // bytes.
    for (const auto& [name, value] : values)
        ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
    ::RegCloseKey(key);
}
