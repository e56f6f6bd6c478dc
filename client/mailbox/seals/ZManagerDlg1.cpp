/*
 * Shows the stored seals by caption, previews the one selected, and carries out adding, deleting
 * and the change of the seal password. The store is opened while the dialog initialises, and the
 * list box is refilled from it after a change, so a row number doubles as the store position.
 * Selecting a row unscrambles the image for the preview and works out the size line; OK looks the
 * path up again from the row and leaves it for the caller to fetch. The password change runs apart
 * from the store, on the current account's attributes.
 */
#include "client/mailbox/seals/ZManagerDlg1.h"

#include <cstdio>
#include <cstring>

#include "client/mailbox/seals/SealStore.h"
#include "client/mailbox/seals/ZAddDlg.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/settings/ChangePasswordDlg.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Base64.h"
#include "foundation/link/AgentHelp.h"
#include "platform/mfc/DialogMessages.h"

IMPLEMENT_DYNCREATE(CZManagerDlg1, CXTResizeDialog)

BEGIN_MESSAGE_MAP(CZManagerDlg1, CXTResizeDialog)
ON_LBN_SELCHANGE(IDC_SEAL_LIST, OnSelchangeSealList)
ON_LBN_DBLCLK(IDC_SEAL_LIST, OnDblclkSealList)
ON_BN_CLICKED(IDC_SEAL_ADD, OnAddSeal)
ON_BN_CLICKED(IDC_SEAL_DELETE, OnDeleteSeal)
ON_BN_CLICKED(IDC_SEAL_CHANGE_PASSWORD, OnChangePassword)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr UINT kPreviewId = 1182;
constexpr size_t kPasswordBytes = 255;
// Pixels per millimetre of a seal as it is printed.
constexpr float kPixelsPerMm = 7.804878f;

}  // namespace

CZManagerDlg1::CZManagerDlg1(CWnd* parent)
    : CXTResizeDialog(IDD, parent), m_store(std::make_unique<SealStore>()) {}

// Defaulted here and not in the header, where SealStore is only declared: unique_ptr needs the
// complete type to delete it.
CZManagerDlg1::~CZManagerDlg1() = default;

BOOL CZManagerDlg1::OnInitDialog() {
    CXTResizeDialog::OnInitDialog();
    if (!m_okCaption.empty())
        SetDlgItemText(IDOK, m_okCaption.c_str());
    CRect frame;
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_SEAL_FRAME), &frame);
    // The frame comes in screen coordinates, while a child window is placed in its parent's client
    // coordinates.
    ScreenToClient(&frame);
    m_preview.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, frame, this, kPreviewId);
    m_preview.CreateScrollBars();
    if (!m_store->open(theApp.getAppDirectory()))
        showText(IDS_SEAL_UNSUPPORTED);
    fillList();
    enableChanges();
    return TRUE;
}

void CZManagerDlg1::OnDestroy() {
    m_preview.DestroyWindow();
    CXTResizeDialog::OnDestroy();
}

// Rows go in as the store orders them, which keeps row and position equal only as long as the list
// box does not sort. The reset also drops the selection.
void CZManagerDlg1::fillList() {
    SendDlgItemMessage(IDC_SEAL_LIST, LB_RESETCONTENT, 0, 0);
    for (const std::string& caption : m_store->captions())
        SendDlgItemMessage(IDC_SEAL_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(caption.c_str()));
}

void CZManagerDlg1::enableChanges() {
    // Without a list there is nothing to add to or delete from.
    for (int id : {IDC_SEAL_ADD, IDC_SEAL_DELETE})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), m_store->hasList());
}

int CZManagerDlg1::currentPosition() const {
    return static_cast<int>(SendDlgItemMessage(IDC_SEAL_LIST, LB_GETCURSEL, 0, 0));
}

void CZManagerDlg1::showText(UINT id) {
    AfxMessageBox(settings::loadText(id).c_str());
}

void CZManagerDlg1::OnOK() {
    const int position = currentPosition();
    // LB_GETCURSEL gives -1 without a selection; the first seal then stands in, and an empty store
    // yields an empty path.
    m_selectedPath = m_store->imagePath(position < 0 ? 0 : position);
    EndDialog(IDOK);
}

void CZManagerDlg1::OnDblclkSealList() {
    OnOK();
}

void CZManagerDlg1::OnSelchangeSealList() {
    const int position = currentPosition();
    m_selectedPath = m_store->imagePath(position < 0 ? 0 : position);
    // The plain copy is gone once readSealImage returns, so the preview has to load it inside the
    // callback.
    const bool shown =
        !m_selectedPath.empty() && readSealImage(m_selectedPath, [this](const std::string& plain) {
            return m_preview.SetBitmapFile(plain.c_str()) == 1;
        });
    m_sizeLine.clear();
    if (shown) {
        const int w = m_preview.GetBitmapWidth();
        const int h = m_preview.GetBitmapHeight();
        char line[256];
        // The loaded text must take four ints: width and height in pixels, then both in
        // millimetres, cut and not rounded. A width of 156 pixels is 19.99 mm and shows as 19.
        std::snprintf(line, sizeof line, settings::loadText(IDS_SEAL_SIZE).c_str(), w, h,
                      static_cast<int>(static_cast<float>(w) / kPixelsPerMm),
                      static_cast<int>(static_cast<float>(h) / kPixelsPerMm));
        m_sizeLine = line;
    } else {
        m_preview.SetBitmapFile("");  // the grey background alone
    }
    SetDlgItemText(IDC_SEAL_SIZE, m_sizeLine.c_str());
}

void CZManagerDlg1::OnAddSeal() {
    CZAddDlg add(this);
    if (add.DoModal() != IDOK || add.m_strFileName.IsEmpty())
        return;
    switch (m_store->add(add.m_strCaption.str(), add.m_strFullPath.str())) {
        case SealStore::AddResult::Added:
            fillList();
            break;
        case SealStore::AddResult::BadCaption:
            showText(IDS_SEAL_BAD_CAPTION);
            break;
        case SealStore::AddResult::Full:
            showText(IDS_SEAL_FULL);
            break;
        case SealStore::AddResult::CopyFailed:
            showText(IDS_SEAL_COPY_FAILED);
            break;
        case SealStore::AddResult::SaveFailed:
            showText(IDS_SEAL_SAVE_FAILED);
            break;
        // No message: the add button is disabled while there is no list.
        case SealStore::AddResult::NoList:
            break;
    }
}

void CZManagerDlg1::OnDeleteSeal() {
    const int position = currentPosition();
    if (position < 0)
        return;
    if (m_store->remove(position) == SealStore::RemoveResult::SaveFailed)
        showText(IDS_SEAL_SAVE_FAILED);
    fillList();
    enableChanges();
}

void CZManagerDlg1::OnChangePassword() {
    if (!AgentHelp::getInstance()->isRunning())
        return;
    char path[256] = {};
    if (!theApp.getCurAccountPath(path)) {
        AfxMessageBox("11");
        return;
    }
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string user;
    store->readAttrString(path, "FaxUser", user);
    if (user.empty()) {
        showText(IDS_SEAL_WRONG_PASSWORD);
        return;
    }
    std::string encoded;
    store->readAttrString(path, "FaxPassword", encoded);
    // One byte more than the decoder is allowed, and zeroed, so the text stays null-terminated at
    // full length.
    char clear[kPasswordBytes + 1] = {};
    Base64Decode(encoded.c_str(), encoded.size(), clear, kPasswordBytes);
    CChangePasswordDlg change(this);
    change.m_strCommand = "changepassword-z";
    change.m_strFaxUser = user.c_str();
    change.m_strOldPassword = clear;
    std::memset(clear, 0, sizeof clear);
    if (change.DoModal() == IDOK)
        showText(IDS_SEAL_PASSWORD_CHANGED);
}
