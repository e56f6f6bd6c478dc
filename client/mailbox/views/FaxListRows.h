// The fax list's rows of one folder, read in one visit of the store's
// elements: the texts the list shows, each row's number and its attachment
// and waiting marks, ordered newest first. Window thread; the visit runs
// under the store's lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Dom.h"

class FaxListRows : public vplat::xml::ElementVisitor {
  public:
    // The list's text columns from its third one on, in their order.
    enum Text { kName, kDate, kPages, kCaller, kCompany, kTopic, kTexts };

    struct Row {
        size_t text[kTexts];          // offsets into the texts, each ended by a zero
        size_t dateKey, dateKeySize;  // CXTSortClass::TextKey of the Date
        long number;                  // the row's item data, FaxRecords::rowNumber
        int readFlag;
        bool attached;  // an AttachFile child
        bool waiting;   // an outbox fax waiting for confirmation
    };

    // At most maxRows faxes, the first ones of the folder.
    explicit FaxListRows(size_t maxRows);
    bool visitElement(const vplat::xml::ElementView& element, int depth) override;

    // Date descending as the header sort compares texts, record order among
    // equal dates: the order the header sort would leave rows inserted in
    // record order.
    void sortNewestFirst();
    const std::vector<Row>& rows() const { return m_rows; }
    const char* text(const Row& row, Text t) const { return m_texts.data() + row.text[t]; }

  private:
    void addRow(const vplat::xml::ElementView& fax);
    std::string_view dateKey(const Row& row) const;

    size_t m_maxRows;
    std::vector<Row> m_rows;
    // Every row's texts one after another: one buffer instead of a string each.
    std::string m_texts;
};
