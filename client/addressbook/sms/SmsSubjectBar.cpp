/*
 * Builds a fixed-height bar of four child controls in code and fits them to its width. Create
 * makes the window and then the controls; from then on OnSize stretches the recipient field and
 * the note and corrects the bar's own height to kHeight.
 */
#include "client/addressbook/sms/SmsSubjectBar.h"

#include "client/resources/SmsIds.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Resources.h"

IMPLEMENT_DYNAMIC(CSmsSubjectBar, CDialogBar)

BEGIN_MESSAGE_MAP(CSmsSubjectBar, CDialogBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;

// An id with no string gives "", so the controls are never handed a null caption.
const char* text(UINT id) {
    const char* s = vplat::mfc::findString(id);
    return s ? s : "";
}

}  // namespace

CSmsSubjectBar::CSmsSubjectBar() {
    m_dwStyle = CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY;
}

BOOL CSmsSubjectBar::Create(CFrameWnd* parent) {
    return CDialogBar::Create(parent, IDD_SMS_BAR, CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                              IDC_SMS_BAR) &&
           CreateControls();
}

BOOL CSmsSubjectBar::CreateControls() {
    // The order of creation is the tab order of the bar.
    return m_label.Create(text(IDS_SMS_RECIPIENT), kButtonStyle, RECT{10, 10, 100, 30}, this,
                          IDC_SMS_RECIPIENT_LABEL) &&
           m_recipient.Create(kFieldStyle, RECT{100, 10, 800, 30}, this, IDC_SMS_RECIPIENT) &&
           m_button.Create("", kButtonStyle, RECT{800, 10, 830, 30}, this,
                           IDC_SMS_RECIPIENT_BUTTON) &&
           // No width until the first resize gives it one.
           m_note.Create(text(IDS_SMS_NOTE), kButtonStyle, RECT{100, 30, 100, 50}, this,
                         IDC_SMS_NOTE);
}

// Sizes can arrive while Create is still running. The note is created last, so its handle shows
// that the others exist too.
void CSmsSubjectBar::OnSize(UINT, int cx, int cy) {
    if (!m_note.GetSafeHwnd())
        return;
    // With cx = 1000 the field runs from 100 to 900, and the button starts right there, at cx -
    // 100.
    m_recipient.MoveWindow(100, 10, cx - 200, 20);
    m_button.MoveWindow(cx - 100, 10, 30, 20);
    m_note.MoveWindow(100, 30, cx - 200, 20);
    // The frame lays the bar out at this height from now on.
    m_height = kHeight;
    // This resize sends another OnSize, now with cy equal to kHeight, so the correction stops
    // after one round.
    if (cy != kHeight)
        SetWindowPos(nullptr, 0, 0, cx, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
