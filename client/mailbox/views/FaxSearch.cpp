/*
 * Runs the fax search dialog: the user picks one folder or all of them, fills in text and date
 * filters, and the matches appear in a report inside the dialog. OnInitDialog swaps the template's
 * placeholder for the report and fills the folder list. OnOK turns the chosen folder name into
 * folder types and calls SearchBox for each, which lets a FaxSearchBox visit the folder's records
 * under the store's lock and gives it the report to fill. The filter members match the controls
 * only after UpdateData, so a search begins with that call.
 */
#include "client/mailbox/views/FaxSearch.h"

#include <cstring>

#include "client/mailbox/views/FaxSearchBox.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/AccountHelp.h"
#include "platform/mfc/DateTimeExchange.h"

IMPLEMENT_DYNAMIC(CFaxSearch, CDialog)

// clang-format off
BEGIN_MESSAGE_MAP(CFaxSearch, CDialog)
    ON_BN_CLICKED(IDC_SEARCH_AFTER_ON, OnCheckAfter)
    ON_BN_CLICKED(IDC_SEARCH_BEFORE_ON, OnCheckBefore)
END_MESSAGE_MAP()
// clang-format on

namespace {

// The entry is the text in the combo box and the one OnOK compares with; the label is what the
// search is given to name the folder. The two need not be equal, so neither can stand in for the
// other.
struct FolderEntry {
    const char* entry;
    const char* type;
    const char* label;
};

// The combo box's entries after "全部", in the list's order.
const FolderEntry kEntries[] = {
    {"收件箱", "faxbox", "收件箱"},    {"回执箱", "inbox", "回执箱"},
    {"发件箱", "outbox", "发件箱"},    {"已发件箱", "overbox", "已发件箱"},
    {"垃圾箱", "trashbox", "垃圾箱"},  {"废件箱", "deposebox", "废件箱"},
    {"失败箱", "failedbox", "失败箱"}, {"草搞箱", "tempbox", "草稿箱"},
};
// "全部": the eight folders in this order.
const char* const kAllOrder[] = {"faxbox",   "inbox",     "outbox",  "overbox",
                                 "trashbox", "deposebox", "tempbox", "failedbox"};
constexpr const char* kAll = "全部";

// Null means an unknown type. OnOK uses the result unchecked, which holds as long as each type in
// kAllOrder also has a line in kEntries.
const FolderEntry* entryOfType(const char* type) {
    for (const FolderEntry& e : kEntries)
        if (std::strcmp(e.type, type) == 0)
            return &e;
    return nullptr;
}

}  // namespace

CFaxSearch::CFaxSearch(CWnd* parent) : CDialog(IDD_FAX_SEARCH, parent) {}
CFaxSearch::~CFaxSearch() = default;

void CFaxSearch::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_CBString(dx, IDC_SEARCH_FOLDER, m_strFolder);
    DDX_Text(dx, IDC_SEARCH_NUMBER, m_strNumber);
    DDX_Text(dx, IDC_SEARCH_NAME, m_strName);
    DDX_Text(dx, IDC_SEARCH_COMPANY, m_strCompany);
    DDX_Text(dx, IDC_SEARCH_TOPIC, m_strTopic);
    DDX_DateTimeCtrl(dx, IDC_SEARCH_AFTER, m_dateAfter);
    DDX_DateTimeCtrl(dx, IDC_SEARCH_BEFORE, m_dateBefore);
    DDX_Check(dx, IDC_SEARCH_AFTER_ON, m_bAfter);
    DDX_Check(dx, IDC_SEARCH_BEFORE_ON, m_bBefore);
}

BOOL CFaxSearch::OnInitDialog() {
    CDialog::OnInitDialog();
    m_images.Create(IDB_SEARCH_IMAGES, 16, 1, RGB(255, 0, 255));
    // The report takes the place the template keeps for it.
    CRect place(0, 0, 100, 100);
    // The rectangle comes in screen coordinates and has to be converted before a child window can
    // use it. The placeholder is destroyed first because the report takes over its control ID.
    if (CWnd* holder = GetDlgItem(IDC_SEARCH_REPORT)) {
        holder->GetWindowRect(&place);
        ScreenToClient(&place);
        holder->DestroyWindow();
    }
    m_wndReport.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP,
                       place, this, IDC_SEARCH_REPORT);
    m_wndReport.SetImageList(&m_images);
    m_wndReport.AllowRemoveColumns(false);
    // By messages: the control's object is the layer's plain window, not a combo box object.
    if (GetDlgItem(IDC_SEARCH_FOLDER)) {
        SendDlgItemMessage(IDC_SEARCH_FOLDER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAll));
        for (const FolderEntry& e : kEntries)
            SendDlgItemMessage(IDC_SEARCH_FOLDER, CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(e.entry));
        SetDlgItemText(IDC_SEARCH_FOLDER, kAll);
    }
    m_dateAfter = m_dateBefore = COleDateTime::GetCurrentTime();
    m_bAfter = m_bBefore = 0;
    m_strFolder = kAll;
    // The base class has already filled the controls from the members, so the defaults set above
    // need this second transfer. The two check handlers come after it because they read the boxes'
    // state from the screen.
    UpdateData(FALSE);
    OnCheckAfter();
    OnCheckBefore();
    BuildColumns();
    m_wndReport.Populate();
    return TRUE;
}

void CFaxSearch::BuildColumns() {
    struct Col {
        int item;
        const char* caption;
        int width;
        bool autoSize;
        int icon;
    };
    // Columns 1 and 8 show a picture instead of a caption, images 0 and 8 of the list, at a fixed
    // width of 18. An icon of -1 means a caption alone.
    const Col cols[] = {
        {1, "", 18, false, 0},       {2, "主题", 250, true, -1}, {3, "日期", 150, true, -1},
        {4, "传真号", 80, true, -1}, {5, "名字", 50, true, -1},  {6, "公司", 100, true, -1},
        {7, "结果", 100, true, -1},  {8, "", 18, false, 8},      {9, "信箱", 80, true, -1}};
    for (const Col& c : cols) {
        CXTPReportColumn* column = m_wndReport.AddColumn(
            new CXTPReportColumn(c.item, c.caption, c.width, c.autoSize, c.icon, true, true));
        column->SetTreeColumn(c.item == 2);
    }
}

void CFaxSearch::OnCheckAfter() {
    // The button itself is asked, since m_bAfter still holds the value from the last UpdateData
    // when the box is clicked.
    if (CWnd* picker = GetDlgItem(IDC_SEARCH_AFTER))
        picker->EnableWindow(IsDlgButtonChecked(IDC_SEARCH_AFTER_ON) == BST_CHECKED);
}

void CFaxSearch::OnCheckBefore() {
    if (CWnd* picker = GetDlgItem(IDC_SEARCH_BEFORE))
        picker->EnableWindow(IsDlgButtonChecked(IDC_SEARCH_BEFORE_ON) == BST_CHECKED);
}

// The base class's OnOK is not called, so the dialog stays open and can search again. If the
// fields cannot be read, the earlier results stay.
void CFaxSearch::OnOK() {
    if (!UpdateData(TRUE))
        return;
    m_wndReport.ResetContent();
    CAccountHelp* store = CAccountHelp::getInstance();
    const std::string folder = static_cast<const char*>(m_strFolder);
    std::vector<const char*> types;
    if (folder == kAll) {
        types.assign(std::begin(kAllOrder), std::end(kAllOrder));
    } else {
        // A text that is no entry leaves the list of types empty, and the search then ends with an
        // empty report.
        for (const FolderEntry& e : kEntries)
            if (folder == e.entry)
                types.push_back(e.type);
    }
    for (const char* type : types) {
        std::string path;
        store->getBoxPath(type, path);
        SearchBox(path, entryOfType(type)->label);
    }
    // SearchBox draws the report after each folder, but with no folder to search only this call
    // shows that it was cleared.
    m_wndReport.Populate();
}

void CFaxSearch::SearchBox(const std::string& folderPath, const char* label) {
    CAccountHelp* store = CAccountHelp::getInstance();
    // An unticked date is passed as null, meaning no limit on that side. The other dates are
    // pointers to this dialog's members, which outlive the search.
    const FaxSearchCriteria criteria{m_strNumber.str(),
                                     m_strName.str(),
                                     m_strCompany.str(),
                                     m_strTopic.str(),
                                     m_bAfter ? &m_dateAfter : nullptr,
                                     m_bBefore ? &m_dateBefore : nullptr};
    FaxSearchBox box(criteria, label, folderPath, &m_wndReport);
    {
        // The folder is read in one walk under the store's lock: a fax filed
        // meanwhile by another thread is there whole or not at all.
        VLock lock(store->lock());
        // A folder type without a path is passed over, so a search of all folders goes on with the
        // next one.
        if (!folderPath.empty())
            store->visitElements(folderPath.c_str(), box);
    }
    m_wndReport.Populate();
}
