// The recipient picker of the compose window: cards from the local books,
// the network groups and a number file in one list, from which the user
// moves fax numbers into a recipient and a cc list. After OK the caller
// reads both lists as comma-joined texts with their counts and the name and
// company of the card last added to the recipients.
//
// Window thread, except the worker: at most one at a time, it reads the
// number file or a copy of the listed rows and posts its result, which the
// window thread applies; closing the dialog stops and joins it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/addressbook/book/CSDialog.h"
#include "client/addressbook/book/TextImport.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/TipWindow.h"

class CAddrSelectDlg : public CCSDialog {
  public:
    explicit CAddrSelectDlg(CWnd* parent = nullptr);
    ~CAddrSelectDlg() override;

    // Set before DoModal: the numbers the compose window holds, by commas.
    std::string initialSendTo;
    std::string initialCopyTo;

    // After OK.
    std::string getSendTo();
    std::string getCopyTo() const { return m_copyTo; }
    long sendToCount = 0;
    long copyToCount = 0;
    std::string lastName;
    std::string lastCompany;

    bool workerRunningForTesting() const { return m_worker.joinable(); }
    const CXTTipWindow& tipForTesting() const { return m_tip; }

  protected:
    const DWORD* getHelpIdTable() const override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDestroy();
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    void OnBooksChanged();
    void OnGroupsChanged();
    void OnAddSendTo();
    void OnAddCopyTo();
    void OnAddAllSendTo();
    void OnAddAllCopyTo();
    void OnRemoveSendTo();
    void OnRemoveCopyTo();
    void OnSearch();
    void OnBrowse();
    void OnFileFocus();
    void OnSearchFieldFocus();
    void OnDblClickList(NMHDR* nm, LRESULT* result);
    void OnChar(UINT ch, UINT repeat, UINT flags);

    struct Card {
        std::string name;
        std::string number;
        std::string company;
    };
    // What a worker hands back: rows read from the file, or the numbers to
    // add to a list and the last row's name and company.
    struct WorkerResult {
        std::vector<addressbook::NumberName> rows;
        std::vector<std::string> numbers;
        std::string lastName;
        std::string lastCompany;
        bool named = false;  // a row was taken for the recipients
    };

    void fillBooks();
    void fillGroups();
    void putInitial(const std::string& text, CListBox& list);
    void clearCards();
    void addCardRow(int at, const Card& card);
    void loadLocal();
    void loadGroup();
    std::vector<Card> localCards(int folderEntry);
    Card rowCard(int row);
    bool inLists(const std::string& number);
    void addSelected(bool sendTo, bool firstOnly);
    void refreshLists();
    void setCounters();
    bool startWorker(int mode);
    void workerBody(int mode, std::string path, std::vector<Card> rows,
                    std::vector<std::string> present);
    void stopWorker();
    void applyWorker(int code);
    void post(int code);

    CComboBox m_books;
    CComboBox m_groups;
    CListCtrl m_cards;
    CListBox m_sendToList;
    CListBox m_copyToList;
    CString m_bookText;
    CString m_groupText;
    CString m_searchNumber;
    CString m_searchName;
    CString m_file;
    CImageList m_largeImages;
    CImageList m_smallImages;
    CXTTipWindow m_tip;
    XmlDocument m_doc;
    std::vector<std::string> m_folderPaths;  // by the selector's entry
    int m_allEntry = -1;
    std::string m_sendTo;
    std::string m_copyTo;

    std::thread m_worker;
    int m_workerMode = 0;
    std::mutex m_workerMutex;
    std::condition_variable m_workerWake;
    bool m_stop = false;
    WorkerResult m_result;

    DECLARE_MESSAGE_MAP()
};
