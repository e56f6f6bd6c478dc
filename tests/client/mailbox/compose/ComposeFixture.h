// A compose window made on the test's thread over a program folder whose
// account.xml has every folder Type, the outbox sender's stand-ins and the
// test driver playing the user.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/resources/ComposeIds.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/ImagePageCount.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/client/mailbox/compose/StandIns.h"
#include "tests/support/TempFolder.h"

namespace composetest {

// The help topic of the recipients field in the program folder's help.xml:
// a written line break, and a character whose second byte is a backslash.
inline constexpr const char* kTipTitle = "传真号码";
// The "n" after the two-byte character matters: its second byte and that "n" look like a written
// line break to a scan that goes byte by byte instead of character by character.
inline constexpr const char* kTipText = "用逗号分隔\\n淺n号码";

// Made on first use and then shared by all tests of the process; it is never deleted, so the
// reference stays valid to the end. The folders are redirected before the registry is reloaded,
// and both XML files exist before CAccountHelp is first asked for here.
inline testsupport::TempFolder& programFolder() {
    static testsupport::TempFolder* folder = [] {
        auto* f = new testsupport::TempFolder;
        vplat::setFoldersForTesting(f->path());
        vplat::reloadRegistryForTesting();
        f->write("account.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts/>\r\n");
        f->write("help.xml", std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<root><help>"
                                         "<calledlist title=\"") +
                                 kTipTitle + "\" text=\"" + kTipText + "\"/></help></root>\n");
        ::chdir(f->path().c_str());
        theApp.setAppDirectory(vplat::systemPath(f->path()).c_str());
        CAccountHelp::getInstance();
        return f;
    }();
    return *folder;
}

// The folder elements of an account, with the records of the received and
// the outbox folder.
inline std::string folders(const std::string& faxbox, const std::string& outbox) {
    // Name, Type and Directory get the same word. The order fixes the indexes in record paths:
    // faxbox is Folder[0], outbox Folder[2] and tempbox Folder[7], so putting a folder in front
    // would break paths such as "Account[0]/Folder[0]/Fax[0]".
    const auto folder = [](const char* type, const std::string& records) {
        return std::string("<Folder Name=\"") + type + "\" Type=\"" + type + "\" Directory=\"" +
               type + "\">" + records + "</Folder>\r\n";
    };
    return folder("faxbox", faxbox) + folder("inbox", "") + folder("outbox", outbox) +
           folder("overbox", "") + folder("failedbox", "") + folder("trashbox", "") +
           folder("deposebox", "") + folder("tempbox", "");
}

class ComposeFixture : public ::testing::Test {
  protected:
    // theApp outlives a single test, so queued tasks and both flags are reset here. A derived
    // SetUp must call this one first, since it makes the driver and the account.
    void SetUp() override {
        programFolder();
        resources::registerClientResources();
        while (CTask* t = theApp.popTask()) delete t;
        theApp.setEnableTask(0);
        theApp.setGjFlag(0);
        // Page counts come from the path alone, so sources need not be real images: a path
        // containing "three" has 3 pages and others have 1.
        setPageCounterForTesting([](const char* path) {
            return std::string(path).find("three") != std::string::npos ? 3 : 1;
        });
        driver = std::make_unique<vplat::TestDriver>();
        writeAccount("", "");
    }
    void TearDown() override {
        // Switched off first, so that a failure still armed by a test cannot hit the file work of
        // closing down.
        vplat::failFileStepForTesting(0);
        closeWindow();
        // takeStarted() hands the threads over; they are joined before they are deleted, and
        // before the driver goes.
        for (CSendFaxByEMailThread* t : CSendFaxByEMailThread::takeStarted()) {
            t->Join();
            delete t;
        }
        // The driver goes after closeWindow(), which still pumps messages through it.
        driver.reset();
        setPageCounterForTesting(nullptr);
        while (CTask* t = theApp.popTask()) delete t;
        theApp.setCurAccountPath("");
    }

    std::string dataDirectory() const {
        return vplat::systemPath(programFolder().path()) + "\\data";
    }
    std::string dataFile(const std::string& relative) const {
        return programFolder().file("data/" + relative);
    }
    // A file of the test beside the program folder (name in GBK, '/'
    // between folders); its system path.
    std::string sourceFile(const std::string& name, const std::string& bytes) {
        // The system gets the name in UTF-8 while the callers work with GBK. The "src" folder lies
        // outside "data", so writeAccount() leaves these files alone.
        const std::string os = programFolder().file("src/" + vplat::gbkToUtf8(name));
        std::filesystem::create_directories(std::filesystem::path(os).parent_path());
        testsupport::writeBytes(os, bytes);
        return vplat::systemPath(os);
    }
    // A one-page fax TIFF beside the program folder, which the page view
    // opens; its system path.
    std::string pageFile(const std::string& name) {
        // The empty file reserves the path, and the 64 by 64 page then replaces it.
        const std::string path = sourceFile(name, "");
        DibHandle page = ZTUCreateHandle(64, 64, Mono);
        ImageFileInfo info{};
        info.format = ImageFormatTiff;
        info.encodeOption = 4;
        EXPECT_EQ(ZTUSaveImageToFile(page, path.c_str(), &info), 1);
        GlobalFree(page);
        return path;
    }
    // Wipes the data folder, so anything a test needs there must be written afterwards. The
    // records are pasted into the XML as they are, and so is "more", which therefore has to begin
    // with a space, as in ' IsUse="1"'. CAccountHelp keeps its own copy of the account, hence the
    // reload after writing.
    void writeAccount(const std::string& faxbox, const std::string& outbox,
                      const std::string& more = "") {
        std::filesystem::remove_all(programFolder().file("data"));
        std::filesystem::create_directories(programFolder().file("data"));
        programFolder().write("account.xml",
                              "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
                              "<Account Name=\"测试\" Default=\"yes\" FaxUser=\"0898123456789\" "
                              "Directory=\"" +
                                  dataDirectory() + "\"" + more + ">\r\n" +
                                  folders(faxbox, outbox) + "</Account>\r\n</Accounts>\r\n");
        ASSERT_TRUE(CAccountHelp::getInstance()->reload());
        theApp.setCurAccountPath("Account[0]");
    }

    // Tasks and hand-over lists that the window is to pick up must be in place before this call.
    // The members are set once LoadFrame has succeeded, so after a failure closeWindow() has no
    // new frame to destroy.
    void openWindow() {
        auto* f = new CSendFaxFrm;
        ASSERT_TRUE(f->LoadFrame(IDR_SENDFAX, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
        f->MoveWindow(0, 0, 1000, 700, TRUE);
        f->ShowWindow(SW_SHOW);
        frame = f;
        hwnd = f->GetSafeHwnd();
        driver->pump();
    }
    void closeWindow() {
        // The frame is deleted with its window, which a command may have closed.
        if (frame && ::IsWindow(hwnd))
            frame->DestroyWindow();
        frame = nullptr;
        if (driver)
            driver->pump();
    }
    // Asks by handle and not through the frame, because the frame object is gone once a command
    // has closed the window.
    bool windowOpen() const { return hwnd && ::IsWindow(hwnd); }

    CFaxSubjectBar& bar() { return frame->subjectBar(); }
    HWND sendTo() { return bar().sendToField().GetSafeHwnd(); }
    HWND copyTo() { return bar().copyToField().GetSafeHwnd(); }
    std::string shown(HWND field) { return vplat::TestDriver::info(field).text; }
    std::string counter() { return vplat::TestDriver::info(bar().counter().GetSafeHwnd()).text; }
    // SendMessage returns when the command has been handled, and the pump then delivers what it
    // posted. Box and dialog answers must be queued before. After a command that closes the
    // window, frame dangles and bar() must not be used until openWindow() runs again.
    void command(UINT id) {
        frame->SendMessage(WM_COMMAND, id, 0);
        driver->pump();
    }
    std::string accountXml() { return programFolder().read("account.xml"); }

    std::unique_ptr<vplat::TestDriver> driver;
    // Not owned: the window deletes its frame.
    CSendFaxFrm* frame = nullptr;
    HWND hwnd = nullptr;
};

}  // namespace composetest
