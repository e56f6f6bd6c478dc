// One user's account on the test fax server: the answers of the session's
// commands and the faxes waiting for the user. Installed on a FaxServer, it
// answers "login" (success, refusal or silence), "queryfaxlist" (pages with
// "hasmore"), "queryfax", "updatefax" (the fax leaves the server), "update"
// (files, "update-last" or a failure), "updatefaxuser" and every other
// command with success; it serves the waiting faxes' and the update's files,
// pushes faxes, send results and "shutdown", and cuts the link at the
// client's N-th frame. Any thread; the answers run on the server's thread.
//
// Stop the server before the account goes: the server thread may be inside
// one of its answers.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/faxserver/FaxServer.h"

namespace faxsrv {

struct ServerFile {
    std::string name;  // the remote name the client asks for
    std::vector<uint8_t> bytes;
};

struct WaitingFax {
    std::string faxId;
    int type = 30;  // 20 reply, 30 fax, 40 voice message, 50 file
    std::vector<ServerFile> files;
    std::string pairs;  // further pair text of its answer or event ("caller=1|")
};

class FaxAccount {
  public:
    enum class Login { Success, Refuse, Silent };

    // Answers the server's commands and serves its downloads from now on.
    explicit FaxAccount(FaxServer& server);
    ~FaxAccount();
    FaxAccount(const FaxAccount&) = delete;
    FaxAccount& operator=(const FaxAccount&) = delete;

    // Back to the first answers: login success, no fax, "update-last",
    // nothing failing, no cut.
    void reset();

    void setLogin(Login answer, std::string cause = {});
    // Pairs added to a successful login answer ("netfaxno=...|phone=...|").
    void setLoginPairs(std::string pairs);
    // A "queryfaxlist" answer lists at most this many (0: all) and sets
    // "hasmore" when more wait.
    void setListPage(int count);
    // Answers to "queryfaxlist", "queryfax" or "updatefax" get result failed.
    void failCommand(const std::string& command, bool fail = true);

    void addFax(WaitingFax fax);
    // Pushes the fax as the event ("faxreceived", "voxreceived",
    // "filetransfered"); it waits on the server until confirmed.
    bool pushFax(WaitingFax fax, const std::string& event = "faxreceived");
    bool pushShutdown();

    // The answer to "update": the files and updatedata, or "update-last"
    // when there are none and last is set, or result failed.
    void setUpdate(std::vector<ServerFile> files, std::string updateData);
    void setUpdateLast();
    void setUpdateFailed();

    // Cuts the connection when the client's n-th frame from now arrives
    // (before the server handles it); 0 cuts nothing.
    void cutAtFrame(int n);
    // The client's frames seen since the last cutAtFrame.
    int framesSeen() const;

    std::vector<std::string> waitingIds() const;
    // How often the fax was confirmed with "updatefax".
    int confirmations(const std::string& faxId) const;

    // The answers of the account, for a command (public for the program).
    void answer(FaxServer& server, const Command& command);

  private:
    std::string listAnswer();
    std::string faxAnswer(const std::string& faxId);
    std::string confirm(const std::string& faxId);
    std::string updateAnswer();
    bool serves(const std::string& name, std::vector<uint8_t>* bytes) const;
    static std::string faxPairs(const WaitingFax& fax);

    FaxServer& m_server;
    mutable std::mutex m_mutex;
    Login m_login = Login::Success;
    std::string m_cause;
    std::string m_loginPairs;
    int m_page = 0;
    std::map<std::string, bool> m_failing;
    std::vector<WaitingFax> m_waiting;
    std::map<std::string, int> m_confirmed;
    enum class Update { Last, Files, Failed } m_update = Update::Last;
    std::vector<ServerFile> m_updateFiles;
    std::string m_updateData;
    int m_cutAt = 0;
    int m_frames = 0;
};

}  // namespace faxsrv
