// One folder's part of the fax search: the criteria tested on the store's
// elements as they are visited, a report row for each matching fax and a
// child row for each of its result entries. Window thread, during a visit
// under the store's lock.
#pragma once

#include <string>
#include <string_view>

#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/ReportControl.h"
#include "platform/xml/Dom.h"

class CMessageRecord;

struct FaxSearchCriteria {
    // Each is found as a run of bytes in its field; "" tests nothing.
    std::string_view number, name, company, topic;
    // The bounds switched on, whole calendar dates; nullptr when off.
    const COleDateTime* after = nullptr;
    const COleDateTime* before = nullptr;
};

class FaxSearchBox : public vplat::xml::ElementVisitor {
  public:
    // The criteria's texts and the report outlive the box; rows are labelled
    // with label.
    FaxSearchBox(const FaxSearchCriteria& criteria, const char* label,
                 const std::string& folderPath, CXTPReportControl* report);
    bool visitElement(const vplat::xml::ElementView& element, int depth) override;

  private:
    // In the order the store writes them.
    enum Field {
        kCaller,
        kCalled,
        kTopic,
        kName,
        kCompany,
        kReadFlag,
        kDate,
        kCreateTime,
        kFields
    };

    bool visitFax(const vplat::xml::ElementView& fax);
    bool passes(const std::string_view (&fields)[kFields]) const;
    void addResult(const vplat::xml::ElementView& result);

    const FaxSearchCriteria& m_criteria;
    const char* m_label;
    const std::string& m_folderPath;
    CXTPReportControl* m_report;
    // The fields the criteria test, read first: most faxes fail a selective one.
    std::string_view m_testedNames[kFields];
    Field m_tested[kFields];
    size_t m_testedCount = 0;
    int m_position = 0;
    // The fax whose result entries are visited next, and what its child rows repeat.
    CMessageRecord* m_row = nullptr;
    int m_attachment = 0;
    COleDateTime m_date;
    std::string m_called;
    std::string m_text;
};
