// Threads and the application object of the class library. A CWinThread is
// a user-interface thread with its own message loop and main window; the
// object is made by the starter (AfxBeginThread makes it from its run-time
// class) and deleted by the starter once the thread has ended: threads here
// never delete themselves. The CWinApp is the one application object; its
// loop runs on the thread that calls Run (the program's main thread).
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/String.h"
#include "platform/user/UiThread.h"

class CWnd;
class CDocTemplate;
class CDocument;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
  public:
    CWinThread();
    // Waits for a started thread, which must have been told to end.
    ~CWinThread() override;

    // Starts the thread: InitInstance, Run, ExitInstance run there. FALSE
    // when it cannot start or was started before.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);
    // Blocks until the started thread has ended. Not from the thread itself.
    void Join();
    BOOL IsRunning() const;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop with idle steps, until WM_QUIT; returns ExitInstance's
    // result.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // One step of idle work (command states of the main window, freeing the
    // temporary objects); TRUE asks for another.
    virtual BOOL OnIdle(LONG count);
    // Reads and dispatches one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    virtual CWnd* GetMainWnd();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    CWnd* m_pMainWnd = nullptr;
    // Kept for the shape of the class library; such objects are always
    // deleted by their starter.
    BOOL m_bAutoDelete = FALSE;
    DWORD m_nThreadID = 0;
    int m_nExitCode = 0;

  protected:
    // Thread messages (posted with no window) go to the map's
    // ON_THREAD_MESSAGE entries.
    BOOL DispatchThreadMessage(MSG* msg);

  private:
    class Runner;
    std::unique_ptr<Runner> m_runner;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
  public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    // The program's run on the calling thread: InitInstance, then, when it
    // succeeded, the loop; the exit code.
    int RunApplication();

    // Profile values under HKEY_CURRENT_USER\Software\<key>\<app name> once
    // SetRegistryKey was called.
    void SetRegistryKey(LPCSTR key);
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);

    // Resources of the program's tables.
    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(LPCSTR name) const;
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(LPCSTR name) const;

    // AfxMessageBox comes here: a box without an icon of its own gets the
    // one its buttons call for; the caption is the application's name.
    virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT helpId);

    void AddDocTemplate(CDocTemplate* docTemplate);
    int GetDocTemplateCount() const { return static_cast<int>(m_templates.size()); }
    CDocTemplate* GetDocTemplate(int index) const;
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    // ID_FILE_NEW: a new document (and its frame) from the first template.
    void OnFileNew();
    // ID_APP_EXIT: closes the main window.
    void OnAppExit();
    BOOL OnIdle(LONG count) override;

    CString m_strAppName;
    LPCSTR m_pszAppName = nullptr;
    CString m_strRegistryKey;
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = 1;

  protected:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    DECLARE_MESSAGE_MAP()
};

// The one application object (nullptr before it is made).
CWinApp* AfxGetApp();
// The thread object of the calling thread: the application on the thread
// that made it or runs it, the CWinThread on one of those, else nullptr.
CWinThread* AfxGetThread();
// The main window of the calling thread's thread object, or of the
// application.
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Makes the thread object from its run-time class and starts it; the caller
// owns the object. nullptr when it cannot be made or started.
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = 0, UINT stackSize = 0,
                           DWORD flags = 0, void* security = nullptr);
// Offers a message read by a loop to the thread object and the windows it
// is for; TRUE when one of them took it.
BOOL AfxPreTranslateMessage(MSG* msg);
int AfxMessageBox(LPCSTR text, UINT type = 0, UINT helpId = 0);
// The string resource's text.
int AfxMessageBox(UINT id, UINT type = 0, UINT helpId = UINT(-1));

// Standard command ids of the class library.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109
#define ID_EDIT_CLEAR 0xE120
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO 0xE12B
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDS_IDLEMESSAGE 0xE001
