// One row of the fax search's report list and its item kinds: importance,
// read state icon, attachment check and the fax's date.
#pragma once

#include <string_view>

#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/ReportControl.h"

class CMessageRecordItemImportance : public CXTPReportRecordItem {
  public:
    explicit CMessageRecordItemImportance(int importance);
    int GetValue() const { return m_importance; }

  private:
    int m_importance;
};

class CMessageRecordItemIcon : public CXTPReportRecordItem {
  public:
    explicit CMessageRecordItemIcon(int read);
    int Compare(const CXTPReportRecordItem* other) const override;
    // "Message status: Read" or "Message status: Unread".
    const char* GetGroupCaption() const;
    int GetValue() const { return m_read; }

  private:
    int m_read;
};

class CMessageRecordItemCheck : public CXTPReportRecordItem {
  public:
    explicit CMessageRecordItemCheck(int checked);
    int Compare(const CXTPReportRecordItem* other) const override;
    int GetGroupCaptionID() const override { return IsChecked() ? 2004 : 2005; }
};

class CMessageRecordItemDate : public CXTPReportRecordItemDateTime {
  public:
    explicit CMessageRecordItemDate(const COleDateTime& date)
        : CXTPReportRecordItemDateTime(date) {}
    // By age against now: an earlier year 2000, month 2001, day 2002, an
    // earlier time of today 2003, otherwise 0.
    int GetGroupCaptionID() const override;
};

class CMessageRecord : public CXTPReportRecord {
  public:
    // Items in this order: importance, read icon, subject, date, number,
    // name, company, result, attachment check, search label, called number.
    CMessageRecord(int importance, int attachment, std::string_view number, std::string_view name,
                   const COleDateTime& date, int read, std::string_view company,
                   std::string_view subject, std::string_view label, std::string_view called,
                   std::string_view result);
    // An unread row is drawn in the report's bold font.
    void GetItemMetrics(XTP_REPORTRECORDITEM_DRAWARGS* args,
                        XTP_REPORTRECORDITEM_METRICS* metrics) override;

  private:
    int m_read;
};
