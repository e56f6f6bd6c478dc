// The compose window's page view: its file, commands and saving.
#include "client/mailbox/editor/FaxView.h"

#include "client/mailbox/compose/FaxSubjectBar.h"
#include "client/mailbox/editor/EditorIds.h"
#include "client/resources/ComposeIds.h"
#include "platform/mfc/App.h"
#include "platform/mfc/CommonControls.h"

// Joins the compose window's commands to its own page list: opening a file, enabling buttons and
// saving. Edits live in the base class's working image, so a save first commits that image to the
// list and then writes the file. Both save paths do nothing to an unmodified file and clear the
// flag only after a write that succeeded.
IMPLEMENT_DYNCREATE(CFaxView, CFaxPageView)

BEGIN_MESSAGE_MAP(CFaxView, CFaxPageView)
ON_COMMAND(ID_FAXVIEW_PREV_PAGE, OnPrevPage)
ON_COMMAND(ID_FAXVIEW_NEXT_PAGE, OnNextPage)
ON_COMMAND(ID_PAGE_FIRST, OnFirstPage)
ON_COMMAND(ID_PAGE_LAST, OnLastPage)
ON_COMMAND(ID_PAGE_TOP, OnTop)
ON_COMMAND(ID_PAGE_END, OnEnd)
ON_COMMAND(ID_FAXVIEW_ZOOM_ACTUAL, OnZoomActual)
ON_COMMAND(ID_FAXVIEW_ZOOM_IN, OnZoomIn)
ON_COMMAND(ID_FAXVIEW_ZOOM_OUT, OnZoomOut)
ON_COMMAND(ID_FAXVIEW_SAVE, OnSave)
ON_COMMAND(ID_FAXVIEW_UNDO, OnUndo)
ON_COMMAND(ID_FAXVIEW_CROP, OnCrop)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_CROP, OnUpdateCrop)
ON_COMMAND(ID_FAXVIEW_TEXT, OnText)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_TEXT, OnUpdateText)
ON_COMMAND(ID_FAXVIEW_SEAL, OnSeal)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_SEAL, OnUpdateSeal)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_PREV_PAGE, OnUpdatePrevPage)
ON_UPDATE_COMMAND_UI(ID_PAGE_FIRST, OnUpdatePrevPage)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_NEXT_PAGE, OnUpdateNextPage)
ON_UPDATE_COMMAND_UI(ID_PAGE_LAST, OnUpdateNextPage)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_ZOOM_ACTUAL, OnUpdateZoomActual)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_ZOOM_IN, OnUpdateZoomIn)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_ZOOM_OUT, OnUpdateZoomOut)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_ROTATE_LEFT, OnUpdateRotate)
ON_UPDATE_COMMAND_UI(ID_FAXVIEW_ROTATE_RIGHT, OnUpdateRotate)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_NOTIFY(NM_DBLCLK, IDC_ATTACH_LIST, OnDblClkAttachList)
END_MESSAGE_MAP()

CFaxView::CFaxView() : CFaxPageView(FaxPagePolicy{1.5, false, 4}) {}

CFaxView::~CFaxView() = default;

int CFaxView::OpenFile(const char* path) {
    // A failed open returns before the reset, so the view's working image, zoom and modes stay as
    // they were.
    if (!m_pages.Open(path))
        return 0;
    ResetEditState();
    SetScrollSizes(MM_TEXT, CSize(1000, 1000));
    MakeWorkingCopy();
    Invalidate(TRUE);
    return 1;
}

void CFaxView::CloseFile() {
    m_pages.Close();
    ResetEditState();
}

bool CFaxView::savePages() {
    // Committed before the size test, so after a refused save the list still holds the latest
    // edits.
    CommitWorkingImage();
    if (m_pages.SaveRefusedForSize()) {
        AfxMessageBox("页数过大, 保存失败, 可用另存保存前100页!");
        return false;
    }
    return m_pages.Save();
}

void CFaxView::SaveCommand() {
    if (m_pages.CurrentPage() < 0)
        return;
    // Modes and frames end even when there is nothing to write, because this comes before the
    // modified test.
    ClearMarks();
    Invalidate(TRUE);
    if (!m_pages.IsModified())
        return;
    // savePages has already shown its message for too many pages, so the one below is kept for
    // failed writes.
    if (savePages())
        m_pages.SetModified(false);
    else if (!m_pages.SaveRefusedForSize())
        AfxMessageBox("保存失败, 请确定该文件不是只读文件后,关闭后重试!");
    ClearMarks();
}

// 1 tells the caller to go on and 0 to stop. An unmodified file, No and a successful save give 1;
// Cancel and a failed or refused save give 0. No leaves the modified flag set.
int CFaxView::SaveIfModified() {
    if (!m_pages.IsModified())
        return 1;
    switch (AfxMessageBox("保存被修改过的文件?", MB_YESNOCANCEL)) {
        case IDNO:
            return 1;
        case IDCANCEL:
            return 0;
        default:
            break;
    }
    const bool saved = savePages();
    if (!saved && !m_pages.SaveRefusedForSize())
        AfxMessageBox("保存失败");
    ClearMarks();
    if (!saved)
        return 0;
    m_pages.SetModified(false);
    return 1;
}

void CFaxView::OnUpdatePrevPage(CCmdUI* ui) {
    // False on page 0 and also at -1, when no page is current.
    ui->Enable(m_pages.CurrentPage() > 0);
}

void CFaxView::OnUpdateNextPage(CCmdUI* ui) {
    // With 3 pages this is on at pages 0 and 1 and off at 2. With no file open, -1 < -2 is false
    // as well.
    ui->Enable(m_pages.CurrentPage() < m_pages.PageCount() - 1);
}

void CFaxView::OnUpdateCrop(CCmdUI* ui) {
    // Crop mode itself is not a reason to disable, or the button could not switch it off again;
    // OnUpdateText treats its own mode alike.
    ui->Enable(!MarkPlacement() && !TextMode() && WorkingImage() != nullptr);
    ui->SetCheck(CropMode() ? 1 : 0);
}

void CFaxView::OnUpdateText(CCmdUI* ui) {
    ui->Enable(!MarkPlacement() && !CropMode() && WorkingImage() != nullptr);
    ui->SetCheck(TextMode() ? 1 : 0);
}

void CFaxView::OnUpdateSeal(CCmdUI* ui) {
    // The seal has no mode flag of its own to show, so there is no check mark and all three modes
    // must be off.
    ui->Enable(!MarkPlacement() && !TextMode() && !CropMode() && WorkingImage() != nullptr);
}

// The list's parent is the header bar, which hands the notification to the
// frame and so to this view.
void CFaxView::OnDblClkAttachList(NMHDR* header, LRESULT* result) {
    *result = 0;
    // FromHandlePermanent gives null for a window without a lasting MFC object, and the cast gives
    // null for another class; either way nothing is opened.
    auto* bar = dynamic_cast<CFaxSubjectBar*>(FromHandlePermanent(::GetParent(header->hwndFrom)));
    std::string path;
    if (bar && bar->GetSelectedAttachFile(&path))
        OpenFile(path.c_str());
}
