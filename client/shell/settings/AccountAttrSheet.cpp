/*
 * Builds the tabs of the settings sheet and gives them their captions at run time. Both
 * constructors run AddPages, which hands over the page members by address. Once the base class has
 * created the tab control, OnInitDialog overwrites the captions from a table matched by index.
 */
#include "client/shell/settings/AccountAttrSheet.h"

#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Log.h"
#include "platform/mfc/CommonControls.h"

IMPLEMENT_DYNAMIC(CAccountAttrSheet, CXTResizePropertySheet)

BEGIN_MESSAGE_MAP(CAccountAttrSheet, CXTResizePropertySheet)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// Same order as the AddPage calls: index 1 is the header page in both. Change the two together, or
// captions land on the wrong tabs.
constexpr UINT kTabCaptions[] = {IDS_TAB_USER, IDS_TAB_HEADER, IDS_TAB_REPLY, IDS_TAB_PROXY,
                                 IDS_TAB_FORWARD};

}  // namespace

CAccountAttrSheet::CAccountAttrSheet(LPCSTR caption, CWnd* parent, UINT startPage)
    : CXTResizePropertySheet(caption, parent, startPage) {
    AddPages();
}

CAccountAttrSheet::CAccountAttrSheet(UINT captionId, CWnd* parent, UINT startPage)
    : CXTResizePropertySheet(captionId, parent, startPage) {
    AddPages();
}

CAccountAttrSheet::~CAccountAttrSheet() = default;

void CAccountAttrSheet::AddPages() {
    AddPage(&m_userPage);
    AddPage(&m_headerPage);
    AddPage(&m_replyPage);
    AddPage(&m_proxyPage);
    AddPage(&m_forwardPage);
}

BOOL CAccountAttrSheet::OnInitDialog() {
    const BOOL result = CXTResizePropertySheet::OnInitDialog();
    CTabCtrl* tab = GetTabControl();
    if (!tab)
        return result;
    const int count = tab->GetItemCount();
    cpLog(LOG_INFO, "init sheet pages[%d]", count);
    for (int i = 0; i < count; ++i) {
        cpLog(LOG_INFO, "init sheet2");
        char text[256] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        tab->GetItem(i, &item);
        cpLog(LOG_INFO, "init sheet3");
        std::string caption = text;
        // A tab beyond the table keeps the caption just read from it.
        if (i < static_cast<int>(std::size(kTabCaptions)))
            caption = settings::loadText(kTabCaptions[i]);
        cpLog(LOG_INFO, "init sheet4");
        item.pszText = caption.data();
        tab->SetItem(i, &item);
    }
    cpLog(LOG_INFO, "init sheet5");
    return result;
}

void CAccountAttrSheet::OnPaint() {
    // Constructing CPaintDC validates the update region; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
}
