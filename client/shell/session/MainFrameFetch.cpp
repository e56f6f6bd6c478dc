// Fetching what the server holds for the user: the query chain
// ("queryfaxlist", one "queryfax" at a time, "updatefax"), the pushed faxes
// and replies, and the pending list that the session thread works off one
// download at a time into the received-fax folder (or the update folder).
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "client/resources/SessionIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/session/DownloadFiles.h"
#include "client/shell/session/SessionMessages.h"
#include "client/shell/session/SessionText.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace {

std::string key(const char* format, int i) {
    char text[96];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

// Files the item through the account store: the one place that reads the
// store's answer.
CAccountHelp::Filing fileItem(MCP::Event* event) {
    CAccountHelp::Filing outcome = CAccountHelp::Filing::Failed;
    CAccountHelp::getInstance()->addInBox(event, &outcome);
    return outcome;
}

// A duplicate counts as well as a newly filed item: the store holds a record either way, so the
// server may be told.
bool confirmable(CAccountHelp::Filing outcome) {
    return outcome != CAccountHelp::Filing::Failed;
}

}  // namespace

// --- the pending list

int CMainFrame::addPendingEvent(MCP::Event* event) {
    if (!event)
        return 0;
    VLock lock(m_pendingLock);
    // The list owns the event from here on; ReleaseFront destroys it, or FreeSessionLeftovers if
    // the session ends first.
    m_pendingEvents.push_back(event);
    return 1;
}

// The lock is let go on return, so a caller that uses the entry must hold m_pendingLock itself, as
// OnDownloadResult does.
MCP::Event* CMainFrame::findPendingEvent(const char* name, long value) {
    VLock lock(m_pendingLock);
    for (MCP::Event* e : m_pendingEvents)
        if (e && e->getLong(name) == value)
            return e;
    return nullptr;
}

// The session thread may keep using the pointer without the lock, because it alone takes entries
// out until the thread is stopped.
MCP::Event* CMainFrame::frontPendingEvent() {
    VLock lock(m_pendingLock);
    return m_pendingEvents.empty() ? nullptr : m_pendingEvents.front();
}

void CMainFrame::popPendingEvent() {
    VLock lock(m_pendingLock);
    if (!m_pendingEvents.empty())
        m_pendingEvents.pop_front();
}

size_t CMainFrame::PendingCountForTesting() {
    VLock lock(m_pendingLock);
    return m_pendingEvents.size();
}

// --- commands

int CMainFrame::SendQueryFaxList() {
    AgentHelp* link = AgentHelp::getInstance();
    std::string user;
    CAccountHelp::getInstance()->getFaxUser(user);
    link->resetParams();
    link->setParam("command", "queryfaxlist");
    link->setParam("user", user.c_str());
    link->setParam("loginid", user.c_str());
    link->setIntParam("invokeid", InvokeId());
    // 1 means only that the link took the command; what the server holds arrives later in
    // OnQueryFaxListAnswer.
    return link->invoke() ? 1 : 0;
}

int CMainFrame::SendQueryFax() {
    if (!m_queryList)
        return 0;
    // Advanced before the send, so a fax whose query fails is not asked for twice within one list.
    // With three faxes the index stands at 3 after the last query, which ends the list in
    // ContinueQueryChain.
    const int i = m_queryIndex++;
    const std::string faxId = m_queryList->getString(key("faxlist[%d].faxid", i).c_str());
    AgentHelp* link = AgentHelp::getInstance();
    std::string user;
    CAccountHelp::getInstance()->getFaxUser(user);
    link->resetParams();
    link->setParam("command", "queryfax");
    link->setParam("user", user.c_str());
    link->setParam("loginid", user.c_str());
    link->setParam("faxid", faxId.c_str());
    link->setParam("faxtype", m_queryList->getString(key("faxlist[%d].type", i).c_str()));
    link->setIntParam("invokeid", InvokeId());
    if (!link->invoke())
        return 0;
    // Set only once the command is queued: an id noted for a query that was not sent would wait
    // for an answer that cannot come.
    m_queryAwaited = faxId;
    return 1;
}

int CMainFrame::SendUpdateFax(MCP::Event* event) {
    AgentHelp* link = AgentHelp::getInstance();
    std::string user;
    CAccountHelp::getInstance()->getFaxUser(user);
    link->resetParams();
    link->setParam("command", "updatefax");
    link->setParam("user", user.c_str());
    link->setParam("loginid", user.c_str());
    link->setIntParam("invokeid", InvokeId());
    link->setParam("faxid", event->getString("faxid"));
    link->setParam("faxtype", event->getString("faxtype"));
    return link->invoke() ? 1 : 0;
}

// --- the query chain (window thread)

bool CMainFrame::IsAwaitedFax(MCP::Event* answer) {
    // Without a fax asked for, an answer that carries no id must not count as awaited and push an
    // idle chain.
    if (m_queryAwaited.empty())
        return false;
    // A server that names no fax in its answer answers the one asked for.
    const std::string faxId = answer->getString("faxid");
    return faxId.empty() || faxId == m_queryAwaited;
}

void CMainFrame::ContinueQueryChain() {
    // Cleared first, so a repeated answer for the same fax cannot move the chain a second time.
    m_queryAwaited.clear();
    // With count 2, the index is 1 after the first fax and the second is queried; after that it is
    // 2 and the list is done. Then one confirmed fax leads to a new list if the server holds more,
    // or to the arrival notice if not; none confirmed ends the chain silently.
    if (m_queryIndex < m_queryCount) {
        if (!SendQueryFax())
            SendNotice(session::loadText(IDS_RECEIVE_FAILED).c_str());
        return;
    }
    // More only when this list moved something: a list of faxes that all
    // fail would otherwise be asked for again and again.
    if (m_queryHasMore && m_queryConfirmed > 0)
        SendQueryFaxList();
    else if (!m_queryHasMore && m_queryConfirmed > 0)
        SendNotice(session::loadText(IDS_FAX_ARRIVED).c_str());
}

LRESULT CMainFrame::OnQueryFaxListAnswer(MCP::Event* event) {
    if (event->getLong("invokeid") != InvokeId())
        return 0;
    // A refused list returns before the counters are touched, so a chain already running goes on.
    if (strcasecmp(event->getString("result"), "success") != 0)
        return 1;
    cpLog(LOG_INFO, "queryfaxlist , return success , faxcount=<%d>", event->getInt("count"));
    m_queryIndex = 0;
    m_queryConfirmed = 0;
    m_queryAwaited.clear();
    m_queryHasMore = static_cast<int>(event->getLong("hasmore"));
    m_queryCount = static_cast<int>(event->getLong("count"));
    if (m_queryCount <= 0)
        return 1;
    // The chain outlives this call, so it keeps its own copy; SendQueryFax reads ids and types
    // from it one by one.
    MCP::Event* copy = new MCP::Event;
    copy->copyFrom(event);
    MCP::Event::destroy(m_queryList);
    m_queryList = copy;
    if (!SendQueryFax())
        SendNotice(session::loadText(IDS_RECEIVE_FAILED).c_str());
    return 1;
}

LRESULT CMainFrame::OnQueryFaxAnswer(MCP::Event* event) {
    if (event->getLong("invokeid") != InvokeId())
        return 0;
    const bool awaited = IsAwaitedFax(event);
    const std::string result = event->getString("result");
    // An empty result counts as success; only a word other than "success" is a failure.
    if (!result.empty() && strcasecmp(result.c_str(), "success") != 0) {
        cpLog(LOG_WARNING, "queryfax <%s> failed", event->getString("faxid"));
        if (awaited)
            ContinueQueryChain();
        return 1;
    }
    const int type = event->getInt("faxtype");
    // Type 20 needs no download and is filed at once. If its confirmation goes out,
    // OnUpdateFaxAnswer moves the chain on; otherwise no answer will come and the end of this
    // function has to.
    if (type == 20) {
        const bool filed = confirmable(fileItem(event));
        PlayNotifySound(CAccountHelp::getInstance()->getFaxReplyNotifyFile(), "faxreply");
        if (filed && SendUpdateFax(event))
            return 1;
        SendNotice(session::loadText(IDS_RECEIVE_FAILED).c_str());
    } else if (type == 30 || type == 40 || type == 50) {
        PlayNotifySound(CAccountHelp::getInstance()->getRcvFaxNotifyFile(), "rcvfax");
        // These types wait for their files, so the chain stands still until the session thread is
        // through with the entry. Then either the answer to its "updatefax" or the id posted by
        // ReleaseFront carries it on. The entry starts in state 0 at file 0.
        MCP::Event* entry = new MCP::Event;
        entry->copyFrom(event);
        entry->setLong("currentstate", 0);
        entry->setLong("currentattachfile", 0);
        addPendingEvent(entry);
        return 1;
    } else {
        // Neither fetched nor confirmed: it stays on the server.
        cpLog(LOG_WARNING, "queryfax <%s>: fax type %d is not fetched", event->getString("faxid"),
              type);
    }
    if (awaited)
        ContinueQueryChain();
    return 1;
}

LRESULT CMainFrame::OnUpdateFaxAnswer(MCP::Event* event) {
    if (event->getLong("invokeid") != InvokeId())
        return 0;
    const bool success = strcasecmp(event->getString("result"), "success") == 0;
    if (!success)
        SendNotice(session::loadText(IDS_RECEIVE_FAILED).c_str());
    if (!IsAwaitedFax(event))
        return 1;  // a pushed fax, or one of an earlier list
    // Only confirmed faxes count, but a refused confirmation still lets the next fax be queried.
    if (success)
        ++m_queryConfirmed;
    ContinueQueryChain();
    return 1;
}

void CMainFrame::OnFaxReply(MCP::Event* event) {
    const bool filed = confirmable(fileItem(event));
    PlayNotifySound(CAccountHelp::getInstance()->getFaxReplyNotifyFile(), "faxreply");
    if (!filed || !SendUpdateFax(event))
        SendNotice(session::loadText(IDS_RECEIVE_FAILED).c_str());
}

void CMainFrame::OnFaxAnnounced(MCP::Event* event) {
    PlayNotifySound(CAccountHelp::getInstance()->getRcvFaxNotifyFile(), "rcvfax");
    MCP::Event* entry = new MCP::Event;
    entry->copyFrom(event);
    entry->setLong("currentstate", 0);
    entry->setLong("currentattachfile", 0);
    addPendingEvent(entry);
}

void CMainFrame::OnUpdateAnswer(MCP::Event* event) {
    // Unlike the fax handlers this one queues the event itself, not a copy, so the caller gives up
    // ownership and must not destroy it.
    event->setLong("currentstate", 0);
    event->setLong("currentattachfile", 0);
    addPendingEvent(event);
}

void CMainFrame::PlayNotifySound(const std::string& file, const char* what) {
    if (file.empty())
        return;
    cpLog(LOG_INFO, "%s play..", what);
    m_pipe.StopPlayingFile();
    m_pipe.StartPlayingFile(vplat::osPath(file));
    cpLog(LOG_INFO, "%s play..end", what);
}

// --- transfer results (window thread)

void CMainFrame::OnDownloadResult(MCP::Event* event, bool succeeded) {
    if (event->getLong("invokeid") != InvokeId()) {
        cpLog(LOG_INFO, "invalidate invokeid");
        return;
    }
    // Under the list's lock: the session thread sets the task id and the
    // state of a started download under it too.
    VLock lock(m_pendingLock);
    // findPendingEvent takes the same lock again, so the lock has to let its holder enter twice.
    MCP::Event* entry = findPendingEvent("taskid", event->getLong("taskid"));
    // The task id stays in the entry after the transfer, so the state test is what turns away a
    // second result for it.
    if (!entry || entry->getInt("currentstate") != 1) {
        cpLog(LOG_ERR, "findEvent Failed");
        return;
    }
    const int i = entry->getInt("currentattachfile");
    const std::string temp = entry->getString(key("download.items[%d].tempfilename", i).c_str());
    std::string target = entry->getString(key("download.items[%d].filename", i).c_str());
    if (!succeeded) {
        session::removeLeftover(temp);
        entry->updateInt("currentstate", 2);
        return;
    }
    // Another file may have taken the name while the data came.
    std::string folder, name;
    CDrelo1App::splitPath(target.c_str(), &folder, &name);
    if (session::fileExists(target))
        target = folder + "\\" + session::freeFileName(folder, name);
    if (!session::moveDownloaded(temp, target)) {
        entry->updateInt("currentstate", 2);
        return;
    }
    CDrelo1App::splitPath(target.c_str(), &folder, &name);
    entry->setString(key("download.items[%d].filename", i).c_str(), target.c_str());
    // The account store names the record's file by this key.
    entry->setString(key("attachfile[%d].name", i).c_str(), name.c_str());
    // The index is raised before the state goes back to 0: the session thread reads the state
    // without this lock and, once it sees 0, starts the file the index names. After the last of
    // two files the index is 2 and the entry is filed.
    entry->updateInt("currentattachfile", i + 1);
    entry->updateInt("currentstate", 0);
}

LRESULT CMainFrame::OnDroppedFax(WPARAM wParam) {
    char* faxId = reinterpret_cast<char*>(wParam);
    // The text is read only after TakePosted has found its address among the posted ones and
    // handed it over; from then on this function must free it.
    if (!faxId || !TakePosted(faxId))
        return 0;  // not one of this window's own posts
    if (!m_queryAwaited.empty() && m_queryAwaited == faxId)
        ContinueQueryChain();
    delete[] faxId;
    return 1;
}

const char* CMainFrame::baseFileName(const char* path) {
    // The result lives in this thread's buffer until the next call here and is cut at 1023 bytes.
    thread_local char name[1024];
    name[0] = '\0';
    if (!path)
        return name;
    const char* start = path;
    for (const char* p = path; *p; ++p) {
        // A GBK trail byte can be 0x5C, the backslash, so a two-byte character is stepped over as
        // one; otherwise the name would be cut inside it. The p[1] test keeps a lead byte at the
        // very end from skipping the terminator. "C:\in\a.tif" gives "a.tif", and a path ending in
        // a backslash gives an empty name.
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(*p)) && p[1])
            ++p;
        else if (*p == ':' || *p == '\\')
            start = p + 1;
    }
    std::snprintf(name, sizeof name, "%s", start);
    return name;
}
