/*
 * Answers the commands that reach a FaxServer from a scripted account: waiting faxes, login and
 * update replies, and the files that can be fetched. The constructor hooks three callbacks into
 * the server, for commands, file requests and received frames, and the destructor takes them out
 * again. The setters change the state that the callbacks read, possibly from another thread, so
 * each access to it is under m_mutex. Replies are built under that lock and sent after it is
 * released.
 */
#include "tools/faxserver/FaxAccount.h"

#include <strings.h>

#include <algorithm>

namespace faxsrv {

namespace {

// Ignores case, so LOGIN and login are the same command.
bool same(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// One field of a message: faxid and 7 give "faxid=7|". The value goes in unchanged, so it must not
// hold a "|" of its own.
std::string pair(const std::string& key, const std::string& value) {
    return key + "=" + value + "|";
}

}  // namespace

FaxAccount::FaxAccount(FaxServer& server) : m_server(server) {
    m_server.setCommandHandler(
        [this](FaxServer& s, const Command& command) { answer(s, command); });
    m_server.setFileSource([this](const std::string& name) -> std::optional<std::vector<uint8_t>> {
        std::vector<uint8_t> bytes;
        if (!serves(name, &bytes))
            return std::nullopt;
        return bytes;
    });
    m_server.setFrameFilter([this](const ReceivedFrame&) {
        std::lock_guard<std::mutex> g(m_mutex);
        ++m_frames;
        // False for exactly one frame: after cutAtFrame(3) the first two get true, the third false
        // and the fourth true again. With 0 it is always true.
        return m_cutAt == 0 || m_frames != m_cutAt;
    });
}

FaxAccount::~FaxAccount() {
    // The server may outlive the account: its callbacks must not reach here.
    m_server.setCommandHandler(&FaxServer::defaultAnswer);
    m_server.setFileSource(nullptr);
    m_server.setFrameFilter(nullptr);
}

// Clears the script and the counts only; the callbacks stay hooked into the server.
void FaxAccount::reset() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_login = Login::Success;
    m_cause.clear();
    m_loginPairs.clear();
    m_page = 0;
    m_failing.clear();
    m_waiting.clear();
    m_confirmed.clear();
    m_update = Update::Last;
    m_updateFiles.clear();
    m_updateData.clear();
    m_cutAt = 0;
    m_frames = 0;
}

// The cause is sent with Login::Refuse only. Login::Silent leaves a login without any answer.
void FaxAccount::setLogin(Login answer, std::string cause) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_login = answer;
    m_cause = std::move(cause);
}

// Goes into the successful login answer as it is, so each pair must bring its own closing "|".
void FaxAccount::setLoginPairs(std::string pairs) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_loginPairs = std::move(pairs);
}

// 0 or less lists all waiting faxes at once.
void FaxAccount::setListPage(int count) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_page = count;
}

// Heeded by queryfaxlist, queryfax and updatefax only. The name is looked up exactly as given,
// with case counting.
void FaxAccount::failCommand(const std::string& command, bool fail) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_failing[command] = fail;
}

void FaxAccount::addFax(WaitingFax fax) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_waiting.push_back(std::move(fax));
}

bool FaxAccount::pushFax(WaitingFax fax, const std::string& event) {
    // The text is made first, because the fax is moved away on the next line. The fax joins the
    // list before the event goes out, so a client that asks for it at once finds it. It stays
    // there even when the push returns false.
    const std::string text = pair("event", event) + faxPairs(fax);
    addFax(std::move(fax));
    return m_server.pushEvent(text);
}

bool FaxAccount::pushShutdown() {
    return m_server.pushEvent("event=shutdown|");
}

void FaxAccount::setUpdate(std::vector<ServerFile> files, std::string updateData) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_update = Update::Files;
    m_updateFiles = std::move(files);
    m_updateData = std::move(updateData);
}

// The files of an earlier setUpdate are kept and can still be fetched; only the answer changes.
void FaxAccount::setUpdateLast() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_update = Update::Last;
}

void FaxAccount::setUpdateFailed() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_update = Update::Failed;
}

void FaxAccount::cutAtFrame(int n) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_cutAt = n;
    // Counting starts again here, so n is counted from this call on and not from the start of the
    // connection.
    m_frames = 0;
}

int FaxAccount::framesSeen() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_frames;
}

std::vector<std::string> FaxAccount::waitingIds() const {
    std::lock_guard<std::mutex> g(m_mutex);
    std::vector<std::string> ids;
    for (const WaitingFax& fax : m_waiting) ids.push_back(fax.faxId);
    return ids;
}

int FaxAccount::confirmations(const std::string& faxId) const {
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_confirmed.find(faxId);
    return it == m_confirmed.end() ? 0 : it->second;
}

// A fax 7 of type 1 with the file a.tif gives
// "faxid=7|faxtype=1|attachfilecount=1|attachfile.items[0].filename=a.tif|", followed by its own
// pairs unchanged.
std::string FaxAccount::faxPairs(const WaitingFax& fax) {
    std::string text = pair("faxid", fax.faxId) + pair("faxtype", std::to_string(fax.type)) +
                       pair("attachfilecount", std::to_string(fax.files.size()));
    for (size_t i = 0; i < fax.files.size(); ++i)
        text += pair("attachfile.items[" + std::to_string(i) + "].filename", fax.files[i].name);
    return text + fax.pairs;
}

// Names must match exactly, and the first match wins, with waiting faxes before update files. A
// confirmed fax has left the list, so its files have to be fetched before updatefax.
bool FaxAccount::serves(const std::string& name, std::vector<uint8_t>* bytes) const {
    std::lock_guard<std::mutex> g(m_mutex);
    for (const WaitingFax& fax : m_waiting)
        for (const ServerFile& file : fax.files)
            if (file.name == name) {
                *bytes = file.bytes;
                return true;
            }
    for (const ServerFile& file : m_updateFiles)
        if (file.name == name) {
            *bytes = file.bytes;
            return true;
        }
    return false;
}

// Under m_mutex.
std::string FaxAccount::listAnswer() {
    // With a page of 2 and 5 faxes waiting, the answer says count=2 and hasmore=1. There is no
    // position to continue from: the next ones come up once the first are confirmed and gone.
    const size_t count = m_page > 0 ? std::min<size_t>(m_page, m_waiting.size()) : m_waiting.size();
    std::string text = pair("count", std::to_string(count)) +
                       pair("hasmore", count < m_waiting.size() ? "1" : "0");
    for (size_t i = 0; i < count; ++i) {
        const std::string item = "faxlist[" + std::to_string(i) + "].";
        text += pair(item + "faxid", m_waiting[i].faxId) +
                pair(item + "type", std::to_string(m_waiting[i].type));
    }
    return text;
}

// Under m_mutex; empty for an unknown fax.
std::string FaxAccount::faxAnswer(const std::string& faxId) {
    for (const WaitingFax& fax : m_waiting)
        if (fax.faxId == faxId)
            return faxPairs(fax);
    return {};
}

// Under m_mutex; empty for an unknown fax.
std::string FaxAccount::confirm(const std::string& faxId) {
    auto it = std::find_if(m_waiting.begin(), m_waiting.end(),
                           [&](const WaitingFax& fax) { return fax.faxId == faxId; });
    if (it == m_waiting.end())
        return {};
    // Confirming the same id again finds nothing and is answered as failed, unless another fax
    // with that id is waiting.
    m_waiting.erase(it);
    ++m_confirmed[faxId];
    return pair("faxid", faxId);
}

// Under m_mutex.
std::string FaxAccount::updateAnswer() {
    switch (m_update) {
        case Update::Failed:
            return "event=update|result=failed|";
        case Update::Last:
            return "event=update-last|result=success|";
        case Update::Files:
            break;
    }
    std::string text = "event=update|result=success|" +
                       pair("attachfilecount", std::to_string(m_updateFiles.size()));
    for (size_t i = 0; i < m_updateFiles.size(); ++i)
        text += pair("attachfile.items[" + std::to_string(i) + "].filename", m_updateFiles[i].name);
    return text + pair("updatedata", m_updateData);
}

void FaxAccount::answer(FaxServer& server, const Command& command) {
    const std::string name = command.get("command");
    // A command without a name gets no answer.
    if (name.empty())
        return;
    std::string text;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // count comes first because operator[] alone would add an entry for each name asked about.
        const bool failing = m_failing.count(name) && m_failing[name];
        std::string body;
        if (same(name, "login")) {
            if (m_login == Login::Silent)
                return;
            if (m_login == Login::Refuse) {
                body = "event=login|result=failed|" + pair("cause", m_cause);
            } else {
                // The login id is returned as both user and netfaxno.
                const std::string user = command.get("loginid");
                body = "event=login|result=success|" + m_loginPairs + pair("user", user) +
                       pair("netfaxno", user) + "remoteaddress=127.0.0.1|emails=|";
            }
        } else if (same(name, "queryfaxlist")) {
            body = failing ? "event=queryfaxlist|result=failed|"
                           : "event=queryfaxlist|result=success|" + listAnswer();
        } else if (same(name, "queryfax")) {
            const std::string fax = failing ? "" : faxAnswer(command.get("faxid"));
            body = fax.empty() ? "event=queryfax|result=failed|"
                               : "event=queryfax|result=success|" + fax;
        } else if (same(name, "updatefax")) {
            // A command set to fail must not reach confirm, which would remove the fax.
            const std::string done = failing ? "" : confirm(command.get("faxid"));
            body = done.empty() ? "event=updatefax|result=failed|"
                                : "event=updatefax|result=success|" + done;
        } else if (same(name, "update")) {
            body = updateAnswer();
        } else if (same(name, "updatefaxuser")) {
            body = "event=updatefaxuser|result=success|" + pair("type", command.get("type")) +
                   pair("value", command.get("value"));
        } else {
            // Other commands succeed under their own name: logout gives
            // "event=logout|result=success|".
            body = pair("event", name) + "result=success|";
        }
        // Returned last in each answer, so that the client can tell which request it belongs to.
        text = body + pair("invokeid", command.get("invokeid"));
    }
    // Sent outside the lock: the callbacks take the same mutex, which is not recursive, so holding
    // it across a call into the server could deadlock.
    server.sendAnswer(text);
}

}  // namespace faxsrv
