/*
 * Lets the rich-edit control handle each focus change through Default(), then invalidates and
 * erases the parent with all its children, so that the surrounding pane is redrawn as well.
 */
#include "client/mailbox/editor/PreviewEdit.h"

IMPLEMENT_DYNAMIC(CPreviewEdit, CRichEditCtrl)

BEGIN_MESSAGE_MAP(CPreviewEdit, CRichEditCtrl)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CPreviewEdit::OnSetFocus(CWnd*) {
    Default();
    if (CWnd* parent = GetParent())
        parent->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CPreviewEdit::OnKillFocus(CWnd*) {
    Default();
    if (CWnd* parent = GetParent())
        parent->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
