// Text annotation: text mode, and the text stamped as a movable mark.
#include <vector>

#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxPageView.h"
#include "client/mailbox/editor/WordDialog.h"
#include "imaging/vostrel/Vostrel.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/App.h"
#include "platform/mfc/Resources.h"

// Switches text mode for one-bit pages and turns a typed text into a mark that can be moved. While
// the mode is on, OnLButtonDown passes the next click to StampText, which asks for the text, draws
// it on a white one-bit image and hands that to StartMark. From there the view owns the handle;
// failures before that free it here.
void CFaxPageView::ToggleTextMode() {
    if (DibBitDepth(m_working) != 1) {
        AfxMessageBox("原图像不是二值图像");
        return;
    }
    m_textMode = !m_textMode;
    if (m_textMode) {
        m_cursor = vplat::mfc::loadCursorResource(IDC_FAXVIEW_HAND_CURSOR);
        m_handTool = false;
    } else {
        m_cursor = ::LoadCursor(nullptr, IDC_ARROW);
    }
    if (FaxPageSource* src = Source())
        src->SetModified(true);
}

void CFaxPageView::StampText(int x, int y) {
    CWordDialog dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const int w = dialog.GetTextLength() * dialog.GetCharWidth();
    const int h = dialog.GetLineHeight();
    // An empty text has width 0, so no handle is created and it ends in the same message as a
    // failed creation.
    DibHandle canvas = w > 0 && h > 0 ? ZTUCreateHandle(unsigned(w), unsigned(h), Mono) : nullptr;
    if (!canvas) {
        AfxMessageBox("创建图像句柄失败");
        return;
    }
    // An all-white copy of the canvas takes the text.
    DibHandle mark = ZTUImgDelete(canvas, 0, 0, w - 1, h - 1, 0x00FFFFFF);
    GlobalFree(canvas);
    const std::string text(dialog.m_text.str());
    if (!mark ||
        ImageMarkup(mark, 0, 0, text, &dialog.m_font, w / 2, h / 2, w, h, 0, 1, 0, 1, 0) != 0) {
        if (mark)
            GlobalFree(mark);
        AfxMessageBox("标记失败");
        return;
    }
    StartMark(mark, x, y);
}
