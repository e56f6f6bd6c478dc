/*
 * Moves a fax marked as pending from the outbox to the sent folder when its send result arrives.
 * During static initialisation settlePendingSend is registered as the account store's listener, so
 * no other code has to call it. It finds the fax and collects the move under the store's lock,
 * then releases that lock and carries out the move.
 */
#include "client/mailbox/transfer/SendFaxSettle.h"

#include <memory>
#include <string>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/transfer/SendFaxDlg.h"
#include "client/shell/AccountHelp.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/core/VMutex.h"

namespace transfer {

// A function-local static is initialised once, on first use, even when two threads arrive
// together.
std::mutex& sentMoveLock() {
    static std::mutex lock;
    return lock;
}

int settlePendingSend(MCP::Event* result) {
    const std::string createTime = result ? result->getString("createtime") : "";
    if (createTime.empty())
        return 0;
    std::lock_guard<std::mutex> guard(sentMoveLock());
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string outbox, sent;
    if (!store->getBoxPath("outbox", outbox) || !store->getBoxPath("overbox", sent))
        return 0;
    FaxRecords records(*store);
    std::unique_ptr<CFaxMoveTask> task;
    {
        // Lookup, mark and collection share one hold of the lock, because the index, as in
        // "/Fax[2]", is only valid while the outbox does not change. The order is sentMoveLock
        // first, then this lock; the reverse elsewhere could deadlock.
        VLock lock(store->lock());
        const int index = records.findByCreateTime(outbox, createTime);
        if (index < 0)
            return 0;
        const std::string fax = outbox + "/Fax[" + std::to_string(index) + "]";
        std::string pending;
        store->readAttrString(fax.c_str(), CSendFaxDlg::kPendingAttr, pending);
        if (pending != "1")
            return 0;
        task = records.collectMove(fax, "overbox");
    }
    if (!task)
        return 0;
    cpLog(LOG_INFO, "send result for waiting fax %s: moved to the sent folder", createTime.c_str());
    return records.move(*task, sent, {RecordWriter::Sent, false, true, "1"});
}

namespace {

const bool g_listening = [] {
    CAccountHelp::setSendResultListener([](MCP::Event* event) { settlePendingSend(event); });
    return true;
}();

}  // namespace

}  // namespace transfer
