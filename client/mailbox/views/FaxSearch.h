// The fax search window: the default account's faxes of one folder or of
// all eight by number, name, company, subject and a date range, one report
// row per fax with a child row per result entry. It only reads the store.
#pragma once

#include <string>

#include "platform/mfc/ImageList.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/ReportControl.h"

class CFaxSearch : public CDialog {
    DECLARE_DYNAMIC(CFaxSearch)
  public:
    explicit CFaxSearch(CWnd* parent = nullptr);
    ~CFaxSearch() override;

    BOOL OnInitDialog() override;
    // Searches; the window stays open.
    void OnOK() override;
    void OnCheckAfter();
    void OnCheckBefore();
    // Adds the rows of the folder's matching faxes, labelled with label.
    void SearchBox(const std::string& folderPath, const char* label);

    CXTPReportControl& GetReport() { return m_wndReport; }

    CString m_strFolder;
    COleDateTime m_dateAfter;
    COleDateTime m_dateBefore;
    CString m_strNumber;
    CString m_strName;
    CString m_strCompany;
    CString m_strTopic;
    int m_bAfter = 0;
    int m_bBefore = 0;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

  private:
    void BuildColumns();

    CXTPReportControl m_wndReport;
    CImageList m_images;
};
