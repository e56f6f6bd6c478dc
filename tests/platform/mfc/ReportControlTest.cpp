// The report control's records: items kept in a record's own storage, and
// the rows built from records, children, the sort column and collapsed rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/ReportControl.h"

namespace {

// Counts the items alive, to see that each is destroyed once.
class CountedItem : public CXTPReportRecordItemText {
  public:
    explicit CountedItem(const std::string& text)
        : CXTPReportRecordItemText(std::string_view(text)) {
        ++alive;
    }
    ~CountedItem() override { --alive; }
    static inline int alive = 0;
};

// More alignment than the heap gives by itself.
class WideItem : public CXTPReportRecordItem {
  public:
    alignas(64) char bytes[64] = {};
};

std::string caption(const CXTPReportRecord* r, int item) {
    return static_cast<const char*>(r->GetItem(item)->GetCaption());
}

TEST(ReportRecordTest, ItemsInTheRecordKeepTheirOrderAndDieWithIt) {
    // Enough items of every kind to need heap blocks beyond the first.
    constexpr int kItems = 60;
    {
        CXTPReportRecord record;
        for (int i = 0; i < kItems; ++i) {
            const std::string text = "item " + std::string(static_cast<size_t>(i), 'x');
            if (i % 3 == 0)
                record.AddItem(new CountedItem(text));
            else
                record.EmplaceItem<CountedItem>(text);
            if (i % 7 == 0)
                record.EmplaceItem<WideItem>();
        }
        EXPECT_EQ(CountedItem::alive, kItems);
        ASSERT_EQ(record.GetItemCount(), kItems + (kItems + 6) / 7);
        int counted = 0;
        for (int i = 0; i < record.GetItemCount(); ++i) {
            const CXTPReportRecordItem* item = record.GetItem(i);
            if (const auto* wide = dynamic_cast<const WideItem*>(item)) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide->bytes) % 64, 0u) << i;
                continue;
            }
            EXPECT_EQ(caption(&record, i),
                      "item " + std::string(static_cast<size_t>(counted++), 'x'));
        }
        EXPECT_EQ(record.GetItem(record.GetItemCount()), nullptr);
        EXPECT_EQ(record.GetItem(-1), nullptr);
    }
    EXPECT_EQ(CountedItem::alive, 0);
}

TEST(ReportRecordTest, RecordsOfAControlFreeTheirItemsOnReset) {
    CXTPReportControl report;
    for (int r = 0; r < 50; ++r) {
        auto* record = report.AddRecord(new CXTPReportRecord);
        record->EmplaceItem<CountedItem>(std::to_string(r));
        record->GetChilds()->Add(new CXTPReportRecord)->EmplaceItem<CountedItem>("child");
    }
    EXPECT_EQ(CountedItem::alive, 100);
    report.ResetContent();
    EXPECT_EQ(CountedItem::alive, 0);
    EXPECT_EQ(report.GetRecords()->GetCount(), 0);
}

// Rows as "text/depth" in their order.
std::vector<std::string> rows(const CXTPReportControl& report) {
    std::vector<std::string> out;
    for (int i = 0; i < report.GetRowCount(); ++i)
        out.push_back(caption(report.GetRow(i).record, 0) + "/" +
                      std::to_string(report.GetRow(i).depth));
    return out;
}

CXTPReportRecord* textRecord(const char* text) {
    auto* record = new CXTPReportRecord;
    record->EmplaceItem<CXTPReportRecordItemText>(text);
    return record;
}

TEST(ReportControlTest, RowsFollowTheSortAndTheCollapsedRecords) {
    CXTPReportControl report;
    CXTPReportRecord* b = report.AddRecord(textRecord("b"));
    b->GetChilds()->Add(textRecord("b2"));
    b->GetChilds()->Add(textRecord("B1"));
    report.AddRecord(textRecord("a"));
    CXTPReportRecord* c = report.AddRecord(textRecord("c"));
    c->GetChilds()->Add(textRecord("c1"));
    report.Populate();
    EXPECT_EQ(rows(report),
              (std::vector<std::string>{"b/0", "b2/1", "B1/1", "a/0", "c/0", "c1/1"}));

    report.SetSortColumn(0, true);
    report.Populate();
    EXPECT_EQ(rows(report),
              (std::vector<std::string>{"a/0", "b/0", "B1/1", "b2/1", "c/0", "c1/1"}));

    report.SetRowExpanded(4, false);
    EXPECT_FALSE(report.GetRow(4).expanded);
    report.SetSortColumn(0, false);
    report.Populate();
    EXPECT_EQ(rows(report), (std::vector<std::string>{"c/0", "b/0", "b2/1", "B1/1", "a/0"}));

    // A new record starts expanded, even where the heap puts it in the place
    // of the collapsed one, freed last.
    report.ResetContent();
    CXTPReportRecord* again = report.AddRecord(textRecord("d"));
    again->GetChilds()->Add(textRecord("d1"));
    report.Populate();
    EXPECT_EQ(rows(report), (std::vector<std::string>{"d/0", "d1/1"}));
}

}  // namespace
