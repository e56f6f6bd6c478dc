/*
 * Builds the header bar's controls, lays them out again when the window changes width, and moves
 * values between them and the compose window. Create must succeed before the other calls are of
 * use, since they work on the child windows it makes. The attachments live only in the list
 * control, with the path as item text and the head flag as item data. Recipients and cc are kept
 * in strings of their own, because the fields may show a shortened text.
 */
#include "client/mailbox/compose/FaxSubjectBar.h"

#include <cstdio>

#include "client/resources/ComposeIds.h"
#include "platform/mfc/App.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNAMIC(CFaxSubjectBar, CDialogBar)

BEGIN_MESSAGE_MAP(CFaxSubjectBar, CDialogBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
// The limit is written out in this text, so a change to kMaxAttachFiles needs a change here as
// well.
constexpr const char* kRefusedText = "附件不能超过100个！";

struct ButtonSpec {
    UINT id;
    UINT stringId;  // 0: the text below
    const char* text;
    RECT rect;
};

// The row number is also the index into m_buttons: row 5 is the counter that m_counter refers to,
// and row 6 is the button OnSize moves. Rows must keep their places.
const ButtonSpec kButtons[] = {
    {IDC_LABEL_SENDTO, IDS_LABEL_SENDTO, "", {10, 10, 100, 30}},
    {IDC_LABEL_COPYTO, IDS_LABEL_COPYTO, "", {10, 30, 100, 50}},
    {IDC_LABEL_SUBJECT, IDS_LABEL_SUBJECT, "", {10, 50, 100, 70}},
    {IDC_LABEL_ATTACH, IDS_LABEL_ATTACH, "", {10, 70, 100, 90}},
    {IDC_LABEL_TIMER, IDS_LABEL_TIMER, "", {10, 110, 100, 130}},
    {IDC_COUNTER, 0, "", {800, 10, 830, 30}},
    {IDC_SELECT_ADDR, 0, "选择地址", {830, 10, 930, 30}},
};

// Falls back to the row's own text when the row has no string id or the resource is not found.
const char* buttonText(const ButtonSpec& spec) {
    const char* text = spec.stringId ? vplat::mfc::findString(spec.stringId) : nullptr;
    return text ? text : spec.text;
}

}  // namespace

CFaxSubjectBar::CFaxSubjectBar() {
    m_dwStyle = CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY;
}

BOOL CFaxSubjectBar::Create(CFrameWnd* parent) {
    // The bar's own window has to exist first, as it is the parent of each control created next.
    if (!CDialogBar::Create(parent, IDD_SUBJECT_BAR, CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                            IDC_SUBJECT_BAR))
        return FALSE;
    return CreateControls(parent);
}

// A toolkit tool bar of the frame's command bars, which give it its icons
// and paint it, though it stands in this bar rather than in their dock.
BOOL CFaxSubjectBar::CreatePictureBar(CFrameWnd* parent) {
    auto* frame = dynamic_cast<CXTPFrameWnd*>(parent);
    // A parent that is not a CXTPFrameWnd, or has no command bars, gives FALSE, and through
    // CreateControls that makes Create fail too.
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    if (!bars)
        return FALSE;
    m_pictureBar.setCommandBars(bars);
    m_pictureBar.ShowTextBelowIcons(TRUE);
    return m_pictureBar.CreateEx(
               0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW)), "",
               WS_CHILD | WS_VISIBLE, RECT{1, 130, 839, 170}, this, AFX_IDW_TOOLBAR) &&
           m_pictureBar.LoadToolBar(IDR_PICTURE_BAR);
}

// Passes the update to the picture tool bar alone. CDialogBar's own handling is not called, so
// this bar's push buttons take no part in it.
void CFaxSubjectBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    if (m_pictureBar.GetSafeHwnd())
        m_pictureBar.OnUpdateCmdUI(target, disableIfNoHandler);
}

BOOL CFaxSubjectBar::CreateControls(CFrameWnd* parent) {
    // A failed control clears ok but does not stop the rest from being created.
    BOOL ok = TRUE;
    // The order of creation is the tab order of the bar.
    for (int i = 0; i < 5; ++i)
        ok &= m_buttons[i].Create(buttonText(kButtons[i]), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                  kButtons[i].rect, this, kButtons[i].id);
    ok &= m_sendToField.Create(kFieldStyle, RECT{100, 10, 800, 30}, this, IDC_SENDTO);
    // Created between the recipients and cc fields so that the tab key reaches the counter and
    // address button there.
    for (int i = 5; i < 7; ++i)
        ok &= m_buttons[i].Create(buttonText(kButtons[i]), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                  kButtons[i].rect, this, kButtons[i].id);
    ok &= m_copyToField.Create(kFieldStyle, RECT{100, 30, 800, 50}, this, IDC_COPYTO);
    ok &= m_subjectField.Create(kFieldStyle, RECT{100, 50, 800, 70}, this, IDC_SUBJECT);
    ok &= m_attachList.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SMALLICON,
                              RECT{100, 70, 400, 110}, this, IDC_ATTACH_LIST);
    // Date and time start disabled; EnableTimeFields or a nonzero SetTimerFlag opens them.
    ok &= m_dateField.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DISABLED | DTS_SHORTDATEFORMAT,
                             RECT{100, 110, 300, 130}, this, IDC_SEND_DATE);
    ok &= m_timeField.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DISABLED | DTS_UPDOWN,
                             RECT{320, 110, 470, 130}, this, IDC_SEND_TIME);
    m_timeField.SetFormat("HH':'mm':'ss");
    // Pure red is the mask colour, drawn as transparent. A failure here leaves ok alone, as the
    // list works without icons.
    if (m_images.Create(IDB_ATTACH_IMAGES, 16, 1, RGB(255, 0, 0)))
        m_attachList.SetImageList(&m_images, LVSIL_SMALL);
    ok &= CreatePictureBar(parent);
    return ok;
}

void CFaxSubjectBar::OnSize(UINT, int cx, int) {
    // The picture bar is created last, so its window shows that the other controls have been
    // through creation. A size message that arrives earlier is ignored.
    if (!m_pictureBar.GetSafeHwnd())
        return;
    // MoveWindow takes width and height, whereas the creation rectangles hold right and bottom
    // edges. At cx 950 the field is 700 wide and the counter starts at 800, the same places as at
    // creation.
    m_sendToField.MoveWindow(100, 10, cx - 250, 20);
    m_counter.MoveWindow(cx - 150, 10, 30, 20);
    m_buttons[6].MoveWindow(cx - 120, 10, 100, 20);
    m_copyToField.MoveWindow(100, 30, cx - 250, 20);
    m_subjectField.MoveWindow(100, 50, cx - 250, 20);
    m_attachList.MoveWindow(100, 70, cx - 250, 40);
    m_pictureBar.MoveWindow(1, 130, cx - 101, 40);
    // A limit of 0 asks an edit control for its largest capacity instead of its default one.
    m_sendToField.LimitText(0);
    m_copyToField.LimitText(0);
}

void CFaxSubjectBar::ShowStored(CEdit& field, const std::string& text) {
    if (text.size() <= kShownChars) {
        field.SetWindowText(text.c_str());
        return;
    }
    // The cut comes from gbkSafeCut because cutting at byte 1000 regardless could split a
    // double-byte character. The dots come on top of the limit.
    const std::string shown = text.substr(0, vplat::gbkSafeCut(text, kShownChars)) + "...";
    field.SetWindowText(shown.c_str());
}

void CFaxSubjectBar::SetSendTo(const char* text) {
    // Null counts as empty. The whole text is kept here, so read it through GetSendTo and not from
    // the field, which may end in dots.
    m_sendTo = text ? text : "";
    ShowStored(m_sendToField, m_sendTo);
}

void CFaxSubjectBar::SetCopyTo(const char* text) {
    m_copyTo = text ? text : "";
    ShowStored(m_copyToField, m_copyTo);
}

int CFaxSubjectBar::getFileCount() const {
    return m_attachList.GetItemCount();
}

BOOL CFaxSubjectBar::AddAttachFile(const char* path, int headFlag) {
    if (!path)
        return FALSE;
    if (getFileCount() >= kMaxAttachFiles) {
        AfxMessageBox(kRefusedText);
        return FALSE;
    }
    // Deleting items does not move m_insertPos back, so it can lie past the end. After three
    // additions and two deletions it is still 3 with one item left, and the next path goes in at
    // 1.
    const int at = std::min(m_insertPos, getFileCount());
    const int item = m_attachList.InsertItem(at, path, 0);
    if (item < 0)
        return FALSE;
    // The flag travels with its item, so deleting other rows cannot mismatch paths and flags.
    m_attachList.SetItemData(item, static_cast<DWORD_PTR>(headFlag));
    ++m_insertPos;
    return TRUE;
}

std::vector<AttachEntry> CFaxSubjectBar::GetAttachFiles() const {
    std::vector<AttachEntry> files;
    for (int i = 0; i < getFileCount(); ++i)
        files.push_back({std::string(m_attachList.GetItemText(i, 0)),
                         static_cast<int>(m_attachList.GetItemData(i))});
    return files;
}

int CFaxSubjectBar::GetSelectedAttachFile(std::string* path) const {
    const int item = m_attachList.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return 0;
    *path = std::string(m_attachList.GetItemText(item, 0));
    return 1;
}

void CFaxSubjectBar::DeleteSelectedAttachFiles() {
    // The search starts from the top after each deletion because later items move up: with items 1
    // and 2 selected, removing 1 turns 2 into 1.
    for (int item = m_attachList.GetNextItem(-1, LVNI_SELECTED); item >= 0;
         item = m_attachList.GetNextItem(-1, LVNI_SELECTED))
        m_attachList.DeleteItem(item);
}

void CFaxSubjectBar::GetSendTime(SYSTEMTIME* time) const {
    // Each control reports a full date and time, but only the date of the first and the clock part
    // of the second are meant. Both start zeroed.
    SYSTEMTIME date{}, clock{};
    m_dateField.GetTime(&date);
    m_timeField.GetTime(&clock);
    *time = date;
    time->wHour = clock.wHour;
    time->wMinute = clock.wMinute;
    time->wSecond = clock.wSecond;
    time->wMilliseconds = clock.wMilliseconds;
}

const char* CFaxSubjectBar::GetSendTimer() {
    SYSTEMTIME t{};
    GetSendTime(&t);
    // Normal values give 19 characters; even six five-digit numbers with their separators need
    // only 35, well inside the 64 bytes.
    std::snprintf(m_sendTimer, sizeof m_sendTimer, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear,
                  t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return m_sendTimer;
}

void CFaxSubjectBar::SetSendTimer(const char* text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // "2024-01-01 12:00:00" yields six numbers and is applied; without the seconds only five are
    // read and both fields keep their values.
    if (!text || std::sscanf(text, "%04d-%02d-%02d %02d:%02d:%02d", &year, &month, &day, &hour,
                             &minute, &second) != 6)
        return;
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    m_dateField.SetTime(&t);
    m_timeField.SetTime(&t);
}

int CFaxSubjectBar::ToggleTimerFlag() {
    // Changes the flag alone; enabling or disabling the fields is a separate call to
    // EnableTimeFields.
    m_timerFlag = m_timerFlag ? 0 : 1;
    return m_timerFlag;
}

void CFaxSubjectBar::SetTimerFlag(int flag) {
    m_timerFlag = flag;
    // Zero clears the flag but leaves the fields enabled or disabled as they were.
    if (flag)
        EnableTimeFields(TRUE);
}

void CFaxSubjectBar::EnableTimeFields(BOOL enable) {
    m_dateField.EnableWindow(enable);
    m_timeField.EnableWindow(enable);
}

void CFaxSubjectBar::SetCounter(int count) {
    m_counter.SetWindowText(std::to_string(count).c_str());
}
