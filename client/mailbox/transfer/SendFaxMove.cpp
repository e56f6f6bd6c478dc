// The answer to "sendfax" and the move of the sent fax into the sent folder.
#include <mutex>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/store/FaxTask.h"
#include "client/mailbox/transfer/SendFaxDlg.h"
#include "client/mailbox/transfer/SendFaxSettle.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "platform/win32/Gbk.h"

void CSendFaxDlg::OnSendFaxAnswer(MCP::Event& event) {
    if (!m_commandSent)
        return;  // no command of ours waits
    m_commandSent = false;
    if (!vplat::gbkEqualsNoCase(event.getString("result"), "success")) {
        MarkPending(false);
        Fail();
        return;
    }
    if (!MoveToSentBox()) {
        // The server has it: it stays marked, so no second automatic send.
        cpLog(LOG_ERR, "sent fax %s stays in the outbox: the move failed", m_faxCreateTime.c_str());
        Fail();
        return;
    }
    NextOrEnd();
}

void CSendFaxDlg::NextOrEnd() {
    if (CurrentFaxIndex() >= 0) {
        if (!UploadAttachFiles())
            Fail();
        return;
    }
    Notice("传真件已经提交，请稍后...");
    End();
}

int CSendFaxDlg::MoveToSentBox() {
    std::lock_guard<std::mutex> guard(transfer::sentMoveLock());
    const std::string fax = CurrentFaxPath();
    if (fax.empty()) {
        // Its send result came first and moved it.
        cpLog(LOG_INFO, "sent fax %s is in the sent folder already", m_faxCreateTime.c_str());
        return 1;
    }
    FaxRecords records(*CAccountHelp::getInstance());
    std::unique_ptr<CFaxMoveTask> task = records.collectMove(fax, "overbox");
    if (!task)
        return 0;
    theApp.addTask(task.release());
    return WriteSentRecords();
}

int CSendFaxDlg::WriteSentRecords() {
    CAccountHelp* store = CAccountHelp::getInstance();
    FaxRecords records(*store);
    std::string sentFolder;
    store->getBoxPath("overbox", sentFolder);
    int result = 1;
    while (CFaxMoveTask* task = popMoveTask(theApp, "overbox")) {
        const std::unique_ptr<CFaxMoveTask> owned(task);
        // The source record leaves in the same save that writes the new one.
        if (!records.move(*owned, sentFolder, {RecordWriter::Sent, false, true, "1"}))
            result = 0;
    }
    return result;
}
