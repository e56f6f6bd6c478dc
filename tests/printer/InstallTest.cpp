/*
 * Installs and removes the printer within this process and reads the outcome back from the
 * spooler, the registry and the Windows folder. A tool folder is laid out before each test,
 * because the driver package and the print processor's file are taken from there. Some tests run
 * the whole silent install, others only single steps, to leave a partial installation that removal
 * must cope with.
 */
#include <gtest/gtest.h>

#include "client/mailbox/compose/PrinterRoutines.h"
#include "platform/win32/FileSystem.h"
#include "printer/PrinterSetup.h"
#include "tests/printer/PrinterFixture.h"

namespace {

using printertest::PrinterFixture;

class InstallTest : public PrinterFixture {
  protected:
    void SetUp() override {
        PrinterFixture::SetUp();
        toolFolder = installToolFolder();
    }
    void TearDown() override { PrinterFixture::TearDown(); }
    // Reads the printer's registry value directly, so that the install is checked apart from
    // spoolFolder(). A missing key gives an empty string.
    static std::string spoolDirectory() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                          "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Lorvane", 0,
                          KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return {};
        // Zeroed, so that a query that finds no value leaves an empty string.
        char value[MAX_PATH] = {};
        DWORD size = sizeof value, type = 0;
        RegQueryValueExA(key, "SpoolDirectory", nullptr, &type, reinterpret_cast<BYTE*>(value),
                         &size);
        RegCloseKey(key);
        return value;
    }
    std::string toolFolder;
};

TEST_F(InstallTest, SilentInstallSetsUpEverythingAndASecondOneFailsKeepingTheFirst) {
    ASSERT_TRUE(InstallPrinterSilently());
    // The strings of the PRINTER_INFO_2A lie in the record's own buffer, so record must live as
    // long as p is used.
    const auto record = printerRecord("Lorvane");
    const PRINTER_INFO_2A* p = info(record);
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->pShareName, "Lorvane");
    EXPECT_STREQ(p->pPortName, "Lorvane Port");
    EXPECT_STREQ(p->pDriverName, "Lorvane");
    EXPECT_STREQ(p->pComment, "VELMORA");
    EXPECT_STREQ(p->pPrintProcessor, "Fax Processor");
    EXPECT_STREQ(p->pDatatype, "NT EMF 1.008");
    // Masked, so that other attribute bits do not matter.
    EXPECT_EQ(p->Attributes & PRINTER_ATTRIBUTE_QUEUED, PRINTER_ATTRIBUTE_QUEUED);
    EXPECT_EQ(defaultPrinter(), "Lorvane");
    EXPECT_EQ(spoolDirectory(), windows);
    EXPECT_EQ(vplat::spool::spoolFolder("Lorvane"), windows);
    EXPECT_EQ(testsupport::readBytes(os(windows + "\\Tamblet.exe")), "the tool itself");

    // The second install has to fail without undoing anything: the port and the default printer of
    // the first must still be there.
    EXPECT_FALSE(InstallPrinterSilently());
    const auto again = printerRecord("Lorvane");
    ASSERT_TRUE(info(again));
    EXPECT_STREQ(info(again)->pPortName, "Lorvane Port");
    EXPECT_EQ(defaultPrinter(), "Lorvane");
}

TEST_F(InstallTest, TheProcessorFileComesFromTheToolsFolderNotTheCurrentOne) {
    std::filesystem::create_directories(root.file("elsewhere"));
    // A file of the same name in the current folder, with other content, would be picked up if the
    // path were taken relative to it.
    root.write("elsewhere/Quenby.dll", "[processor]\nprogram=Planted.exe\n");
    ASSERT_TRUE(SetCurrentDirectoryA(vplat::systemPath(root.file("elsewhere")).c_str()));
    ASSERT_TRUE(InstallPrintProcessor(kProcessorName, kProcessorFile));
    const std::string installed = testsupport::readBytes(os(processorFolder() + "\\Quenby.dll"));
    EXPECT_EQ(installed, testsupport::readBytes(os(toolFolder + "\\Quenby.dll")));
    EXPECT_EQ(installed.find("Planted"), std::string::npos);
    // Back to the root, so that the process does not stay in this test's subfolder.
    SetCurrentDirectoryA(vplat::systemPath(root.path()).c_str());
}

// Sets up only processor, driver and port, so removal finds no printer and must still carry on to
// the other three.
TEST_F(InstallTest, RemovalWithoutThePrinterStillRemovesPortProcessorAndDriver) {
    ASSERT_TRUE(InstallPrintProcessor(kProcessorName, kProcessorFile));
    ASSERT_TRUE(InstallPrinterDriver("Lorvane", kDriverPackage));
    ASSERT_TRUE(ConfigureLocalPort(kSilentPort, false));
    UninstallPrinterSilently();
    EXPECT_TRUE(vplat::spool::portNames().empty());
    // Strings and not literals, because the delete functions take a pointer to non-const text.
    std::string processor = kProcessorName, driver = "Lorvane";
    // Deleting serves as the question here: it fails for a name that is not registered, so false
    // means that removal had already taken it away.
    EXPECT_FALSE(DeletePrintProcessorA(nullptr, nullptr, processor.data()));
    EXPECT_FALSE(DeletePrinterDriverA(nullptr, nullptr, driver.data()));
}

TEST_F(InstallTest, RemovalTakesTheInstalledPrinterAway) {
    ASSERT_TRUE(InstallPrinterSilently());
    UninstallPrinterSilently();
    EXPECT_TRUE(printerRecord("Lorvane").empty());
    // The client's own check must agree with the spooler that the printer is gone.
    EXPECT_FALSE(VirtualPrinterExists());
    EXPECT_TRUE(vplat::spool::portNames().empty());
}

TEST_F(InstallTest, WithoutTheDriverPackageNoPrinterIsAdded) {
    // Without the .inf file the driver cannot be installed, so the install must stop before it
    // adds a printer or changes the default.
    std::filesystem::remove(root.file("tool/Lorvane.inf"));
    EXPECT_FALSE(InstallPrinterSilently());
    EXPECT_TRUE(printerRecord("Lorvane").empty());
    EXPECT_EQ(defaultPrinter(), "");
}

}  // namespace
