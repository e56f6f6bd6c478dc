/*
 * Turns calls on the control classes into window messages for the control behind the object.
 * Nothing is cached in the methods here: a getter returns what the control answers at that moment.
 * The send helper carries the message and converts the answer to the type asked for. Structs and
 * buffers live on the stack of the calling method and travel by address in lParam or wParam, so
 * the control must be done with them when send returns. The Create methods pick the window class
 * and leave the rest to CWnd.
 */
#include "platform/mfc/Controls.h"

#include <cstring>
#include <string>

#include "platform/mfc/SendMessage.h"

// As in MFC, this macro defines the run-time class data behind IsKindOf, with CWnd as the base; it
// gives no creation by name.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

using vplat::mfc::send;

// A null text is sent as "", so the control receives a readable string. The pointer is borrowed
// for the length of the call.
LPARAM textParam(LPCSTR text) {
    return reinterpret_cast<LPARAM>(text ? text : "");
}

// Asks for the length first and then for the text, shared by list boxes and combo boxes, whose
// message numbers differ. A negative length, the error answer, gives an empty string, so a bad
// index looks the same as an empty item.
CString itemText(const CWnd* w, UINT lenMsg, UINT textMsg, int index) {
    const LRESULT n = send(w, lenMsg, static_cast<WPARAM>(index));
    if (n < 0)
        return CString();
    // The control writes a terminator too: "abc" has length 3, needs 4 bytes, and is cut back to 3
    // afterwards.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    send(w, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<size_t>(n));
    return CString(std::move(buf));
}

}  // namespace

// --- CStatic, CButton ---

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Static", text, style, rect, parent, id);
}
HICON CStatic::SetIcon(HICON icon) {
    // STM_SETICON takes the handle in wParam and answers with the icon set before, which the
    // control does not destroy.
    return reinterpret_cast<HICON>(send(this, STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(send(this, STM_GETICON));
}
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    // STM_SETIMAGE differs from STM_SETICON: the image type goes in wParam and the handle in
    // lParam.
    return reinterpret_cast<HBITMAP>(
        send(this, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(send(this, STM_GETIMAGE, IMAGE_BITMAP));
}

BOOL CButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", text, style, rect, parent, id);
}
int CButton::GetCheck() const {
    // Answers BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE, so a three-state box needs more
    // than a test for non-zero.
    return send<int>(this, BM_GETCHECK);
}
void CButton::SetCheck(int check) {
    send(this, BM_SETCHECK, static_cast<WPARAM>(check));
}
UINT CButton::GetState() const {
    // A set of bits, not a plain check state: a checked button that is also pushed gives
    // BST_CHECKED | BST_PUSHED, 1 + 4 = 5. Test it with a mask.
    return send<UINT>(this, BM_GETSTATE);
}
void CButton::SetState(BOOL highlight) {
    // Changes the pushed look only; the check mark is set through SetCheck.
    send(this, BM_SETSTATE, static_cast<WPARAM>(highlight));
}
UINT CButton::GetButtonStyle() const {
    // The button's own styles are in the low word: 0x50010003 gives 3, BS_AUTOCHECKBOX. Flags such
    // as BS_MULTILINE are in that word too, so mask the result before comparing it with a type.
    return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    // The redraw flag travels in lParam; the window is not invalidated here.
    send(this, BM_SETSTYLE, style, redraw);
}
HICON CButton::SetIcon(HICON icon) {
    // BM_SETIMAGE serves icons and bitmaps alike, and wParam tells the control which kind of
    // handle it gets.
    return reinterpret_cast<HICON>(
        send(this, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(
        send(this, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

// --- CEdit ---

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Edit controls start without text; the caller sets it after creation.
    return CWnd::Create("Edit", nullptr, style, rect, parent, id);
}
void CEdit::GetSel(int& start, int& end) const {
    // EM_GETSEL fills both values through pointers, at full 32 bits. They start at 0, so a message
    // that is not answered reads as an empty selection at the beginning.
    DWORD s = 0, e = 0;
    send(this, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}
DWORD CEdit::GetSel() const {
    // Packs the start in the low word and the end in the high word: 2 to 5 gives 0x00050002.
    // Positions above 65535 do not fit, so use the two-reference form for long text.
    return send<DWORD>(this, EM_GETSEL);
}
void CEdit::SetSel(int start, int end, BOOL) {
    // By the rules of EM_SETSEL, 0 to -1 selects everything and a start of -1 removes the
    // selection.
    send(this, EM_SETSEL, static_cast<WPARAM>(start), end);
}
void CEdit::SetSel(DWORD selection, BOOL noScroll) {
    // Going through SHORT keeps the sign: 0xFFFF0000 becomes 0 and -1, which selects everything.
    // Without it the end would be 65535.
    SetSel(static_cast<SHORT>(LOWORD(selection)), static_cast<SHORT>(HIWORD(selection)), noScroll);
}
void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo) {
    // Replaces only the selected part and inserts at the caret when nothing is selected. A null
    // text therefore deletes the selection.
    send(this, EM_REPLACESEL, static_cast<WPARAM>(canUndo), textParam(text));
}
void CEdit::LimitText(int maxChars) {
    send(this, EM_LIMITTEXT, static_cast<WPARAM>(maxChars));
}
UINT CEdit::GetLimitText() const {
    return send<UINT>(this, EM_GETLIMITTEXT);
}
BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return send<BOOL>(this, EM_SETREADONLY, static_cast<WPARAM>(readOnly));
}
int CEdit::GetLineCount() const {
    return send<int>(this, EM_GETLINECOUNT);
}
int CEdit::LineIndex(int line) const {
    // A line of -1 stands for the line with the caret.
    return send<int>(this, EM_LINEINDEX, static_cast<WPARAM>(line));
}
int CEdit::LineLength(int charIndex) const {
    return send<int>(this, EM_LINELENGTH, static_cast<WPARAM>(charIndex));
}
int CEdit::LineFromChar(int charIndex) const {
    return send<int>(this, EM_LINEFROMCHAR, static_cast<WPARAM>(charIndex));
}
// EM_GETLINE reads the buffer's capacity from its first WORD, so the buffer needs at least 2 bytes
// and maxLength must fit 16 bits. A null or smaller buffer gives 0 and is left untouched.
int CEdit::GetLine(int line, LPSTR buffer, int maxLength) const {
    if (!buffer || maxLength < 2)
        return 0;
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(maxLength);
    // The answer is the number of characters copied. EM_GETLINE adds no terminator, so the caller
    // must cut the text at that count.
    return send<int>(this, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer));
}
void CEdit::SetPasswordChar(char ch) {
    // Converted through unsigned char so that a value above 127 is not sign-extended. Zero means
    // no masking, which is also how paintTextBox takes it.
    send(this, EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch));
}
char CEdit::GetPasswordChar() const {
    return static_cast<char>(send(this, EM_GETPASSWORDCHAR));
}
BOOL CEdit::GetModify() const {
    return send<BOOL>(this, EM_GETMODIFY);
}
void CEdit::SetModify(BOOL modified) {
    send(this, EM_SETMODIFY, static_cast<WPARAM>(modified));
}
BOOL CEdit::CanUndo() const {
    return send<BOOL>(this, EM_CANUNDO);
}
BOOL CEdit::Undo() {
    return send<BOOL>(this, EM_UNDO);
}

// --- CListBox ---

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ListBox", nullptr, style, rect, parent, id);
}
int CListBox::AddString(LPCSTR text) {
    // The control picks the position, which in a sorted list need not be the end. Use the returned
    // index for a following SetItemData.
    return send<int>(this, LB_ADDSTRING, 0, textParam(text));
}
int CListBox::InsertString(int index, LPCSTR text) {
    // Puts the text at the given index even in a sorted list; -1 appends it.
    return send<int>(this, LB_INSERTSTRING, static_cast<WPARAM>(index), textParam(text));
}
int CListBox::DeleteString(UINT index) {
    // The items behind move down by one, so a loop that deletes several must run from the highest
    // index to the lowest.
    return send<int>(this, LB_DELETESTRING, index);
}
void CListBox::ResetContent() {
    send(this, LB_RESETCONTENT);
}
int CListBox::GetCount() const {
    return send<int>(this, LB_GETCOUNT);
}
void CListBox::GetText(int index, CString& text) const {
    // A bad index makes the text empty instead of leaving the old value in it.
    text = itemText(this, LB_GETTEXTLEN, LB_GETTEXT, index);
}
int CListBox::GetTextLen(int index) const {
    // Counts no terminator, so a buffer for the text needs one byte more.
    return send<int>(this, LB_GETTEXTLEN, static_cast<WPARAM>(index));
}
int CListBox::SetCurSel(int index) {
    // For single-selection lists; SetSel serves the others. An index of -1 clears the selection,
    // and LB_SETCURSEL answers LB_ERR for that as well, so -1 is no sign of failure there.
    return send<int>(this, LB_SETCURSEL, static_cast<WPARAM>(index));
}
int CListBox::GetCurSel() const {
    return send<int>(this, LB_GETCURSEL);
}
int CListBox::SetSel(int index, BOOL select) {
    // The arguments change places here: the flag goes in wParam and the index in lParam. An index
    // of -1 applies the flag to all items.
    return send<int>(this, LB_SETSEL, static_cast<WPARAM>(select), index);
}
int CListBox::GetSel(int index) const {
    return send<int>(this, LB_GETSEL, static_cast<WPARAM>(index));
}
int CListBox::GetSelCount() const {
    return send<int>(this, LB_GETSELCOUNT);
}
int CListBox::GetSelItems(int max, int* indexes) const {
    // max counts ints, not bytes; indexes must have room for that many.
    return send<int>(this, LB_GETSELITEMS, static_cast<WPARAM>(max),
                     reinterpret_cast<LPARAM>(indexes));
}
int CListBox::FindString(int start, LPCSTR text) const {
    // The search begins after start, so passing the last hit finds the next one. As it wraps, a
    // loop over all hits must stop when it is back at the first.
    return send<int>(this, LB_FINDSTRING, static_cast<WPARAM>(start), textParam(text));
}
int CListBox::FindStringExact(int start, LPCSTR text) const {
    return send<int>(this, LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), textParam(text));
}
int CListBox::SelectString(int start, LPCSTR text) {
    // Matches by prefix as FindString does, but also selects the hit; on a miss the selection
    // stays as it was.
    return send<int>(this, LB_SELECTSTRING, static_cast<WPARAM>(start), textParam(text));
}
DWORD_PTR CListBox::GetItemData(int index) const {
    // LB_ERR is -1, so an item that stores -1 cannot be told from a bad index.
    return send<DWORD_PTR>(this, LB_GETITEMDATA, static_cast<WPARAM>(index));
}
int CListBox::SetItemData(int index, DWORD_PTR data) {
    // The value travels at pointer width, which is what lets SetItemDataPtr store an address.
    return send<int>(this, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}
void* CListBox::GetItemDataPtr(int index) const {
    // When the control answers LB_ERR, the pointer is -1 and not null, so a null test does not
    // catch a bad index.
    return reinterpret_cast<void*>(GetItemData(index));
}
int CListBox::SetItemDataPtr(int index, void* data) {
    return SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
}
int CListBox::SetTopIndex(int index) {
    return send<int>(this, LB_SETTOPINDEX, static_cast<WPARAM>(index));
}
int CListBox::GetTopIndex() const {
    return send<int>(this, LB_GETTOPINDEX);
}

// --- CComboBox ---

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ComboBox", nullptr, style, rect, parent, id);
}
int CComboBox::AddString(LPCSTR text) {
    // As in a list box, the returned index is the one to use for later calls, since sorting may
    // place the item anywhere.
    return send<int>(this, CB_ADDSTRING, 0, textParam(text));
}
int CComboBox::InsertString(int index, LPCSTR text) {
    return send<int>(this, CB_INSERTSTRING, static_cast<WPARAM>(index), textParam(text));
}
int CComboBox::DeleteString(UINT index) {
    return send<int>(this, CB_DELETESTRING, index);
}
void CComboBox::ResetContent() {
    send(this, CB_RESETCONTENT);
}
int CComboBox::GetCount() const {
    return send<int>(this, CB_GETCOUNT);
}
void CComboBox::GetLBText(int index, CString& text) const {
    text = itemText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}
int CComboBox::GetLBText(int index, LPSTR buffer) const {
    // Writes straight into the caller's buffer without passing on its size. It must hold
    // GetLBTextLen(index) + 1 bytes; the CString form takes care of this by itself.
    return send<int>(this, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(buffer));
}
int CComboBox::GetLBTextLen(int index) const {
    return send<int>(this, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
}
int CComboBox::SetCurSel(int index) {
    // An index of -1 clears the selection, and also the edit field where there is one.
    return send<int>(this, CB_SETCURSEL, static_cast<WPARAM>(index));
}
int CComboBox::GetCurSel() const {
    return send<int>(this, CB_GETCURSEL);
}
int CComboBox::FindString(int start, LPCSTR text) const {
    // As with list boxes, start itself is searched last and -1 begins at the top.
    return send<int>(this, CB_FINDSTRING, static_cast<WPARAM>(start), textParam(text));
}
int CComboBox::FindStringExact(int start, LPCSTR text) const {
    return send<int>(this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), textParam(text));
}
int CComboBox::SelectString(int start, LPCSTR text) {
    return send<int>(this, CB_SELECTSTRING, static_cast<WPARAM>(start), textParam(text));
}
DWORD_PTR CComboBox::GetItemData(int index) const {
    return send<DWORD_PTR>(this, CB_GETITEMDATA, static_cast<WPARAM>(index));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return send<int>(this, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}
void* CComboBox::GetItemDataPtr(int index) const {
    // An answer of CB_ERR comes out as the pointer -1, not as null.
    return reinterpret_cast<void*>(GetItemData(index));
}
int CComboBox::SetItemDataPtr(int index, void* data) {
    return SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
}
BOOL CComboBox::LimitText(int maxChars) {
    return send<BOOL>(this, CB_LIMITTEXT, static_cast<WPARAM>(maxChars));
}
void CComboBox::ShowDropDown(BOOL show) {
    send(this, CB_SHOWDROPDOWN, static_cast<WPARAM>(show));
}
BOOL CComboBox::GetDroppedState() const {
    return send<BOOL>(this, CB_GETDROPPEDSTATE);
}
DWORD CComboBox::GetEditSel() const {
    // Packed like the edit control's form: the start in the low word, the end in the high word.
    return send<DWORD>(this, CB_GETEDITSEL);
}
BOOL CComboBox::SetEditSel(int start, int end) {
    // Both positions share lParam at 16 bits each, wParam being unused. An end of -1 is sent as
    // 0xFFFF, which the message takes as the end of the text.
    return send<BOOL>(this, CB_SETEDITSEL, 0,
                      MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
}

// --- CListCtrl ---

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEWA, nullptr, style, rect, parent, id);
}
int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem) {
    LVCOLUMNA c{};
    // The mask names the fields the control may read. Heading and format are always sent; width
    // and subItem join only when not negative, so that otherwise the control uses its defaults.
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.fmt = format;
    c.pszText = const_cast<LPSTR>(heading ? heading : "");
    if (width >= 0) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem >= 0) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return send<int>(this, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&c));
}
BOOL CListCtrl::DeleteColumn(int column) {
    return send<BOOL>(this, LVM_DELETECOLUMN, static_cast<WPARAM>(column));
}
int CListCtrl::GetColumnCount() const {
    return send<int>(this, LVM_GETCOLUMNCOUNT);
}
int CListCtrl::GetColumnWidth(int column) const {
    return send<int>(this, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column));
}
BOOL CListCtrl::SetColumnWidth(int column, int width) {
    // Only the low word carries the width. The special value LVSCW_AUTOSIZE, -1, is sent as
    // 0xFFFF, so the receiver must read that word as signed.
    return send<BOOL>(this, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                      MAKELPARAM(static_cast<WORD>(width), 0));
}
BOOL CListCtrl::GetColumn(int column, LVCOLUMNA* info) const {
    return send<BOOL>(this, LVM_GETCOLUMNA, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(info));
}
BOOL CListCtrl::SetColumn(int column, const LVCOLUMNA* info) {
    return send<BOOL>(this, LVM_SETCOLUMNA, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(info));
}
int CListCtrl::InsertItem(const LVITEMA* item) {
    // The position comes from item->iItem, not from a message parameter. The answer is the index
    // really given, which can differ in a sorted list.
    return send<int>(this, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item));
}
int CListCtrl::InsertItem(int item, LPCSTR text) {
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}
int CListCtrl::InsertItem(int item, LPCSTR text, int image) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}
// The other InsertItem forms with separate arguments end here. All fields are filled in, but mask
// decides which of them count: the two-argument form sends image 0 without LVIF_IMAGE, so it is
// ignored.
int CListCtrl::InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image,
                          LPARAM lParam) {
    LVITEMA it{};
    it.mask = mask;
    it.iItem = item;
    // The cast is needed because LVITEMA has one writable pointer for both setting and getting; an
    // insertion only reads it.
    it.pszText = const_cast<LPSTR>(text ? text : "");
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = lParam;
    return InsertItem(&it);
}
BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
    LVITEMA it{};
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text ? text : "");
    // The item index goes in wParam. LVM_SETITEMTEXT needs no mask, as it handles nothing but the
    // text.
    return send<BOOL>(this, LVM_SETITEMTEXTA, static_cast<WPARAM>(item),
                      reinterpret_cast<LPARAM>(&it));
}
CString CListCtrl::GetItemText(int item, int subItem) const {
    // Grows the buffer until the text fits, as the class library does.
    for (int size = 256;; size *= 2) {
        std::string buf(static_cast<size_t>(size), '\0');
        LVITEMA it{};
        it.iSubItem = subItem;
        it.pszText = buf.data();
        it.cchTextMax = size;
        const int n = send<int>(this, LVM_GETITEMTEXTA, static_cast<WPARAM>(item),
                                reinterpret_cast<LPARAM>(&it));
        // The answer is the number of characters copied, so one close to the size may mean cut
        // text. With 256, up to 253 is accepted, while 254 or 255 tries again with 512. The size
        // test ends the loop: after 1048576 comes one last try with 2097152, whose text is taken
        // as it is.
        if (n < size - 2 || size > (1 << 20)) {
            // A negative answer becomes an empty string.
            buf.resize(static_cast<size_t>(std::max(n, 0)));
            return CString(std::move(buf));
        }
    }
}
BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = static_cast<LPARAM>(data);
    return SetItem(&it);
}
DWORD_PTR CListCtrl::GetItemData(int item) const {
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    // A failed query gives 0, which is also what an item storing 0 returns.
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEMA it{};
    it.state = state;
    it.stateMask = mask;
    // Only the bits in mask change: state 0 with LVIS_SELECTED deselects the item and leaves its
    // focus alone. An item of -1 addresses all of them.
    return send<BOOL>(this, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                      reinterpret_cast<LPARAM>(&it));
}
UINT CListCtrl::GetItemState(int item, UINT mask) const {
    return send<UINT>(this, LVM_GETITEMSTATE, static_cast<WPARAM>(item), static_cast<LPARAM>(mask));
}
BOOL CListCtrl::GetItem(LVITEMA* item) const {
    return send<BOOL>(this, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item));
}
BOOL CListCtrl::SetItem(const LVITEMA* item) {
    return send<BOOL>(this, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item));
}
int CListCtrl::GetItemCount() const {
    return send<int>(this, LVM_GETITEMCOUNT);
}
UINT CListCtrl::GetSelectedCount() const {
    return send<UINT>(this, LVM_GETSELECTEDCOUNT);
}
int CListCtrl::GetNextItem(int item, int flags) const {
    // The given item is itself left out of the search, so -1 begins with item 0. The flags fill
    // the low word.
    return send<int>(this, LVM_GETNEXTITEM, static_cast<WPARAM>(item),
                     MAKELPARAM(static_cast<WORD>(flags), 0));
}
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    const int i = GetNextItem(-1, LVNI_SELECTED);
    // A position is the index plus one, so that item 0 does not look like the null that ends the
    // walk.
    return i < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(i) + 1);
}
// Returns the item at pos and already finds the one after it. With 0 and 4 selected, pos runs 1,
// 5, null and the results are 0 and 4. pos must not be null on entry. It holds an index, so
// deleting the returned item during the walk makes it point one item too far; collect the indexes
// first.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    const int i = static_cast<int>(reinterpret_cast<uintptr_t>(pos)) - 1;
    const int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(next) + 1);
    return i;
}
BOOL CListCtrl::DeleteItem(int item) {
    return send<BOOL>(this, LVM_DELETEITEM, static_cast<WPARAM>(item));
}
BOOL CListCtrl::DeleteAllItems() {
    return send<BOOL>(this, LVM_DELETEALLITEMS);
}
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    // The comparison receives the lParam values of two items, not their indexes or texts, so each
    // item needs its data set before sorting. data is passed on to every comparison.
    return send<BOOL>(this, LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(compare));
}
int CListCtrl::FindItem(LVFINDINFOA* info, int start) const {
    // Like GetNextItem, the search starts behind the given item; use -1 to include the first.
    return send<int>(this, LVM_FINDITEMA, static_cast<WPARAM>(start),
                     reinterpret_cast<LPARAM>(info));
}
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    // The 0 in wParam means that no mask limits the change, so the whole set is replaced. To add
    // one style, combine it with GetExtendedStyle first.
    return send<DWORD>(this, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle));
}
DWORD CListCtrl::GetExtendedStyle() const {
    return send<DWORD>(this, LVM_GETEXTENDEDLISTVIEWSTYLE);
}
BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk) {
    return send<BOOL>(this, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk);
}

BOOL CListCtrl::SetColumnOrderArray(int count, const int* order) {
    // order[0] is the index of the leftmost column. The array must name each column once, with
    // count equal to the number of columns.
    return send<BOOL>(this, LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(count),
                      reinterpret_cast<LPARAM>(order));
}

BOOL CListCtrl::GetColumnOrderArray(int* order, int count) const {
    // A negative count asks the control itself, and the array must then have room for every
    // column.
    if (count < 0)
        count = GetColumnCount();
    return send<BOOL>(this, LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count),
                      reinterpret_cast<LPARAM>(order));
}

// --- CTreeCtrl ---

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TREEVIEWA, nullptr, style, rect, parent, id);
}
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCTA* insert) {
    return reinterpret_cast<HTREEITEM>(
        send(this, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(insert)));
}
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
    // Sends the text alone; the zeros for images, state and data are ignored because the mask
    // leaves them out.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    // Both images are named in the mask. With the plain text form the control falls back on its
    // default image.
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0,
                      0, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCTA ins{};
    ins.hParent = parent;
    // Either a sibling under the same parent or one of TVI_FIRST, TVI_LAST and TVI_SORT.
    ins.hInsertAfter = after;
    ins.item.mask = mask;
    ins.item.pszText = const_cast<LPSTR>(text ? text : "");
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = lParam;
    return InsertItem(&ins);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    return send<BOOL>(this, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}
BOOL CTreeCtrl::DeleteAllItems() {
    // TVI_ROOT stands for the invisible root, so deleting it removes everything below it.
    return DeleteItem(TVI_ROOT);
}
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    return send<BOOL>(this, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item));
}
UINT CTreeCtrl::GetCount() const {
    return send<UINT>(this, TVM_GETCOUNT);
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    // The code chooses the relation to item. The walking methods below are this message with a
    // fixed code, and each gives null when there is no such item.
    return reinterpret_cast<HTREEITEM>(
        send(this, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
HTREEITEM CTreeCtrl::GetRootItem() const {
    return GetNextItem(nullptr, TVGN_ROOT);
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    return GetNextItem(item, TVGN_CHILD);
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    return GetNextItem(item, TVGN_NEXT);
}
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
    return GetNextItem(item, TVGN_PREVIOUS);
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    return GetNextItem(item, TVGN_PARENT);
}
HTREEITEM CTreeCtrl::GetSelectedItem() const {
    // The caret item is the selected one; TVGN_CARET needs no starting item, hence the null.
    return GetNextItem(nullptr, TVGN_CARET);
}
BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    // With TVGN_CARET a null item removes the selection.
    return send<BOOL>(this, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}
BOOL CTreeCtrl::GetItem(TVITEMA* item) const {
    return send<BOOL>(this, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item));
}
BOOL CTreeCtrl::SetItem(TVITEMA* item) {
    return send<BOOL>(this, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item));
}
CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    // A fixed buffer: at most 4095 bytes of the text come back, and anything longer is cut.
    std::string buf(4096, '\0');
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf.data();
    it.cchTextMax = static_cast<int>(buf.size());
    if (!GetItem(&it))
        return CString();
    // TVM_GETITEM reports success but no length, so the end is found by the terminator. The buffer
    // starts zeroed and thus also ends properly if nothing was written.
    buf.resize(std::strlen(buf.c_str()));
    return CString(std::move(buf));
}
BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text) {
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = const_cast<LPSTR>(text ? text : "");
    return SetItem(&it);
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    TVITEMA it{};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    // 0 stands both for a failed query and for stored data of 0.
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    TVITEMA it{};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    it.lParam = static_cast<LPARAM>(data);
    return SetItem(&it);
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
    TVITEMA it{};
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.stateMask = mask;
    // Masked again because the control may put more bits into state than were asked for.
    return GetItem(&it) ? (it.state & mask) : 0;
}
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    TVITEMA it{};
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.state = state;
    // Bits outside the mask keep their value, so one flag can be cleared by passing state 0 and
    // that flag as the mask.
    it.stateMask = mask;
    return SetItem(&it);
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    TVITEMA it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    // On failure neither output is touched, so the caller should look at the result before using
    // them.
    if (!GetItem(&it))
        return FALSE;
    image = it.iImage;
    selectedImage = it.iSelectedImage;
    return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    TVITEMA it{};
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    return SetItem(&it);
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    TVITEMA it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = item;
    // Reads the item's own child mark instead of searching for a child. An application can set
    // that mark before it adds children, so TRUE does not promise that GetChildItem finds one.
    return GetItem(&it) && it.cChildren != 0;
}
BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
    // Sorts the direct children of this item; deeper levels need their own calls.
    return send<BOOL>(this, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item));
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
    return send<BOOL>(this, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
}

// --- CTabCtrl ---

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROLA, nullptr, style, rect, parent, id);
}
LONG CTabCtrl::InsertItem(int index, LPCSTR text) {
    TCITEMA it{};
    // Only the text is marked as valid. A tab with an image or data needs the form that takes a
    // TCITEMA.
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPSTR>(text ? text : "");
    return InsertItem(index, &it);
}
LONG CTabCtrl::InsertItem(int index, TCITEMA* item) {
    return send<LONG>(this, TCM_INSERTITEMA, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(item));
}
BOOL CTabCtrl::DeleteItem(int index) {
    return send<BOOL>(this, TCM_DELETEITEM, static_cast<WPARAM>(index));
}
BOOL CTabCtrl::DeleteAllItems() {
    return send<BOOL>(this, TCM_DELETEALLITEMS);
}
int CTabCtrl::GetItemCount() const {
    return send<int>(this, TCM_GETITEMCOUNT);
}
int CTabCtrl::GetCurSel() const {
    return send<int>(this, TCM_GETCURSEL);
}
int CTabCtrl::SetCurSel(int index) {
    // Answers the tab selected before, or -1 when there was none.
    return send<int>(this, TCM_SETCURSEL, static_cast<WPARAM>(index));
}
BOOL CTabCtrl::GetItem(int index, TCITEMA* item) const {
    return send<BOOL>(this, TCM_GETITEMA, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(item));
}
BOOL CTabCtrl::SetItem(int index, TCITEMA* item) {
    return send<BOOL>(this, TCM_SETITEMA, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(item));
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) {
    // Changes rect in place. With larger TRUE it turns a display area into the window rectangle
    // that encloses it; with FALSE it shrinks a window rectangle to the area left for the page.
    send(this, TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect));
}
BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const {
    return send<BOOL>(this, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(rect));
}

// --- CProgressCtrl ---

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(PROGRESS_CLASSA, nullptr, style, rect, parent, id);
}
void CProgressCtrl::SetRange(short low, short high) {
    // Both limits share lParam at 16 bits each; use SetRange32 for anything wider.
    send(this, PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(low), static_cast<WORD>(high)));
}
void CProgressCtrl::SetRange32(int low, int high) {
    send(this, PBM_SETRANGE32, static_cast<WPARAM>(low), high);
}
void CProgressCtrl::GetRange(int& low, int& high) const {
    PBRANGE r{};
    // TRUE only picks which limit the message returns, and that answer is not used. Both values
    // come from the struct.
    send(this, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
    low = r.iLow;
    high = r.iHigh;
}
int CProgressCtrl::SetPos(int pos) {
    // The answer is the position before the change, as it also is for OffsetPos and StepIt.
    return send<int>(this, PBM_SETPOS, static_cast<WPARAM>(pos));
}
int CProgressCtrl::GetPos() const {
    return send<int>(this, PBM_GETPOS);
}
int CProgressCtrl::OffsetPos(int delta) {
    return send<int>(this, PBM_DELTAPOS, static_cast<WPARAM>(delta));
}
int CProgressCtrl::SetStep(int step) {
    return send<int>(this, PBM_SETSTEP, static_cast<WPARAM>(step));
}
int CProgressCtrl::StepIt() {
    // Advances by the amount last given to SetStep.
    return send<int>(this, PBM_STEPIT);
}

// --- CDateTimeCtrl ---

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(DATETIMEPICK_CLASSA, nullptr, style, rect, parent, id);
}
DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const {
    // Look at the answer first: with GDT_NONE the user has chosen no date, and time holds nothing
    // to use.
    return send<DWORD>(this, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time));
}
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
    // A null time switches the control to "no date", which DTM_SETSYSTEMTIME accepts only with the
    // DTS_SHOWNONE style.
    return send<BOOL>(this, DTM_SETSYSTEMTIME, time ? GDT_VALID : GDT_NONE,
                      reinterpret_cast<LPARAM>(time));
}
BOOL CDateTimeCtrl::SetFormat(LPCSTR format) {
    return send<BOOL>(this, DTM_SETFORMATA, 0, textParam(format));
}
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime) {
    // Slot 0 is the minimum and slot 1 the maximum. The flags tell which slots count, so a null
    // pointer leaves that side without a limit: only a maximum sends GDTR_MAX and an unused slot
    // 0.
    SYSTEMTIME r[2]{};
    WPARAM flags = 0;
    if (minTime) {
        r[0] = *minTime;
        flags |= GDTR_MIN;
    }
    if (maxTime) {
        r[1] = *maxTime;
        flags |= GDTR_MAX;
    }
    return send<BOOL>(this, DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(r));
}
DWORD CDateTimeCtrl::GetRange(SYSTEMTIME* minTime, SYSTEMTIME* maxTime) const {
    SYSTEMTIME r[2]{};
    // The flags say which limits exist. Both slots are copied out regardless, so test GDTR_MIN or
    // GDTR_MAX before using a value. Either pointer may be null.
    const DWORD flags = send<DWORD>(this, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(r));
    if (minTime)
        *minTime = r[0];
    if (maxTime)
        *maxTime = r[1];
    return flags;
}

// --- CRichEditCtrl ---

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(RICHEDIT_CLASSA, nullptr, style, rect, parent, id);
}
void CRichEditCtrl::LimitText(long maxChars) {
    // The limit goes in lParam, whereas EM_LIMITTEXT of the plain edit control has it in wParam.
    send(this, EM_EXLIMITTEXT, 0, maxChars);
}
long CRichEditCtrl::GetLimitText() const {
    return send<long>(this, EM_GETLIMITTEXT);
}
DWORD CRichEditCtrl::SetEventMask(DWORD mask) {
    // Replaces the whole mask and returns the old one. A rich edit reports EN_CHANGE only with
    // ENM_CHANGE set, so combine new bits with GetEventMask to keep it.
    return send<DWORD>(this, EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask));
}
DWORD CRichEditCtrl::GetEventMask() const {
    return send<DWORD>(this, EM_GETEVENTMASK);
}
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL system, COLORREF colour) {
    // When system is non-zero the control takes the system's window colour and ignores the one
    // given.
    return send<COLORREF>(this, EM_SETBKGNDCOLOR, static_cast<WPARAM>(system),
                          static_cast<LPARAM>(colour));
}
void CRichEditCtrl::GetSel(long& start, long& end) const {
    // CHARRANGE holds full 32-bit positions, so long documents do not meet the 16-bit limit of the
    // packed edit form.
    CHARRANGE r{};
    send(this, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    start = r.cpMin;
    end = r.cpMax;
}
void CRichEditCtrl::SetSel(long start, long end) {
    // 0 to -1 selects the whole text.
    CHARRANGE r{static_cast<LONG>(start), static_cast<LONG>(end)};
    send(this, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
}
void CRichEditCtrl::ReplaceSel(LPCSTR text, BOOL canUndo) {
    send(this, EM_REPLACESEL, static_cast<WPARAM>(canUndo), textParam(text));
}
long CRichEditCtrl::GetTextLength() const {
    return GetWindowTextLength();
}
BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly) {
    return send<BOOL>(this, EM_SETREADONLY, static_cast<WPARAM>(readOnly));
}
int CRichEditCtrl::GetLineCount() const {
    return send<int>(this, EM_GETLINECOUNT);
}

// --- CToolTipCtrl ---

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    // A tip is a popup, so parent acts as its owner and may be null. It starts without size, as
    // the control sizes itself for each text, and is topmost so that its owner does not cover it.
    return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                          parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}
// Registers one of two kinds of tool. With both rect and id it is an area inside wnd; otherwise it
// is the whole window. The control knows a tool by the pair hwnd and uId, so what is stored here
// must match what toolOf builds later.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR id) {
    if (!wnd)
        return FALSE;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = wnd->m_hWnd;
    ti.lpszText = const_cast<LPSTR>(text ? text : "");
    if (rect && id) {
        ti.rect = *rect;
        ti.uId = id;
    } else {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
        // For a whole window, uId is the window handle and hwnd its parent; a window without a
        // parent stands in for it.
        ti.hwnd = ::GetParent(wnd->m_hWnd) ? ::GetParent(wnd->m_hWnd) : wnd->m_hWnd;
    }
    return send<BOOL>(this, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}
namespace {
// Rebuilds the pair under which AddTool registered a tool. An id of 5 gives wnd and 5; an id of 0
// gives the parent and the handle of wnd. Change this only together with AddTool, or existing
// tools will no longer be found. A null wnd leaves both fields zero.
TOOLINFOA toolOf(CWnd* wnd, UINT_PTR id) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    if (!wnd)
        return ti;
    if (id) {
        ti.hwnd = wnd->m_hWnd;
        ti.uId = id;
    } else {
        ti.hwnd = ::GetParent(wnd->m_hWnd) ? ::GetParent(wnd->m_hWnd) : wnd->m_hWnd;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
    }
    return ti;
}
}  // namespace
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
    TOOLINFOA ti = toolOf(wnd, id);
    send(this, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}
void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id) {
    TOOLINFOA ti = toolOf(wnd, id);
    // Set after toolOf, which fills only the identifying fields.
    ti.lpszText = const_cast<LPSTR>(text ? text : "");
    send(this, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}
void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR id) const {
    TOOLINFOA ti = toolOf(wnd, id);
    // Room for 1023 characters and the terminator, with the size told to the control in wParam. If
    // no tool matches and nothing is written, the zeroed buffer gives an empty text.
    std::string buf(1024, '\0');
    ti.lpszText = buf.data();
    send(this, TTM_GETTEXTA, buf.size(), reinterpret_cast<LPARAM>(&ti));
    buf.resize(std::strlen(buf.c_str()));
    text = CString(std::move(buf));
}
void CToolTipCtrl::RelayEvent(MSG* msg) {
    // The tip learns of mouse movement over its tools from these messages, so the owner has to
    // pass them on before dispatching them.
    send(this, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}
void CToolTipCtrl::Activate(BOOL activate) {
    send(this, TTM_ACTIVATE, static_cast<WPARAM>(activate));
}
void CToolTipCtrl::SetDelayTime(UINT delay) {
    // TTDT_AUTOMATIC derives the initial, reshow and display times from this one value in
    // milliseconds. It is sent in 16 bits and must fit them.
    send(this, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(static_cast<WORD>(delay), 0));
}
void CToolTipCtrl::SetDelayTime(DWORD kind, int delay) {
    send(this, TTM_SETDELAYTIME, kind, MAKELPARAM(static_cast<WORD>(delay), 0));
}
int CToolTipCtrl::SetMaxTipWidth(int width) {
    // Also switches on line breaks in tips; -1 goes back to a single line of any width. The answer
    // is the earlier width.
    return send<int>(this, TTM_SETMAXTIPWIDTH, 0, width);
}
int CToolTipCtrl::GetToolCount() const {
    return send<int>(this, TTM_GETTOOLCOUNT);
}
void CToolTipCtrl::Pop() {
    send(this, TTM_POP);
}
