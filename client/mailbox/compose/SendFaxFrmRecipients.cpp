// The compose window's recipient fields: the rules after each change and
// the picker's buttons.
#include "client/mailbox/compose/RecipientEdit.h"
#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/shell/Drelo1App.h"
#include "foundation/core/Log.h"

void CSendFaxFrm::OnChangeSendTo() {
    ChangeField(true);
}

void CSendFaxFrm::OnChangeCopyTo() {
    ChangeField(false);
}

void CSendFaxFrm::ChangeField(bool sendTo) {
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
        field.SetSel(end, end);
    }
    m_subjectBar.SetCounter(edit.total);
}

// The recipient picker belongs to the address book, which this program does
// not hold yet: the buttons only log.
void CSendFaxFrm::OnSelectAddr() {
    cpLog(LOG_DEBUG, "OnSelectAddr");
}
