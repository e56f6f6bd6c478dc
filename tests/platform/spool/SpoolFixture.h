// A print system in a test's own folders, with the printer installed as the
// printer tool installs it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/spool/PrintProcessor.h"
#include "platform/spool/Spool.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Registry.h"
#include "tests/support/TempFolder.h"

namespace spooltest {

// Points the platform's folders and registry at a temporary directory for each test, then offers
// the steps that build a printer in it: the processor file, the driver package, the port and the
// printer record. installPrinter runs them in that order, because the record refers by name to
// what the earlier steps made. The folder and launcher settings outlive the test object, so
// TearDown puts them back.
class SpoolFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        vplat::setFoldersForTesting(m_temp.path());
        // Reloaded only after the folders have changed, so that the registry is read from the new
        // place and holds nothing an earlier test left loaded.
        vplat::reloadRegistryForTesting();
    }
    void TearDown() override {
        vplat::spool::setProcessorLauncherForTesting(nullptr);
        vplat::setFoldersForTesting("");
        vplat::reloadRegistryForTesting();
    }

    // Writes the processor file naming program into the processors' folder.
    void writeProcessorFile(const std::string& program) {
        char folder[MAX_PATH] = {};
        // A failed ASSERT below leaves only this function: the test is marked failed, but the
        // caller carries on.
        DWORD needed = 0;
        ASSERT_TRUE(GetPrintProcessorDirectoryA(
            nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
        // The file is plain text in spite of its name, which has to match the one installPrinter
        // gives to AddPrintProcessorA.
        testsupport::writeBytes(vplat::osPath(std::string(folder) + "\\Quenby.dll"),
                                "[processor]\nprogram=" + program + "\ndatatypes=NT EMF 1.008\n");
    }

    std::string packagePath() {
        m_temp.write("Lorvane.inf", "[models]\nLorvane=NT EMF 1.008\n");
        return vplat::systemPath(m_temp.file("Lorvane.inf"));
    }

    // Sends "AddPort" over a handle opened on the port monitor. The return value tells whether the
    // call went through and *status holds the monitor's own answer, so a caller checks both; if
    // the open fails, *status is left as it was.
    static bool addPort(const std::u16string& name, DWORD* status) {
        HANDLE xcv = nullptr;
        char monitor[] = ",XcvMonitor Local Port";
        if (!OpenPrinterA(monitor, &xcv, nullptr))
            return false;
        DWORD needed = 0;
        std::u16string data = name;
        // The terminator counts towards the size, which is in bytes: "Lorvane Port" is 12
        // characters, so 13 units and 26 bytes are sent.
        data.push_back(u'\0');
        const BOOL ok = XcvDataW(xcv, u"AddPort", reinterpret_cast<LPBYTE>(data.data()),
                                 DWORD(data.size() * 2), nullptr, 0, &needed, status);
        ClosePrinter(xcv);
        return ok;
    }

    static PRINTER_INFO_2A printerInfo(char* name, char* port) {
        // Static because the returned record only points at these strings. name and port are the
        // caller's and must live as long as the record is used.
        static char driver[] = "Lorvane", comment[] = "VELMORA", empty[] = "",
                    processor[] = "Fax Processor", datatype[] = "NT EMF 1.008";
        PRINTER_INFO_2A info{};
        info.pPrinterName = name;
        info.pShareName = name;
        info.pPortName = port;
        info.pDriverName = driver;
        info.pComment = comment;
        info.pLocation = empty;
        info.pSepFile = empty;
        info.pPrintProcessor = processor;
        info.pDatatype = datatype;
        info.pParameters = empty;
        info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
        return info;
    }

    // Processor, driver, port and printer "Lorvane"; true when it was added.
    bool installPrinter(const std::string& program = "Tamblet.exe") {
        writeProcessorFile(program);
        char quenby[] = "Quenby.dll", faxProcessor[] = "Fax Processor";
        DWORD status = 0;
        // The first step to fail ends the chain, and the later ones are not tried.
        if (!AddPrintProcessorA(nullptr, nullptr, quenby, faxProcessor) ||
            !InstallPrinterDriverFromPackageA(nullptr, packagePath().c_str(), "Lorvane", nullptr,
                                              0) ||
            !addPort(u"Lorvane Port", &status) || status != ERROR_SUCCESS)
            return false;
        char name[] = "Lorvane", port[] = "Lorvane Port";
        PRINTER_INFO_2A info = printerInfo(name, port);
        HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        if (!h)
            return false;
        ClosePrinter(h);
        return true;
    }

    testsupport::TempFolder m_temp;
};

}  // namespace spooltest
