// The account properties command of the main window: reloads account.xml,
// shows the selected account in the account settings sheet and, after OK,
// writes the account back, saves the file and, when the login id changed,
// drops the running session so that the session thread logs in again with
// the new id. Window thread only.
#pragma once

#include <string>

#include "platform/mfc/Mfc.h"

// What the command needs of the main window and its session.
class AccountPropertiesHost {
  public:
    // The sheet's parent; also the owner of the login time-out timer.
    virtual CWnd* window() = 0;
    virtual bool hasFolderTree() = 0;
    // "Account[%d]" of the folder tree's selection, "" when none.
    virtual std::string folderTreeAccountPath() = 0;
    virtual void RefreshBoxViews() = 0;
    virtual void SetAddressPaneText(const char* text) = 0;
    virtual void SetAccountPaneText(const char* text) = 0;
    virtual void SetOnlineState(int state) = 0;
    // Command 32790 stays enabled while offline.
    virtual void keepAccountPropertiesEnabled() = 0;
    virtual bool isConnected() = 0;
    virtual void setConnected(bool connected) = 0;
    virtual void setLoggedIn(bool loggedIn) = 0;
    // Queues the logout of the running session.
    virtual void SendLogout() = 0;
    // Disconnects on the calling thread: what is queued goes out within the
    // link's bounded drain or is dropped, so no old logout follows the next
    // login.
    virtual void closeFaxServer() = 0;

  protected:
    ~AccountPropertiesHost() = default;
};

namespace settings {

inline constexpr UINT_PTR kLoginTimeoutTimer = 2000;
inline constexpr UINT kLoginTimeoutMs = 90000;

// The whole command.
void runAccountProperties(AccountPropertiesHost& host);

// The access digest stored as AccessKey: 32 lower-case hexadecimal digits.
std::string accessDigest(int enableAccess, const std::string& base64Password);

}  // namespace settings
