/*
 * Shows cards from the local address file, a network group or a search in one list, beside a
 * recipient list and a cc list of numbers. Loads are mostly requested by posting a code to the
 * window, which OnNotify dispatches: 10 updates the counters, 11 loads the selected group, 12
 * loads the selected folder, and 1 to 3 deliver a worker's result. Each load or search replaces
 * the listed cards but leaves the two number lists alone. The texts and counts a caller reads are
 * copies, so refreshLists must follow every change to those lists.
 */
#include "client/addressbook/book/AddrSelectDlg.h"

#include <strings.h>

#include "client/addressbook/book/AddressCard.h"
#include "client/addressbook/book/NetBookReader.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/FrameIds.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/Help.h"
#include "client/shell/PrivateMessages.h"
#include "foundation/core/Log.h"

// clang-format off
BEGIN_MESSAGE_MAP(CAddrSelectDlg, CCSDialog)
    ON_WM_DESTROY()
    ON_WM_CHAR()
    ON_MESSAGE(WM_ADDRSELECT_NOTIFY, OnNotify)
    ON_CBN_SELCHANGE(IDC_SEL_BOOKS, OnBooksChanged)
    ON_CBN_SELCHANGE(IDC_SEL_GROUPS, OnGroupsChanged)
    ON_BN_CLICKED(IDC_SEL_ADD_SENDTO, OnAddSendTo)
    ON_BN_CLICKED(IDC_SEL_ADD_COPYTO, OnAddCopyTo)
    ON_BN_CLICKED(IDC_SEL_ADDALL_SENDTO, OnAddAllSendTo)
    ON_BN_CLICKED(IDC_SEL_ADDALL_COPYTO, OnAddAllCopyTo)
    ON_BN_CLICKED(IDC_SEL_REMOVE_SENDTO, OnRemoveSendTo)
    ON_BN_CLICKED(IDC_SEL_REMOVE_COPYTO, OnRemoveCopyTo)
    ON_BN_CLICKED(IDC_SEL_SEARCH, OnSearch)
    ON_BN_CLICKED(IDC_SEL_BROWSE, OnBrowse)
    ON_EN_SETFOCUS(IDC_SEL_FILE, OnFileFocus)
    ON_EN_SETFOCUS(IDC_SEL_NUMBER, OnSearchFieldFocus)
    ON_EN_SETFOCUS(IDC_SEL_NAME, OnSearchFieldFocus)
    ON_NOTIFY(NM_DBLCLK, IDC_SEL_LIST, OnDblClickList)
END_MESSAGE_MAP()
// clang-format on

namespace {

constexpr size_t kMaxFolders = 100;
// fillGroups appends these marks to the group names and loadGroup finds them again to tell the two
// kinds apart, so both must use the same text.
constexpr const char* kEnterprise = "[企业]";
constexpr const char* kPersonal = "[个人]";

const DWORD kHelpIds[] = {1121, 1122, 1119, 1022, 1120, 1023, 1041, 1045, 1257, 0, 0, 0};

std::string textOf(const CWnd& w) {
    CString text;
    w.GetWindowText(text);
    return static_cast<const char*>(text);
}

// Entries 101 and 102 give 101,102; an empty list gives an empty text.
std::string joined(const CListBox& list) {
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString entry;
        list.GetText(i, entry);
        out += (i ? "," : "") + std::string(entry);
    }
    return out;
}

}  // namespace

CAddrSelectDlg::CAddrSelectDlg(CWnd* parent) : CCSDialog(IDD_ADDR_SELECT, parent) {}

// Destroying a std::thread that is still joinable ends the process, so the worker is joined here
// as well as in OnDestroy. A second stopWorker does no harm.
CAddrSelectDlg::~CAddrSelectDlg() {
    stopWorker();
}

const DWORD* CAddrSelectDlg::getHelpIdTable() const {
    return kHelpIds;
}

// The text members are current only after UpdateData(TRUE), which is why the handlers call it
// before reading them.
void CAddrSelectDlg::DoDataExchange(CDataExchange* dx) {
    CCSDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEL_BOOKS, m_books);
    DDX_Control(dx, IDC_SEL_GROUPS, m_groups);
    DDX_Control(dx, IDC_SEL_LIST, m_cards);
    DDX_Control(dx, IDC_SEL_SENDTO, m_sendToList);
    DDX_Control(dx, IDC_SEL_COPYTO, m_copyToList);
    DDX_Text(dx, IDC_SEL_NUMBER, m_searchNumber);
    DDX_Text(dx, IDC_SEL_NAME, m_searchName);
    DDX_Text(dx, IDC_SEL_FILE, m_file);
}

BOOL CAddrSelectDlg::OnInitDialog() {
    CCSDialog::OnInitDialog();
    if (!m_largeImages.Create(IDB_LIST_LARGE, 32, 1, RGB(255, 255, 255)) ||
        !m_smallImages.Create(IDB_LIST_SMALL, 16, 1, RGB(255, 0, 0)))
        return -1;
    m_tip.Create(this);
    m_cards.SetExtendedStyle(m_cards.GetExtendedStyle() | LVS_EX_FULLROWSELECT |
                             LVS_EX_HEADERDRAGDROP);
    m_cards.SetImageList(&m_largeImages, LVSIL_NORMAL);
    m_cards.SetImageList(&m_smallImages, LVSIL_SMALL);
    m_cards.SetImageList(&m_smallImages, LVSIL_STATE);
    clearCards();
    // Without the file m_allEntry stays -1, so no folder is selected and localCards returns
    // nothing; the network groups are still offered.
    if (m_doc.load("address.xml"))
        fillBooks();
    fillGroups();
    m_groups.SetCurSel(0);
    putInitial(initialSendTo, m_sendToList);
    putInitial(initialCopyTo, m_copyToList);
    // Makes the initial numbers available to getSendTo and getCopyTo even if the user changes
    // nothing.
    refreshLists();
    // The posted codes are handled in order once initialization is done. The group's cards load
    // first and are then replaced by those of the all-cards entry selected below. If the folder
    // selector is empty, loadLocal returns early and the group's cards stay.
    post(10);
    m_books.SetCurSel(m_allEntry);
    UpdateData(TRUE);
    post(11);
    UpdateData(TRUE);
    post(12);
    UpdateData(FALSE);
    return TRUE;
}

void CAddrSelectDlg::fillBooks() {
    const int books = m_doc.getCount("AddressBook");
    for (int i = 0; i < books; ++i) {
        const int folders = m_doc.getCount((addressbook::bookPath(i) + "/Folder").c_str());
        // The limit counts folders across the books: with 60 and 70 folders, the second book gets
        // 40 entries. The all-cards entry reads the document itself and still covers 130.
        for (int j = 0; j < folders && m_folderPaths.size() < kMaxFolders; ++j) {
            const std::string path = addressbook::folderPath(i, j);
            std::string name;
            m_doc.getAttribute(path.c_str(), "Name", name);
            m_books.AddString(name.c_str());
            // Added in step with the selector, so an entry's index is also its index in
            // m_folderPaths. This needs a selector that keeps insertion order.
            m_folderPaths.push_back(path);
        }
    }
    const char* language = vplat::mfc::findString(IDS_LANGUAGE);
    // Added last, so its index is one past the folder entries: three folders take 0 to 2 and this
    // entry is 3.
    m_allEntry = m_books.AddString(language && strcasecmp(language, "cn") == 0 ? "所有人" : "All");
}

void CAddrSelectDlg::fillGroups() {
    std::vector<std::string> names;
    // If the first read fails, the personal groups are not read either.
    if (!addressbook::readNetGroups(true, &names))
        return;
    for (const std::string& n : names) m_groups.AddString((n + kEnterprise).c_str());
    if (!addressbook::readNetGroups(false, &names))
        return;
    for (const std::string& n : names) m_groups.AddString((n + kPersonal).c_str());
}

// Every non-empty piece between commas, whole.
void CAddrSelectDlg::putInitial(const std::string& text, CListBox& list) {
    size_t start = 0;
    while (start <= text.size()) {
        // With no further comma, find returns npos and min turns it into the end of the text, so
        // the last piece is taken too. The start then moves past the end and the loop stops. For
        // 101,,102 the empty middle piece is skipped and two entries are added.
        const size_t end = std::min(text.find(',', start), text.size());
        if (end > start)
            list.AddString(text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void CAddrSelectDlg::clearCards() {
    m_cards.DeleteAllItems();
    while (m_cards.GetColumnCount() > 0) m_cards.DeleteColumn(0);
    m_cards.InsertColumn(0, vplat::mfc::findString(IDS_COL_NAME), LVCFMT_LEFT, 100);
    m_cards.InsertColumn(1, vplat::mfc::findString(IDS_COL_NUMBER), LVCFMT_LEFT, 170);
    // Width 0 keeps the company out of sight while rowCard can still read it from the row.
    m_cards.InsertColumn(2, vplat::mfc::findString(IDS_COL_COMPANY), LVCFMT_LEFT, 0);
}

void CAddrSelectDlg::addCardRow(int at, const Card& card) {
    // The other columns use the index InsertItem returns, which is where the row really went.
    const int item = m_cards.InsertItem(at, card.name.c_str(), 0);
    m_cards.SetItemText(item, 1, card.number.c_str());
    m_cards.SetItemText(item, 2, card.company.c_str());
}

// Reads back what addCardRow wrote, so the column order of the two must agree.
CAddrSelectDlg::Card CAddrSelectDlg::rowCard(int row) {
    return Card{static_cast<const char*>(m_cards.GetItemText(row, 0)),
                static_cast<const char*>(m_cards.GetItemText(row, 1)),
                static_cast<const char*>(m_cards.GetItemText(row, 2))};
}

// The cards of the folder entry, or of every folder for the all-cards entry.
std::vector<CAddrSelectDlg::Card> CAddrSelectDlg::localCards(int folderEntry) {
    std::vector<Card> out;
    // An entry below 0 means that nothing is selected, or that there is no all-cards entry.
    if (!m_doc.isLoaded() || folderEntry < 0)
        return out;
    std::vector<std::string> paths;
    if (folderEntry == m_allEntry) {
        const int books = m_doc.getCount("AddressBook");
        for (int i = 0; i < books; ++i) {
            const int folders = m_doc.getCount((addressbook::bookPath(i) + "/Folder").c_str());
            for (int j = 0; j < folders; ++j) paths.push_back(addressbook::folderPath(i, j));
        }
    } else if (folderEntry < static_cast<int>(m_folderPaths.size())) {
        paths.push_back(m_folderPaths[static_cast<size_t>(folderEntry)]);
    }
    for (const std::string& path : paths) {
        XmlElementCopy folder;
        m_doc.copyElement(path.c_str(), &folder);
        // Takes only Address elements directly below the folder.
        for (const XmlElementCopy& c : folder.children)
            if (c.name == "Address")
                out.push_back(
                    Card{c.attribute("Name"), c.attribute("FaxNum"), c.attribute("CompanyName")});
    }
    return out;
}

void CAddrSelectDlg::loadLocal() {
    UpdateData(TRUE);
    // With nothing selected the current rows stay as they are.
    if (textOf(m_books).empty())
        return;
    clearCards();
    int row = 0;
    for (const Card& c : localCards(m_books.GetCurSel())) addCardRow(row++, c);
    post(10);
}

// Splits the selector's text at its mark: Sales[企业] has the mark at offset 5, so the name is Sales
// and kind is 1. A mark at offset 0 leaves no name and is not accepted; text with neither mark
// keeps kind and id at 0.
void CAddrSelectDlg::loadGroup() {
    UpdateData(TRUE);
    const std::string text = textOf(m_groups);
    if (text.empty())
        return;
    clearCards();
    int kind = 0, id = 0;
    const size_t enterprise = text.find(kEnterprise);
    const size_t personal = text.find(kPersonal);
    if (enterprise != std::string::npos && enterprise > 0) {
        kind = 1;
        id = addressbook::readNetGroupId(true, text.substr(0, enterprise));
    } else if (personal != std::string::npos && personal > 0) {
        kind = 2;
        id = addressbook::readNetGroupId(false, text.substr(0, personal));
    }
    std::vector<addressbook::NetCard> cards;
    addressbook::readNetGroupCards(kind, id, &cards);
    int row = 0;
    for (const auto& c : cards) addCardRow(row++, Card{c.name, c.fax, c.company});
    post(10);
}

void CAddrSelectDlg::OnBooksChanged() {
    UpdateData(TRUE);
    // The load runs from the message queue, after this selection notification has returned.
    post(12);
}

void CAddrSelectDlg::OnGroupsChanged() {
    UpdateData(TRUE);
    post(11);
}

// Ignores the selected folder and group. Local cards from the whole address file come first, then
// the network's matches; a local card must match both the number and the name.
void CAddrSelectDlg::OnSearch() {
    UpdateData(TRUE);
    clearCards();
    const std::string number = static_cast<const char*>(m_searchNumber);
    const std::string name = static_cast<const char*>(m_searchName);
    int row = 0;
    for (const Card& c : localCards(m_allEntry))
        if (addressbook::containsText(c.number, number) && addressbook::containsText(c.name, name))
            addCardRow(row++, c);
    std::vector<addressbook::NetCard> net;
    addressbook::searchNetCards(name, number, &net);
    for (const auto& c : net) addCardRow(row++, Card{c.name, c.fax, c.company});
    setCounters();
    UpdateData(FALSE);
}

void CAddrSelectDlg::OnChar(UINT ch, UINT repeat, UINT flags) {
    // A # starts the search and is not passed on as a character.
    if (ch == '#')
        OnSearch();
    else
        CCSDialog::OnChar(ch, repeat, flags);
}

// Returns at once; OnNotify runs later on the window thread, so a worker or load in progress is
// not entered again from here.
void CAddrSelectDlg::post(int code) {
    PostMessage(WM_ADDRSELECT_NOTIFY, static_cast<WPARAM>(code), 0);
}

LRESULT CAddrSelectDlg::OnNotify(WPARAM code, LPARAM) {
    switch (code) {
        // These codes equal the worker modes: 1 for the number file, 2 for adding to the
        // recipients, 3 for adding to the cc list.
        case 1:
        case 2:
        case 3:
            applyWorker(static_cast<int>(code));
            break;
        case 10:
            setCounters();
            break;
        case 11:
            loadGroup();
            break;
        case 12:
            loadLocal();
            break;
        default:
            break;
    }
    return 0;
}

void CAddrSelectDlg::setCounters() {
    const auto show = [this](int id, long count) {
        // Large enough for the longest 64-bit value: 20 characters, two parentheses and the
        // terminator make 23.
        char text[32];
        std::snprintf(text, sizeof text, "(%ld)", count);
        SetDlgItemText(id, text);
    };
    show(IDC_SEL_LIST_COUNT, m_cards.GetItemCount());
    show(IDC_SEL_SENDTO_COUNT, m_sendToList.GetCount());
    show(IDC_SEL_COPYTO_COUNT, m_copyToList.GetCount());
}

// Takes text and count together, so the two always describe the same state of a list.
void CAddrSelectDlg::refreshLists() {
    m_sendTo = joined(m_sendToList);
    sendToCount = m_sendToList.GetCount();
    m_copyTo = joined(m_copyToList);
    copyToCount = m_copyToList.GetCount();
}

std::string CAddrSelectDlg::getSendTo() {
    cpLog(LOG_DEBUG, "sendTo=<%s>", m_sendTo.c_str());
    // The stored text, not the control, because the list box is gone once the dialog has closed.
    return m_sendTo;
}

void CAddrSelectDlg::OnFileFocus() {
    m_tip.HideTipWindow();
    CWnd* field = GetDlgItem(IDC_SEL_FILE);
    if (!field)
        return;
    CRect r;
    field->GetWindowRect(&r);
    CHelp* help = CHelp::getInstance();
    std::string text = help->getText("help/sendfaxfromfile");
    // The help text carries line breaks as a backslash followed by n. Both characters are replaced
    // by one real newline, and the search resumes at that spot.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
        text.replace(at, 2, "\n");
    m_tip.SetMargins(CSize(1, 1));
    m_tip.SetLineSpace(1);
    m_tip.SetTipText(help->getTitle("help/sendfaxfromfile").c_str(), text.c_str());
    m_tip.ShowTipWindow(CPoint(r.left - 5, r.bottom + 5), 5000);
}

void CAddrSelectDlg::OnSearchFieldFocus() {
    CWnd* search = GetDlgItem(IDC_SEL_SEARCH);
    // BM_SETSTATE only draws the button as pressed; it does not click it or start a search.
    if (search && ::GetFocus() != search->GetSafeHwnd())
        search->SendMessage(BM_SETSTATE, TRUE, 0);
}
