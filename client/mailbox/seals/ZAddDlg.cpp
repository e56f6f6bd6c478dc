/*
 * Asks for the caption of a new seal and for the image file behind it. The browse handler is where
 * a path comes in: it tests the picked file and either keeps its name and path together or clears
 * both. OK turns down a name that has no path, yet closes when both are empty, so the caller must
 * treat an empty file name as nothing to add.
 */
#include "client/mailbox/seals/ZAddDlg.h"

#include <string>

#include "client/shell/settings/SettingsText.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/DialogMessages.h"

IMPLEMENT_DYNAMIC(CZAddDlg, CXTResizeDialog)

BEGIN_MESSAGE_MAP(CZAddDlg, CXTResizeDialog)
ON_BN_CLICKED(IDC_SEAL_BROWSE, OnBrowse)
END_MESSAGE_MAP()

namespace {

constexpr int kMaxPages = 100;

}  // namespace

CZAddDlg::CZAddDlg(CWnd* parent) : CXTResizeDialog(IDD, parent) {}

void CZAddDlg::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SEAL_CAPTION, m_strCaption);
    DDX_Text(dx, IDC_SEAL_FILE, m_strFileName);
}

bool CZAddDlg::IsSealImage(const char* path, const char* name) {
    const std::string n = name;
    const size_t tif = n.find(".tif", 1);
    const size_t bmp = n.find(".bmp", 1);
    if (tif == std::string::npos && bmp == std::string::npos)
        return false;
    DibHandle pages[kMaxPages] = {};
    const int count = ZTUOpenImageFile(path, nullptr, pages, kMaxPages);
    if (count == -1)
        return false;
    bool oneBit = count > 0;
    for (int i = 0; i < count; ++i) {
        ImageInfo info{};
        if (!ZTUGetImgInfo(pages[i], &info) || info.bitsPerPixel != 1)
            oneBit = false;
        // The loop runs on after a page has failed the test, because each page handle still has to
        // be freed here.
        GlobalFree(pages[i]);
    }
    return oneBit;
}

void CZAddDlg::OnBrowse() {
    // Takes in the caption typed so far; otherwise the closing UpdateData(FALSE) would put the old
    // member text over it.
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, "bmp", "*.bmp", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Bmp Files(*.bmp)|*.bmp|", this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    const CString name = dialog.GetFileName();
    if (IsSealImage(path, name)) {
        m_strFileName = name;
        m_strFullPath = path;
    } else {
        AfxMessageBox(settings::loadText(IDS_SEAL_UNSUPPORTED).c_str());
        m_strFileName = "";
        m_strFullPath = "";
    }
    UpdateData(FALSE);
}

void CZAddDlg::OnOK() {
    UpdateData(TRUE);
    // A name typed without browsing names no file the seal could copy.
    if (!m_strFileName.IsEmpty() && m_strFullPath.IsEmpty()) {
        AfxMessageBox(settings::loadText(IDS_SEAL_UNSUPPORTED).c_str());
        return;
    }
    EndDialog(IDOK);
}
