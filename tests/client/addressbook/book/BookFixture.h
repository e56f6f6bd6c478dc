// A program folder of its own for the address book tests, with address.xml
// written by the test and the test driver playing the user.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "client/addressbook/book/AddressBookFile.h"
#include "client/resources/Resources.h"
#include "client/shell/Drelo1App.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/support/TempFolder.h"

namespace booktest {

inline testsupport::TempFolder& programFolder() {
    static testsupport::TempFolder* folder = [] {
        auto* f = new testsupport::TempFolder;
        vplat::setFoldersForTesting(f->path());
        vplat::reloadRegistryForTesting();
        ::chdir(f->path().c_str());
        theApp.setAppDirectory(vplat::systemPath(f->path()).c_str());
        return f;
    }();
    return *folder;
}

// A card element with the attributes given as text.
inline std::string card(const std::string& attributes) {
    return "<Address " + attributes + "/>";
}

// address.xml with the template's headers and the books given as XML.
inline std::string addressXml(const std::string& books) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config><Headers>"
           "<Header Name=\"名字\" Key=\"Name\"/><Header Name=\"昵称\" Key=\"NickName\"/>"
           "<Header Name=\"传真号码\" Key=\"FaxNum\"/><Header Name=\"家庭传真\" "
           "Key=\"HomeFaxNum\"/><Header Name=\"公司传真\" Key=\"CompnayFaxNum\"/>"
           "<Header Name=\"EMail地址\" Key=\"EMail\"/><Header Name=\"公司所在城市\" "
           "Key=\"CompanyCity\"/><Header Name=\"公司名称\" Key=\"CompanyName\"/>"
           "<Header Name=\"公司地址\" Key=\"CompanyAddress\"/></Headers>" +
           books + "</Config>";
}

class BookFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        programFolder();
        resources::registerClientResources();
        std::remove(programFolder().file("address.xml").c_str());
        std::remove(programFolder().file("address-bak.xml").c_str());
        std::remove(programFolder().file("netaddress4.0.mdb").c_str());
        driver = std::make_unique<vplat::TestDriver>();
    }
    void TearDown() override {
        vplat::failFileStepForTesting(0);
        driver.reset();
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
};

}  // namespace booktest
