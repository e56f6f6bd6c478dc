/*
 * Tests the elements of one folder's store against the criteria and turns each match into report
 * rows. A Fax is first read only for the fields under test; one that passes is read in full and
 * gets its row, and only then are its result entries visited and added as children. The fax must
 * therefore come before its results: the row, date, called number and attachment flag kept by
 * visitFax() are what addResult() builds on.
 */
#include "client/mailbox/views/FaxSearchBox.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "client/mailbox/store/LeadingNumber.h"
#include "client/mailbox/views/MessageRecord.h"
#include "foundation/core/Log.h"
#include "platform/win32/Gbk.h"

using mailbox::leadingInt;
using mailbox::leadingLong;
using vplat::xml::ElementView;

namespace {

// Each field is read as at most 1023 bytes.
std::string_view cut(std::string_view value) {
    constexpr size_t kLimit = 1023;
    // Only the view is shortened; no text is copied here.
    return value.size() > kLimit ? value.substr(0, vplat::gbkSafeCut(value, kLimit)) : value;
}

bool contains(std::string_view field, std::string_view criterion) {
    return criterion.empty() || field.find(criterion) != std::string_view::npos;
}

// Year, month and day as one number, for whole-date comparisons.
int dayKey(const COleDateTime& d) {
    // 5 March 2024 becomes 20240305. Month and day each stay under 100, so comparing the numbers
    // compares the dates, and the time of day plays no part.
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
        // Only '-' and ':' must really stand in the text; the first number has nothing before it.
        // "2024-3-5 8:07:09" gives 2024, 3, 5, 8, 7, 9, while a date without a time fails at the
        // fourth number.
        if (before[k] && before[k] != ' ') {
            if (at >= text.size() || text[at] != before[k])
                return false;
            ++at;
        }
        size_t used = 0;
        v[k] = static_cast<int>(leadingLong(text.substr(at), &used));
        // The length used, not the value, tells a missing number from a real 0.
        if (!used)
            return false;
        at += used;
    }
    return true;
}

COleDateTime parseDate(std::string_view text) {
    int v[6] = {};
    COleDateTime date;
    // A failed scan may leave v partly filled, so SetDateTime() is not tried with it. Both kinds
    // of failure end in the same all-zero date.
    if (!scanDate(text, v) || date.SetDateTime(v[0], v[1], v[2], v[3], v[4], v[5]) != 0)
        date.SetDateTime(0, 0, 0, 0, 0, 0);
    return date;
}

void appendNumber(std::string* out, int n) {
    char digits[16];
    // The longest int, "-2147483648", takes 11 characters, so the 16 suffice. to_chars() writes no
    // terminating zero, hence the append by range.
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out->append(digits, end);
}

// The child row's subject by the search label, into *out.
void resultText(const char* label, std::string_view faxid, int pages, int sendpages,
                int sessiontime, std::string* out) {
    // Replaces what the previous child row left in the string, which is reused from row to row.
    // With faxid 7, 3 pages, 2 sent and a time of 40, the label 回执箱 gives
    // "ID[7]页数[3]发送页数[2]时长[40]"; a label not tested below gives just "ID[7]".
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

// In the order of FaxSearchBox::Field.
constexpr std::string_view kFaxNames[] = {"Caller",  "Called",   "Topic", "Name",
                                          "Company", "ReadFlag", "Date",  "CreateTime"};
// In the order the store writes them.
enum ResultField {
    kFaxid,
    kCalledOf,
    kNameOf,
    kCompanyOf,
    kPages,
    kSessiontime,
    kSendpages,
    kCause
};
// addResult() indexes the values by ResultField, so a name added here needs its enumerator at the
// same place.
constexpr std::string_view kResultNames[] = {"faxid", "called",      "name",      "company",
                                             "pages", "sessiontime", "sendpages", "cause"};

}  // namespace

FaxSearchBox::FaxSearchBox(const FaxSearchCriteria& criteria, const char* label,
                           const std::string& folderPath, CXTPReportControl* report)
    : m_criteria(criteria), m_label(label), m_folderPath(folderPath), m_report(report) {
    // Keeps two arrays in step: the name to ask for and the field its value belongs to. A number
    // with a date bound gives "Caller", "Called", "Date" and the fields 0, 1, 6. At most six of
    // the kFields places are used.
    const auto test = [this](Field f) {
        m_testedNames[m_testedCount] = kFaxNames[f];
        m_tested[m_testedCount++] = f;
    };
    // The number may match either end of the call, so both fields are needed.
    if (!criteria.number.empty()) {
        test(kCaller);
        test(kCalled);
    }
    if (!criteria.name.empty())
        test(kName);
    if (!criteria.company.empty())
        test(kCompany);
    if (!criteria.topic.empty())
        test(kTopic);
    if (criteria.after || criteria.before)
        test(kDate);
}

bool FaxSearchBox::visitElement(const ElementView& element, int depth) {
    if (depth == 0)
        return true;
    // Returning false passes over whatever lies inside the element: other kinds of entry, and the
    // results of a fax that failed.
    if (depth == 1)
        return element.name() == std::string_view("Fax") && visitFax(element);
    if (element.name() == std::string_view("resultinfo"))
        addResult(element);
    return false;
}

// Fields that were not read are empty views here. That works because their criteria are empty too
// and contains() accepts those; a new criterion must also be added to the constructor's list.
bool FaxSearchBox::passes(const std::string_view (&f)[kFields]) const {
    const FaxSearchCriteria& c = m_criteria;
    if (!c.number.empty() && !contains(f[kCaller], c.number) && !contains(f[kCalled], c.number))
        return false;
    if (!contains(f[kName], c.name) || !contains(f[kCompany], c.company) ||
        !contains(f[kTopic], c.topic))
        return false;
    if (!c.after && !c.before)
        return true;
    const COleDateTime date = parseDate(f[kDate]);
    // A fax without a usable date fails as soon as either bound is on, but is found when both are
    // off.
    const bool dated = date.GetStatus() == COleDateTime::valid;
    if (c.after && (!dated || dayKey(date) < dayKey(*c.after)))
        return false;
    // Both bounds include their own day: with 5 March as the upper one, a fax of 23:59 that day
    // still passes.
    return !c.before || (dated && dayKey(date) <= dayKey(*c.before));
}

bool FaxSearchBox::visitFax(const ElementView& fax) {
    cpLog(LOG_DEBUG, "goChild=<%s> pos=<%d> ok", m_folderPath.c_str(), m_position++);
    std::string_view f[kFields];
    if (m_testedCount > 0) {
        std::string_view tested[kFields];
        fax.attributeValues({m_testedNames, m_testedCount}, tested);
        // The values come back in the order asked for; each is moved to its field's place, where
        // passes() looks for it.
        for (size_t k = 0; k < m_testedCount; ++k) f[m_tested[k]] = cut(tested[k]);
        if (!passes(f))
            return false;
    }
    // Reads all eight fields afresh, since the first read covered only the tested ones, or none
    // without criteria.
    fax.attributeValues(kFaxNames, f);
    for (std::string_view& v : f) v = cut(v);
    m_attachment = fax.childCount("AttachFile") > 0 ? 1 : 0;
    m_date = parseDate(f[kDate]);
    // A copy of its own, because the child rows are built in later calls, when the views in f are
    // gone.
    m_called.assign(f[kCalled]);
    // The row is created as read whatever ReadFlag says, so it is not drawn bold. Its result stays
    // empty; results appear on the child rows.
    m_row = new CMessageRecord(0, m_attachment, f[kCaller], f[kName], m_date, 1, f[kCompany],
                               f[kTopic], m_label, f[kCalled], "");
    // The report takes the row over; m_row is kept only to hang the children on.
    m_report->AddRecord(m_row);
    size_t used = 0;
    const std::string_view createTime = f[kCreateTime];
    // The size test keeps substr() within the text; five characters or fewer count as 0.
    // "1234567890" gives 67890, which with a ReadFlag of 1 is logged as 1000067890.
    const long tail = createTime.size() > 5 ? leadingLong(createTime.substr(5), &used) : 0;
    const int readFlag = leadingInt(f[kReadFlag]);
    cpLog(LOG_INFO, "Show: _Param=<%01d%09ld> ReadFlag=<%d>", readFlag, tail, readFlag);
    return true;
}

void FaxSearchBox::addResult(const ElementView& result) {
    std::string_view r[std::size(kResultNames)];
    result.attributeValues(kResultNames, r);
    for (std::string_view& v : r) v = cut(v);
    resultText(m_label, r[kFaxid], leadingInt(r[kPages]), leadingInt(r[kSendpages]),
               leadingInt(r[kSessiontime]), &m_text);
    // The number column shows the entry's own called number, while the last column repeats the
    // fax's. An entry without a cause is shown as 成功.
    m_row->GetChilds()->Add(new CMessageRecord(0, m_attachment, r[kCalledOf], r[kNameOf], m_date, 1,
                                               r[kCompanyOf], m_text, m_label, m_called,
                                               r[kCause].empty() ? "成功" : r[kCause]));
}
