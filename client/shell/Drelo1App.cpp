/*
 * Holds the state that the client's threads share and passes requests on to the main window. The
 * account path, the login texts and the task queue have a lock each, and getters hand out copies
 * so that nothing is read after its lock is released. Server choice is a pair of calls:
 * getServerAddress draws a server and records its index, and getServerPort reads that index.
 * Notices to the window are posted, so the caller does not wait for them to be handled.
 */
#include "client/shell/Drelo1App.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "client/shell/FaxServerTable.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SysConfig.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Mutex.h"

CDrelo1App theApp;

namespace {

// Serves only as a name and is not parsed. Instances find each other by it, so they must all use
// exactly the same text.
constexpr const char* kInstanceMutexName =
    "0x7c41d9a3, 0x52e8, 0x4b1f, 0x93, 0x6a, 0x0, 0xc7, 0x18, 0xe2, 0x5d, 0xb4";
constexpr const char* kAppMessageName = "VELMORA";
constexpr WPARAM kSendFaxCommand = 32775;

// The service's main server, for a drawn index that names no loaded server.
constexpr const char* kMainServerHost = "netfax.quillane.com";
constexpr int kMainServerPort = 80;

// Also turns away a negative index, so both address and port fall back to the main server for it.
bool isLoadedServer(int index) {
    return index >= 0 && index < faxServerTable().count;
}

// Copies at most maxBytes of text, never splitting a double-byte character.
void copyCut(char* out, size_t maxBytes, const char* text) {
    vplat::gbkCopyCut(text ? text : "", out, maxBytes + 1);
}

// The last backslash that is a character of its own, not the second byte of
// a double-byte character; npos when there is none.
size_t lastBackslash(std::string_view s) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size())
            ++i;
        else if (s[i] == '\\')
            found = i;
    }
    return found;
}

// The result can be a byte shorter than maxBytes when the limit would fall inside a double-byte
// character. Null gives an empty text.
std::string cut(const char* text, size_t maxBytes) {
    const std::string_view s = text ? text : "";
    return std::string(s.substr(0, vplat::gbkSafeCut(s, maxBytes)));
}

}  // namespace

CDrelo1App::CDrelo1App() : CWinApp("Velmora") {
    m_appDirectory[0] = '\0';
    m_curAccountPath[0] = '\0';
}

CDrelo1App::~CDrelo1App() = default;

void CDrelo1App::setAppDirectory(const char* folder) {
    // The limit leaves out the terminator, for which copyCut adds one byte again.
    copyCut(m_appDirectory, sizeof m_appDirectory - 1, folder);
}

void CDrelo1App::setCurAccountPath(const char* path) {
    // Taken here too: the tree writes while other threads read.
    VLock lock(m_accountPathLock);
    copyCut(m_curAccountPath, sizeof m_curAccountPath - 1, path);
}

// No size is passed, so the caller's buffer must hold at least as many bytes as m_curAccountPath.
// An empty path is copied too, and then the result is false.
bool CDrelo1App::getCurAccountPath(char* buffer) {
    if (!buffer)
        return false;
    VLock lock(m_accountPathLock);
    std::strcpy(buffer, m_curAccountPath);
    return buffer[0] != '\0';
}

void CDrelo1App::setPhone(const char* phone) {
    VLock lock(m_loginLock);
    m_phone = cut(phone, 255);
}

// Returned by value: the copy is made under the lock and stays valid when another thread sets a
// new number.
std::string CDrelo1App::getPhone() {
    VLock lock(m_loginLock);
    return m_phone;
}

void CDrelo1App::setNetFaxNo(const char* number) {
    VLock lock(m_loginLock);
    m_netFaxNo = cut(number, 255);
}

std::string CDrelo1App::getNetFaxNo() {
    VLock lock(m_loginLock);
    return m_netFaxNo;
}

void CDrelo1App::setNetFaxFlag(const char* flag) {
    VLock lock(m_loginLock);
    m_netFaxFlag = cut(flag, 255);
}

std::string CDrelo1App::getNetFaxFlag() {
    VLock lock(m_loginLock);
    return m_netFaxFlag;
}

// Stored at full length, unlike the phone and fax number texts, which are cut to 255 bytes.
void CDrelo1App::setEmails(const char* emails) {
    VLock lock(m_loginLock);
    m_emails = emails ? emails : "";
}

std::string CDrelo1App::getEmails() {
    VLock lock(m_loginLock);
    return m_emails;
}

void CDrelo1App::setSms(const char* sms) {
    VLock lock(m_loginLock);
    m_sms = sms ? sms : "";
}

std::string CDrelo1App::getSms() {
    VLock lock(m_loginLock);
    return m_sms;
}

void CDrelo1App::setFaxTransferList(const char* list) {
    VLock lock(m_loginLock);
    m_faxTransferList = list ? list : "";
}

std::string CDrelo1App::getFaxTransferList() {
    VLock lock(m_loginLock);
    return m_faxTransferList;
}

void CDrelo1App::setId(const char* id) {
    VLock lock(m_loginLock);
    m_id = id ? id : "";
}

std::string CDrelo1App::getId() {
    VLock lock(m_loginLock);
    return m_id;
}

// "C:\fax\a.tif" gives "C:\fax" and "a.tif"; "a.tif" gives an empty folder and the whole text as
// name; "C:\fax\" gives "C:\fax" and an empty name. Either output may be null.
void CDrelo1App::splitPath(const char* path, std::string* outFolder, std::string* outName) {
    const std::string_view s = path ? path : "";
    const size_t slash = lastBackslash(s);
    const bool none = slash == std::string_view::npos;
    // Both parts are copied before an output is written, so path may point into one of the output
    // strings.
    const std::string folder = none ? "" : std::string(s.substr(0, slash));
    const std::string name = none ? std::string(s) : std::string(s.substr(slash + 1));
    if (outFolder)
        *outFolder = folder;
    if (outName)
        *outName = name;
}

// The queue stores the pointer itself. It must not be null, because popTaskIf dereferences the
// tasks it looks at.
int CDrelo1App::addTask(CTask* task) {
    VLock lock(m_taskLock);
    m_tasks.push_back(task);
    return 1;
}

// Takes the oldest task. It leaves the queue without being deleted, so the caller has to dispose
// of it.
CTask* CDrelo1App::popTask() {
    VLock lock(m_taskLock);
    if (m_tasks.empty())
        return nullptr;
    CTask* task = m_tasks.front();
    m_tasks.pop_front();
    return task;
}

// Takes the oldest task that matches and leaves the order of the rest alone. The test runs with
// the queue locked, so a slow one holds up other threads that add or take tasks.
CTask* CDrelo1App::popTaskIf(const std::function<bool(const CTask&)>& matches) {
    VLock lock(m_taskLock);
    const auto it =
        std::find_if(m_tasks.begin(), m_tasks.end(), [&](CTask* task) { return matches(*task); });
    if (it == m_tasks.end())
        return nullptr;
    CTask* task = *it;
    m_tasks.erase(it);
    return task;
}

// Compares addresses only, so a task that was already popped is not touched and gives 0. One still
// queued is deleted here, and the caller's pointer is dead after a result of 1.
int CDrelo1App::removeTask(CTask* task) {
    VLock lock(m_taskLock);
    const auto it = std::find(m_tasks.begin(), m_tasks.end(), task);
    if (it == m_tasks.end())
        return 0;
    delete *it;
    m_tasks.erase(it);
    return 1;
}

std::string CDrelo1App::getSoapServiceUrl() {
    return SysConfig::getInstance()->getSoapServiceUrl();
}

// Each call may choose another server. The index is stored even when it names no loaded server, so
// that getServerPort falls back in the same case.
const char* CDrelo1App::getServerAddress() {
    const int index = SysConfig::getInstance()->pickCurrentServer();
    faxServerTable().currentIndex = index;
    // Not below the count of loaded servers, rather than the table's capacity:
    // an empty or short table then still gives an address.
    return isLoadedServer(index) ? faxServerTable().address[index] : kMainServerHost;
}

// Draws nothing itself, since a new draw could pair one server's port with another's address. Call
// getServerAddress first.
int CDrelo1App::getServerPort() {
    const int index = faxServerTable().currentIndex;
    return isLoadedServer(index) ? std::atoi(faxServerTable().port[index]) : kMainServerPort;
}

BOOL CDrelo1App::createSingleInstanceMutex() {
    // Never closed: the mutex marks this instance until the process ends.
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, kInstanceMutexName);
    // CreateMutexA succeeds for a second instance as well, and only the last error tells the two
    // apart, so it must be read before another system call can change it. The return value
    // therefore means that the mutex exists, not that this instance is the first.
    m_alreadyRunning = mutex && GetLastError() == ERROR_ALREADY_EXISTS ? TRUE : FALSE;
    return mutex ? TRUE : FALSE;
}

// Processes that register the same text get the same message number, which is what lets a
// broadcast reach another instance. A failure leaves 0, and broadcastStartLogin then sends
// nothing.
UINT CDrelo1App::registerAppMessage() {
    m_registeredMessage = RegisterWindowMessageA(kAppMessageName);
    return m_registeredMessage;
}

namespace {

void postToMainWindow(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null handle would post to the calling thread instead.
    if (mainWindow)
        PostMessageA(mainWindow, message, wParam, lParam);
}

}  // namespace

// The same message as postRefreshBoxViews, with the wParam fixed at 2.
void CDrelo1App::notifyAccountChanged() {
    postToMainWindow(m_mainWindow, WM_REFRESHBOXVIEWS, 2, 0);
}

void CDrelo1App::postRefreshListView() {
    postToMainWindow(m_mainWindow, WM_REFRESHLISTVIEW, 0, 0);
}

// Arrives like a menu choice: 32775 fits in the low word of wParam, and the high word stays 0.
void CDrelo1App::postSendFax() {
    postToMainWindow(m_mainWindow, WM_COMMAND, kSendFaxCommand, 0);
}

void CDrelo1App::postNetAddressSync() {
    postToMainWindow(m_mainWindow, WM_ADDRESS_SYNC, 0, 0);
}

void CDrelo1App::postRefreshBoxViews(WPARAM wParam) {
    postToMainWindow(m_mainWindow, WM_REFRESHBOXVIEWS, wParam, 0);
}

void CDrelo1App::broadcastStartLogin() {
    // The number is 0 until registerAppMessage has succeeded, and broadcasting 0 would be an empty
    // message to the top-level windows.
    if (m_registeredMessage)
        PostMessageA(HWND_BROADCAST, m_registeredMessage, 3, 0);
}
