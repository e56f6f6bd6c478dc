// The client's application object: one for the whole process (theApp). It
// holds what many windows and threads share: the task queue through which one
// window hands work to another, the program folder, the current account path
// of the folder tree, the online and upgrading flags, the values of the last
// login answer, and the address of the current fax server.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "client/shell/Task.h"
#include "foundation/core/VMutex.h"
#include "platform/mfc/App.h"
#include "platform/win32/Types.h"

class CDrelo1App : public CWinApp {
  public:
    CDrelo1App();
    // Records still queued at the end of the process are not deleted.
    ~CDrelo1App() override;

    // The client's start-up on the window thread: TRUE when the main window
    // is open; every other outcome ends the process with exit code 0.
    BOOL InitInstance() override;
    // The browser's tool bar button that starts the client; failures are
    // ignored.
    void registerBrowserButton();
    // The main window's message pane; nothing without a main window. Window
    // thread (other threads post through the main window).
    void setStatusText(const char* text);
    // The main window's automatic-receive flag (command 32808); 1.
    int setFrameFlag(int value);
    CDrelo1App(const CDrelo1App&) = delete;
    CDrelo1App& operator=(const CDrelo1App&) = delete;

    // The program folder (GBK, no final backslash). Start-up sets it once from
    // the program's own path before other threads run; valid for the life of
    // the process. At most 1023 bytes are kept.
    const char* getAppDirectory() const { return m_appDirectory; }
    void setAppDirectory(const char* folder);

    // The element path ("Account[%d]") of the account selected in the folder
    // tree; at most 255 bytes are kept. getCurAccountPath copies it into the
    // caller's buffer of 256 bytes: true when it is not empty, false when it
    // is empty or no buffer is given. Any thread.
    void setCurAccountPath(const char* path);
    bool getCurAccountPath(char* buffer);

    // 1 while logged in to the fax server / while a user-started update runs.
    // Any thread.
    int isOnline() const { return m_online; }
    void setOnline(int online) { m_online = online; }
    int isUpgrading() const { return m_upgrading; }
    void setUpgrading(int upgrading) { m_upgrading = upgrading; }

    // Values of the last login answer. The session thread sets them while
    // windows read them, so they are handed out as copies. Phone, network fax
    // number and flag keep at most 255 bytes. Any thread.
    void setPhone(const char* phone);
    std::string getPhone();
    void setNetFaxNo(const char* number);
    std::string getNetFaxNo();
    void setNetFaxFlag(const char* flag);
    std::string getNetFaxFlag();
    void setEmails(const char* emails);
    std::string getEmails();
    void setSms(const char* sms);
    std::string getSms();
    void setFaxTransferList(const char* list);
    std::string getFaxTransferList();
    void setId(const char* id);
    std::string getId();
    void setEnableTask(int value) { m_enableTask = value; }
    int getEnableTask() const { return m_enableTask; }
    void setGjFlag(int value) { m_gjFlag = value; }
    int getGjFlag() const { return m_gjFlag; }
    void setFj(int value) { m_fj = value; }
    int getFj() const { return m_fj; }

    // The folder is everything before the last backslash, the name everything
    // after it; without a backslash the folder is empty and the name is the
    // whole path.
    static void splitPath(const char* path, std::string* outFolder, std::string* outName);

    // The task queue, oldest first. addTask appends the record, which the
    // queue owns from then on, and returns 1. popTask takes the first record
    // out (the caller owns and deletes it), or returns none when the queue is
    // empty. removeTask deletes a queued record: 1 when found, else 0. Any
    // thread; each call takes the queue's lock.
    int addTask(CTask* task);
    CTask* popTask();
    // The first record for which matches holds, taken out (the caller owns
    // it), or none; the other records keep their order. matches runs under
    // the queue's lock and must not touch the queue.
    CTask* popTaskIf(const std::function<bool(const CTask&)>& matches);
    int removeTask(CTask* task);

    // The configuration's service address (SysConfig::getSoapServiceUrl).
    std::string getSoapServiceUrl();
    // Draws the current fax server anew (SysConfig::pickCurrentServer, which
    // saves config.xml) and returns its address; the built-in main server
    // when the drawn index is not a loaded entry. Valid for the life of the
    // process.
    const char* getServerAddress();
    // The port of the last drawn server; 80 for the built-in main server.
    int getServerPort();

    // The first step of start-up: creates the single-instance mutex, held
    // for the life of the process, and notes whether another instance
    // already held it. TRUE when the mutex could be had.
    BOOL createSingleInstanceMutex();
    BOOL isAlreadyRunning() const { return m_alreadyRunning; }

    // The id of the registered window message "VELMORA"; 0 until start-up
    // registers it with registerAppMessage.
    UINT registerAppMessage();
    UINT getRegisteredMessage() const { return m_registeredMessage; }

    // The main window's handle: the frame sets it when it is created and
    // clears it when it is destroyed; 0 before.
    void setMainWindow(HWND hwnd) { m_mainWindow = hwnd; }
    HWND getMainWindow() const { return m_mainWindow; }

    // Notices, posted and never sent, so that no thread waits for the main
    // window; without a main window they are lost. Any thread.
    // WM_REFRESHBOXVIEWS with wParam 2: the account store was saved.
    void notifyAccountChanged();
    // WM_REFRESHLISTVIEW: the fax list refills.
    void postRefreshListView();
    // The send command 32775: the main window starts the outbox sender.
    void postSendFax();
    // WM_ADDRESS_SYNC: the main window asks for an address book sync.
    void postNetAddressSync();
    // WM_REFRESHBOXVIEWS with the caller's wParam.
    void postRefreshBoxViews(WPARAM wParam);
    // The registered message with wParam 3 to every top-level window of the
    // user: the web login completed, start the session.
    void broadcastStartLogin();

    // Serves only the outbox sender while it moves a sent fax.
    VMutex& sentBoxLock() { return m_sentBoxLock; }

  private:
    // The start-up steps; false for an early end.
    bool startUp();
    bool loadStores();
    void startUpdaterIfWaiting();
    void handOverToRunningInstance(const std::vector<std::string>& args);
    bool openMainWindow(const std::string& document);

    std::deque<CTask*> m_tasks;
    VMutex m_taskLock;
    VMutex m_accountPathLock;
    char m_appDirectory[1024];
    char m_curAccountPath[256];
    std::atomic<int> m_online{0};
    std::atomic<int> m_upgrading{0};
    // Guards the login texts below.
    VMutex m_loginLock;
    std::string m_phone;
    std::string m_netFaxNo;
    std::string m_netFaxFlag;
    std::string m_emails;
    std::string m_sms;
    std::string m_faxTransferList;
    std::string m_id;
    std::atomic<int> m_enableTask{0};
    std::atomic<int> m_gjFlag{0};
    std::atomic<int> m_fj{0};
    VMutex m_sentBoxLock;
    std::atomic<BOOL> m_alreadyRunning{FALSE};
    std::atomic<UINT> m_registeredMessage{0};
    std::atomic<HWND> m_mainWindow{nullptr};
};

// The application object.
extern CDrelo1App theApp;
