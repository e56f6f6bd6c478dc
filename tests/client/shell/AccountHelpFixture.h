// Account files for the account store's tests: a program folder of its own,
// account.xml written as the installation writes it (declared GB2312), the
// user's key beside it, and the store's messages caught.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/ImagePageCount.h"
#include "foundation/core/Event.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

// The folders of a current account file, in the installation's order.
inline const char* kAllFolders =
    "<Folder Name=\"收件箱\" Type=\"faxbox\" Directory=\"faxbox\"/>\r\n"
    "<Folder Name=\"回执箱\" Type=\"inbox\" Directory=\"inbox\"/>\r\n"
    "<Folder Name=\"发件箱\" Type=\"outbox\" Directory=\"outbox\"/>\r\n"
    "<Folder Name=\"已发件箱\" Type=\"overbox\" Directory=\"overbox\"/>\r\n"
    "<Folder Name=\"失败箱\" Type=\"failedbox\" Directory=\"failedbox\"/>\r\n"
    "<Folder Name=\"垃圾箱\" Type=\"trashbox\" Directory=\"trashbox\"/>\r\n"
    "<Folder Name=\"废件箱\" Type=\"deposebox\" Directory=\"deposebox\"/>\r\n"
    "<Folder Name=\"草稿箱\" Type=\"tempbox\" Directory=\"tempbox\"/>\r\n";

// A server event of the given pairs.
inline std::unique_ptr<MCP::Event> makeEvent(
    std::initializer_list<std::pair<const char*, std::string>> pairs) {
    auto e = std::make_unique<MCP::Event>();
    for (const auto& [key, value] : pairs) e->setString(key, value.c_str());
    return e;
}

class AccountStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        m_program = vplat::systemPath(m_dir.path());
        theApp.setAppDirectory(m_program.c_str());
        vplat::setCryptKeyFolder(m_dir.file("key"));
        // account-bak.xml lies in the current directory, the program folder.
        ASSERT_TRUE(SetCurrentDirectoryA(m_program.c_str()));
        CAccountHelp::setMessageBox([this](const char* text) { m_messages.push_back(text); });
    }
    void TearDown() override {
        CAccountHelp::setMessageBox(nullptr);
        setPageCounterForTesting(nullptr);
        SetCurrentDirectoryA("/");
        vplat::setCryptKeyFolder("");
        theApp.setAppDirectory("");
    }

    // An account file with one account whose attributes and folders are given.
    static std::string accountFile(const std::string& accountAttributes,
                                   const std::string& folders) {
        return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n<Account " +
               accountAttributes + ">\r\n" + folders + "</Account>\r\n</Accounts>\r\n";
    }
    // The default account with its data under the program folder.
    std::string dataDirectory() const { return m_program + "\\data"; }
    std::string defaultAccount(const std::string& more = "") const {
        return "Name=\"测试\" Default=\"yes\" FaxUser=\"0898123456789\" Directory=\"" +
               dataDirectory() + "\"" + (more.empty() ? "" : " " + more);
    }
    void writeAccountFile(const std::string& xml) { m_dir.write("account.xml", xml); }
    std::unique_ptr<CAccountHelp> openStore() { return std::make_unique<CAccountHelp>(); }

    // The operating-system path of a folder or file of the account's data.
    std::string dataFile(const std::string& relative) const {
        return m_dir.file("data/" + relative);
    }

    // account.xml as it is on disk, read by a document of its own.
    std::unique_ptr<XmlDocument> onDisk(const char* name = "account.xml") {
        auto doc = std::make_unique<XmlDocument>();
        EXPECT_TRUE(doc->load((m_program + "\\" + name).c_str())) << name;
        return doc;
    }

    testsupport::TempFolder m_dir;
    std::string m_program;
    std::vector<std::string> m_messages;
};
