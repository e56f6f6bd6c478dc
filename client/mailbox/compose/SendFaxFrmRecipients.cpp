// The compose window's recipient fields: the rules after each change and
// the recipient picker behind the header bar's buttons.
#include "client/addressbook/book/AddrSelectDlg.h"
#include "client/mailbox/compose/RecipientEdit.h"
#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/shell/Drelo1App.h"
#include "foundation/core/Log.h"

// Both change handlers share ChangeField, which needs to know only which of the two lists was
// edited.
void CSendFaxFrm::OnChangeSendTo() {
    ChangeField(true);
}

void CSendFaxFrm::OnChangeCopyTo() {
    ChangeField(false);
}

// Runs the edited list through editRecipients together with the other list, stores the result,
// then updates the field and the counter.
void CSendFaxFrm::ChangeField(bool sendTo) {
    // Nothing is done while m_notify is 0, or when either stored list, not only the edited one, is
    // longer than kShownChars.
    if (m_notify == 0 || m_subjectBar.GetSendTo().size() > CFaxSubjectBar::kShownChars ||
        m_subjectBar.GetCopyTo().size() > CFaxSubjectBar::kShownChars)
        return;
    cpLog(LOG_DEBUG, "OnChangeSendTo");
    m_modified = 1;
    CEdit& field = sendTo ? m_subjectBar.sendToField() : m_subjectBar.copyToField();
    CString shown;
    field.GetWindowText(shown);
    const std::string& other = sendTo ? m_subjectBar.GetCopyTo() : m_subjectBar.GetSendTo();
    const RecipientEdit edit = editRecipients(std::string(shown), other, theApp.getGjFlag() != 0);
    // Stored before the field shows the result: its own change comes back
    // here and must find the same text.
    if (sendTo)
        m_subjectBar.StoreSendTo(edit.text);
    else
        m_subjectBar.StoreCopyTo(edit.text);
    if (edit.changed) {
        field.SetWindowText(edit.text.c_str());
        const int end = static_cast<int>(edit.text.size());
        // Replacing the whole text resets the caret, so it is put back at the end for typing to go
        // on there.
        field.SetSel(end, end);
    }
    m_subjectBar.SetCounter(edit.total);
}

void CSendFaxFrm::OnSelectAddr() {
    cpLog(LOG_DEBUG, "OnSelectAddr");
    try {
        CAddrSelectDlg dlg;
        dlg.initialSendTo = m_subjectBar.GetSendTo();
        dlg.initialCopyTo = m_subjectBar.GetCopyTo();
        if (dlg.DoModal() != IDOK)
            return;
        const std::string sendTo = dlg.getSendTo();
        cpLog(LOG_DEBUG, "sendTo<%s>", sendTo.c_str());
        // Holds ChangeField off while both lists are replaced, so neither is checked against the
        // old text of the other.
        m_notify = 0;
        m_subjectBar.SetSendTo(sendTo.c_str());
        m_subjectBar.SetCopyTo(dlg.getCopyTo().c_str());
        m_subjectBar.SetCounter(static_cast<int>(dlg.sendToCount + dlg.copyToCount));
        m_name = dlg.lastName;
        m_company = dlg.lastCompany;
        m_modified = 1;
        m_notify = 1;
    } catch (...) {
        // The exception may have come while m_notify was 0; left so, later typing in the fields
        // would be ignored.
        m_notify = 1;
        AfxMessageBox("出现异常");
    }
}
