#include "client/mailbox/views/FaxListRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/store/LeadingNumber.h"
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

// Eight bytes of the text from at on, the first one highest, zeros past its
// end: numbers that compare as the bytes do.
uint64_t bigEndianWord(std::string_view text, size_t at) {
    unsigned char bytes[8] = {};
    if (at < text.size())
        std::memcpy(bytes, text.data() + at, std::min<size_t>(8, text.size() - at));
    uint64_t word = 0;
    for (unsigned char b : bytes) word = word << 8 | b;
    return word;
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
    row.readFlag = mailbox::leadingInt(f[kReadFlagField]);
    row.number = FaxRecords::rowNumber(row.readFlag, f[kCreateTimeField]);
    row.attached = fax.childCount("AttachFile") > 0;
    row.waiting = f[kSendPendingField] == std::string_view("1");
    m_rows.push_back(row);
}

void FaxListRows::sortNewestFirst() {
    // The first 24 key bytes as three numbers decide every comparison of
    // keys as short as dates; the record index makes the order total, and so
    // stable.
    constexpr size_t kWords = 3;
    struct Order {
        uint64_t prefix[kWords];
        uint32_t row;
        bool longer;  // the key goes on past the prefix
    };
    std::vector<Order> order(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const std::string_view key = dateKey(m_rows[i]);
        Order& o = order[i];
        o.row = static_cast<uint32_t>(i);
        o.longer = key.size() > 8 * kWords;
        for (size_t w = 0; w < kWords; ++w) o.prefix[w] = bigEndianWord(key, 8 * w);
    }
    std::sort(order.begin(), order.end(), [this](const Order& a, const Order& b) {
        for (size_t w = 0; w < kWords; ++w)
            if (a.prefix[w] != b.prefix[w])
                return a.prefix[w] > b.prefix[w];
        if (a.longer || b.longer) {
            const int c = dateKey(m_rows[a.row]).compare(dateKey(m_rows[b.row]));
            if (c != 0)
                return c > 0;
        }
        return a.row < b.row;
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const Order& o : order) sorted.push_back(m_rows[o.row]);
    m_rows.swap(sorted);
}

std::string_view FaxListRows::dateKey(const Row& row) const {
    return {m_texts.data() + row.dateKey, row.dateKeySize};
}
