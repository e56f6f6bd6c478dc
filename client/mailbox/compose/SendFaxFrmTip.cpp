// The help tip below the recipients field, worded by the operator in
// help.xml.
#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/shell/Help.h"
#include "platform/win32/Gbk.h"

namespace {

constexpr UINT kTipShownMs = 5000;

// help.xml writes a line break as the two characters backslash and n; the
// second byte of a double-byte character is never taken for a backslash.
std::string withLineBreaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            out += text.substr(i++, 2);
            continue;
        }
        const bool lineBreak = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n';
        out += lineBreak ? '\n' : text[i];
        i += lineBreak ? 1 : 0;
    }
    return out;
}

}  // namespace

void CSendFaxFrm::OnSetFocusSendTo() {
    CHelp* help = CHelp::getInstance();
    const std::string title = help->getTitle("help/calledlist");
    const std::string text = withLineBreaks(help->getText("help/calledlist"));
    if (m_tip.IsTipShown())
        m_tip.HideTipWindow();
    m_tip.SetTipText(title.c_str(), text.c_str());
    CRect field;
    m_subjectBar.sendToField().GetWindowRect(&field);
    m_tip.ShowTipWindow(CPoint(field.left - 5, field.bottom + 5), kTipShownMs);
}
