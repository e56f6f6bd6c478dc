// A program folder for the mailbox store's tests: account.xml with two
// accounts of eight folders each, records as each writer leaves them, and
// their page and body files in the folder directories.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace mailboxtest {

// The digit in a parameter's name is the folder's position, which store paths use: records2 lands
// in Account[n]/Folder[2], the outbox. Reordering the folders would break the paths in the tests.
// Positions 1, 5 and 6 get no records.
inline std::string folders(const std::string& records0, const std::string& records2,
                           const std::string& records3, const std::string& records4,
                           const std::string& records7) {
    return "<Folder Name=\"收件箱\" Type=\"faxbox\" Directory=\"faxbox\">" + records0 +
           "</Folder>\r\n"
           "<Folder Name=\"回执箱\" Type=\"inbox\" Directory=\"inbox\"/>\r\n"
           "<Folder Name=\"发件箱\" Type=\"outbox\" Directory=\"outbox\">" +
           records2 +
           "</Folder>\r\n"
           "<Folder Name=\"已发件箱\" Type=\"overbox\" Directory=\"overbox\">" +
           records3 +
           "</Folder>\r\n"
           "<Folder Name=\"失败箱\" Type=\"failedbox\" Directory=\"failedbox\">" +
           records4 +
           "</Folder>\r\n"
           "<Folder Name=\"垃圾箱\" Type=\"trashbox\" Directory=\"trashbox\"/>\r\n"
           "<Folder Name=\"废件箱\" Type=\"deposebox\" Directory=\"deposebox\"/>\r\n"
           "<Folder Name=\"草稿箱\" Type=\"tempbox\" Directory=\"tempbox\">" +
           records7 + "</Folder>\r\n";
}

// A received fax as the filing writes it.
inline const char* kReceived =
    "<Fax faxserial=\"S1\" faxid=\"U100\" Caller=\"0898111\" Called=\"0898222\" ToCC=\"\" "
    "Topic=\"报价\" Name=\"张三\" Company=\"公司\" SendFaxTime=\"\" ReadFlag=\"0\" dirty=\"0\" "
    "Flag=\"0\" Date=\"2023-12-01 12:30:45\" BodyFileName=\"body-in.html\" "
    "CreateTime=\"12011230450001\" Pages=\"2\">"
    "<resultinfo faxid=\"U100\" called=\"0898111\" name=\"\" company=\"\" trytimes=\"1\" "
    "pages=\"2\" sessiontime=\"30\" sendpages=\"2\" cause=\"\" sendfaxflag=\"1\" title=\"报价\"/>"
    "<AttachFile File=\"in.tif\"/></Fax>";
// An outgoing fax of two pages and a body, with cc numbers and header flags.
inline const char* kOutgoing =
    "<Fax Caller=\"0898333,0898444\" ToCC=\"0898555\" Topic=\"合同\" Name=\"李四\" "
    "Company=\"工厂\" Date=\"2024-01-01 12:00:00\" CreateTime=\"20240101120000\" ReadFlag=\"1\" "
    "SendTimer=\"2024-01-01 12:00:00\" TimerFlag=\"0\" bachMode=\"0\" Pages=\"2\" Flag=\"1\" "
    "BodyFileName=\"body-out.html\">"
    "<AttachFile File=\"page1.tif\" HeadFlag=\"1\"/><AttachFile File=\"page2.tif\"/></Fax>";
// One page and no body. The page's file on disk is the File value plus a dot and CreateTime:
// sent.tif.20231231090000.
inline const char* kSent =
    "<Fax Caller=\"0898666\" ToCC=\"\" Topic=\"已发\" Name=\"\" Company=\"\" "
    "Date=\"2023-12-31 09:00:00\" ReadFlag=\"1\" Pages=\"1\" CreateTime=\"20231231090000\" "
    "SendTimer=\"2023-12-31 09:00:00\" TimerFlag=\"0\"><AttachFile File=\"sent.tif\"/></Fax>";
// Counts one page but has no AttachFile, so the body is its only file in mailboxFiles().
inline const char* kFailed =
    "<Fax faxserial=\"S2\" faxid=\"U200\" Caller=\"0898666\" Called=\"\" ToCC=\"\" Topic=\"失败\" "
    "Name=\"\" Company=\"\" SendFaxTime=\"20231231090000\" ReadFlag=\"0\" dirty=\"0\" Flag=\"1\" "
    "Date=\"2023-12-31 09:05:00\" BodyFileName=\"body-failed.html\" CreateTime=\"12310905000003\" "
    "Pages=\"1\"/>";
inline const char* kDraft =
    "<Fax Caller=\"0898777\" ToCC=\"\" Topic=\"草稿\" Name=\"\" Company=\"\" ReadFlag=\"1\" "
    "Date=\"2024-01-02 08:00:00\" CreateTime=\"20240102080000\" SendTimer=\"2024-01-02 08:00:00\" "
    "TimerFlag=\"0\" Pages=\"1\"><AttachFile File=\"draft.tif\" HeadFlag=\"1\"/></Fax>";

// Sets up state that belongs to the whole process: the application directory, the key folder, the
// current directory and the store's message box. A derived fixture calls this SetUp first, then
// writeMailbox(), then openStore().
class MailboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_program = vplat::systemPath(m_dir.path());
        theApp.setAppDirectory(m_program.c_str());
        vplat::setCryptKeyFolder(m_dir.file("key"));
        // The second account's directory, "second", is relative, so the current directory has to
        // be the temporary program folder.
        ASSERT_TRUE(SetCurrentDirectoryA(m_program.c_str()));
        // Swallows the store's messages, so that no test waits for an answer.
        CAccountHelp::setMessageBox([](const char*) {});
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT may have left a failing step armed, which would
        // hit the next test.
        vplat::failFileStepForTesting(0);
        CAccountHelp::setMessageBox(nullptr);
        // Leaves the temporary folder before m_dir, destroyed after TearDown, goes away.
        SetCurrentDirectoryA("/");
        vplat::setCryptKeyFolder("");
        theApp.setAppDirectory("");
    }

    // The system path of the default account's data directory.
    std::string dataDirectory() const { return m_program + "\\data"; }
    std::string accountXml() const {
        // Account[0] is the default and holds all the records, with an absolute directory;
        // Account[1] has the same eight folders, empty.
        return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
               "<Account Name=\"测试\" Default=\"yes\" FaxUser=\"0898123456789\" Directory=\"" +
               dataDirectory() + "\">\r\n" + folders(kReceived, kOutgoing, kSent, kFailed, kDraft) +
               "</Account>\r\n"
               "<Account Name=\"第二\" Default=\"no\" FaxUser=\"0898000\" "
               "Directory=\"second\">\r\n" +
               folders("", "", "", "", "") + "</Account>\r\n</Accounts>\r\n";
    }
    // The page and body files of the records above.
    std::map<std::string, std::string> mailboxFiles() const {
        // Keys are relative to the data directory. Page files carry their record's CreateTime as a
        // suffix, body files do not, so a changed CreateTime in a record above needs the same
        // change here. The contents differ in bytes and size, so that swapped or cut files show
        // up.
        return {{"faxbox/in.tif.12011230450001", std::string(3000, 'r')},
                {"faxbox/body-in.html", "<html>收</html>"},
                {"outbox/page1.tif.20240101120000", "page one \x01\x02"},
                {"outbox/page2.tif.20240101120000", std::string(5000, '\xa5')},
                {"outbox/body-out.html", "<html>出</html>"},
                {"overbox/sent.tif.20231231090000", "sent page"},
                {"failedbox/body-failed.html", "<html>失败</html>"},
                {"tempbox/draft.tif.20240102080000", "draft page"}};
    }
    void writeMailbox() {
        m_dir.write("account.xml", accountXml());
        for (const auto& [name, bytes] : mailboxFiles()) {
            // Only folders with files get a directory: inbox, trashbox and deposebox have none on
            // disk.
            std::filesystem::create_directories(
                std::filesystem::path(dataFile(name)).parent_path());
            testsupport::writeBytes(dataFile(name), bytes);
        }
    }
    // The store gets no path, so SetUp and writeMailbox() must have run before; a later change of
    // account.xml by a test needs a new store.
    std::unique_ptr<CAccountHelp> openStore() { return std::make_unique<CAccountHelp>(); }

    // The path for std::filesystem and the test helpers, while dataDirectory() gives the same
    // folder as the program writes it, with backslashes.
    std::string dataFile(const std::string& relative) const {
        return m_dir.file("data/" + relative);
    }
    bool dataExists(const std::string& relative) const {
        return std::filesystem::exists(dataFile(relative));
    }

    testsupport::TempFolder m_dir;
    std::string m_program;
};

}  // namespace mailboxtest
