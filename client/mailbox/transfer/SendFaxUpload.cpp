// The upload pass and the "sendfax" command of the outbox sender.
#include <filesystem>
#include <set>

#include "client/addressbook/AddressIndex.h"
#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/transfer/AdapterAddresses.h"
#include "client/mailbox/transfer/SendFaxDlg.h"
#include "client/mailbox/transfer/SendFaxText.h"
#include "client/resources/FrameIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/SysConfig.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/core/VMutex.h"
#include "foundation/link/AgentHelp.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace {

constexpr size_t kMaxNameItems = 150;

std::string outboxPath() {
    std::string path;
    CAccountHelp::getInstance()->getBoxPath("outbox", path);
    return path;
}

// The error_code overload does not throw: a path that cannot be examined counts as absent, and so
// does a directory.
bool fileExists(const std::string& systemPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(vplat::osPath(systemPath), ec);
}

}  // namespace

// Walks the outbox from index 0 and returns the first fax whose mark is not "1", so marks "1",
// "1", "0" give 2. The index holds only while nothing is removed in front of it; ReadFirstFax
// therefore calls this under the store's lock.
int CSendFaxDlg::CurrentFaxIndex() {
    CAccountHelp* store = CAccountHelp::getInstance();
    const std::string outbox = outboxPath();
    const int count = store->getOutBoxFaxCount();
    for (int i = 0; i < count; ++i) {
        const std::string fax = outbox + "/Fax[" + std::to_string(i) + "]";
        std::string pending;
        store->readAttrString(fax.c_str(), kPendingAttr, pending);
        if (pending != "1")
            return i;
    }
    return -1;
}

// Returns "" when no fax has been read or its record is gone, and callers must test for that. The
// path contains the index of the moment, which is why MarkPending looks it up again under the
// lock.
std::string CSendFaxDlg::CurrentFaxPath() {
    // Found by CreateTime: other windows and settled send results may remove
    // outbox faxes in front of ours while it is being sent.
    FaxRecords records(*CAccountHelp::getInstance());
    const std::string outbox = outboxPath();
    const int index =
        m_faxCreateTime.empty() ? -1 : records.findByCreateTime(outbox, m_faxCreateTime);
    return index < 0 ? std::string() : outbox + "/Fax[" + std::to_string(index) + "]";
}

// Returns 1 once at least one file is queued, otherwise 0. The per-fax fields are cleared first,
// so that task ids and the CreateTime of the previous fax cannot be taken for this one's.
int CSendFaxDlg::UploadAttachFiles() {
    SetStatus("正在发送传真附件... ...");
    m_commandSent = false;
    m_uploadIds.clear();
    m_paths.clear();
    m_faxCreateTime.clear();
    if (!ReadFirstFax())
        return 0;
    if (m_paths.empty()) {
        RemoveCurrentFax();
        return 0;
    }
    // One slot per attachment and a last one for the batch file; -1 means nothing outstanding. Two
    // attachments use slots 0 and 1 and leave slot 2 to the batch file.
    m_uploadIds.assign(m_paths.size() + 1, -1);
    bool queued = false;
    for (size_t i = 0; i <= m_paths.size(); ++i) {
        const bool batchFile = i == m_paths.size();
        if (batchFile && !m_batch)
            break;
        // In batch mode m_recipients holds the path of a file, which goes up like an attachment.
        const std::string& path = batchFile ? m_recipients : m_paths[i];
        cpLog(LOG_DEBUG, "Upload File=<%s>", path.c_str());
        if (!fileExists(path))
            continue;  // sent with the files that are there
        const int id =
            AgentHelp::getInstance()->upLoadFile(static_cast<int>(m_invokeId), path.c_str());
        // One refused file ends the pass: the tasks queued so far are withdrawn and the fax stays
        // in the outbox unmarked.
        if (id <= 0) {
            RemoveQueuedUploads();
            return 0;
        }
        // The slot of a skipped file keeps its -1, so AllUploadsDone does not wait for it.
        m_uploadIds[i] = id;
        queued = true;
    }
    if (!queued) {
        RemoveCurrentFax();
        return 0;
    }
    return 1;
}

bool CSendFaxDlg::ReadFirstFax() {
    CAccountHelp* store = CAccountHelp::getInstance();
    // Held while the fax is picked by its index and read.
    VLock lock(store->lock());
    if (store->getOutBoxFaxCount() == 0) {
        store->deleteOutBoxFax(0);
        return false;
    }
    // Faxes waiting for the server's confirmation are left alone.
    const int index = CurrentFaxIndex();
    if (index < 0)
        return false;
    ++m_begun;
    DrawProgressLine();
    SetStatus("正在发送传真文件... ...");
    const std::string fax = outboxPath() + "/Fax[" + std::to_string(index) + "]";
    FaxRecords records(*store);
    if (!records.checkedRecordNames(fax))
        return false;
    // The key by which later steps find this fax again, since its index may change once the lock
    // is released.
    store->readAttrString(fax.c_str(), "CreateTime", m_faxCreateTime);
    store->getOutBoxFax(index, &m_batch, &m_recipients, &m_paths);
    cpLog(LOG_DEBUG, "FaxNum=<%s> ,bachMode=<%d> attachFileNum=<%d>  ", m_recipients.c_str(),
          m_batch, static_cast<int>(m_paths.size()));
    return true;
}

// Lookup and delete share one lock, since a removal between them could shift the index onto
// another fax. A record already gone is no error.
void CSendFaxDlg::RemoveCurrentFax() {
    CAccountHelp* store = CAccountHelp::getInstance();
    VLock lock(store->lock());
    FaxRecords records(*store);
    const int index = records.findByCreateTime(outboxPath(), m_faxCreateTime);
    if (index >= 0)
        store->deleteOutBoxFax(index);
}

// Sets the slot holding this task to -1. With ids 7, -1, 9, clearing 7 leaves 9 outstanding, and
// clearing 9 makes AllUploadsDone true. An id not in the list changes nothing.
void CSendFaxDlg::clearAttachFileListTask(int taskId) {
    for (int& id : m_uploadIds) {
        if (id == taskId && id != -1) {
            cpLog(LOG_DEBUG, "clearAttachFileListTask=<%d>", taskId);
            id = -1;
        }
    }
}

// Also true for an empty list, as when UploadAttachFiles stopped early, so it does not by itself
// show that something was uploaded.
bool CSendFaxDlg::AllUploadsDone() const {
    for (int id : m_uploadIds)
        if (id != -1)
            return false;
    return true;
}

void CSendFaxDlg::RemoveQueuedUploads() {
    for (int& id : m_uploadIds) {
        if (id != -1)
            AgentHelp::getInstance()->removeTask(static_cast<int>(m_invokeId), id);
        id = -1;
    }
}

int CSendFaxDlg::SendFirstFax() {
    cpLog(LOG_DEBUG, "send First Fax");
    SetStatus("正在提交传真请求... ...");
    const int result = SendFaxCommand();
    cpLog(LOG_DEBUG, result ? "send First Fax ok" : "send First Fax Failed");
    return result;
}

// A fax marked "1" is passed over by CurrentFaxIndex, and "0" makes it eligible again. False means
// that the store could not be saved. The lock spans lookup, change and save, so the path keeps
// pointing at the same fax.
bool CSendFaxDlg::MarkPending(bool pending) {
    CAccountHelp* store = CAccountHelp::getInstance();
    VLock lock(store->lock());
    const std::string fax = CurrentFaxPath();
    if (fax.empty())
        return true;  // settled by its send result already
    std::string before;
    store->readAttrString(fax.c_str(), kPendingAttr, before);
    if (!store->hasAttr(fax.c_str(), kPendingAttr))
        store->addAttr(fax.c_str(), kPendingAttr);
    store->setAttr(fax.c_str(), kPendingAttr, pending ? "1" : "0");
    if (store->save())
        return true;
    // A mark only in memory would not outlive a restart.
    store->setAttr(fax.c_str(), kPendingAttr, before.c_str());
    return false;
}

// Fills the parameters of the shared AgentHelp, marks the fax on disk and only then invokes.
// Returns 1 when invoke succeeded, which is not yet the server's answer, and 0 when the fax is
// gone, the mark was not saved or invoke failed.
int CSendFaxDlg::SendFaxCommand() {
    SetStatus("正在发送传真请求... ...");
    CAccountHelp* store = CAccountHelp::getInstance();
    const std::string fax = CurrentFaxPath();
    if (fax.empty())
        return 0;  // removed from the outbox while its files went up
    auto text = [&](const char* name) {
        std::string value;
        store->readAttrString(fax.c_str(), name, value);
        return value;
    };
    SysConfig* config = SysConfig::getInstance();
    const std::string edition = config->getName();
    AgentHelp* link = AgentHelp::getInstance();
    // The AgentHelp instance is shared, so the set starts anew; otherwise names or attachment
    // items of an earlier, longer fax could go along.
    link->resetParams();
    link->setParam("command", "sendfax");
    link->setParam("version", config->getVersion().c_str());
    link->setParam("terminal_name", edition.c_str());
    link->setParam("user", m_faxUser.c_str());
    link->setParam("password", m_password.c_str());
    link->setParam("timeval", std::to_string(store->getIntAttr(fax.c_str(), "TimerFlag")).c_str());
    link->setParam("netid", m_netIds.c_str());
    link->setParam("title", text("Topic").c_str());
    link->setParam("name", text("Name").c_str());
    link->setParam("company", text("Company").c_str());
    link->setParam("pages", text("Pages").c_str());
    link->setParam("createtime", m_faxCreateTime.c_str());
    link->setParam("frominfo", m_fromInfo.c_str());
    link->setParam("sendtimer", text("SendTimer").c_str());
    link->setIntParam("tag", m_tag);
    link->setParam("tagcontent", m_tagContent.c_str());
    link->setParam("id", theApp.getId().c_str());
    // Only a plain list can take the prefix, since in batch mode m_recipients is a file path. For
    // this edition "6655,0201" becomes "08986655,0201,".
    const bool jalmor = vplat::gbkEqualsNoCase(edition, "jalmor");
    const std::string called =
        jalmor && !m_batch ? transfer::addAreaPrefix(m_recipients) : m_recipients;
    link->setParam("called", called.c_str());
    link->setParam("bachmode", m_batch ? "1" : "0");
    cpLog(LOG_DEBUG, "send fax , createToNames...<%s>", called.c_str());
    // Takes the list as sent in "called", so each "n." key matches the number there, prefix
    // included.
    if (!m_batch && m_headFlag != 0)
        SetCommandNames(called);
    char lang[16] = {};
    ::LoadStringA(nullptr, IDS_LANGUAGE, lang, sizeof lang);
    link->setParam("lang", lang);
    link->setIntParam("invokeid", static_cast<int>(m_invokeId));
    const std::string phone = theApp.getPhone();
    cpLog(LOG_DEBUG, "phone=<%s>  ", phone.c_str());
    link->setParam("phone", phone.c_str());
    const std::string ip = transfer::adapterIpAddresses();
    cpLog(LOG_DEBUG, "ipaddress=<%s>  ", ip.c_str());
    link->setParam("ipaddress", ip.c_str());
    link->setParam("netfaxno", theApp.getNetFaxNo().c_str());
    link->setParam("os", transfer::systemName().c_str());
    cpLog(LOG_DEBUG, "headflag=<%d>", m_headFlag);
    link->setIntParam("headflag", m_headFlag);
    cpLog(LOG_DEBUG, "fromname=<%s>", m_fromName.c_str());
    link->setParam("fromname", m_fromName.c_str());
    cpLog(LOG_DEBUG, "fromnum=<%s>", m_fromFaxNum.c_str());
    link->setParam("fromnum", m_fromFaxNum.c_str());
    link->setIntParam("tonameflag", m_toNameFlag);
    link->setIntParam("tonumflag", m_toNumFlag);
    link->setIntParam("attachfilecount", static_cast<int>(m_paths.size()));
    for (size_t i = 0; i < m_paths.size(); ++i) {
        // Items count from 0 to attachfilecount - 1: two paths give attachfile.items[0].filename
        // and attachfile.items[1].filename.
        const std::string key = "attachfile.items[" + std::to_string(i) + "].filename";
        link->setParam(key.c_str(), transfer::bareFileName(m_paths[i]).c_str());
    }
    // Marked on disk before it goes: a link lost before the answer leaves
    // the fax for the user, never for a second automatic send.
    if (!MarkPending(true)) {
        cpLog(LOG_ERR, "fax %s not sent: its mark was not saved", m_faxCreateTime.c_str());
        Notice("传真件提交失败！");
        return 0;
    }
    if (!link->invoke()) {
        // The command was not accepted, so the mark is taken back and a later pass can pick the
        // fax again.
        MarkPending(false);
        Notice("传真件提交失败！");
        return 0;
    }
    m_commandSent = true;
    return 1;
}

void CSendFaxDlg::SetCommandNames(const std::string& recipients) {
    const std::vector<std::string> items = transfer::splitRecipients(recipients, kMaxNameItems);
    cpLog(LOG_DEBUG, "createToNames...");
    cpLog(LOG_DEBUG, "createToNames...Num=<%d>", static_cast<int>(items.size()));
    AddressIndex* index = AddressIndex::getInstance();
    std::set<std::string> done;
    for (const std::string& item : items) {
        cpLog(LOG_DEBUG, "getCallerInfo...");
        char name[256] = {};
        char company[256] = {};
        if (!index->findByFaxNum(item.c_str(), name, company)) {
            cpLog(LOG_DEBUG, "getCallerInfo...failed");
            continue;
        }
        cpLog(LOG_DEBUG, "getCallerInfo...name=<%s>", name);
        // insert reports false for a number already seen, so "123,123,456" sets "n.123" and
        // "n.456" once each, provided both lookups succeed.
        if (done.insert(item).second)
            AgentHelp::getInstance()->setParam(("n." + item).c_str(), name);
    }
}
