/*
 * Extends the save-as dialog with a template and keeps a copy of the chosen file type's text.
 * DoModal prepares the dialog record, OnInitDialog then places the controls and reads the type for
 * the first time, and each change of type reads it again. The copy lies in a member, so it can be
 * read once the windows are gone.
 */
#include "printer/FileDialogEx.h"

#include "platform/win32/Gbk.h"
#include "printer/LorvaneSettings.h"
#include "printer/PrinterPreferences.h"
#include "printer/StaticLink.h"
#include "printer/TambletResources.h"

IMPLEMENT_DYNAMIC(CFileDialogEx, CFileDialog)

BEGIN_MESSAGE_MAP(CFileDialogEx, CFileDialog)
ON_BN_CLICKED(IDC_SAVE_PROPERTIES, OnPrinterProperties)
END_MESSAGE_MAP()

namespace {

constexpr size_t kTypeTextBytes = 19;
// The record size of the platform's NT family, whose record has the fields
// the template needs.
constexpr DWORD kRecordSize = 88;

}  // namespace

CFileDialogEx::CFileDialogEx(LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : CFileDialog(FALSE, nullptr, fileName, flags, filter, parent) {}

int CFileDialogEx::DoModal() {
    // These fields must be set before the base DoModal, which opens the dialog from the record.
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_SAVE_TEMPLATE);
    m_ofn.lStructSize = kRecordSize;
    return CFileDialog::DoModal();
}

BOOL CFileDialogEx::OnInitDialog() {
    CFileDialog::OnInitDialog();
    // With a template, this window is a child of the real dialog. Cancel and the type box belong
    // to that parent, the template's controls to this window.
    CWnd* frame = GetParent();
    if (frame)
        frame->SetWindowPos(CWnd::FromHandle(HWND_TOPMOST), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The button at the top of the template area, 4 pixels left of the
    // Cancel button's left edge.
    CWnd* cancel = frame ? frame->GetDlgItem(IDCANCEL) : nullptr;
    CWnd* button = GetDlgItem(IDC_SAVE_PROPERTIES);
    if (cancel && button) {
        CRect cancelRect, buttonRect;
        cancel->GetWindowRect(&cancelRect);
        button->GetWindowRect(&buttonRect);
        // MoveWindow takes coordinates relative to this window, so Cancel's screen rectangle is
        // converted: a left edge at 400 puts the button at 396. The button's own rectangle gives
        // only its size and needs no conversion.
        ScreenToClient(&cancelRect);
        button->MoveWindow(cancelRect.left - 4, 0, buttonRect.Width(), buttonRect.Height());
    }
    CStaticLink::Attach(this, IDC_SAVE_WEB_LINK, lorvane::makerWebAddress());
    CStaticLink::Attach(this, IDC_SAVE_MAIL_LINK, lorvane::makerMailAddress());
    // Read here too, as the user may close the dialog without ever changing the type.
    KeepTypeText();
    return TRUE;
}

void CFileDialogEx::OnTypeChange() {
    KeepTypeText();
}

void CFileDialogEx::KeepTypeText() {
    CWnd* frame = GetParent();
    CWnd* box = frame ? frame->GetDlgItem(cmb1) : nullptr;
    if (!box)
        return;
    const auto index = box->SendMessage(CB_GETCURSEL);
    char text[256] = {};
    // The length is tested before the text is fetched, so at most 255 bytes and the terminator
    // reach the buffer. On a failure the text kept earlier stays.
    if (index < 0 || box->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)) >= 256 ||
        box->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) <
            0)
        return;
    const std::string kept(text);
    m_typeText = kept.substr(0, vplat::gbkSafeCut(kept, kTypeTextBytes)).c_str();
}

void CFileDialogEx::OnPrinterProperties() {
    // The preferences must not stay hidden behind the topmost frame.
    if (CWnd* frame = GetParent())
        frame->SetWindowPos(CWnd::FromHandle(HWND_NOTOPMOST), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowPrinterPreferences(m_hWnd);
}
