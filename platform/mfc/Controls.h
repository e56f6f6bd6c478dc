// The class library's control objects: thin objects over the control
// windows (DialogManager.h) that send them their messages.
#pragma once

#include "platform/mfc/Document.h"
#include "platform/mfc/Wnd.h"

// Wraps the standard and common control windows in CWnd subclasses, so that callers use typed
// calls in place of raw window messages. An object gets its window either from Create or by being
// attached to one that a dialog already made, and the other calls need that window to exist. The
// classes add no data members of their own: text, items, selection and ranges belong to the
// window, and the objects only ask for them or change them. Positions count from zero, and -1
// commonly stands for "none", "the current one" or "from the start", depending on the call.
class CImageList;

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
  public:
    // The default id 0xFFFF is the usual one for labels that nobody looks up. Several labels in a
    // dialog may share it, so pass a distinct id when the control must be found again.
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // Returns the icon shown before. Handles stay the caller's to destroy, and an icon must
    // outlive its use by the control.
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
  public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // 0 is unchecked, 1 checked and 2 the indeterminate state of a three-state box.
    int GetCheck() const;
    void SetCheck(int check);
    // Mixes the check state with the pushed and focus bits, so mask with 3 before comparing: a
    // checked button that has the focus gives 0x0009, not 1.
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon);
    HBITMAP SetBitmap(HBITMAP bitmap);
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void GetSel(int& start, int& end) const;
    // Packs the start into the low word and the end into the high word: a selection from 3 to 7 is
    // 0x00070003. Positions above 65535 don't fit, so use the two-int form for long texts.
    DWORD GetSel() const;
    // SetSel(0, -1) selects the whole text; a start of -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    // Limits what the user can type or paste; text set by the program may be longer. Zero asks for
    // the control's largest limit, not for an empty field.
    void LimitText(int maxChars = 0);
    void SetLimitText(UINT maxChars) { LimitText(static_cast<int>(maxChars)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    // Gives the character index at which a line starts; -1 means the line with the caret.
    int LineIndex(int line = -1) const;
    int LineLength(int charIndex = -1) const;
    int LineFromChar(int charIndex = -1) const;
    // Use the returned count to find the end of the copied text, as EM_GETLINE adds no terminating
    // null.
    int GetLine(int line, LPSTR buffer, int maxLength) const;
    void SetPasswordChar(char ch);
    char GetPasswordChar() const;
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    BOOL CanUndo() const;
    BOOL Undo();
    // Deletes the selected text only, so select everything first to empty the field. ReplaceSel
    // gets its default canUndo of FALSE here, which means that Undo can't bring the text back.
    void Clear() { ReplaceSel(""); }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Returns the index at which the text landed. In a sorted list this needn't be the last one,
    // so use the result when attaching item data.
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    // For single-selection lists; -1 clears the selection. Multiple-selection lists use SetSel,
    // GetSelCount and GetSelItems instead.
    int SetCurSel(int index);
    int GetCurSel() const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSel(int index) const;
    int GetSelCount() const;
    int GetSelItems(int max, int* indexes) const;
    // Matches a prefix, ignoring case, and begins after the start index, wrapping round at the
    // end. Pass -1 to search from the first item; FindStringExact needs the whole text to match.
    int FindString(int start, LPCSTR text) const;
    int FindStringExact(int start, LPCSTR text) const;
    int SelectString(int start, LPCSTR text);
    // An error comes back as LB_ERR (-1), which can't be told apart from an item whose data is -1.
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);
    int SetTopIndex(int index);
    int GetTopIndex() const;
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    void GetLBText(int index, CString& text) const;
    // The buffer must hold GetLBTextLen(index) + 1 characters, as no size is passed. The CString
    // form avoids this.
    int GetLBText(int index, LPSTR buffer) const;
    int GetLBTextLen(int index) const;
    int SetCurSel(int index);
    int GetCurSel() const;
    int FindString(int start, LPCSTR text) const;
    int FindStringExact(int start, LPCSTR text) const;
    int SelectString(int start, LPCSTR text);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);
    BOOL LimitText(int maxChars);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    // Packed like CEdit's DWORD selection: start in the low word, end in the high word.
    DWORD GetEditSel() const;
    BOOL SetEditSel(int start, int end);
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The -1 defaults leave width and subitem unspecified. Returns the new column's index, or -1
    // on failure.
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    BOOL GetColumn(int column, LVCOLUMNA* info) const;
    BOOL SetColumn(int column, const LVCOLUMNA* info);
    // Sets the text of the first column only; fill the others with SetItemText, using the returned
    // index, since a sorted list may place the row elsewhere.
    int InsertItem(int item, LPCSTR text);
    int InsertItem(int item, LPCSTR text, int image);
    int InsertItem(const LVITEMA* item);
    int InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image,
                   LPARAM lParam);
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    // Changes only the bits named in mask. State 0 with mask LVIS_SELECTED therefore deselects a
    // row and leaves its focus alone; item -1 applies the change to all rows.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    BOOL GetItem(LVITEMA* item) const;
    BOOL SetItem(const LVITEMA* item);
    int GetItemCount() const;
    UINT GetSelectedCount() const;
    int GetNextItem(int item, int flags) const;
    POSITION GetFirstSelectedItemPosition() const;
    // Returns the item at pos and moves pos on to the next selected one. Start with
    // GetFirstSelectedItemPosition and stop once pos is null.
    int GetNextSelectedItem(POSITION& pos) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    // The compare function receives the item data of two rows, not their indexes, so give the rows
    // their data before sorting. Row indexes held from before the sort are stale afterwards.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
    int FindItem(LVFINDINFOA* info, int start = -1) const;
    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;
    BOOL EnsureVisible(int item, BOOL partialOk);
    // The list paints its images from it (LVSIL_NORMAL, _SMALL, _STATE);
    // the caller keeps it alive while the control lives. The previous one.
    CImageList* SetImageList(CImageList* images, int which) {
        // The object's own address travels in the LPARAM, not an HIMAGELIST, and the result is
        // cast back the same way. The window behind this control must therefore treat both as
        // CImageList pointers.
        return reinterpret_cast<CImageList*>(SendMessage(
            LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
    }
    // The display order of the columns (header dragging changes it).
    BOOL SetColumnOrderArray(int count, const int* order);
    // Entry i holds the column shown at position i: {2, 0, 1} puts column 2 leftmost. The array
    // needs room for all columns when count is left at -1.
    BOOL GetColumnOrderArray(int* order, int count = -1) const;
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert);
    // With the defaults the item becomes the last one at the top level.
    HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                         UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after);
    // Removes the item's whole subtree too, so handles to its descendants become invalid.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM item, UINT code);
    UINT GetCount() const;
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    BOOL ItemHasChildren(HTREEITEM item) const;
    // Sorts the direct children only; deeper levels keep their order.
    BOOL SortChildren(HTREEITEM item);
    BOOL EnsureVisible(HTREEITEM item);
    // The caller fills in hItem and mask first, and for text also the buffer and its size.
    BOOL GetItem(TVITEMA* item) const;
    BOOL SetItem(TVITEMA* item);
    // The tree paints each item's image from it (TVSIL_NORMAL); the caller
    // keeps it alive while the control lives. The previous one.
    CImageList* SetImageList(CImageList* images, int which) {
        // As in CListCtrl, the CImageList address itself is sent and returned, not an image list
        // handle.
        return reinterpret_cast<CImageList*>(SendMessage(
            TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
    }
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int index, LPCSTR text);
    LONG InsertItem(int index, TCITEMA* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    // Returns the previously selected tab. The tab control sends no TCN_SELCHANGE for a change
    // made this way, so the caller must switch the visible page itself.
    int SetCurSel(int index);
    BOOL GetItem(int index, TCITEMA* item) const;
    BOOL SetItem(int index, TCITEMA* item);
    // Converts rect in place: TRUE turns a display area into the window rectangle that surrounds
    // it, FALSE turns a window rectangle into the display area left below the tabs.
    void AdjustRect(BOOL larger, LPRECT rect);
    BOOL GetItemRect(int index, LPRECT rect) const;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The bounds are 16-bit, so use SetRange32 for limits above 32767.
    void SetRange(short low, short high);
    void SetRange32(int low, int high);
    void GetRange(int& low, int& high) const;
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    // Moves by the amount given to SetStep and starts again from the low end when it passes the
    // high one.
    int StepIt();
};

class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // GDT_VALID with the value, or GDT_NONE.
    DWORD GetTime(SYSTEMTIME* time) const;
    // nullptr: no value (DTS_SHOWNONE).
    BOOL SetTime(const SYSTEMTIME* time);
    BOOL SetFormat(LPCSTR format);
    // A null pointer leaves that end of the range open.
    BOOL SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime);
    DWORD GetRange(SYSTEMTIME* minTime, SYSTEMTIME* maxTime) const;
};

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void LimitText(long maxChars = 0);
    long GetLimitText() const;
    // Returns the previous mask. A rich edit control starts with no events enabled, so its parent
    // gets no change notifications until they are asked for here.
    DWORD SetEventMask(DWORD mask);
    DWORD GetEventMask() const;
    // When system is TRUE, the system window colour is used and colour is ignored.
    COLORREF SetBackgroundColor(BOOL system, COLORREF colour);
    void GetSel(long& start, long& end) const;
    void SetSel(long start, long end);
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    long GetTextLength() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
  public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // The window and the id together identify a tool, so DelTool, UpdateTipText and GetText need
    // the same pair. Without a rect the tool covers the whole window.
    BOOL AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR id = 0) const;
    // Hands a mouse message of a tool's window to the tool tip.
    void RelayEvent(MSG* msg);
    void Activate(BOOL activate);
    void SetDelayTime(UINT delay);
    // Sets one delay, chosen by a TTDT_ value; the one-argument form sets them all in proportion.
    void SetDelayTime(DWORD kind, int delay);
    // Setting a width also lets the tip break into several lines; -1 returns it to one line.
    int SetMaxTipWidth(int width);
    int GetToolCount() const;
    void Pop();
};
