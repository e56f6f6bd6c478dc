// A program folder of its own for the address book tests, with address.xml
// written by the test and the test driver playing the user.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "client/addressbook/AddressIndex.h"
#include "client/addressbook/book/AddrLeftView.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/addressbook/book/AddrNewSheet.h"
#include "client/addressbook/book/AddressBookFile.h"
#include "client/addressbook/book/AddressFrm.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/Resources.h"
#include "client/shell/Drelo1App.h"
#include "foundation/db/DbTool.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/client/addressbook/TreeItems.h"
#include "tests/support/TempFolder.h"

namespace booktest {

// One folder serves the whole process: the lambda runs on the first call only and its object is
// never deleted. Files therefore stay from one test to the next unless SetUp removes them.
inline testsupport::TempFolder& programFolder() {
    static testsupport::TempFolder* folder = [] {
        auto* f = new testsupport::TempFolder;
        // The folders are redirected before the registry is reloaded, so the reload happens with
        // the test folder in force.
        vplat::setFoldersForTesting(f->path());
        vplat::reloadRegistryForTesting();
        ::chdir(f->path().c_str());
        theApp.setAppDirectory(vplat::systemPath(f->path()).c_str());
        // The doubled backslash puts a backslash and the letter n into the attribute, not a line
        // break.
        f->write("help.xml",
                 "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config><help><sendfaxfromfile "
                 "title=\"从文件导入\" text=\"每行一个号码\\n号码后可跟名字\"/></help></Config>");
        return f;
    }();
    return *folder;
}

// A card element with the attributes given as text.
inline std::string card(const std::string& attributes) {
    // The text goes in unescaped, so a value with a quote, < or & must come already escaped for
    // XML.
    return "<Address " + attributes + "/>";
}

// address.xml with the template's headers and the books given as XML.
inline std::string addressXml(const std::string& books) {
    // The header order sets the column numbers that row() and column() use: 0 is Name, 2 is FaxNum
    // and 5 is EMail.
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config><Headers>"
           "<Header Name=\"名字\" Key=\"Name\"/><Header Name=\"昵称\" Key=\"NickName\"/>"
           "<Header Name=\"传真号码\" Key=\"FaxNum\"/><Header Name=\"家庭传真\" "
           "Key=\"HomeFaxNum\"/><Header Name=\"公司传真\" Key=\"CompnayFaxNum\"/>"
           "<Header Name=\"EMail地址\" Key=\"EMail\"/><Header Name=\"公司所在城市\" "
           "Key=\"CompanyCity\"/><Header Name=\"公司名称\" Key=\"CompanyName\"/>"
           "<Header Name=\"公司地址\" Key=\"CompanyAddress\"/></Headers>" +
           books + "</Config>";
}

// netaddress4.0.mdb in the program folder with the store's tables; rows
// given as statements' values.
struct NetGroup {
    // Goes into group_id; the same struct serves enterprise_group and user_group, and the vector
    // it is passed in decides which.
    int id;
    std::string name;
    int status;
};
struct NetRow {
    // Goes into address_type as it is. The address_id has no field here, because writeNetBook
    // counts it up from 1 in the order of the rows.
    int type;
    int group;
    std::string name, company, tel, fax, email;
    int status;
};
// A failed ASSERT marks the test as failed but leaves only this function, so the caller still goes
// on. Call it before openWindow and at most once in a test, since the tables are created anew.
inline void writeNetBook(const std::vector<NetGroup>& enterprise,
                         const std::vector<NetGroup>& personal, const std::vector<NetRow>& rows) {
    programFolder().write("netaddress4.0.mdb", "");
    DbTool db;
    const std::string cs =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + std::string(theApp.getAppDirectory()) +
        "\\netaddress4.0.mdb";
    ASSERT_TRUE(db.connect(cs.c_str()));
    // This table is created but gets no rows.
    ASSERT_TRUE(db.Execute("create table netaddress_ctrl (version text, lastmodifytime text)"));
    ASSERT_TRUE(db.Execute(
        "create table address_tbl (address_id integer, address_type integer, group_id integer, "
        "address_name text, company text, tel_number text, fax_number text, email text, "
        "enterprise_id text, faxuser text, status integer)"));
    ASSERT_TRUE(
        db.Execute("create table enterprise_group (enterprise_id text, group_id integer, "
                   "group_name text, status integer)"));
    ASSERT_TRUE(
        db.Execute("create table user_group (faxuser text, group_id integer, netfaxno "
                   "text, group_name text, status integer)"));
    // Groups are tied to fixed owners, 'e1' for enterprise and 'u1' for personal ones; the address
    // rows below carry both.
    for (const NetGroup& g : enterprise)
        ASSERT_TRUE(db.Execute("insert into enterprise_group values ('e1', ?, ?, ?)",
                               DbParams{int64_t{g.id}, g.name, int64_t{g.status}}));
    for (const NetGroup& g : personal)
        ASSERT_TRUE(db.Execute("insert into user_group values ('u1', ?, '', ?, ?)",
                               DbParams{int64_t{g.id}, g.name, int64_t{g.status}}));
    int id = 1;
    for (const NetRow& r : rows)
        ASSERT_TRUE(
            db.Execute("insert into address_tbl values (?, ?, ?, ?, ?, ?, ?, ?, 'e1', 'u1', ?)",
                       DbParams{int64_t{id++}, int64_t{r.type}, int64_t{r.group}, r.name, r.company,
                                r.tel, r.fax, r.email, int64_t{r.status}}));
    db.DisconnectDB();
}

// A test starts without a book, backup or network book and with a driver of its own. Windows are
// kept as a stack in frames, and frame(), tree(), list() and the helpers built on them act on the
// one opened last.
class BookFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Called for its effect: the first call sets up the folders before anything below uses
        // them.
        programFolder();
        resources::registerClientResources();
        // The results are ignored because a file that is not there is just as good as one removed.
        std::remove(programFolder().file("address.xml").c_str());
        std::remove(programFolder().file("address-bak.xml").c_str());
        std::remove(programFolder().file("netaddress4.0.mdb").c_str());
        driver = std::make_unique<vplat::TestDriver>();
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT may have left a failing file step armed; 0
        // disarms it before the windows close.
        vplat::failFileStepForTesting(0);
        while (!frames.empty()) closeWindow();
        // Comes last because closeWindow pumps messages through the driver.
        driver.reset();
    }

    // A window made on the test's thread, as its own thread would make it.
    CAddressFrm* openWindow() {
        auto* f = new CAddressFrm;
        EXPECT_TRUE(f->LoadFrame(IDR_ADDRESSFRM, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
        f->MoveWindow(0, 0, 800, 500, TRUE);
        f->ShowWindow(SW_SHOW);
        // The handle is kept beside the pointer because an MFC frame deletes itself when its
        // window is destroyed; after that only the handle can still be tested.
        frames.push_back({f, f->GetSafeHwnd()});
        driver->pump();
        return f;
    }
    void closeWindow() {
        auto [f, hwnd] = frames.back();
        frames.pop_back();
        // A window that has already been closed is just taken off the stack, without touching its
        // frame pointer.
        if (::IsWindow(hwnd))
            f->SendMessage(WM_CLOSE);
        driver->pump();
    }
    // Needs an open window: back() must not be called on an empty vector.
    CAddressFrm* frame() { return frames.back().first; }
    CAddrLeftView* tree() { return frame()->getLeftView(); }
    CAddrListView* list() { return frame()->getListView(); }
    HWND treeWnd() { return tree()->treeForTesting().GetSafeHwnd(); }
    HWND listWnd() { return list()->GetListCtrl().GetSafeHwnd(); }

    // The tree's items as "text" with two spaces per level, in order.
    std::vector<std::string> treeItems() {
        // Goes two levels deep, roots and their children. A book "甲" with one folder "一" gives
        // {"甲", "  一"}.
        std::vector<std::string> out;
        CTreeCtrl& t = tree()->treeForTesting();
        for (HTREEITEM i = t.GetRootItem(); i; i = t.GetNextSiblingItem(i)) {
            out.push_back(static_cast<const char*>(t.GetItemText(i)));
            for (HTREEITEM c = t.GetChildItem(i); c; c = t.GetNextSiblingItem(c))
                out.push_back("  " + std::string(t.GetItemText(c)));
        }
        return out;
    }
    // The item by its root's position and (from 0) its child position; -1:
    // the root itself.
    HTREEITEM treeItem(int root, int child = -1) {
        return addressbooktest::treeItemAt(tree()->treeForTesting(), root, child);
    }
    // A missing item fails the test but leaves only the helper, so the test goes on with the
    // selection it had.
    void pickTree(int root, int child = -1) {
        addressbooktest::pickTreeAt(*driver, tree()->treeForTesting(), root, child);
    }
    int rowCount() { return list()->GetListCtrl().GetItemCount(); }
    std::vector<std::string> row(int i) { return vplat::TestDriver::listRow(listWnd(), i); }
    // Cells come in the order the list shows, which after a sort is not the order of the file. The
    // number c must be below the column count.
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int i = 0; i < rowCount(); ++i) out.push_back(row(i)[static_cast<size_t>(c)]);
        return out;
    }
    // Selects exactly these rows, as clicks with the control key held would.
    void selectRows(const std::vector<int>& rows) {
        CListCtrl& l = list()->GetListCtrl();
        // Clearing all rows first makes the result independent of the earlier selection; an empty
        // vector leaves nothing selected.
        for (int i = 0; i < l.GetItemCount(); ++i) l.SetItemState(i, 0, LVIS_SELECTED);
        for (int r : rows) l.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    void command(UINT id) {
        // SendMessage returns only after the handler has finished, including any dialog it runs.
        // Answers to dialogs and message boxes must therefore be queued before command() is
        // called; the pump then handles what the handler posted.
        frame()->SendMessage(WM_COMMAND, id, 0);
        driver->pump();
    }
    bool enabled(UINT id) { return vplat::mfc::queryCommandState(frame(), id).enabled; }
    // The next card sheet the window shows: step plays it (and ends it).
    void onSheet(std::function<void(CAddrNewSheet&)> step) {
        // The step is captured by copy because it is played later, when the sheet opens. Whatever
        // it refers to must still be alive then.
        driver->onModalDialog([step](CWnd* d) {
            auto* sheet = dynamic_cast<CAddrNewSheet*>(d);
            ASSERT_NE(sheet, nullptr);
            step(*sheet);
        });
    }
    // The controls are children of their page, while the OK button belongs to the sheet itself, so
    // field takes a page and okSheet the sheet.
    static HWND field(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    void okSheet(CAddrNewSheet& sheet) { driver->click(::GetDlgItem(sheet.m_hWnd, IDOK)); }
    // A new card in the folder selected, typed on the basic page.
    void newCard(const std::string& name, const std::string& number) {
        // Captures name and number by value, and is set before the command that opens the sheet.
        // If OK will raise questions, the caller must have queued their answers already.
        onSheet([=, this](CAddrNewSheet& s) {
            driver->type(field(s.m_basic, 1056), name);
            driver->type(field(s.m_basic, 1051), number);
            okSheet(s);
        });
        command(ID_ADDR_NEWCARD);
    }
    // The cards of a folder as the file holds them.
    std::vector<XmlElementCopy> cardsOnDisk(int book, int folder) {
        // Parses the file afresh instead of asking AddressBookFile, so it sees only what was
        // saved. Cards come in file order, and an index into the result is the card's place in its
        // folder.
        XmlDocument doc;
        XmlElementCopy f;
        EXPECT_TRUE(doc.load(AddressBookFile::filePath().c_str()));
        doc.copyElement(addressbook::folderPath(book, folder).c_str(), &f);
        return f.children;
    }
    // Index names of a number ("" when none).
    static std::string indexName(const char* number) {
        // Asks the index, not the file. The buffers are uninitialised, so name is read only after
        // a hit; company is needed for the call and then dropped.
        char name[49], company[49];
        return AddressIndex::getInstance()->findByFaxNum(number, name, company) ? name : "";
    }

    void writeBook(const std::string& xml) { programFolder().write("address.xml", xml); }
    std::string bookFile() { return programFolder().read("address.xml"); }
    std::string file(const std::string& name) { return programFolder().read(name); }
    // A file of the test beside the program folder; its system path.
    std::string sourceFile(const std::string& name, const std::string& bytes) {
        programFolder().write(name, bytes);
        return vplat::systemPath(programFolder().file(name));
    }

    std::unique_ptr<vplat::TestDriver> driver;
    std::vector<std::pair<CAddressFrm*, HWND>> frames;
};

}  // namespace booktest
