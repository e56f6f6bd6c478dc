/*
 * Runs the message loops of user-interface threads and of the application, and answers the global
 * Afx lookups. A started thread enters through Runner, which binds its object to t_thread before
 * InitInstance and Run; RunApplication takes the same steps on the calling thread without a
 * Runner. Run alternates idle steps with PumpMessage, which offers a message to
 * PreTranslateMessage before dispatching it. AfxGetThread looks at t_thread first and falls back
 * to g_app on the application's own thread. The profile calls build their path from the registry
 * key and application name, and open and close the key within one call.
 */
#include "platform/mfc/App.h"

#include <cstring>
#include <mutex>

#include "platform/mfc/Document.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/Registry.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

namespace {

// Guards the g_app pointer alone; the fields of the application object are read and written
// outside this lock.
std::mutex g_appMutex;
CWinApp* g_app = nullptr;
// One copy per thread, so no lock is needed. It is set for the length of a run and cleared when
// the run ends.
thread_local CWinThread* t_thread = nullptr;

}  // namespace

// The platform thread under a CWinThread: its body is the object's.
class CWinThread::Runner : public vplat::UiThread {
  public:
    explicit Runner(CWinThread* owner) : m_owner(owner) {}
    ~Runner() override = default;

  protected:
    // Set once, before the starter goes on and before InitInstance runs.
    void queueReady() override { m_owner->m_nThreadID = threadId(); }
    bool initInstance() override {
        // Bound before InitInstance so that AfxGetThread and AfxGetMainWnd, when called from
        // there, already find this object.
        t_thread = m_owner;
        if (m_owner->InitInstance())
            return true;
        // A refused start still gets its ExitInstance call here, because on the successful path
        // that call is made inside Run.
        m_exitCode = m_owner->ExitInstance();
        m_owner->m_nExitCode = m_exitCode;
        t_thread = nullptr;
        return false;
    }
    int run() override {
        // Run already returns ExitInstance's result; calling ExitInstance here as well would
        // repeat its clean-up.
        m_exitCode = m_owner->Run();
        m_owner->m_nExitCode = m_exitCode;
        t_thread = nullptr;
        // While the loop runs, OnIdle frees the temporary objects. No idle step follows the last
        // message, so what is left goes here.
        vplat::mfc::deleteTempObjects();
        return m_exitCode;
    }

  private:
    CWinThread* m_owner;
};

CWinThread::CWinThread() = default;

CWinThread::~CWinThread() {
    if (m_runner)
        m_runner->join();
}

BOOL CWinThread::CreateThread(DWORD, UINT) {
    // The runner stays in place after its thread has ended, so an object that started once cannot
    // be started again. A failed start resets it below and may be retried.
    if (m_runner)
        return FALSE;
    m_runner = std::make_unique<Runner>(this);
    if (!m_runner->start()) {
        m_runner.reset();
        return FALSE;
    }
    return TRUE;
}

void CWinThread::Join() {
    if (m_runner)
        m_runner->join();
}

BOOL CWinThread::IsRunning() const {
    return m_runner && m_runner->running();
}

// The default refuses, so a derived class must override this to have its loop entered.
BOOL CWinThread::InitInstance() {
    return FALSE;
}

int CWinThread::ExitInstance() {
    return m_nExitCode;
}

BOOL CWinThread::PumpMessage() {
    MSG msg;
    if (!::GetMessageA(&msg, nullptr, 0, 0)) {
        // The quit code must be stored before Run calls ExitInstance, which returns this field:
        // PostQuitMessage(3) gives 3 here, and 3 becomes the result of Run.
        m_nExitCode = static_cast<int>(msg.wParam);
        return FALSE;
    }
    // A message that was taken there is neither translated nor dispatched, but the result is still
    // TRUE because the loop goes on.
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

int CWinThread::Run() {
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        MSG msg;
        // Idle steps run while the queue is empty. With the base OnIdle, step 0 returns TRUE and
        // step 1 FALSE, which clears idle, and PumpMessage then blocks in GetMessage until
        // something arrives. PM_NOREMOVE leaves the message in the queue for PumpMessage to read.
        while (idle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Painting and timers do not start a new round of idle work.
            if (msg.message != WM_PAINT && msg.message != WM_TIMER) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::DispatchThreadMessage(MSG* msg) {
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(msg->message);
    if (!e)
        return FALSE;
    AfxMsgCall call{msg->message, msg->wParam, msg->lParam, 0, nullptr, nullptr};
    e->pfn(this, call);
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    // With no window there is no window tree to ask, so the thread's own message map decides;
    // FALSE means it has no entry for the message.
    if (!msg->hwnd)
        return DispatchThreadMessage(msg);
    return vplat::mfc::preTranslateTree(msg);
}

BOOL CWinThread::OnIdle(LONG count) {
    // Step 0 refreshes the command states and asks for another step; step 1 frees the temporary
    // objects and ends the round.
    if (count <= 0) {
        // The command states of the main window's bars follow the route.
        if (CWnd* main = GetMainWnd(); main && main->m_hWnd && main->IsWindowVisible()) {
            ::SendMessageA(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
        return TRUE;
    }
    vplat::mfc::deleteTempObjects();
    return FALSE;
}

CWnd* CWinThread::GetMainWnd() {
    return m_pMainWnd;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes through the runner, so an object whose loop was entered by RunApplication instead of
    // CreateThread gets FALSE.
    return m_runner && m_runner->postThreadMessage(message, wParam, lParam);
}

CWinApp::CWinApp(LPCSTR appName) {
    if (appName)
        m_strAppName = appName;
    // Points into m_strAppName and must be set again whenever that string changes.
    m_pszAppName = m_strAppName;
    m_nThreadID = ::GetCurrentThreadId();
    std::lock_guard<std::mutex> g(g_appMutex);
    g_app = this;
}

CWinApp::~CWinApp() {
    std::lock_guard<std::mutex> g(g_appMutex);
    // A later application object may have taken the place over, and then its registration must
    // stay.
    if (g_app == this)
        g_app = nullptr;
    if (t_thread == this)
        t_thread = nullptr;
}

int CWinApp::RunApplication() {
    t_thread = this;
    // The constructor recorded the thread that made the object; the loop may run on another one,
    // and AfxGetThread compares against this id.
    m_nThreadID = ::GetCurrentThreadId();
    int code = 0;
    if (InitInstance())
        code = Run();
    else
        code = ExitInstance();
    t_thread = nullptr;
    return code;
}

void CWinApp::SetRegistryKey(LPCSTR key) {
    m_strRegistryKey = key ? key : "";
    m_pszRegistryKey = m_strRegistryKey;
}

namespace {

// With key "Vendor", name "Viewer" and section "Layout" this gives Software\Vendor\Viewer\Layout.
// A null section counts as empty text.
std::string sectionKey(const CWinApp& app, LPCSTR section) {
    return "Software\\" + app.m_strRegistryKey.str() + "\\" + app.m_strAppName.str() + "\\" +
           (section ? section : "");
}

}  // namespace

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, sectionKey(*this, section).c_str(), 0, KEY_READ, &key) !=
        0)
        return static_cast<UINT>(defaultValue);
    DWORD type = 0, value = 0, size = sizeof value;
    const LSTATUS r =
        RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // An entry of another type yields the default. Negative numbers survive the round trip:
    // WriteProfileInt stores -1 as 0xFFFFFFFF, which is returned as 4294967295 and casts back to
    // -1.
    return r == 0 && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, sectionKey(*this, section).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &key, nullptr) != 0)
        return FALSE;
    const DWORD v = static_cast<DWORD>(value);
    const LSTATUS r =
        RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
    return r == 0;
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    HKEY key = nullptr;
    const CString fallback(defaultValue ? defaultValue : "");
    if (RegOpenKeyExA(HKEY_CURRENT_USER, sectionKey(*this, section).c_str(), 0, KEY_READ, &key) !=
        0)
        return fallback;
    DWORD type = 0, size = 0;
    // This first query fetches just type and size. The size includes the terminator that
    // WriteProfileString stores, so "abc" needs 4 bytes.
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) != 0 || type != REG_SZ) {
        RegCloseKey(key);
        return fallback;
    }
    std::string buf(size, '\0');
    RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
    RegCloseKey(key);
    // Drops the terminator and whatever follows it, so the 4 bytes of "abc" become a string of
    // length 3.
    buf.resize(std::strlen(buf.c_str()));
    return CString(std::move(buf));
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, sectionKey(*this, section).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        return FALSE;
    LSTATUS r = 0;
    // A null value removes the entry, while an empty string is stored as a value of one byte, its
    // terminator.
    if (!value)
        r = RegDeleteValueA(key, entry);
    else
        r = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
    return r == 0;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return vplat::mfc::loadIconResource(id);
}

HICON CWinApp::LoadStandardIcon(LPCSTR name) const {
    return ::LoadIconA(nullptr, name);
}

HCURSOR CWinApp::LoadCursor(UINT id) const {
    return vplat::mfc::loadCursorResource(id);
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const {
    return ::LoadCursorA(nullptr, name);
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT) {
    if ((type & MB_ICONMASK) == 0) {
        // MB_OK is 0, so a plain box gets the exclamation mark, and MB_YESNO gets the question
        // mark. The retry kinds stay without an icon.
        switch (type & MB_TYPEMASK) {
            case MB_OK:
            case MB_OKCANCEL:
                type |= MB_ICONEXCLAMATION;
                break;
            case MB_YESNO:
            case MB_YESNOCANCEL:
                type |= MB_ICONQUESTION;
                break;
            case MB_ABORTRETRYIGNORE:
            case MB_RETRYCANCEL:
                break;
            default:
                break;
        }
    }
    CWnd* main = AfxGetMainWnd();
    HWND owner = main ? main->GetSafeHwnd() : nullptr;
    // A disabled main window usually means that a modal dialog is open, so the box is owned by the
    // active window instead.
    if (owner && !::IsWindowEnabled(owner))
        owner = ::GetActiveWindow();
    return ::MessageBoxA(owner, prompt, m_pszAppName, type);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    // Takes ownership: the template must come from new and be added once, since the vector deletes
    // it with the application.
    if (docTemplate)
        m_templates.emplace_back(docTemplate);
}

CDocTemplate* CWinApp::GetDocTemplate(int index) const {
    return index >= 0 && index < GetDocTemplateCount()
               ? m_templates[static_cast<size_t>(index)].get()
               : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR path) {
    CDocTemplate* t = GetDocTemplate(0);
    return t ? t->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew() {
    // A null path asks the template for a new, empty document instead of a file.
    if (CDocTemplate* t = GetDocTemplate(0))
        t->OpenDocumentFile(nullptr);
}

void CWinApp::OnAppExit() {
    // Sent rather than quitting directly, so the window's own WM_CLOSE handling decides whether it
    // closes.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::OnIdle(LONG count) {
    return CWinThread::OnIdle(count);
}

CWinApp* AfxGetApp() {
    std::lock_guard<std::mutex> g(g_appMutex);
    return g_app;
}

CWinThread* AfxGetThread() {
    if (t_thread)
        return t_thread;
    // The thread that made the application object is the application's.
    std::lock_guard<std::mutex> g(g_appMutex);
    return g_app && g_app->m_nThreadID == ::GetCurrentThreadId() ? g_app : nullptr;
}

CWnd* AfxGetMainWnd() {
    // A thread object without a main window of its own falls through to the application's.
    if (CWinThread* t = AfxGetThread(); t && t->m_pMainWnd)
        return t->m_pMainWnd;
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

LPCSTR AfxGetAppName() {
    CWinApp* app = AfxGetApp();
    return app && app->m_pszAppName ? app->m_pszAppName : "";
}

HINSTANCE AfxGetInstanceHandle() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int, UINT stackSize, DWORD flags,
                           void*) {
    if (!threadClass)
        return nullptr;
    CObject* obj = threadClass->CreateObject();
    // A class that is not derived from CWinThread gives null here, and the object just made is
    // deleted; deleting a null object is harmless.
    auto* thread = dynamic_cast<CWinThread*>(obj);
    if (!thread) {
        delete obj;
        return nullptr;
    }
    if (!thread->CreateThread(flags, stackSize)) {
        delete thread;
        return nullptr;
    }
    return thread;
}

BOOL AfxPreTranslateMessage(MSG* msg) {
    if (CWinThread* t = AfxGetThread())
        return t->PreTranslateMessage(msg);
    return vplat::mfc::preTranslateTree(msg);
}

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId) {
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return ::MessageBoxA(nullptr, text, "", type);
}

int AfxMessageBox(UINT id, UINT type, UINT helpId) {
    CString text;
    text.LoadString(id);
    // Without a help id the string's id serves as one: AfxMessageBox(205) passes 205 on.
    return AfxMessageBox(text, type, helpId == UINT(-1) ? id : helpId);
}
