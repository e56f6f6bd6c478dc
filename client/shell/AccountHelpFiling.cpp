// The account store: filing of received faxes, voice messages and files and
// of send results, from the server's events, into fax records with files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "client/addressbook/AddressIndex.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/AccountHelpText.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/ImagePageCount.h"
#include "client/shell/session/DownloadFiles.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/win32/Clock.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"

// Turns a server event into a stored fax record. addInBox holds m_lock while fileEvent resolves
// the default account's folders and fileRecord picks one, turns away ids already filed, and writes
// the record, its body page and attachment copies before saving. This struct carries the resolved
// element paths and disk directories between those two steps. A new record is built through the
// document's current element, so nothing between addChild and the save may move that cursor. Send
// results then go to the registered listener, after m_lock is released.
struct CAccountHelp::Folders {
    std::string inbox, failedbox, deposebox, faxbox;  // element paths
    std::string inboxDir, failedDir, deposeDir, faxDir;
};

namespace {

// The values of a send result, in the order of a resultinfo row; faxid,
// name and company are the store's own.
constexpr const char* kResultKeys[] = {"faxid",    "called",      "name",        "company",
                                       "trytimes", "pages",       "sessiontime", "sendpages",
                                       "cause",    "sendfaxflag", "title"};

std::string value(MCP::Event* event, const char* key) {
    return event->getString(key);
}

bool is(MCP::Event* event, const char* key, const char* text) {
    return accounthelp::sameNoCase(value(event, key), text);
}

// Whatever fails this test is treated as a send result, both when the folder is chosen and when
// the listener is called. A matching faxtype is enough on its own, whatever the event's name is.
bool isReceivedItem(MCP::Event* event) {
    return is(event, "event", "faxreceived") || is(event, "event", "voxreceived") ||
           is(event, "faxtype", "30") || is(event, "faxtype", "40") || is(event, "faxtype", "50") ||
           is(event, "event", "filetransfered");
}

// Function-local: the listener is set from other files' static initialisers.
struct SendResultSlot {
    std::mutex lock;
    CAccountHelp::SendResultFn listener;
};
// The static is built on the first call, so a listener may be registered before this file's own
// statics are initialised.
SendResultSlot& sendResultSlot() {
    static SendResultSlot slot;
    return slot;
}

// The server's identity of the item, as the record's faxid keeps it: "uid",
// or "faxid" for events that carry only that.
std::string serverFaxId(MCP::Event* event) {
    // With neither key present the result is empty. hasFax and hasResultInfo answer false for an
    // empty id, so such an item is filed anew each time it arrives.
    const std::string uid = value(event, "uid");
    return uid.empty() ? value(event, "faxid") : uid;
}

// The server's name of attachment i. The download keeps its files under the
// names of "attachfile.items[%d].filename"; events that carry
// "attachfile[%d].name" are named by that.
std::string attachmentName(MCP::Event* event, int i) {
    char key[64];
    std::snprintf(key, sizeof key, "attachfile[%d].name", i);
    // The key's presence decides, not its value: an event that has the key with an empty value
    // gives an empty name, and fileRecord skips that attachment.
    if (event->hasKey(key))
        return value(event, key);
    std::snprintf(key, sizeof key, "attachfile.items[%d].filename", i);
    return value(event, key);
}

// The server's attachment count, clamped to the attachments the event
// carries: one past the last index with a name key. An index cannot exceed
// the event's pair count, so a count claimed in the billions costs nothing.
int attachmentsPresent(MCP::Event* event) {
    const int claimed = event->getInt("attachfilecount");
    const std::string_view pairs = event->toString();
    const int bound = std::min<long>(claimed, std::count(pairs.begin(), pairs.end(), '|'));
    // Gaps are kept, since the result is an index bound and not a tally. With a claim of 5, enough
    // pairs and names at 0 and 2 only, present ends as 3, and fileRecord skips the nameless index
    // 1. A zero or negative claim never enters the loop and gives 0.
    int present = 0;
    for (int i = 0; i < bound; ++i) {
        char name[64], item[64];
        std::snprintf(name, sizeof name, "attachfile[%d].name", i);
        std::snprintf(item, sizeof item, "attachfile.items[%d].filename", i);
        if (event->hasKey(name) || event->hasKey(item))
            present = i + 1;
    }
    return present;
}

// The local time as "%Y-%m-%d %H:%M:%S", or with '-' throughout for a file name.
std::string localTimeText(bool forFileName) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char text[64];
    std::snprintf(text, sizeof text,
                  forFileName ? "%04d-%02d-%02d-%02d-%02d-%02d" : "%04d-%02d-%02d %02d:%02d:%02d",
                  st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return text;
}

// True for a directory as well as a file, which is what lets makeFolder use it.
bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates the last level of the path only; CreateDirectoryA fails when the parent directory does
// not exist, and that failure is not reported here.
void makeFolder(const std::string& path) {
    if (!fileExists(path))
        CreateDirectoryA(path.c_str(), nullptr);
}

// The body page's name: the filing time, and a number after it when a fax
// filed in the same second already took the name.
std::string bodyFileName(const std::string& folderDir) {
    // The stamp is taken once, so the names tried differ only in their number: body-stamp.html,
    // then body-stamp-1.html, then body-stamp-2.html.
    const std::string stamp = localTimeText(true);
    std::string name = "body-" + stamp + ".html";
    for (int n = 1; fileExists(folderDir + "\\" + name); ++n)
        name = "body-" + stamp + "-" + std::to_string(n) + ".html";
    return name;
}

// Each array holds 48 characters and a terminator. They start zeroed, so they read as empty
// strings when the lookup writes nothing, and exportResultInfo later shows an empty name or
// company as unknown.
struct Party {
    char name[49] = {};
    char company[49] = {};
};

Party lookUp(const std::string& faxNum) {
    Party party;
    AddressIndex::getInstance()->findByFaxNum(faxNum.c_str(), party.name, party.company);
    return party;
}

}  // namespace

// Searches the Fax elements of the whole document, not just one folder, so an item is still
// recognised after its record has moved to another folder.
bool CAccountHelp::hasFax(const char* faxId) {
    VLock lock(m_lock);
    // An item without an id is never taken for one filed before.
    if (!isLoaded() || !faxId || !*faxId)
        return false;
    return m_doc->exists(("//Fax[@faxid=" + xmlPathLiteral(faxId) + "]").c_str()) != 0;
}

// Looks at the result rows and not at the Fax elements, because a broadcast result added to an
// existing record leaves its id only in its own row. The record's faxid remains that of the first
// result.
bool CAccountHelp::hasResultInfo(const char* faxId) {
    VLock lock(m_lock);
    if (!isLoaded() || !faxId || !*faxId)
        return false;
    return m_doc->exists(("//resultinfo[@faxid=" + xmlPathLiteral(faxId) + "]").c_str()) != 0;
}

// Answers true when the folder cannot be selected, so a caller reads a missing folder as the time
// being taken. The search moves the document's cursor: selectParent brings it back to the folder
// after a miss, while a match leaves it on the child found.
bool CAccountHelp::hasFaxWithCreateTime(const char* folderPath, const char* createTime) {
    if (!setCurNode(folderPath))
        return true;
    const std::string wanted = createTime ? createTime : "";
    for (int i = 0; selectChild(i); ++i) {
        std::string name;
        if (m_doc->getCursorAttribute("CreateTime", name) && accounthelp::sameNoCase(name, wanted))
            return true;
        selectParent();
    }
    return false;
}

// Month to millisecond and a random digit. Two records of one folder never
// share it, so their stored files never share a name.
std::string CAccountHelp::createTimeFor(const std::string& folder) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    // The digit runs from 0 to 8, and the loop steps through all nine values from there. Starting
    // at 7, the ids tried end in 7, 8, 0, 1 and so on up to 6; the first one that no Fax of the
    // folder holds is returned.
    const int digit = std::rand() % 9;
    std::string first;
    for (int k = 0; k < 9; ++k) {
        char id[64];
        std::snprintf(id, sizeof id, "%02d%02d%02d%02d%02d%03d%01d", st.wMonth, st.wDay, st.wHour,
                      st.wMinute, st.wSecond, st.wMilliseconds, (digit + k) % 9);
        if (k == 0)
            first = id;
        const std::string taken = folder + "/Fax[@CreateTime=" + xmlPathLiteral(id) + "]";
        if (!m_doc->exists(taken.c_str()))
            return id;
    }
    return first;
}

// Returns 1 only for a newly filed item. Duplicates and failures both give 0, and outcome tells
// them apart.
int CAccountHelp::addInBox(MCP::Event* event, Filing* outcome) {
    Filing filing = Filing::Failed;
    {
        VLock lock(m_lock);
        if (event && isLoaded())
            filing = fileEvent(event);
    }
    if (outcome)
        *outcome = filing;
    // The listener hears of a send result whatever became of the filing, duplicates and failures
    // included. It receives the same event object, so it sees the cause that fileRecord emptied
    // for a successful sending.
    if (event && !isReceivedItem(event)) {
        SendResultFn listener;
        {
            // The listener is copied under the slot's lock and called outside it. std::mutex is
            // not recursive, so calling it with the lock held would deadlock a listener that calls
            // setSendResultListener.
            std::lock_guard<std::mutex> guard(sendResultSlot().lock);
            listener = sendResultSlot().listener;
        }
        if (listener)
            listener(event);
    }
    return filing == Filing::Filed ? 1 : 0;
}

void CAccountHelp::setSendResultListener(SendResultFn listener) {
    std::lock_guard<std::mutex> guard(sendResultSlot().lock);
    sendResultSlot().listener = std::move(listener);
}

// An item found in the document is on disk unless a save failed since the
// file was last written; then it is written now.
CAccountHelp::Filing CAccountHelp::duplicate() {
    // A repeated event thus doubles as a retry of the failed save, and reports Failed until the
    // document is written.
    if (m_unsaved && !save())
        return Filing::Failed;
    return Filing::Duplicate;
}

CAccountHelp::Filing CAccountHelp::fileEvent(MCP::Event* event) {
    const std::string account = defaultAccountPath();
    if (account.empty()) {
        cpLog(LOG_INFO, "getDefaultAccountPath empty");
        return Filing::Failed;
    }
    try {
        const std::string raw = storedAttr(account.c_str(), "Directory");
        // A Directory with a colon is taken as absolute: D:\fax gives the base D:\fax\. Without
        // one it lies below the application directory, so acc gives the application directory
        // followed by \acc\. The base ends in a backslash because folderOf appends the folder's
        // own Directory directly.
        const std::string base = accounthelp::hasColon(raw)
                                     ? raw + "\\"
                                     : std::string(theApp.getAppDirectory()) + "\\" + raw + "\\";
        Folders folders;
        const auto folderOf = [&](const char* type, std::string* path, std::string* dir) {
            *path = folderPath(account, type);
            const std::string own = path->empty() ? "" : storedAttr(path->c_str(), "Directory");
            *dir = base + own;
            return own;
        };
        const std::string inboxOwn = folderOf("inbox", &folders.inbox, &folders.inboxDir);
        folderOf("failedbox", &folders.failedbox, &folders.failedDir);
        folderOf("deposebox", &folders.deposebox, &folders.deposeDir);
        folderOf("faxbox", &folders.faxbox, &folders.faxDir);
        // The inbox must have a directory even when the item goes elsewhere. The other three
        // folders may be absent here; fileRecord checks the path of the one it chooses.
        if (inboxOwn.empty()) {
            cpLog(LOG_INFO, "inboxdir empty");
            return Filing::Failed;
        }
        // The document's calls can throw XmlError; the handler below turns that into Failed, so it
        // does not leave addInBox from here.
        return fileRecord(event, folders);
    } catch (const XmlError& e) {
        cpLog(LOG_ERR, "addInBox failed: %s", e.what());
        return Filing::Failed;
    }
}

CAccountHelp::Filing CAccountHelp::fileRecord(MCP::Event* event, const Folders& folders) {
    const bool received = isReceivedItem(event);
    const std::string id = serverFaxId(event);
    int flag = 1;
    Party party;
    const std::string* target = nullptr;
    const std::string* targetDir = nullptr;
    // Set for successful and ordinary failed sendings, the two cases where several results may
    // share one record. Invalidated faxes and received items always get a record of their own.
    bool mayExtend = false;
    if (received) {
        flag = is(event, "event", "voxreceived") || is(event, "faxtype", "40") ? 1 : 0;
        // hasFax takes m_lock again while addInBox already holds it on this thread, so the lock
        // has to be re-entrant.
        if (hasFax(id.c_str()))
            return duplicate();
        party = lookUp(value(event, "caller"));
        target = &folders.faxbox;
        targetDir = &folders.faxDir;
    } else if (event->getInt("sendfaxflag") != 0) {
        party = lookUp(value(event, "called"));
        // A successful sending carries no cause. It is emptied before resultValue reads the event,
        // so the stored row has none either.
        event->setString("cause", "");
        if (hasResultInfo(id.c_str()))
            return duplicate();
        target = &folders.inbox;
        targetDir = &folders.inboxDir;
        mayExtend = true;
    } else {
        party = lookUp(value(event, "called"));
        if (hasResultInfo(id.c_str()))
            return duplicate();
        if (event->getInt("invalidatefax") != 0) {
            target = &folders.deposebox;
            targetDir = &folders.deposeDir;
        } else {
            target = &folders.failedbox;
            targetDir = &folders.failedDir;
            mayExtend = true;
        }
    }
    if (target->empty()) {
        // Without the folder the record would land under the root element.
        cpLog(LOG_INFO, "addInBox: the account has no folder for this item");
        return Filing::Failed;
    }
    const auto resultValue = [&](const char* key) -> std::string {
        const std::string k = key;
        if (k == "faxid")
            return id;
        if (k == "name")
            return party.name;
        if (k == "company")
            return party.company;
        return value(event, key);
    };

    // A further result of a broadcast fax extends the record of its sending.
    const std::string createTime = value(event, "createtime");
    // The match is on createtime within the chosen folder only, so a broadcast with both successes
    // and failures has one record in each of two folders. If 101 is filed first and 102 follows
    // with the same createtime, Caller becomes 101,102 and the record has two result rows.
    if (mayExtend && !createTime.empty()) {
        const std::string record =
            *target + "/Fax[@SendFaxTime=" + xmlPathLiteral(createTime) + "]";
        if (m_doc->exists(record.c_str())) {
            std::string caller;
            m_doc->getAttribute(record.c_str(), "Caller", caller);
            const auto put = [&](const char* name, const std::string& text) {
                if (!m_doc->hasAttribute(record.c_str(), name))
                    m_doc->addAttribute(record.c_str(), name);
                m_doc->setAttribute(record.c_str(), name, text.c_str());
            };
            put("Caller", caller + "," + value(event, "called"));
            put("ReadFlag", "0");
            put("dirty", "1");
            // The row must be added after the changes above, which address the record by path: the
            // loop below writes to the current element, which has to be the new row.
            m_doc->addChild(record.c_str(), "resultinfo", "", "", "");
            for (const char* key : kResultKeys)
                m_doc->setCurrentAttribute(key, resultValue(key).c_str());
            const int saved = save();
            cpLog(LOG_INFO, "addInBox reload...");
            return saved ? Filing::Filed : Filing::Failed;
        }
    }

    const std::string& folderDir = *targetDir;
    makeFolder(folderDir);
    if (!m_doc->addChild(target->c_str(), "Fax", "", "", ""))
        return Filing::Failed;
    // Writes to the Fax just added. The sender's and recipient's numbers are stored crosswise: the
    // record's Caller takes the event's called number, which is where getOutBoxFax reads
    // recipients from.
    const auto set = [&](const char* name, const std::string& text) {
        m_doc->setCurrentAttribute(name, text.c_str());
    };
    set("faxserial", value(event, "faxserial"));
    set("faxid", id);
    set("Caller", value(event, "called"));
    set("Called", value(event, "caller"));
    set("ToCC", "");
    set("Topic", value(event, "title"));
    set("Name", party.name);
    set("Company", party.company);
    set("SendFaxTime", createTime);
    set("ReadFlag", "0");
    set("dirty", "0");
    // Received items get a row too. The row is a sub-element written through setSubAttribute, so
    // set goes on writing to the Fax itself afterwards.
    m_doc->appendSubChild("resultinfo", "", "", "");
    for (const char* key : kResultKeys) m_doc->setSubAttribute(key, resultValue(key).c_str());
    set("Flag", std::to_string(flag));
    const std::string stopTime = value(event, "sessionstoptime");
    set("Date", stopTime.empty() ? localTimeText(false) : stopTime);

    const std::string body = bodyFileName(folderDir);
    const std::string bodyPath = folderDir + "\\" + body;
    // A failed write is only logged; the record is still filed and keeps the body's name.
    if (!vplat::atomicWriteFile(bodyPath, value(event, "content")))
        cpLog(LOG_INFO, "create body file[%s] failed", bodyPath.c_str());
    set("BodyFileName", body);
    // Needed before the attachments, whose stored copies carry it as a suffix. The new Fax has no
    // CreateTime yet, so the search cannot find the record itself.
    const std::string recordId = createTimeFor(*target);
    set("CreateTime", recordId);

    const int files = attachmentsPresent(event);
    // The sum of the attachments' page counts becomes Pages when the event carries attachments;
    // otherwise the event's own pages value is used.
    int pages = 0;
    for (int i = 0; i < files; ++i) {
        cpLog(LOG_INFO, "AttachFileCount=<%d>", files);
        const std::string remote = attachmentName(event, i);
        cpLog(LOG_INFO, "AttachFile[%d].filename=<%s>", i, remote.c_str());
        if (remote.empty())
            continue;
        std::string name;
        // The name comes from the server and is about to be joined to the folder's directory. One
        // that bareFileName refuses gets no AttachFile element, and the remaining attachments are
        // still filed.
        if (!session::bareFileName(remote, &name)) {
            cpLog(LOG_WARNING, "attachment %d: no usable file name", i);
            continue;
        }
        m_doc->appendSubChild("AttachFile", "", "", "");
        const std::string downloaded = folderDir + "\\" + name;
        pages += GetImagePageCount(downloaded.c_str());
        makeFolder(folderDir);
        // The download stays in place and a copy is made as name.CreateTime, so a later download
        // of the same name does not replace this record's file. File keeps the bare name;
        // getOutBoxFax rebuilds the stored name from the same two parts.
        if (fileExists(downloaded))
            CopyFileA(downloaded.c_str(), (downloaded + "." + recordId).c_str(), FALSE);
        m_doc->setSubAttribute("File", name.c_str());
    }
    set("Pages", std::to_string(files > 0 ? pages : event->getInt("pages")));
    const int saved = save();
    cpLog(LOG_INFO, "addInBox reload...");
    return saved ? Filing::Filed : Filing::Failed;
}
