// The right pane of the address book window: the cards of the selected
// local folder, of a network group, or of a search. Each row carries the
// book, folder and card positions of its card, so that edits and deletions
// act on the card the row shows whatever the order on screen; the rows are
// listed again after every save (WM_ADDRESSBOOK_CHANGED). Window thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/addressbook/book/AddressBookFile.h"
#include "client/addressbook/book/NetBookReader.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/ListView.h"
#include "platform/mfc/Mfc.h"

class CAddrLeftView;

class CAddrListView : public CXTListView {
    DECLARE_DYNCREATE(CAddrListView)
  public:
    using CardPos = addressbook::CardPos;
    using CardValues = addressbook::CardValues;

    CAddrListView();
    ~CAddrListView() override;

    void fillFolder(const char* folderPath);
    void fillEnterpriseGroup(const char* groupName);
    void fillPersonalGroup(const char* groupName);
    void searchCards(const char* faxNum, const char* name);
    void newCard(const char* folderPath);
    void editCard(const char* folderPath);
    void deleteCards(const char* folderPath);
    bool hasSelection() const;
    void reloadDocument();
    CAddrLeftView* getLeftView() const;
    static bool isNetFaxNumber(const char* text);

    // Imports add cards to the folder without saving; the importer saves
    // once at its end (finishImport). False when the folder is not there.
    bool importCard(const char* folderPath, const char* number, const char* name);
    bool importNumber(const char* folderPath, const char* token);
    // Every card of the file into the folder, one save; the cards added,
    // -1 when the file does not load.
    int importXml(const char* folderPath, const char* fileName);
    bool finishImport();
    // One sheet per folder ("姓名", "传真号码" and a row per card); false,
    // with the name of the first folder whose sheet did not commit, when one
    // did not.
    bool exportExcel(const char* fileName, std::string* failedFolder);

    // What each row stands for, by the row's item data.
    CardPos rowCardForTesting(int row) const;

  protected:
    struct Row {
        CardPos pos;
        bool network = false;
    };
    enum Content { kNothing, kFolder, kGroup, kSearch };

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnRClick(NMHDR* nm, LRESULT* result);
    void OnDblClick(NMHDR* nm, LRESULT* result);
    LRESULT OnBookChanged(WPARAM wParam, LPARAM lParam);

    void clearList();
    void readHeaders();
    void buildColumns(const std::vector<std::string>& titles);
    void addRow(const std::vector<std::string>& cells, const Row& row);
    void addCardRow(const CardValues& card, const Row& row, const std::string* place);
    void fillGroup(bool enterprise, const char* groupName);
    void listSearch();
    // The card of the first selected row; false for none or a network card.
    bool firstSelectedCard(CardPos* pos, bool* network) const;
    bool runSheet(const char* caption, CardValues* card);
    HWND owner() const;

    CImageList m_largeImages;
    CImageList m_smallImages;
    std::vector<std::pair<std::string, std::string>> m_headers;  // title, key
    std::vector<Row> m_rows;                                     // item data is a position here
    Content m_content = kNothing;
    CardPos m_folder;
    std::string m_searchFax;
    std::string m_searchName;
    // What the fax-number index learns of each card added since the last
    // save of an import.
    struct Imported {
        std::string name, number, company;
    };
    std::vector<Imported> m_imported;
    uint64_t m_listedChanges = UINT64_MAX;  // the book's change count of the rows listed
    int m_columnCount = 0;                  // as the control holds them

    DECLARE_MESSAGE_MAP()
};
