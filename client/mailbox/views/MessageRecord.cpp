/*
 * Builds the cells of a search row and gives them their icons, sort order and group captions. The
 * constructor adds the cells in a fixed order, and a cell's place is its index in the record. The
 * comparisons return -1, 0 or 1.
 */
#include "client/mailbox/views/MessageRecord.h"

CMessageRecordItemImportance::CMessageRecordItemImportance(int importance)
    : m_importance(importance) {
    const int icon = importance == 1 ? 6 : (importance == 2 ? 9 : -1);
    // The ordinary priority 2007 lies between the two special ones, so importance 1 sorts before
    // it and 2 after it. An icon of -1 shows none.
    const int priority = importance == 1 ? 2006 : (importance == 2 ? 2008 : 2007);
    SetIconIndex(icon);
    SetGroupPriority(priority);
    SetSortPriority(priority);
}

CMessageRecordItemIcon::CMessageRecordItemIcon(int read) : m_read(read) {
    SetIconIndex(read ? 4 : 3);
}

int CMessageRecordItemIcon::Compare(const CXTPReportRecordItem* other) const {
    const auto* o = dynamic_cast<const CMessageRecordItemIcon*>(other);
    // An item of another kind, or none, compares as unread.
    const int v = o ? o->m_read : 0;
    return m_read == v ? 0 : (m_read < v ? -1 : 1);
}

const char* CMessageRecordItemIcon::GetGroupCaption() const {
    return m_read ? "Message status: Read" : "Message status: Unread";
}

CMessageRecordItemCheck::CMessageRecordItemCheck(int checked) {
    HasCheckbox(true);
    SetChecked(checked != 0);
}

int CMessageRecordItemCheck::Compare(const CXTPReportRecordItem* other) const {
    const int a = IsChecked() ? 1 : 0;
    const int b = other && other->IsChecked() ? 1 : 0;
    return a == b ? 0 : (a < b ? -1 : 1);
}

int CMessageRecordItemDate::GetGroupCaptionID() const {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Tested first, as an invalid date has no usable year, month or day.
    if (m_value.GetStatus() != COleDateTime::valid)
        return 0;
    // With now at 5 March 2024, 10:00, a date in 2023 gives 2000, 29 February 2001, 4 March 2002
    // and today at 09:00 2003. Later dates fall through to 0.
    if (m_value.GetYear() < now.GetYear())
        return 2000;
    if (m_value.GetYear() == now.GetYear() && m_value.GetMonth() < now.GetMonth())
        return 2001;
    if (m_value.GetYear() == now.GetYear() && m_value.GetMonth() == now.GetMonth()) {
        if (m_value.GetDay() < now.GetDay())
            return 2002;
        if (m_value.GetDay() == now.GetDay() && m_value < now)
            return 2003;
    }
    return 0;
}

CMessageRecord::CMessageRecord(int importance, int attachment, std::string_view number,
                               std::string_view name, const COleDateTime& date, int read,
                               std::string_view company, std::string_view subject,
                               std::string_view label, std::string_view called,
                               std::string_view result)
    : m_read(read) {
    // In the record's own storage: a search builds tens of thousands of rows.
    EmplaceItem<CMessageRecordItemImportance>(importance);
    EmplaceItem<CMessageRecordItemIcon>(read);
    // The order differs from the parameters': subject comes third as item 2, and result, the last
    // parameter, becomes item 7. A cell inserted in between would shift the index of all that
    // follow.
    EmplaceItem<CXTPReportRecordItemText>(subject);
    EmplaceItem<CMessageRecordItemDate>(date);
    EmplaceItem<CXTPReportRecordItemText>(number);
    EmplaceItem<CXTPReportRecordItemText>(name);
    EmplaceItem<CXTPReportRecordItemText>(company);
    EmplaceItem<CXTPReportRecordItemText>(result);
    EmplaceItem<CMessageRecordItemCheck>(attachment);
    EmplaceItem<CXTPReportRecordItemText>(label);
    EmplaceItem<CXTPReportRecordItemText>(called);
}

void CMessageRecord::GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS*,
                                    XTP_REPORTRECORDITEM_METRICS* metrics) {
    // The flag is only set, never cleared, so a read row keeps the font it came with.
    if (metrics && m_read == 0)
        metrics->bold = true;
}
