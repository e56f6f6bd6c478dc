#include "client/mailbox/views/Drelo1View.h"

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/views/FaxListRows.h"
#include "client/mailbox/views/LeftView.h"
#include "client/resources/FrameIds.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Log.h"
#include "foundation/core/VMutex.h"
#include "platform/mfc/CustomDraw.h"

IMPLEMENT_DYNCREATE(CDrelo1View, CXTListView)

// clang-format off
BEGIN_MESSAGE_MAP(CDrelo1View, CXTListView)
    ON_WM_CREATE()
    ON_MESSAGE(WM_REFRESHFAXLIST, OnRefreshFaxList)
    ON_NOTIFY(NM_CLICK, AFX_IDW_LISTCTRL, OnClick)
    ON_NOTIFY(NM_DBLCLK, AFX_IDW_LISTCTRL, OnDblclk)
    ON_NOTIFY(NM_RCLICK, AFX_IDW_LISTCTRL, OnRClick)
    ON_NOTIFY(NM_CUSTOMDRAW, AFX_IDW_LISTCTRL, OnCustomDraw)
    ON_NOTIFY(LVN_KEYDOWN, AFX_IDW_LISTCTRL, OnKeyDownList)
    ON_NOTIFY(LVN_DELETEALLITEMS, AFX_IDW_LISTCTRL, OnDeleteAllItems)
    ON_COMMAND(ID_FAX_DELETE, OnDelFax)
    ON_COMMAND(ID_FAX_DELETE_ALL, OnDelFaxAll)
    ON_COMMAND(ID_FAX_REPLY, OnReplyFax)
    ON_COMMAND(ID_FAX_MOVE, OnMoveFax)
    ON_COMMAND(ID_FAX_FORWARD, OnTransferFax)
    ON_COMMAND(ID_FAX_SENDAGAIN, OnSendfaxretry)
    ON_COMMAND(ID_FAX_RESEND_FAILED, OnSendfaxretry2)
    ON_COMMAND(ID_FAX_RESEND_ALL_FAILED, OnSendfaxretryAll)
    ON_COMMAND(ID_FILE_PRINT, OnPrintCommand)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnPrintCommand)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnPrintPreviewCommand)
    ON_COMMAND(ID_LIST_ACCEPT_1, OnAccepted)
    ON_COMMAND(ID_LIST_ACCEPT_2, OnAccepted)
    ON_UPDATE_COMMAND_UI(ID_FAX_DELETE, OnUpdateNeedsRowOnline)
    ON_UPDATE_COMMAND_UI(ID_FAX_REPLY, OnUpdateNeedsRowOnline)
    ON_UPDATE_COMMAND_UI(ID_FAX_MOVE, OnUpdateNeedsRowOnline)
    ON_UPDATE_COMMAND_UI(ID_FAX_FORWARD, OnUpdateNeedsRowOnline)
    ON_UPDATE_COMMAND_UI(ID_FAX_DELETE_ALL, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_FAX_SENDAGAIN, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_FAX_RESEND_FAILED, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_FAX_RESEND_ALL_FAILED, OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()
// clang-format on

using settings::loadText;

namespace {

constexpr int kColumns = 9;
constexpr int kMaxRows = 50000;
constexpr int kDateColumn = 3;
constexpr COLORREF kUnreadColour = RGB(0, 0, 255);
constexpr COLORREF kEvenColumn = RGB(247, 247, 247);
constexpr COLORREF kOddColumn = RGB(255, 255, 255);
constexpr int kFlagColumn = 1;
constexpr int kFlagWidth = 24;
// The flag column of an outbox fax whose "sendfax" went out unanswered.
constexpr const char* kWaitingText = "等待确认";

// A row is unread when its number, written with ten digits, begins with 0:
// when it lies in 0..999999999 (a sign or a tenth digit comes first otherwise).
bool rowUnread(DWORD_PTR number) {
    const long n = static_cast<long>(number);
    return n >= 0 && n < 1000000000L;
}

}  // namespace

CDrelo1View::CDrelo1View() = default;
CDrelo1View::~CDrelo1View() = default;

int CDrelo1View::OnCreate(LPCREATESTRUCT cs) {
    if (CXTListView::OnCreate(cs) == -1)
        return -1;
    m_largeImages.Create(IDB_LIST_LARGE, 32, 1, RGB(255, 255, 255));
    m_smallImages.Create(IDB_LIST_SMALL, 18, 1, RGB(255, 0, 0));
    const std::string titles[kColumns] = {"",
                                          "",
                                          loadText(IDS_COL_NAME),
                                          loadText(IDS_COL_DATE),
                                          loadText(IDS_COL_PAGES),
                                          loadText(IDS_COL_NUMBER),
                                          loadText(IDS_COL_COMPANY),
                                          loadText(IDS_COL_TOPIC),
                                          std::string(39, ' ')};
    const char* titleTexts[kColumns];
    for (int i = 0; i < kColumns; ++i) titleTexts[i] = titles[i].c_str();
    // The number column is wider than the 60 pixels first planned, which cut
    // its title "传真号码" in this layer's font.
    const int widths[kColumns] = {25, 24, 150, 80, 20, 72, 140, 300, 500};
    BuildColumns(m_list, kColumns, widths, titleTexts);
    SetHeaderBitmap(0, IDB_HEADER_CLIP);
    SetHeaderBitmap(1, IDB_HEADER_FLAG);
    m_list.SetImageList(&m_smallImages, LVSIL_SMALL);
    SetAutoSizeHeader(true);
    FreezeColumn(0);
    FreezeColumn(1);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    SetMinimumColumnWidth(15);
    return 0;
}

CLeftView* CDrelo1View::leftView() {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CLeftView*>(frame->GetLeftView()) : nullptr;
}

LRESULT CDrelo1View::OnRefreshFaxList(WPARAM, LPARAM) {
    cpLog(LOG_DEBUG, " CDrelo1View ::OnRefreshFaxList");
    CLeftView* tree = leftView();
    if (!tree)
        return 0;
    cpLog(LOG_DEBUG, "Show...");
    Fill(tree->GetCurFolderPath());
    return 1;
}

void CDrelo1View::Fill(const std::string& folderPath) {
    cpLog(LOG_DEBUG, "Show 1..");
    m_list.DeleteAllItems();
    cpLog(LOG_DEBUG, "Show 2..");
    CAccountHelp* store = CAccountHelp::getInstance();
    // The folder is read in one visit under the store's lock: a fax filed
    // meanwhile by another thread is there whole or not at all.
    FaxListRows rows(kMaxRows);
    {
        VLock lock(store->lock());
        if (folderPath.empty() || !store->visitElements(folderPath.c_str(), rows))
            return;
    }
    // Ordered as the sort by Date (descending, stable) would leave the rows
    // inserted in record order, so the rows go in once and are not moved.
    rows.sortNewestFirst();
    bool waiting = false;
    // Drawn once when the rows and widths are in, not at every row.
    m_list.SetRedraw(FALSE);
    for (size_t k = 0; k < rows.rows().size(); ++k) {
        const int i = static_cast<int>(k);
        waiting = waiting || rows.rows()[k].waiting;
        cpLog(LOG_DEBUG, "goChild=<%s> pos=<%d> ok", folderPath.c_str(), i);
        InsertRow(i, rows, k);
    }
    cpLog(LOG_DEBUG, "Show 3..");
    if (!rows.rows().empty())
        for (int column : {3, 4, 7}) m_list.SetColumnWidth(column, LVSCW_AUTOSIZE);
    // Wide enough for the waiting text only while a row carries it.
    m_list.SetColumnWidth(kFlagColumn, kFlagWidth);
    if (waiting) {
        m_list.SetColumnWidth(kFlagColumn, LVSCW_AUTOSIZE);
        if (m_list.GetColumnWidth(kFlagColumn) < kFlagWidth)
            m_list.SetColumnWidth(kFlagColumn, kFlagWidth);
    }
    m_list.SetRedraw(TRUE);
    m_sortColumn = kDateColumn;
    m_sortAscending = false;
    cpLog(LOG_DEBUG, "Show 4..");
}

void CDrelo1View::InsertRow(int at, const FaxListRows& rows, size_t index) {
    const FaxListRows::Row& fax = rows.rows()[index];
    const int clip = fax.attached ? 1 : 0;
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<char*>("");
    item.state = INDEXTOSTATEIMAGEMASK(clip);
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.iImage = clip;
    item.lParam = static_cast<LPARAM>(fax.number);
    const int row = m_list.InsertItem(&item);
    // The last column first: the row's cells are made once, not grown column by column.
    for (int k = FaxListRows::kTexts - 1; k >= 0; --k)
        m_list.SetItemText(row, k + 2, rows.text(fax, static_cast<FaxListRows::Text>(k)));
    if (fax.waiting)
        m_list.SetItemText(row, kFlagColumn, kWaitingText);
    cpLog(LOG_DEBUG, "Show: _Param=<%01d%09ld> ReadFlag=<%d>", fax.readFlag,
          fax.number % 1000000000L, fax.readFlag);
}

bool CDrelo1View::SortList(int column, bool ascending) {
    CXTSortClass(&m_list, column).Sort(ascending, xtSortString);
    return true;
}

std::string CDrelo1View::RecordOfRow(int row) {
    CLeftView* tree = leftView();
    if (!tree || row < 0)
        return {};
    const std::string folder = tree->GetCurFolderPath();
    const int index = FaxRecords(*CAccountHelp::getInstance())
                          .findByRowNumber(folder, static_cast<long>(m_list.GetItemData(row)));
    return index < 0 ? std::string() : folder + "/Fax[" + std::to_string(index) + "]";
}

void CDrelo1View::OnCustomDraw(NMHDR* nm, LRESULT* result) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *result = CDRF_NOTIFYITEMDRAW;
            return;
        case CDDS_ITEMPREPAINT:
            cd->clrText = rowUnread(cd->nmcd.lItemlParam) ? kUnreadColour : RGB(0, 0, 0);
            *result = CDRF_NOTIFYSUBITEMDRAW;
            return;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            cd->clrTextBk = cd->iSubItem % 2 == 0 ? kEvenColumn : kOddColumn;
            *result = CDRF_NEWFONT;
            return;
        default:
            *result = CDRF_DODEFAULT;
    }
}

// Emptying the list needs no word about each row (nothing is kept per row).
void CDrelo1View::OnDeleteAllItems(NMHDR*, LRESULT* result) {
    *result = TRUE;
}

void CDrelo1View::OnUpdateNeedsRowOnline(CCmdUI* cmdUI) {
    cmdUI->Enable(m_list.GetSelectedCount() > 0 && theApp.isOnline());
}

void CDrelo1View::OnUpdateAlwaysEnabled(CCmdUI* cmdUI) {
    cmdUI->Enable(TRUE);
}
