// Messages, records and notification codes of the common controls the client
// uses: list view (report mode), tree view, tab, progress bar, date and time
// picker, rich edit (text only) and tool tips. Notifications reach the
// parent as WM_NOTIFY with an NMHDR-headed record.
#pragma once

#include "platform/mfc/DialogMessages.h"

// Heads the notification records below and has to stay their first member. The sender passes the
// address of the header as lParam, and the receiver looks at code to decide which larger record to
// cast it to.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// Codes count down from an unsigned zero and wrap: NM_CLICK is 0u - 2, or 0xFFFFFFFE. Compare them
// as UINT; a test such as code < 0 can never be true.
#define NM_FIRST 0u
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

#define I_IMAGECALLBACK (-1)
// A marker, not an address: the pointer has all bits set. Code that takes a pszText must compare
// it with this value before reading it as a string.
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(-1))

// --- List view ---------------------------------------------------------------

#define WC_LISTVIEWA "SysListView32"
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The four view styles are values of a two-bit field, not separate flags. LVS_LIST (3) contains
// the bit of LVS_REPORT (1), so mask the style first and then compare for equality.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
// Extended styles travel through LVM_SETEXTENDEDLISTVIEWSTYLE and must not be mixed into the
// window style, where the same bits mean other things: LVS_EX_CHECKBOXES and LVS_SINGLESEL are
// both 4.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020

// List view messages have the numbers up to TV_FIRST (0x1100) to themselves as far as the tree
// view goes, so an offset must stay below 256. The layer's own offset 200 gives 0x10C8.
#define LVM_FIRST 0x1000
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
// Negative widths are requests rather than pixels: -1 fits the column to its items, -2 takes the
// header text into account as well. Handle them before any arithmetic on the width.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
// This layer's own: the header control is not a window of its own here.
#define LVM_GETCOLUMNCOUNT (LVM_FIRST + 200)

// Mask bits name the LVITEMA fields that take part in a call. On a set the other fields are
// ignored, on a get they are not filled in.
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
// Bits 12 to 15 hold a one-based state image index, read as (state & mask) >> 12. With check boxes
// 0x1000 is unchecked and 0x2000 is checked, so zero means no state image, not an unchecked box.
#define LVIS_STATEIMAGEMASK 0xF000
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

// pszText changes its role with the message: on a set it is the text to store, on a get it is the
// caller's buffer and cchTextMax its size.
struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Names the bits of state that count. With state LVIS_SELECTED and stateMask LVIS_SELECTED |
    // LVIS_FOCUSED, an item gains the selection and loses the focus.
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMA;

struct LVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
};
using LVCOLUMN = LVCOLUMNA;

struct LVFINDINFOA {
    UINT flags;
    LPCSTR psz;
    LPARAM lParam;
};
using LVFINDINFO = LVFINDINFOA;

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

// Each control's notifications start at an offset of their own below zero, so one WM_NOTIFY
// handler can switch on code alone: LVN_ITEMCHANGED is -101, or 0xFFFFFF9B.
#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)

// An item change carries the state before and after. To react once to a new selection, test that
// LVIS_SELECTED is set in uNewState and clear in uOldState; the item losing the selection is
// reported too.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
// The fields up to lParam match NMLISTVIEW in type and order, so a handler that casts to either
// record reads the same iItem. Add new fields at the end.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

// --- Tree view ---------------------------------------------------------------

#define WC_TREEVIEWA "SysTreeView32"
// Declared without a body, so that a handle is a pointer type of its own which callers can keep
// and compare but not look into.
struct TreeItemTag;
using HTREEITEM = TreeItemTag*;
// These stand in for handles and point at no item. TVI_ROOT is a parent; the three after it are
// places for hInsertAfter. Going through intptr_t extends the sign, which keeps them at the very
// top of a 64-bit address range. Compare against them before following a handle.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_SHOWSELALWAYS 0x0020

#define TV_FIRST 0x1100
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIS_SELECTED 0x0002
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equal to TVE_COLLAPSE | TVE_EXPAND, so the action has to be compared as a whole: a bit test for
// TVE_EXPAND would also accept a toggle.
#define TVE_TOGGLE 0x0003
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
// Serves two messages: TVM_GETNEXTITEM returns the selected item for it, and TVM_SELECTITEM moves
// the selection with it.
#define TVGN_CARET 0x0009
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

struct TVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
using TVITEM = TVITEMA;

struct TVINSERTSTRUCTA {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMA item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTA;

#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
// The plain names are the same numbers as those with the A, so a switch that lists both forms does
// not compile.
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_DELETEITEM TVN_DELETEITEMA

// For a selection change itemOld is the item being left and itemNew the one being entered, while
// action holds a TVC_ value telling mouse from keyboard.
struct NMTREEVIEWA {
    NMHDR hdr;
    UINT action;
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWA;

// --- Tab control -------------------------------------------------------------

#define WC_TABCONTROLA "SysTabControl32"
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
// wParam gives the direction: TRUE turns a display area into the window rectangle around it, FALSE
// turns a window rectangle into the area left for the page.
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
// Not the 0x0004 that LVIF_PARAM and TVIF_PARAM use, so mask bits cannot be carried over from the
// other controls.
#define TCIF_PARAM 0x0008

struct TCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using TCITEM = TCITEMA;

#define TCN_FIRST (0u - 550u)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Comes before the switch although its number follows TCN_SELCHANGE; a parent that answers TRUE
// keeps the current tab.
#define TCN_SELCHANGING (TCN_FIRST - 2)

// --- Progress bar ------------------------------------------------------------

#define PROGRESS_CLASSA "msctls_progress32"
// Packs both limits into lParam as 16-bit halves, so a limit such as 100000 needs PBM_SETRANGE32.
// Numbers based on WM_USER belong to a window class: TTM_ACTIVATE is WM_USER + 1 as well.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

struct PBRANGE {
    int iLow;
    int iHigh;
};

// --- Date and time picker ----------------------------------------------------

#define DATETIMEPICK_CLASSA "SysDateTimePick32"
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_LONGDATEFORMAT 0x0004
// Contains the DTS_UPDOWN bit (8 + 1), so compare the whole value to recognise a time picker.
#define DTS_TIMEFORMAT 0x0009
#define DTS_RIGHTALIGN 0x0020
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
// This layer's own: the user picks the date and time given (lParam a
// SYSTEMTIME, wParam GDT_VALID or GDT_NONE) in the control's fields.
#define DTM_USERSET (DTM_FIRST + 100)
#define GDT_ERROR (-1)
// Success is zero here, so the result of DTM_GETSYSTEMTIME must be compared with the names and not
// tested as true or false.
#define GDT_VALID 0
#define GDT_NONE 1
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002
#define DTN_FIRST (0u - 760u)
// Counts up from its base, unlike the codes above: -760 + 1 is -759, or 0xFFFFFD09.
#define DTN_DATETIMECHANGE (DTN_FIRST + 1)

// st holds a date when dwFlags is GDT_VALID; with GDT_NONE the user has cleared the field and st
// is not to be read.
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};

// --- Rich edit (text only) ---------------------------------------------------

#define RICHEDIT_CLASSA "RichEdit20A"
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SELCHANGE 0x00080000

// Half open: {2, 5} covers the three characters 2, 3 and 4, and equal ends are a caret. {0, -1}
// means the whole text.
struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};
// No buffer size goes with lpstrText, so the caller must provide room for the whole range and a
// closing zero: at least 4 bytes for {2, 5} in single-byte text.
struct TEXTRANGEA {
    CHARRANGE chrg;
    LPSTR lpstrText;
};

// --- Tool tips -------------------------------------------------------------

#define TOOLTIPS_CLASSA "tooltips_class32"
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_BALLOON 0x40
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_POP (WM_USER + 28)
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

// hwnd and uId together identify a tool, so later calls must repeat the pair used to add it. With
// TTF_IDISHWND uId is the tool's window handle instead of a number, and rect plays no part.
struct TOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
};
using TOOLINFO = TOOLINFOA;

#define TTN_FIRST (0u - 520u)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
