// Printers, ports, processors, drivers, the default printer, spool folders
// and the spooler service.
#include <cstring>
#include <vector>

#include "platform/win32/LastError.h"
#include "tests/platform/spool/SpoolFixture.h"

namespace spooltest {
namespace {

using PrintSystemTest = SpoolFixture;

// Asks for the size first, then fetches the level 2 record; an empty result means the printer did
// not open. The record's string pointers lead into the same buffer, so the returned vector must
// outlive every PRINTER_INFO_2A pointer taken from it.
std::vector<BYTE> printerRecord(const char* name) {
    HANDLE h = nullptr;
    std::vector<BYTE> buffer;
    if (!OpenPrinterA(const_cast<char*>(name), &h, nullptr))
        return buffer;
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    buffer.resize(needed);
    EXPECT_TRUE(GetPrinterA(h, 2, buffer.data(), needed, &needed));
    ClosePrinter(h);
    return buffer;
}

TEST_F(PrintSystemTest, InstalledPrinterKeepsItsLevelTwoFields) {
    ASSERT_TRUE(installPrinter());
    // Opened in lower case: printer names match without regard to case, while the stored spelling
    // stays "Lorvane".
    const std::vector<BYTE> rec = printerRecord("lorvane");
    ASSERT_FALSE(rec.empty());
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(rec.data());
    EXPECT_STREQ(info->pPrinterName, "Lorvane");
    EXPECT_STREQ(info->pShareName, "Lorvane");
    EXPECT_STREQ(info->pPortName, "Lorvane Port");
    EXPECT_STREQ(info->pDriverName, "Lorvane");
    EXPECT_STREQ(info->pComment, "VELMORA");
    EXPECT_STREQ(info->pPrintProcessor, "Fax Processor");
    EXPECT_STREQ(info->pDatatype, "NT EMF 1.008");
    EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_QUEUED);
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(info->pDevMode->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(info->pDevMode->dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(PrintSystemTest, SecondInstallFailsAndKeepsTheFirst) {
    ASSERT_TRUE(installPrinter());
    char name[] = "Lorvane", port[] = "Fax Port";
    DWORD status = 0;
    // The second port really exists, so the install below can fail only over the printer's name.
    // It also makes a wrongly replaced printer show up, by its changed port.
    ASSERT_TRUE(addPort(u"Fax Port", &status));
    PRINTER_INFO_2A info = printerInfo(name, port);
    EXPECT_EQ(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_ALREADY_EXISTS));
    const std::vector<BYTE> rec = printerRecord("Lorvane");
    ASSERT_FALSE(rec.empty());
    EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_2A*>(rec.data())->pPortName, "Lorvane Port");
}

TEST_F(PrintSystemTest, PrinterNeedsItsDriverPortAndProcessor) {
    char name[] = "Lorvane", port[] = "Lorvane Port";
    PRINTER_INFO_2A info = printerInfo(name, port);
    // Neither driver nor port exists yet, and the driver is the one reported: it is checked before
    // the port.
    EXPECT_EQ(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
    ASSERT_TRUE(
        InstallPrinterDriverFromPackageA(nullptr, packagePath().c_str(), "Lorvane", nullptr, 0));
    // With the driver in place the same record gets one check further and now fails on the port.
    EXPECT_EQ(AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT));
}

TEST_F(PrintSystemTest, DriverPackageMustHoldTheModel) {
    // The package exists here but holds no model of this name, which is a different error from a
    // missing package below.
    EXPECT_FALSE(
        InstallPrinterDriverFromPackageA(nullptr, packagePath().c_str(), "Other", nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
    EXPECT_FALSE(
        InstallPrinterDriverFromPackageA(nullptr, "Z:\\no\\such.inf", "Lorvane", nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(PrintSystemTest, ProcessorFileMustBeInTheProcessorFolder) {
    char file[] = "Quenby.dll", name[] = "Fax Processor";
    EXPECT_FALSE(AddPrintProcessorA(nullptr, nullptr, file, name));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The same call succeeds once the file is there, so the failed attempt above did not leave the
    // processor's name taken.
    writeProcessorFile("Tamblet.exe");
    EXPECT_TRUE(AddPrintProcessorA(nullptr, nullptr, file, name));
    EXPECT_FALSE(AddPrintProcessorA(nullptr, nullptr, file, name));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED));
}

TEST_F(PrintSystemTest, PortsAddOnceAndStayWhileAPrinterUsesThem) {
    ASSERT_TRUE(installPrinter());
    DWORD status = 0;
    // The call itself succeeds even though the port exists; the outcome of the operation is in
    // status, so both have to be checked.
    ASSERT_TRUE(addPort(u"Lorvane Port", &status));
    EXPECT_EQ(status, DWORD(ERROR_ALREADY_EXISTS));
    HANDLE xcv = nullptr;
    char monitor[] = ",XcvMonitor Local Port";
    ASSERT_TRUE(OpenPrinterA(monitor, &xcv, nullptr));
    std::u16string port = u"Lorvane Port";
    // The port name is passed as raw bytes including its terminator: 12 characters and the null
    // make 13 * 2 = 26 bytes.
    port.push_back(u'\0');
    DWORD needed = 0;
    ASSERT_TRUE(XcvDataW(xcv, u"DeletePort", reinterpret_cast<LPBYTE>(port.data()),
                         DWORD(port.size() * 2), nullptr, 0, &needed, &status));
    // The installed printer still prints to this port, so the monitor refuses to delete it, again
    // through status and not through the return value.
    EXPECT_EQ(status, DWORD(ERROR_BUSY));
    ClosePrinter(xcv);
}

TEST_F(PrintSystemTest, RemovalWithoutThePrinterStillRemovesTheRest) {
    ASSERT_TRUE(installPrinter());
    HANDLE h = nullptr;
    char name[] = "Lorvane", driver[] = "Lorvane", processor[] = "Fax Processor";
    ASSERT_TRUE(OpenPrinterA(name, &h, nullptr));
    // The driver cannot go while a printer uses it. The same call succeeds at the end of the test,
    // after the printer has been deleted.
    EXPECT_FALSE(DeletePrinterDriverA(nullptr, nullptr, driver));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DRIVER_IN_USE));
    ASSERT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
    EXPECT_FALSE(OpenPrinterA(name, &h, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));

    HANDLE xcv = nullptr;
    char monitor[] = ",XcvMonitor Local Port";
    ASSERT_TRUE(OpenPrinterA(monitor, &xcv, nullptr));
    std::u16string port = u"Lorvane Port";
    port.push_back(u'\0');
    // status starts at 1 so that the ERROR_SUCCESS checked below must have been written by the
    // call.
    DWORD needed = 0, status = 1;
    ASSERT_TRUE(XcvDataW(xcv, u"DeletePort", reinterpret_cast<LPBYTE>(port.data()),
                         DWORD(port.size() * 2), nullptr, 0, &needed, &status));
    EXPECT_EQ(status, DWORD(ERROR_SUCCESS));
    ClosePrinter(xcv);
    EXPECT_TRUE(DeletePrintProcessorA(nullptr, nullptr, processor));
    EXPECT_TRUE(DeletePrinterDriverA(nullptr, nullptr, driver));
    // The port list is empty only because installPrinter's port was the sole one here.
    EXPECT_TRUE(vplat::spool::portNames().empty());
}

TEST_F(PrintSystemTest, DefaultPrinterFollowsThePlatformsBufferRules) {
    char buffer[64] = {};
    DWORD size = sizeof buffer;
    // There is room enough in the buffer, so this fails because no default printer has been set
    // yet.
    EXPECT_FALSE(GetDefaultPrinterA(buffer, &size));
    EXPECT_FALSE(SetDefaultPrinterA("Nobody"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    ASSERT_TRUE(installPrinter());
    // Any case is accepted, but reading the default back gives the printer's own spelling.
    ASSERT_TRUE(SetDefaultPrinterA("LORVANE"));
    // size is room on the way in and length on the way out, so it is set again before each read.
    // Five bytes are too few, and the answer 8 is the 7 letters of the name plus the null.
    size = 5;
    EXPECT_FALSE(GetDefaultPrinterA(buffer, &size));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    size = sizeof buffer;
    ASSERT_TRUE(GetDefaultPrinterA(buffer, &size));
    EXPECT_STREQ(buffer, "Lorvane");
    // Refusing an unknown name must leave the earlier default in place, as the next read shows.
    EXPECT_FALSE(SetDefaultPrinterA("Nobody"));
    size = sizeof buffer;
    ASSERT_TRUE(GetDefaultPrinterA(buffer, &size));
    EXPECT_STREQ(buffer, "Lorvane");

    DWORD needed = 0, returned = 0;
    // Called without a buffer to learn the size; the second call then fills a list of exactly that
    // many bytes.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_DEFAULT, nullptr, 2, nullptr, 0, &needed, &returned));
    std::vector<BYTE> list(needed);
    ASSERT_TRUE(
        EnumPrintersA(PRINTER_ENUM_DEFAULT, nullptr, 2, list.data(), needed, &needed, &returned));
    EXPECT_EQ(returned, 1u);
}

TEST_F(PrintSystemTest, SpoolFolderIsThePrintersValueElseTheLayers) {
    ASSERT_TRUE(installPrinter());
    // The new printer has no folder value of its own yet, so the common spool folder under the
    // Windows folder is returned.
    const std::string own = vplat::spool::spoolFolder("Lorvane");
    EXPECT_EQ(own, vplat::windowsFolder() + "\\System32\\spool\\PRINTERS");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, vplat::spool::printerKey("Lorvane").c_str(), &key),
              ERROR_SUCCESS);
    // Any folder other than the common one would do; it only has to make the printer's own value
    // visible.
    const std::string windows = vplat::windowsFolder();
    ASSERT_EQ(
        RegSetValueExA(key, "SpoolDirectory", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(windows.c_str()), DWORD(windows.size() + 1)),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(vplat::spool::spoolFolder("Lorvane"), windows);
}

TEST_F(PrintSystemTest, StoppedSpoolerStartsNoDocument) {
    ASSERT_TRUE(installPrinter());
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    // Only a known service can be opened; another name gives null even with a valid manager.
    EXPECT_EQ(OpenServiceA(manager, "fax", SERVICE_ALL_ACCESS), nullptr);
    SC_HANDLE spooler = OpenServiceA(manager, "Spooler", SERVICE_ALL_ACCESS);
    ASSERT_NE(spooler, nullptr);
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_STOPPED));

    // The device context can still be created while the spooler is stopped; the failure comes when
    // the document starts.
    HDC dc = CreateDCA("WINSPOOL", "Lorvane", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "Report", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    EXPECT_EQ(GetLastError(), DWORD(RPC_S_SERVER_UNAVAILABLE));

    ASSERT_TRUE(StartServiceA(spooler, 0, nullptr));
    ASSERT_TRUE(QueryServiceStatus(spooler, &status));
    EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_RUNNING));
    // The same device context works once the service runs again, so the earlier refusal did not
    // spoil it. The job is then aborted before the context is deleted.
    EXPECT_GT(StartDocA(dc, &doc), 0);
    AbortDoc(dc);
    DeleteDC(dc);
    CloseServiceHandle(spooler);
    CloseServiceHandle(manager);
}

}  // namespace
}  // namespace spooltest
