#include "client/mailbox/views/FaxSearch.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "client/mailbox/views/MessageRecord.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/AccountHelp.h"
#include "foundation/core/Log.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/mfc/DateTimeExchange.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNAMIC(CFaxSearch, CDialog)

// clang-format off
BEGIN_MESSAGE_MAP(CFaxSearch, CDialog)
    ON_BN_CLICKED(IDC_SEARCH_AFTER_ON, OnCheckAfter)
    ON_BN_CLICKED(IDC_SEARCH_BEFORE_ON, OnCheckBefore)
END_MESSAGE_MAP()
// clang-format on

namespace {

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

const FolderEntry* entryOfType(const char* type) {
    for (const FolderEntry& e : kEntries)
        if (std::strcmp(e.type, type) == 0)
            return &e;
    return nullptr;
}

constexpr size_t kFieldLimit = 1023;

// An attribute the search reads: its name and where its value goes.
struct Wanted {
    std::string_view name;
    std::string_view* value;
};

// The values of the wanted attributes, each cut to at most 1023 bytes, in one
// pass: the first attribute of each name, the names compared without regard
// to ASCII case; "" when missing. Views into the element.
template <size_t N>
void readFields(const XmlElementCopy& element, const std::array<Wanted, N>& wanted) {
    std::array<bool, N> found{};
    for (const auto& [name, value] : element.attributes) {
        for (size_t k = 0; k < N; ++k) {
            if (found[k] || !vplat::gbkEqualsNoCase(name, wanted[k].name))
                continue;
            found[k] = true;
            const std::string_view v = value;
            *wanted[k].value = v.substr(0, vplat::gbkSafeCut(v, kFieldLimit));
            break;
        }
    }
}

bool contains(std::string_view field, const CString& criterion) {
    const std::string& c = criterion.str();
    return c.empty() || field.find(c) != std::string_view::npos;
}

bool isCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads a number as strtol does in base 10: spaces, a sign and digits, the
// value held at the range of long. *used gets the bytes read, 0 when there
// are no digits (and the value is 0).
long leadingLong(std::string_view text, size_t* used) {
    size_t at = 0;
    while (at < text.size() && isCSpace(text[at])) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const size_t digits = at;
    const unsigned long limit =
        negative ? static_cast<unsigned long>(LONG_MAX) + 1 : static_cast<unsigned long>(LONG_MAX);
    unsigned long value = 0;
    bool over = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const unsigned long d = static_cast<unsigned long>(text[at] - '0');
        if (value > (limit - d) / 10)
            over = true;
        else if (!over)
            value = value * 10 + d;
    }
    *used = at > digits ? at : 0;
    if (!*used)
        return 0;
    if (over)
        return negative ? LONG_MIN : LONG_MAX;
    return negative ? static_cast<long>(0UL - value) : static_cast<long>(value);
}

// atoi: strtol's value taken as an int.
int leadingInt(std::string_view text) {
    size_t used = 0;
    return static_cast<int>(leadingLong(text, &used));
}

// Year, month and day as one number, for whole-date comparisons.
int dayKey(const COleDateTime& d) {
    return d.GetYear() * 10000 + d.GetMonth() * 100 + d.GetDay();
}

// The six numbers as sscanf reads them with "%d-%d-%d %d:%d:%d", by hand: a
// search parses a date per fax, tens of thousands of them.
bool scanDate(std::string_view text, int (&v)[6]) {
    // What stands before each number: the blank matches any spaces, as every
    // number skips them anyway.
    const char before[6] = {0, '-', '-', ' ', ':', ':'};
    size_t at = 0;
    for (int k = 0; k < 6; ++k) {
        if (before[k] && before[k] != ' ') {
            if (at >= text.size() || text[at] != before[k])
                return false;
            ++at;
        }
        size_t used = 0;
        v[k] = static_cast<int>(leadingLong(text.substr(at), &used));
        if (!used)
            return false;
        at += used;
    }
    return true;
}

COleDateTime parseDate(std::string_view text) {
    int v[6] = {};
    COleDateTime date;
    if (!scanDate(text, v) || date.SetDateTime(v[0], v[1], v[2], v[3], v[4], v[5]) != 0)
        date.SetDateTime(0, 0, 0, 0, 0, 0);
    return date;
}

void appendNumber(std::string* out, int n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out->append(digits, end);
}

// The child row's subject by the search label, into *out.
void resultText(const char* label, std::string_view faxid, int pages, int sendpages,
                int sessiontime, std::string* out) {
    out->assign("ID[").append(faxid).append("]");
    if (std::strcmp(label, "收件箱") == 0) {
        out->append("时长[");
        appendNumber(out, sessiontime);
        out->append("]");
    } else if (std::strcmp(label, "回执箱") == 0 || std::strcmp(label, "失败箱") == 0) {
        out->append("页数[");
        appendNumber(out, pages);
        out->append("]发送页数[");
        appendNumber(out, sendpages);
        out->append("]时长[");
        appendNumber(out, sessiontime);
        out->append("]");
    }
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
    if (CWnd* picker = GetDlgItem(IDC_SEARCH_AFTER))
        picker->EnableWindow(IsDlgButtonChecked(IDC_SEARCH_AFTER_ON) == BST_CHECKED);
}

void CFaxSearch::OnCheckBefore() {
    if (CWnd* picker = GetDlgItem(IDC_SEARCH_BEFORE))
        picker->EnableWindow(IsDlgButtonChecked(IDC_SEARCH_BEFORE_ON) == BST_CHECKED);
}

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
        for (const FolderEntry& e : kEntries)
            if (folder == e.entry)
                types.push_back(e.type);
    }
    for (const char* type : types) {
        std::string path;
        store->getBoxPath(type, path);
        SearchBox(path, entryOfType(type)->label);
    }
    m_wndReport.Populate();
}

void CFaxSearch::SearchBox(const std::string& folderPath, const char* label) {
    CAccountHelp* store = CAccountHelp::getInstance();
    // The folder is copied in one walk under the store's lock: a fax filed
    // meanwhile by another thread is there whole or not at all.
    XmlElementCopy folder;
    {
        VLock lock(store->lock());
        if (folderPath.empty() || !store->copyElement(folderPath.c_str(), &folder)) {
            m_wndReport.Populate();
            return;
        }
    }
    int i = 0;
    for (const XmlElementCopy& fax : folder.children) {
        if (fax.name != "Fax")
            continue;
        cpLog(LOG_DEBUG, "goChild=<%s> pos=<%d> ok", folderPath.c_str(), i++);
        AddFax(fax, label);
    }
    m_wndReport.Populate();
}

void CFaxSearch::AddFax(const XmlElementCopy& fax, const char* label) {
    std::string_view name, called, date, caller, company, topic, createTime, readFlag;
    readFields(fax, std::array<Wanted, 8>{{{"Name", &name},
                                           {"Called", &called},
                                           {"Date", &date},
                                           {"Caller", &caller},
                                           {"Company", &company},
                                           {"Topic", &topic},
                                           {"CreateTime", &createTime},
                                           {"ReadFlag", &readFlag}}});
    if (!m_strNumber.IsEmpty() && !contains(caller, m_strNumber) && !contains(called, m_strNumber))
        return;
    if (!contains(name, m_strName) || !contains(company, m_strCompany) ||
        !contains(topic, m_strTopic))
        return;
    const COleDateTime when = parseDate(date);
    const bool dated = when.GetStatus() == COleDateTime::valid;
    if (m_bAfter && (!dated || dayKey(when) < dayKey(m_dateAfter)))
        return;
    if (m_bBefore && (!dated || dayKey(when) > dayKey(m_dateBefore)))
        return;
    const int attachment = fax.childCount("AttachFile") > 0 ? 1 : 0;
    auto* row =
        new CMessageRecord(0, attachment, caller, name, when, 1, company, topic, label, called, "");
    m_wndReport.AddRecord(row);
    std::string text;
    for (const XmlElementCopy& r : fax.children) {
        if (r.name != "resultinfo")
            continue;
        std::string_view cause, rCalled, rName, rCompany, faxid, pages, sendpages, sessiontime;
        readFields(r, std::array<Wanted, 8>{{{"cause", &cause},
                                             {"called", &rCalled},
                                             {"name", &rName},
                                             {"company", &rCompany},
                                             {"faxid", &faxid},
                                             {"pages", &pages},
                                             {"sendpages", &sendpages},
                                             {"sessiontime", &sessiontime}}});
        resultText(label, faxid, leadingInt(pages), leadingInt(sendpages), leadingInt(sessiontime),
                   &text);
        row->GetChilds()->Add(new CMessageRecord(0, attachment, rCalled, rName, when, 1, rCompany,
                                                 text, label, called,
                                                 cause.empty() ? "成功" : cause));
    }
    size_t used = 0;
    const long tail = createTime.size() > 5 ? leadingLong(createTime.substr(5), &used) : 0;
    cpLog(LOG_INFO, "Show: _Param=<%01d%09ld> ReadFlag=<%d>", leadingInt(readFlag), tail,
          leadingInt(readFlag));
}
