#include "client/mailbox/views/FaxListRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/mailbox/store/FaxRecords.h"
#include "platform/mfc/ListView.h"

using vplat::xml::ElementView;

namespace {

// The attributes a row reads, in the order the store writes them.
enum Field {
    kCallerField,
    kTopicField,
    kNameField,
    kCompanyField,
    kReadFlagField,
    kDateField,
    kCreateTimeField,
    kPagesField,
    kSendPendingField,
    kFields
};
constexpr std::string_view kFieldNames[kFields] = {
    "Caller",     "Topic",    "Name",
    "Company",    "ReadFlag", "Date",
    "CreateTime", "Pages",    FaxRecords::kSendPendingAttr};
constexpr Field kTextFields[FaxListRows::kTexts] = {kNameField,   kDateField,    kPagesField,
                                                    kCallerField, kCompanyField, kTopicField};

// atoi of a text that need not end in a zero.
int atoiOf(std::string_view text) {
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        return text[0] - '0';
    return std::atoi(std::string(text).c_str());
}

}  // namespace

FaxListRows::FaxListRows(size_t maxRows) : m_maxRows(maxRows) {}

bool FaxListRows::visitElement(const ElementView& element, int depth) {
    if (depth == 0)
        return true;
    if (m_rows.size() < m_maxRows && element.name() == std::string_view("Fax"))
        addRow(element);
    return false;
}

void FaxListRows::addRow(const ElementView& fax) {
    std::string_view f[kFields];
    fax.attributeValues(kFieldNames, f);
    Row row{};
    for (int t = 0; t < kTexts; ++t) {
        const std::string_view value = f[kTextFields[t]];
        row.text[t] = m_texts.size();
        m_texts.append(value).push_back('\0');
    }
    const std::string key = CXTSortClass::TextKey(f[kDateField]);
    row.dateKey = m_texts.size();
    row.dateKeySize = key.size();
    m_texts.append(key);
    row.readFlag = atoiOf(f[kReadFlagField]);
    row.number = FaxRecords::rowNumber(row.readFlag, f[kCreateTimeField]);
    row.attached = fax.childCount("AttachFile") > 0;
    row.waiting = f[kSendPendingField] == std::string_view("1");
    m_rows.push_back(row);
}

void FaxListRows::sortNewestFirst() {
    const auto key = [this](const Row& r) {
        return std::string_view(m_texts.data() + r.dateKey, r.dateKeySize);
    };
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const Row& a, const Row& b) { return key(a).compare(key(b)) > 0; });
}
