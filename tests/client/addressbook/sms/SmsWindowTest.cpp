// The SMS window over sms.xml in the current folder, played by the test
// driver on the test's thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "client/addressbook/sms/SmsEditView.h"
#include "client/addressbook/sms/SmsFrm.h"
#include "client/addressbook/sms/SmsLeftView.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/Resources.h"
#include "client/resources/SmsIds.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Registry.h"
#include "tests/client/addressbook/TreeItems.h"
#include "tests/support/TempFolder.h"

namespace {

// One folder serves the whole test process and is also its current directory, where the window
// looks for sms.xml. Since the tests share it, SetUp has to delete what an earlier test left
// behind.
testsupport::TempFolder& folder() {
    // Held by a pointer that is never deleted, so the folder's destructor does not run while the
    // process still has it as its current directory.
    static testsupport::TempFolder* f = [] {
        auto* made = new testsupport::TempFolder;
        vplat::setFoldersForTesting(made->path());
        vplat::reloadRegistryForTesting();
        ::chdir(made->path().c_str());
        return made;
    }();
    return *f;
}

// The declaration says GB2312, so names passed in must be bytes of that encoding, two for each
// Chinese character.
std::string smsXml(const std::string& books) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Sms>" + books + "</Sms>\n";
}

// Loads as four tree items in the order book, folder, book, folder.
const std::string kTwoBooks = smsXml(
    "<AddressBook Name=\"客户\"><Folder Name=\"节日问候\"/></AddressBook>"
    "<AddressBook Name=\"同事\"><Folder Name=\"会议通知\"/></AddressBook>");

// One tree item as the tests compare it. kind is the item's data value: 0 for the notice shown
// when no file could be loaded, 1 for a book, 2 for a folder. image is 0 for a book and for the
// notice, 1 for a folder.
struct Item {
    std::string text;
    int kind;
    int image;
    bool expanded;
    bool selectedState;
    bool operator==(const Item&) const = default;
};

// Lets gtest print readable items when a comparison fails. It must stay in the same namespace as
// Item, or gtest would not find it and would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Item& i) {
    return out << "{" << i.text << " kind " << i.kind << " image " << i.image
               << (i.expanded ? " expanded" : "") << (i.selectedState ? " selected" : "") << "}";
}

// The window reads sms.xml while it opens, so a test writes its files first and calls openWindow
// afterwards. SetUp leaves both files absent, which makes the missing file the default case.
class SmsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Called for its effect: the folder, the registry and the current directory must be set up
        // before the application object is made.
        folder();
        resources::registerClientResources();
        std::remove(folder().file("sms.xml").c_str());
        std::remove(folder().file("sms-bak.xml").c_str());
        app = std::make_unique<CWinApp>("Velmora");
        driver = std::make_unique<vplat::TestDriver>();
    }
    // closeWindow uses both the driver and the application, so it has to run before either is
    // released.
    void TearDown() override {
        closeWindow();
        driver.reset();
        app.reset();
    }

    // Made on the test's thread, as the window's own thread makes it.
    void openWindow(int width = 800) {
        // No delete follows, because an MFC frame window deletes itself once it is destroyed. That
        // is why closeWindow clears the pointer after closing.
        frame = new CSmsFrm;
        // A failed assertion leaves only this function, not the test. hwnd is then still null if
        // no window was opened before, and closeWindow sends nothing.
        ASSERT_TRUE(frame->LoadFrame(IDR_ADDRESSFRM, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
        // Kept apart from frame, because a handle can still be asked about with IsWindow after the
        // frame object has gone.
        hwnd = frame->GetSafeHwnd();
        frame->MoveWindow(0, 0, width, 500, TRUE);
        frame->ShowWindow(SW_SHOW);
        // The bars take their states in the thread's idle step.
        app->m_pMainWnd = frame;
        driver->pump();
    }
    // Not as the main window: its end would end the test thread's loop.
    void closeWindow() {
        app->m_pMainWnd = nullptr;
        // The window may already be closed, or never have been opened, so the handle is tested
        // before the frame is used.
        if (frame && ::IsWindow(hwnd))
            frame->SendMessage(WM_CLOSE);
        frame = nullptr;
        // Handles what the close has left in the queue, so that a second openWindow in the same
        // test starts clean.
        driver->pump();
    }
    CSmsLeftView* tree() { return frame->getLeftView(); }
    CTreeCtrl& treeCtrl() { return tree()->treeForTesting(); }

    // The items in order: roots, each followed by its children; an item
    // without children is never shown expanded.
    std::vector<Item> items() {
        std::vector<Item> out;
        CTreeCtrl& t = treeCtrl();
        auto add = [&](HTREEITEM i) {
            // Starts at -1 so that an item without an image cannot pass for one with image 0.
            int image = -1, selected = -1;
            t.GetItemImage(i, image, selected);
            out.push_back({std::string(t.GetItemText(i)), static_cast<int>(t.GetItemData(i)), image,
                           t.GetChildItem(i) && (t.GetItemState(i, TVIS_EXPANDED) & TVIS_EXPANDED),
                           (t.GetItemState(i, TVIS_SELECTED) & TVIS_SELECTED) != 0});
        };
        // Two levels are walked, which is the depth of the document: books, then their folders.
        for (HTREEITEM i = t.GetRootItem(); i; i = t.GetNextSiblingItem(i)) {
            add(i);
            for (HTREEITEM c = t.GetChildItem(i); c; c = t.GetNextSiblingItem(c)) add(c);
        }
        return out;
    }
    // With child left at -1 this is the root item itself; otherwise both numbers count from 0.
    HTREEITEM treeItem(int root, int child = -1) {
        return addressbooktest::treeItemAt(treeCtrl(), root, child);
    }
    void pickTree(int root, int child = -1) {
        addressbooktest::pickTreeAt(*driver, treeCtrl(), root, child);
    }
    // Asks the frame's command routing, not a button, so it also answers for commands that are on
    // no bar.
    bool enabled(UINT id) { return vplat::mfc::queryCommandState(frame, id).enabled; }
    CXTPToolBar* toolBar() { return frame->GetCommandBars()->GetAt(0); }
    // A child's rectangle in its parent's client coordinates.
    static RECT placeOf(HWND child) {
        // MapWindowPoints takes the rectangle as two points, hence the count of 2; it turns the
        // screen coordinates into the parent's.
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // Declared before driver, so that it is destroyed after it even when TearDown has not released
    // them.
    std::unique_ptr<CWinApp> app;
    std::unique_ptr<vplat::TestDriver> driver;
    CSmsFrm* frame = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(SmsWindowTest, MissingFileGivesTheNoticeAndLeavesTheBackupAlone) {
    // A backup from an earlier run must survive a start without sms.xml, since it may be the only
    // copy left of the templates.
    const std::string earlier = smsXml("<AddressBook Name=\"旧\"/>");
    folder().write("sms-bak.xml", earlier);
    openWindow();
    EXPECT_EQ(items(), (std::vector<Item>{{"短信模板文件找不到", 0, 0, false, false}}));
    EXPECT_EQ(folder().read("sms-bak.xml"), earlier);
    EXPECT_FALSE(folder().exists("sms.xml"));
    // The pane is there all the same, under its caption.
    EXPECT_EQ(vplat::TestDriver::info(tree()->captionForTesting().GetSafeHwnd()).text, "短信模板");
    EXPECT_EQ(vplat::TestDriver::info(hwnd).text, "短消息");
}

TEST_F(SmsWindowTest, UnreadableFileIsTreatedAsMissing) {
    // Neither element is closed, so the parse fails. The notice appears as for a missing file, and
    // no backup is made from the damaged text.
    folder().write("sms.xml", "<?xml version=\"1.0\"?><Sms><AddressBook Name=\"甲\">");
    openWindow();
    EXPECT_EQ(items(), (std::vector<Item>{{"短信模板文件找不到", 0, 0, false, false}}));
    EXPECT_FALSE(folder().exists("sms-bak.xml"));
}

TEST_F(SmsWindowTest, TwoBooksOfOneFolderEachAreExpandedAndBackedUp) {
    folder().write("sms.xml", kTwoBooks);
    // A load that succeeds replaces whatever backup was there, even one that is not XML.
    folder().write("sms-bak.xml", "stale");
    openWindow();
    // Both books carry the selected state at once, so it is a state bit set on each book and says
    // nothing about which item the user has picked.
    const std::vector<Item> expected = {
        {"客户", 1, 0, true, true},
        {"节日问候", 2, 1, false, false},
        {"同事", 1, 0, true, true},
        {"会议通知", 2, 1, false, false},
    };
    EXPECT_EQ(items(), expected);
    // No item was selected by the load: the current kind is still 0.
    EXPECT_EQ(tree()->currentKind(), 0);
    EXPECT_EQ(folder().read("sms.xml"), kTwoBooks);
    // The backup holds the same document: loaded as sms.xml it gives the
    // same tree.
    const std::string backup = folder().read("sms-bak.xml");
    EXPECT_NE(backup.find("节日问候"), std::string::npos);
    // openWindow overwrites frame and hwnd, so the first window has to be closed before a second
    // one is made.
    closeWindow();
    folder().write("sms.xml", backup);
    openWindow();
    EXPECT_EQ(items(), expected);
}

TEST_F(SmsWindowTest, BookWithoutFoldersAndNamelessEntries) {
    // An entry without a Name is kept with empty text, and the element that is neither book nor
    // folder is skipped. The childless book has the selected state but does not count as expanded.
    folder().write("sms.xml", smsXml("<AddressBook Name=\"空本\"/>"
                                     "<AddressBook><Folder/><Other Name=\"x\"/></AddressBook>"));
    openWindow();
    EXPECT_EQ(items(),
              (std::vector<Item>{
                  {"空本", 1, 0, false, true}, {"", 1, 0, true, true}, {"", 2, 1, false, false}}));
    // The empty book has no placeholder child either.
    EXPECT_EQ(treeCtrl().GetChildItem(treeItem(0)), nullptr);
}

TEST_F(SmsWindowTest, LongNamesAreCutToTheBuffer) {
    std::string name;
    for (int i = 0; i < 200; ++i) name += "字";  // 400 bytes
    folder().write("sms.xml", smsXml("<AddressBook Name=\"" + name + "\"/>"));
    openWindow();
    const std::string shown = items().at(0).text;
    // The cut is at 259 bytes at most, and 259 would split the 130th two-byte character. With the
    // checks for an even size and for at least 258, only 258 bytes pass, which is 129 whole
    // characters.
    EXPECT_LE(shown.size(), 259u);
    EXPECT_EQ(shown, name.substr(0, shown.size()));
    // Whole characters only.
    EXPECT_EQ(shown.size() % 2, 0u);
    EXPECT_GE(shown.size(), 258u);
}

TEST_F(SmsWindowTest, NewFolderCommandIsEnabledOnlyOnABook) {
    folder().write("sms.xml", kTwoBooks);
    openWindow();
    // Nothing has been picked yet, so the current kind is 0 and the command is off.
    EXPECT_FALSE(enabled(ID_ADDR_NEWFOLDER));
    struct Case {
        const char* item;
        int root, child;
        bool enabled;
    };
    // Books and folders alternate, so a state left over from the previous pick would show as a
    // mismatch.
    const Case cases[] = {
        {"book", 0, -1, true},
        {"folder", 0, 0, false},
        {"second book", 1, -1, true},
        {"second folder", 1, 0, false},
    };
    for (const Case& c : cases) {
        pickTree(c.root, c.child);
        EXPECT_EQ(enabled(ID_ADDR_NEWFOLDER), c.enabled) << c.item;
        // The enabled column also gives the expected kind: 1 for a book, 2 for a folder.
        EXPECT_EQ(tree()->currentKind(), c.enabled ? 1 : 2) << c.item;
    }
    // Placed on the tool bar through the customise sheet, its button shows
    // the same state.
    driver->onModalDialog([&](CWnd* sheet) {
        // This has to be registered before the command is sent: the customise sheet is modal, and
        // the SendMessage below returns only after the sheet has closed.
        auto* customize = dynamic_cast<CXTPCustomizeSheet*>(sheet);
        ASSERT_NE(customize, nullptr);
        EXPECT_NE(customize->GetCommandsPage()->AddCommandToBar(toolBar(), ID_ADDR_NEWFOLDER),
                  nullptr);
        // Cancel ends the modal loop; the button added to the bar stays there all the same.
        driver->click(sheet->GetDlgItem(IDCANCEL)->m_hWnd);
    });
    frame->SendMessage(WM_COMMAND, XTP_ID_CUSTOMIZE, 0);
    driver->pump();
    pickTree(0);
    EXPECT_TRUE(vplat::TestDriver::controlState(toolBar(), ID_ADDR_NEWFOLDER).enabled);
    pickTree(0, 0);
    EXPECT_FALSE(vplat::TestDriver::controlState(toolBar(), ID_ADDR_NEWFOLDER).enabled);
    // The command changes nothing.
    pickTree(0);
    // A book is selected at this point, so the command is sent while it is enabled.
    frame->SendMessage(WM_COMMAND, ID_ADDR_NEWFOLDER, 0);
    driver->pump();
    EXPECT_EQ(items().size(), 4u);
    EXPECT_EQ(folder().read("sms.xml"), kTwoBooks);
}

TEST_F(SmsWindowTest, NoticeItemDisablesNewFolder) {
    // SetUp has removed sms.xml, so the tree holds only the notice. Picking it leaves the kind at
    // 0, which is neither book nor folder.
    openWindow();
    pickTree(0);
    EXPECT_EQ(tree()->currentKind(), 0);
    EXPECT_FALSE(enabled(ID_ADDR_NEWFOLDER));
}

TEST_F(SmsWindowTest, SendAndTemplateCommandsAreDisabledWhateverIsSelected) {
    folder().write("sms.xml", kTwoBooks);
    openWindow();
    // Close is kept apart because it has no tool bar button to ask about.
    const UINT menuOnly[] = {ID_SMS_CLOSE};
    const UINT onBoth[] = {ID_SMS_SEND, ID_SMS_ADD_TEMPLATE, ID_SMS_EDIT_TEMPLATE,
                           ID_SMS_DELETE_TEMPLATE};
    // A negative root means no pick, which tests the state straight after opening. Then come a
    // book and a folder.
    const std::pair<int, int> picks[] = {{-2, -1}, {0, -1}, {0, 0}};
    for (auto [root, child] : picks) {
        if (root >= 0)
            pickTree(root, child);
        for (UINT id : onBoth) {
            EXPECT_FALSE(enabled(id)) << id;
            EXPECT_FALSE(vplat::TestDriver::controlState(toolBar(), id).enabled) << id;
        }
        for (UINT id : menuOnly) EXPECT_FALSE(enabled(id)) << id;
    }
    // The tool bar holds them in order, with the menu's texts.
    const CXTPControls* buttons = toolBar()->GetControls();
    // Guards the indexed GetAt calls in the loop below.
    ASSERT_EQ(buttons->GetCount(), 4);
    const char* const texts[] = {"添加模板", "编辑模板", "删除模板", "发送"};
    const UINT order[] = {ID_SMS_ADD_TEMPLATE, ID_SMS_EDIT_TEMPLATE, ID_SMS_DELETE_TEMPLATE,
                          ID_SMS_SEND};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons->GetAt(i)->GetID(), order[i]);
        EXPECT_STREQ(buttons->GetAt(i)->GetCaption(), texts[i]);
    }
    EXPECT_STREQ(frame->GetCommandBars()->GetMenuBar()->GetControls()->GetAt(0)->GetCaption(),
                 "文件(&F)");
}

TEST_F(SmsWindowTest, RecipientBarIsPlacedAtEveryWidth) {
    openWindow();
    CSmsSubjectBar& bar = frame->subjectBarForTesting();
    // The text pane goes on below the bar, the tree pane 175 pixels wide.
    for (int width : {800, 1240}) {
        frame->MoveWindow(0, 0, width, 500, TRUE);
        driver->pump();
        RECT client{};
        ::GetClientRect(hwnd, &client);
        // The expected places are worked out from the client width, as the frame's borders take
        // part of the window width. For a client width of 700 the recipient field runs from 100 to
        // 600 and its button from 600 to 630.
        const int w = client.right;
        RECT barRect = placeOf(bar.GetSafeHwnd());
        EXPECT_EQ(barRect.right - barRect.left, w) << width;
        EXPECT_EQ(barRect.bottom - barRect.top, 50) << width;
        struct Place {
            int id;
            RECT rect;
        };
        // The field and the note stretch with the window, the button keeps its width of 30 and
        // moves with the right edge, and the label stays where it is.
        const Place places[] = {
            {IDC_SMS_RECIPIENT_LABEL, {10, 10, 100, 30}},
            {IDC_SMS_RECIPIENT, {100, 10, w - 100, 30}},
            {IDC_SMS_RECIPIENT_BUTTON, {w - 100, 10, w - 70, 30}},
            {IDC_SMS_NOTE, {100, 30, w - 100, 50}},
        };
        for (const Place& p : places) {
            const RECT r = placeOf(::GetDlgItem(bar.GetSafeHwnd(), p.id));
            EXPECT_EQ(r.left, p.rect.left) << width << " " << p.id;
            EXPECT_EQ(r.top, p.rect.top) << width << " " << p.id;
            EXPECT_EQ(r.right, p.rect.right) << width << " " << p.id;
            EXPECT_EQ(r.bottom, p.rect.bottom) << width << " " << p.id;
        }
        // placeOf answers in the coordinates of the tree's own parent. The second mapping brings
        // the rectangle into the frame's, where it can be compared with the bar.
        RECT treeRect = placeOf(tree()->GetSafeHwnd());
        ::MapWindowPoints(::GetParent(tree()->GetSafeHwnd()), hwnd,
                          reinterpret_cast<POINT*>(&treeRect), 2);
        EXPECT_GE(treeRect.top, barRect.bottom) << width;
        EXPECT_EQ(treeRect.right - treeRect.left, 175) << width;
    }
    EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(bar.GetSafeHwnd(), IDC_SMS_NOTE)).text,
              "说明：每条短信只能发送80个文字，内容长度超出会自动分多条短信发送。");
    EXPECT_EQ(
        vplat::TestDriver::info(::GetDlgItem(bar.GetSafeHwnd(), IDC_SMS_RECIPIENT_LABEL)).text,
        "收信人:");
}

TEST_F(SmsWindowTest, BarCommandsReachNoHandlerAndChangeNothing) {
    folder().write("sms.xml", kTwoBooks);
    openWindow();
    CSmsSubjectBar& bar = frame->subjectBarForTesting();
    // Typed before the clicks, so that a click which cleared or changed the field would be noticed
    // afterwards.
    driver->type(bar.recipientField().GetSafeHwnd(), "13800000000");
    for (int id : {IDC_SMS_RECIPIENT_LABEL, IDC_SMS_RECIPIENT_BUTTON, IDC_SMS_NOTE}) {
        // The click must land on the control, and yet the bar's command routing has no handler for
        // its id.
        EXPECT_TRUE(driver->click(::GetDlgItem(bar.GetSafeHwnd(), id)));
        EXPECT_FALSE(vplat::mfc::queryCommandState(&bar, static_cast<UINT>(id)).hasHandler) << id;
    }
    driver->pump();
    EXPECT_EQ(vplat::TestDriver::info(bar.recipientField().GetSafeHwnd()).text, "13800000000");
    EXPECT_EQ(folder().read("sms.xml"), kTwoBooks);
    EXPECT_TRUE(::IsWindow(hwnd));
}

TEST_F(SmsWindowTest, TextPaneKeepsItsTextAcrossSelections) {
    folder().write("sms.xml", kTwoBooks);
    openWindow();
    CRichEditCtrl& text = frame->getEditView()->GetRichEditCtrl();
    // The text is typed and not saved anywhere, so it would be lost if picking a folder loaded
    // something into the pane.
    driver->type(text.GetSafeHwnd(), "会议改到三点");
    pickTree(1, 0);
    EXPECT_EQ(vplat::TestDriver::info(text.GetSafeHwnd()).text, "会议改到三点");
    RECT pane{}, field{};
    ::GetClientRect(frame->getEditView()->GetSafeHwnd(), &pane);
    // The rich edit control has to fill the pane's client area, so the sizes are compared and not
    // the positions.
    field = placeOf(text.GetSafeHwnd());
    EXPECT_EQ(field.right - field.left, pane.right);
    EXPECT_EQ(field.bottom - field.top, pane.bottom);
}

TEST_F(SmsWindowTest, WindowIsDrawnAndSavedAsPng) {
    folder().write("sms.xml", kTwoBooks);
    openWindow();
    const std::string png = folder().file("sms.png");
    ASSERT_TRUE(vplat::TestDriver::savePng(hwnd, png));
    // A PNG file begins with one non-ASCII byte followed by the letters PNG, hence the offset of
    // 1.
    EXPECT_EQ(folder().read("sms.png").substr(1, 3), "PNG");
    // The book's icon on the tree's first row, as the image list gives it.
    HWND t = treeCtrl().GetSafeHwnd();
    ::UpdateWindow(t);
    HDC dc = ::GetDC(t);
    // Points at the middle of a 16-pixel icon. The book's icon starts at x = 4 in the first row;
    // the folder's is one indent of 16 further right and one row of 16 lower, so its middle is at
    // (28, 24).
    const COLORREF book = ::GetPixel(dc, 4 + 8, 8);
    const COLORREF folderIcon = ::GetPixel(dc, 20 + 8, 16 + 8);
    ::ReleaseDC(t, dc);
    EXPECT_EQ(book, RGB(0x30, 0x50, 0xA0));
    EXPECT_EQ(folderIcon, RGB(0xE0, 0xB0, 0x40));
    // Set this variable to a folder to keep a copy of the picture, as the test's own is in the
    // temporary folder.
    if (const char* keep = std::getenv("VELMORA_KEEP_PNG"))
        vplat::TestDriver::savePng(hwnd, std::string(keep) + "/sms.png");
}

TEST_F(SmsWindowTest, ClosingSavesTheBarLayoutAndTheThreadEnds) {
    // The main window starts the thread by its class name.
    ASSERT_EQ(CRuntimeClass::FromName("CSmsThread"), RUNTIME_CLASS(CSmsThread));
    folder().write("sms.xml", kTwoBooks);
    // The window is made by its own thread here and not by openWindow, so frame stays null and
    // TearDown has no window to close.
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CSmsThread));
    ASSERT_NE(thread, nullptr);
    HWND window = nullptr;
    // The assignment inside the condition keeps the handle: the wait ends once FindWindow returns
    // something other than null.
    ASSERT_TRUE(driver->pumpUntil([&] { return (window = ::FindWindowA(nullptr, "短消息")); }));
    // The backup is written only after a successful load, so waiting for it makes sure the close
    // does not overtake the loading.
    ASSERT_TRUE(driver->pumpUntil([&] { return folder().exists("sms-bak.xml"); }));
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    // The layout is stored in the course of closing. Joining first means that the profile is read,
    // and the window checked, after the thread has finished.
    thread->Join();
    EXPECT_FALSE(::IsWindow(window));
    // The joined thread object is still the test's to delete, so this must come after Join.
    delete thread;
    const std::string layout(static_cast<LPCSTR>(app->GetProfileString("SmsBars", "Bar0", "")));
    // Only the start and the end of the stored layout are fixed; the values between them are left
    // open.
    EXPECT_EQ(layout.substr(0, 4), "1,0,");
    EXPECT_EQ(layout.substr(layout.size() - 4), ",Sms");
}

TEST_F(SmsWindowTest, TreePaneKeepsItsCaptionOverTheTree) {
    folder().write("sms.xml", kTwoBooks);
    openWindow();
    for (int height : {500, 640}) {
        // Two heights show that the caption keeps its 19 pixels while the tree below it takes up
        // the whole change.
        frame->MoveWindow(0, 0, 900, height, TRUE);
        driver->pump();
        RECT pane{};
        ::GetClientRect(tree()->GetSafeHwnd(), &pane);
        const RECT caption = placeOf(tree()->captionForTesting().GetSafeHwnd());
        const RECT t = placeOf(treeCtrl().GetSafeHwnd());
        EXPECT_EQ(caption.top, 0);
        EXPECT_EQ(caption.bottom, 19);
        EXPECT_EQ(caption.right, pane.right);
        EXPECT_EQ(t.top, 19);
        EXPECT_EQ(t.bottom, pane.bottom) << height;
        EXPECT_EQ(t.right, pane.right);
    }
    // A change of the system's colours gives the caption the button face.
    tree()->SendMessage(WM_SYSCOLORCHANGE);
    // Compared with the system's current colours and not with fixed values, so the test holds
    // under any colour scheme.
    EXPECT_EQ(tree()->captionForTesting().GetFaceColor(), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(tree()->captionForTesting().GetBorderColor(), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(tree()->captionForTesting().GetTextColor(), ::GetSysColor(COLOR_BTNTEXT));
}

TEST_F(SmsWindowTest, CustomiseSheetOffersTheAddressBookMenus) {
    openWindow();
    std::vector<std::string> categories;
    driver->onModalDialog([&](CWnd* sheet) {
        // The names are copied out while the sheet is still open, since the page belongs to it.
        auto* customize = dynamic_cast<CXTPCustomizeSheet*>(sheet);
        ASSERT_NE(customize, nullptr);
        for (const auto& c : customize->GetCommandsPage()->GetCategories())
            categories.push_back(c.name);
        driver->click(sheet->GetDlgItem(IDCANCEL)->m_hWnd);
    });
    frame->SendMessage(WM_COMMAND, XTP_ID_CUSTOMIZE, 0);
    driver->pump();
    // Must hold before end() - 3 is formed below, which would otherwise point before the first
    // element.
    ASSERT_GE(categories.size(), 3u);
    // Menu 175's pop-ups first, then the toolkit's three.
    EXPECT_EQ(std::vector<std::string>(categories.end() - 3, categories.end()),
              (std::vector<std::string>{"All Commands", "Built-in Menus", "New Menu"}));
    // The categories drop the mnemonic mark: the menu caption 文件(&F) is listed as 文件(F).
    EXPECT_EQ(std::vector<std::string>(categories.begin(), categories.end() - 3),
              (std::vector<std::string>{"文件(F)", "查看(V)", "工具(T)"}));
}

}  // namespace
