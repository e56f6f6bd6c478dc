/*
 * Carries an address card's values into the edits of a four-page property sheet and back. Static
 * tables tie each edit to a label and a position in CardValues, and AddrFieldSet walks its table
 * to set labels, exchange texts and copy values. Sex and birthday use a combo and a date control,
 * so the personal page and the sheet handle them outside the tables. setCard fills page members,
 * not controls; each page's OnInitDialog then shows them, and card() gathers the members again. A
 * page that is never opened therefore returns the values it was given.
 */
#include "client/addressbook/book/AddrNewSheet.h"

#include <cstdio>

#include "client/resources/AddressBookIds.h"

namespace {

using addressbook::CardValues;

// Field positions in kCardAttributes.
enum : int {
    // These positions index CardValues directly, so the order matters: a name inserted in the
    // middle would shift the later ones and send their edits to the wrong values.
    kName = 0,
    kEMail,
    kFaxNum,
    kFirstName,
    kSurName,
    kNickName,
    kHomeAddress,
    kHomeArea,
    kHomeCity,
    kHomeCountry,
    kHomeFaxNum,
    kHomePostCode,
    kHomeTel1,
    kHomeTel2,
    kCompanyAddress,
    kCompanyArea,
    kCompanyCity,
    kCompanyCountry,
    kCompanyName,
    kCompanyPostCode,
    kCompanyDept,
    kCompanyJob,
    kCompanyFaxNum,
    kCompanyWWW,
    kCompanyTel1,
    kCompanyTel2,
    kBirthDay,
    kBP,
    kICQ,
    kLike,
    kMobile,
    kQQ,
    kSex,
    kWWW,
};

// Columns are edit, label, label string and card position. Control ids need to be unique within a
// page only: 1051 is the fax number here and the home fax number in kHome.
const AddrField kBasic[] = {
    {1060, 1059, IDS_ADDR_L_FIRSTNAME, kFirstName}, {1062, 1061, IDS_ADDR_L_SURNAME, kSurName},
    {1056, 1048, IDS_ADDR_L_NAME, kName},           {1049, 1058, IDS_ADDR_L_NICKNAME, kNickName},
    {1051, 1050, IDS_ADDR_L_FAXNUM, kFaxNum},       {1053, 1055, IDS_ADDR_L_EMAIL, kEMail},
};

// The kBP row has string 0, so its label keeps the template's text. kSex and kBirthDay are absent
// because their controls are not plain edits.
const AddrField kPersonal[] = {
    {1067, 1066, IDS_ADDR_L_MOBILE, kMobile}, {1071, 1070, 0, kBP},
    {1074, 1115, IDS_ADDR_L_QQ, kQQ},         {1078, 1077, IDS_ADDR_LIKE, kLike},
    {1075, 1116, IDS_ADDR_L_ICQ, kICQ},       {1076, 1104, IDS_ADDR_L_WWW, kWWW},
};

const AddrField kHome[] = {
    {1079, 1089, IDS_ADDR_L_COUNTRY, kHomeCountry},
    {1082, 1114, IDS_ADDR_L_AREA, kHomeArea},
    {1085, 1113, IDS_ADDR_L_CITY, kHomeCity},
    {1087, 1112, IDS_ADDR_L_POSTCODE, kHomePostCode},
    {1088, 1111, IDS_ADDR_L_ADDRESS, kHomeAddress},
    {1080, 1108, IDS_ADDR_L_TEL1, kHomeTel1},
    {1083, 1109, IDS_ADDR_L_TEL2, kHomeTel2},
    {1051, 1050, IDS_ADDR_L_FAX, kHomeFaxNum},
};

const AddrField kCompany[] = {
    {1090, 1089, IDS_ADDR_L_COMPANYNAME, kCompanyName},
    {1102, 1107, IDS_ADDR_L_COUNTRY, kCompanyCountry},
    {1094, 1081, IDS_ADDR_L_AREA, kCompanyArea},
    {1096, 1084, IDS_ADDR_L_CITY, kCompanyCity},
    {1098, 1106, IDS_ADDR_L_POSTCODE, kCompanyPostCode},
    {1100, 1105, IDS_ADDR_L_COMPANYADDRESS, kCompanyAddress},
    {1103, 1104, IDS_ADDR_L_COMPANYWWW, kCompanyWWW},
    {1092, 1091, IDS_ADDR_L_JOB, kCompanyJob},
    {1093, 1145, IDS_ADDR_L_DEPT, kCompanyDept},
    {1095, 1108, IDS_ADDR_L_TEL1, kCompanyTel1},
    {1097, 1109, IDS_ADDR_L_TEL2, kCompanyTel2},
    {1110, 1050, IDS_ADDR_L_FAX, kCompanyFaxNum},
};

// Leaves the template's text in place when the id is 0 or no string is found.
void setLabel(CWnd* page, int id, UINT text) {
    if (const char* s = text ? vplat::mfc::findString(text) : nullptr)
        page->SetDlgItemText(id, s);
}

// "%Y-%m-%d" exactly; null otherwise.
COleDateTime parseDate(const std::string& text) {
    COleDateTime date;
    date.SetStatus(COleDateTime::null);
    int y = 0, m = 0, d = 0, used = 0;
    // %n stores how many characters were read and is not counted in the result of 3. Comparing it
    // with the length rejects trailing text: 2024-05-01x reads 10 of 11 characters and gives null.
    // The widths are maximums, so 2024-5-1 is accepted too.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &used) == 3 &&
        used == static_cast<int>(text.size()) && date.SetDateTime(y, m, d, 0, 0, 0) == 0)
        return date;
    // Set again because a failed SetDateTime, as for 30 February, can leave a status other than
    // null.
    date.SetStatus(COleDateTime::null);
    return date;
}

// Two dates that are not valid count as the same, whatever their status; the values are compared
// only when both are valid.
bool sameDate(const COleDateTime& a, const COleDateTime& b) {
    const bool aValid = a.GetStatus() == COleDateTime::valid;
    const bool bValid = b.GetStatus() == COleDateTime::valid;
    return aValid == bValid && (!aValid || a == b);
}

}  // namespace

// Holds a view of the table, not a copy, so the table must outlive the set; the tables above are
// static. m_values has one text per row, at the same index.
AddrFieldSet::AddrFieldSet(std::span<const AddrField> fields)
    : m_fields(fields), m_values(fields.size()) {}

// The direction comes from dx: UpdateData(TRUE) reads the edits into m_values, UpdateData(FALSE)
// writes them out.
void AddrFieldSet::exchange(CDataExchange* dx) {
    for (size_t i = 0; i < m_fields.size(); ++i) DDX_Text(dx, m_fields[i].edit, m_values[i]);
}

void AddrFieldSet::loadLabels(CWnd* page) const {
    for (const AddrField& f : m_fields) setLabel(page, f.label, f.text);
}

void AddrFieldSet::put(const CardValues& card) {
    for (size_t i = 0; i < m_fields.size(); ++i) m_values[i] = card[m_fields[i].field].c_str();
}

// Writes just the positions named in its table. The four tables share no position, so the pages
// can fill one card in turn without overwriting each other.
void AddrFieldSet::take(CardValues* card) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        card->value[static_cast<size_t>(m_fields[i].field)] = static_cast<const char*>(m_values[i]);
}

CAddrBasicPage::CAddrBasicPage() : CXTResizePropertyPage(IDD_ADDR_BASIC), m_fields(kBasic) {}

BOOL CAddrBasicPage::OnInitDialog() {
    CXTResizePropertyPage::OnInitDialog();
    m_fields.loadLabels(this);
    setLabel(this, 1200, IDS_ADDR_REQUIRED);
    UpdateData(FALSE);
    return TRUE;
}

void CAddrBasicPage::DoDataExchange(CDataExchange* dx) {
    CXTResizePropertyPage::DoDataExchange(dx);
    m_fields.exchange(dx);
}

CAddrPersonalPage::CAddrPersonalPage()
    : CXTResizePropertyPage(IDD_ADDR_PERSONAL), m_fields(kPersonal) {
    // A default COleDateTime is a valid date, not null, and would show as a birthday.
    m_birthDay.SetStatus(COleDateTime::null);
}

BOOL CAddrPersonalPage::OnInitDialog() {
    CXTResizePropertyPage::OnInitDialog();
    m_fields.loadLabels(this);
    setLabel(this, 1068, IDS_ADDR_L_SEX);
    setLabel(this, 1072, IDS_ADDR_L_BIRTHDAY);
    // The entries must be in the combo before UpdateData(FALSE), because DDX_CBString looks for
    // m_sex among them.
    for (UINT id : {IDS_ADDR_SEX_MALE, IDS_ADDR_SEX_FEMALE})
        SendDlgItemMessage(1069, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(vplat::mfc::findString(id)));
    UpdateData(FALSE);
    return TRUE;
}

void CAddrPersonalPage::DoDataExchange(CDataExchange* dx) {
    CXTResizePropertyPage::DoDataExchange(dx);
    m_fields.exchange(dx);
    DDX_CBString(dx, 1069, m_sex);
    DDX_DateTimeCtrl(dx, 1073, m_birthDay);
}

CAddrHomePage::CAddrHomePage() : CPropertyPage(IDD_ADDR_HOME), m_fields(kHome) {}

BOOL CAddrHomePage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_fields.loadLabels(this);
    UpdateData(FALSE);
    return TRUE;
}

void CAddrHomePage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    m_fields.exchange(dx);
}

CAddrCompanyPage::CAddrCompanyPage()
    : CXTResizePropertyPage(IDD_ADDR_COMPANY), m_fields(kCompany) {}

BOOL CAddrCompanyPage::OnInitDialog() {
    CXTResizePropertyPage::OnInitDialog();
    m_fields.loadLabels(this);
    UpdateData(FALSE);
    return TRUE;
}

void CAddrCompanyPage::DoDataExchange(CDataExchange* dx) {
    CXTResizePropertyPage::DoDataExchange(dx);
    m_fields.exchange(dx);
}

CAddrNewSheet::CAddrNewSheet(LPCSTR caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {
    // The order of these calls fixes the tab indexes, which kTabs in OnInitDialog and the
    // firstPage argument rely on: 0 is basic, 3 is company.
    AddPage(&m_basic);
    AddPage(&m_personal);
    AddPage(&m_home);
    AddPage(&m_company);
    m_birthDayShown.SetStatus(COleDateTime::null);
}

BOOL CAddrNewSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    static const UINT kTabs[] = {IDS_ADDR_TAB_BASIC, IDS_ADDR_TAB_PERSONAL, IDS_ADDR_TAB_HOME,
                                 IDS_ADDR_TAB_COMPANY};
    CTabCtrl* tab = GetTabControl();
    // Bounded by both the real tab count and the four entries of kTabs. A string that is not found
    // gives an empty tab title.
    for (int i = 0; tab && i < tab->GetItemCount() && i < 4; ++i) {
        const char* text = vplat::mfc::findString(kTabs[i]);
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(text ? text : "");
        tab->SetItem(i, &item);
    }
    return result;
}

// Changes members only; a page already on screen shows the new values at its next
// UpdateData(FALSE).
void CAddrNewSheet::setCard(const CardValues& card) {
    m_basic.m_fields.put(card);
    m_personal.m_fields.put(card);
    m_home.m_fields.put(card);
    m_company.m_fields.put(card);
    m_personal.m_sex = card[kSex].c_str();
    // Keeps the original text beside the parsed date, so card() can tell an untouched birthday
    // from an edited one.
    m_birthDayText = card[kBirthDay];
    m_birthDayShown = parseDate(m_birthDayText);
    m_personal.m_birthDay = m_birthDayShown;
}

CardValues CAddrNewSheet::card() const {
    CardValues card;
    m_basic.m_fields.take(&card);
    m_personal.m_fields.take(&card);
    m_home.m_fields.take(&card);
    m_company.m_fields.take(&card);
    card.value[kSex] = static_cast<const char*>(m_personal.m_sex);
    const COleDateTime& date = m_personal.m_birthDay;
    // An untouched control returns the original text, even one it could not show: 1980/1/2 appears
    // as no date and comes back as 1980/1/2. A newly picked date is formatted, and a date the user
    // cleared matches neither branch, so the value stays empty.
    if (sameDate(date, m_birthDayShown))
        card.value[kBirthDay] = m_birthDayText;
    else if (date.GetStatus() == COleDateTime::valid)
        card.value[kBirthDay] = static_cast<const char*>(date.Format("%Y-%m-%d"));
    return card;
}
