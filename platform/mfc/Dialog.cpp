/*
 * Runs a dialog from creation to its result. CreateFromTemplate makes the window and sends
 * WM_INITDIALOG, whose handler loads the controls through UpdateData. DoModal then disables the
 * owner and lets RunModalLoop dispatch messages until EndDialog clears m_continueModal, while
 * Create returns at once and leaves the messages to the caller's loop. The window procedure
 * answers the dialog messages for default button, focus, font and colours.
 */
#include "platform/mfc/Dialog.h"

#include "platform/mfc/App.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/DialogManager.h"
#include "platform/mfc/Hooks.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace vplat::mfc {
void releaseDialogFont(HWND dialog);
}

namespace {

HBRUSH faceBrush() {
    // Made once and kept, because it is returned for every colour message and the receiver does
    // not delete it.
    static HBRUSH brush = ::CreateSolidBrush(vplat::mfc::ctl::kFaceColour);
    return brush;
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

const vplat::mfc::DialogTemplate* CDialog::GetTemplate() const {
    return vplat::mfc::findDialog(m_nIDTemplate);
}

BOOL CDialog::CreateFromTemplate(HWND parent, bool child) {
    const vplat::mfc::DialogTemplate* t = GetTemplate();
    if (!t)
        return FALSE;
    if (!vplat::mfc::createDialogWindow(this, *t, parent, child))
        return FALSE;
    HWND first = vplat::mfc::nextTabItem(m_hWnd, nullptr, false);
    // A nonzero answer asks for the focus to go to the first tab item; zero means the handler has
    // placed it itself. The handler may also destroy the window, so m_hWnd is tested again here
    // and in the result.
    if (::SendMessageA(m_hWnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && m_hWnd)
        vplat::mfc::setDialogFocus(first);
    return m_hWnd != nullptr;
}

int CDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!owner)
        if (CWnd* main = AfxGetMainWnd())
            owner = main->GetSafeHwnd();
    // Only a top-level window can own the dialog, so a parent that is a child window is replaced
    // by its outermost ancestor, which is also the one disabled.
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    // An owner that was already disabled, for example by an outer modal dialog, must stay so
    // afterwards; only what is disabled here is enabled again.
    const bool reenable = owner && ::IsWindowEnabled(owner);
    if (reenable)
        ::EnableWindow(owner, FALSE);
    // Set before the window exists, since OnInitDialog may already call EndDialog. Setting them
    // later would overwrite its result and start a loop that should not run.
    m_bInModal = true;
    m_continueModal = true;
    m_nModalResult = -1;
    if (!CreateFromTemplate(owner, false)) {
        if (reenable)
            ::EnableWindow(owner, TRUE);
        m_bInModal = false;
        if (m_hWnd)
            DestroyWindow();
        return -1;
    }
    // False when EndDialog was called during initialisation: the dialog is then never shown here
    // and its result is returned directly.
    if (m_continueModal) {
        ShowWindow(SW_SHOW);
        ::SetActiveWindow(m_hWnd);
        RunModalLoop();
    }
    // The owner is enabled before the dialog is destroyed. Otherwise the system would find it
    // disabled and could activate a window of another program.
    if (reenable)
        ::EnableWindow(owner, TRUE);
    if (owner && ::IsWindow(owner))
        ::SetActiveWindow(owner);
    if (m_hWnd)
        DestroyWindow();
    m_bInModal = false;
    return m_nModalResult;
}

int CDialog::RunModalLoop() {
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    bool enteredIdle = false;
    while (m_continueModal) {
        MSG msg;
        // Only looks at the queue, so that idle work can run before GetMessageA blocks.
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // The owner hears of idleness once per quiet period, until a message is read, whereas
            // WM_KICKIDLE goes to the dialog on each pass that finds the queue empty.
            if (!enteredIdle && owner)
                ::SendMessageA(owner, WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(m_hWnd));
            enteredIdle = true;
            if (m_hWnd)
                ::SendMessageA(m_hWnd, WM_KICKIDLE, 0, 0);
            if (auto hook = vplat::mfc::modalIdleHook()) {
                // The user acts; with nothing new to read the user is asked
                // again.
                hook(this);
                continue;
            }
        }
        // An idle handler may have ended the dialog; the next message is then left for the outer
        // loop.
        if (!m_continueModal)
            break;
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // The thread is told to end: the loop above it gets the quit.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            m_nModalResult = -1;
            break;
        }
        enteredIdle = false;
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // The result keeps its value, so it is -1 unless EndDialog came first.
        if (!m_hWnd)
            break;  // destroyed from a handler
    }
    m_continueModal = false;
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
    if (!owner)
        if (CWnd* main = AfxGetMainWnd())
            owner = main->GetSafeHwnd();
    if (!CreateFromTemplate(owner, false))
        return FALSE;
    const vplat::mfc::DialogTemplate* t = GetTemplate();
    // ShowWindow follows the initialisation, so the controls are filled by then.
    if (t && (t->style & WS_VISIBLE))
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    // The modal window is not destroyed here, as its handlers may still be running; DoModal does
    // that after the loop. The posted WM_NULL wakes a GetMessageA that would otherwise wait for
    // the next message. A modeless dialog is only hidden and its window lives on.
    if (m_bInModal) {
        m_continueModal = false;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    // Loads the controls from the members, so an override should set its members before calling
    // this and adjust the filled controls after it.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnNcDestroy() {
    // Copied first because the base handler may clear m_hWnd, and the font is released by handle.
    const HWND h = m_hWnd;
    CWnd::OnNcDestroy();
    vplat::mfc::releaseDialogFont(h);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // A dialog inside another window (a page) leaves the keys to the
    // dialog it stands in.
    if (GetStyle() & WS_CHILD)
        return FALSE;
    return vplat::mfc::isDialogMessage(m_hWnd, msg);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Closing takes the same way as the Cancel button, so an overridden OnCancel is also
        // reached from the title bar. The default handling would destroy the window without
        // EndDialog.
        case WM_CLOSE:
            ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
            return 0;
        case WM_ERASEBKGND:
            vplat::mfc::ctl::fillSolid(
                reinterpret_cast<HDC>(wParam),
                [&] {
                    RECT rc{};
                    ::GetClientRect(m_hWnd, &rc);
                    return rc;
                }(),
                vplat::mfc::ctl::kFaceColour);
            return 1;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORMSGBOX:
            return reinterpret_cast<LRESULT>(faceBrush());
        // An id set through DM_SETDEFID wins; otherwise the first child that reports itself as
        // default button is taken. The id is in the low word and DC_HASDEFID in the high word, so
        // IDOK gives 0x534B0001. Zero means no default.
        case DM_GETDEFID: {
            if (m_defId)
                return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_defId), DC_HASDEFID));
            for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
                if ((::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                    return static_cast<LRESULT>(
                        MAKELONG(static_cast<WORD>(::GetDlgCtrlID(c)), DC_HASDEFID));
            return 0;
        }
        case DM_SETDEFID:
            m_defId = static_cast<UINT>(wParam);
            return TRUE;
        // With a nonzero lParam, wParam is the window to focus; otherwise it is a direction, zero
        // for the next tab item and nonzero for the previous one.
        case WM_NEXTDLGCTL: {
            HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                                 : vplat::mfc::nextTabItem(m_hWnd, ::GetFocus(), wParam != 0);
            vplat::mfc::setDialogFocus(target);
            return 0;
        }
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(vplat::mfc::dialogFont(m_hWnd));
        // Ignored, so WM_GETFONT keeps answering with the font held for the dialog.
        case WM_SETFONT:
            return 0;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void CDialog::NextDlgCtrl() const {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control)
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}

void CDialog::SetDefID(UINT id) {
    ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0);
}

// Returns both words of the answer; callers take the id from the low one.
DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0));
}
