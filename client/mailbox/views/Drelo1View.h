// The fax list: the upper right pane of the main window. The records of the
// folder selected in the folder tree, newest first, unread ones in blue; a
// click shows the record, its attachments and a caption and marks it read;
// the record commands work on the selected rows. Window thread.
#pragma once

#include <cstddef>
#include <string>

#include "platform/mfc/ImageList.h"
#include "platform/mfc/ListView.h"
#include "platform/mfc/Mfc.h"

class CLeftView;
class FaxListRows;
class CMainFrame;

class CDrelo1View : public CXTListView {
    DECLARE_DYNCREATE(CDrelo1View)
  public:
    CDrelo1View();
    ~CDrelo1View() override;

    // Lists the folder's records (nothing for an empty path or a folder the
    // store does not have).
    void Fill(const std::string& folderPath);
    // The record path of the row; "" when its record is gone.
    std::string RecordOfRow(int row);
    bool SortList(int column, bool ascending) override;

    // Commands.
    void OnReplyFax();
    void OnTransferFax();
    void OnMoveFax();
    void OnDelFax();
    void OnDelFaxAll();
    void OnSendfaxretry();
    void OnSendfaxretry2();
    void OnSendfaxretryAll();

  protected:
    int OnCreate(LPCREATESTRUCT cs);
    LRESULT OnRefreshFaxList(WPARAM wParam, LPARAM lParam);
    void OnClick(NMHDR* nm, LRESULT* result);
    void OnDblclk(NMHDR* nm, LRESULT* result);
    void OnRClick(NMHDR* nm, LRESULT* result);
    void OnCustomDraw(NMHDR* nm, LRESULT* result);
    void OnKeyDownList(NMHDR* nm, LRESULT* result);
    void OnDeleteAllItems(NMHDR* nm, LRESULT* result);
    void OnUpdateNeedsRowOnline(CCmdUI* cmdUI);
    void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);
    void OnAccepted() {}
    // The class library's print loop with its standard preparation (the
    // print dialog, or the default printer for direct print); the list draws
    // nothing of its own.
    void OnPrintCommand() { OnFilePrint(); }
    // The same loop shown in the class library's preview frame.
    void OnPrintPreviewCommand() { OnFilePrintPreview(); }

  private:
    CLeftView* leftView();
    // Shows the record of the first selected row (the click); after a
    // delete the body is shown as it is, no page file is opened and the read
    // flag stays.
    void ShowSelected(bool afterDelete);
    void ShowNothing();
    void InsertRow(int at, const FaxListRows& rows, size_t index);
    void ShowAttachments(const std::string& faxPath, const std::string& createTime);
    void MarkRead(int row, const std::string& faxPath);
    // The first selected row and its record; false (with the notice when no
    // row is selected) when there is none.
    bool SelectedRecord(int* row, std::string* faxPath);
    void StartCompose();
    // The edit task for a record, or for the sent fax a result belongs to.
    void EditRecord(const std::string& faxPath, const char* recipients);
    bool EditSentFax(const std::string& faxPath);
    // An outbox fax waiting for confirmation loses its mark and the outbox
    // sender is asked for; any other outbox fax is left as it is.
    void ResendWaitingFax(int row);
    void doTask();
    // Collects the failed row's record into a resend task; false when its
    // sent fax is missing (notice shown, the row stays).
    bool TakeFailedRow(int row, const std::string& faxPath, bool* stop);
    void doTask2();

    CImageList m_largeImages;
    CImageList m_smallImages;
    CImageList m_stateImages;

    DECLARE_MESSAGE_MAP()
};
