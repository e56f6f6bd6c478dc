// Printers of the print system in the test's folders, installed as the
// printer tool installs its printer, with one of them the default; removed
// again at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/spool/PrintProcessor.h"
#include "platform/spool/Spool.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace composetest {

// Order matters in the constructor: the driver and print processor come first because each printer
// names them, and the default comes last because it must name an installed printer. The destructor
// deletes the printers but leaves the driver, the processor and the ports in place.
class SpoolPrinters {
  public:
    // An empty default: none.
    SpoolPrinters(std::vector<std::string> printers, const std::string& defaultPrinter)
        : m_printers(std::move(printers)) {
        installDriver();
        for (size_t i = 0; i < m_printers.size(); ++i)
            EXPECT_TRUE(add(m_printers[i], "Test Port " + std::to_string(i))) << m_printers[i];
        if (!defaultPrinter.empty()) {
            EXPECT_TRUE(SetDefaultPrinterA(defaultPrinter.c_str()));
        }
    }
    ~SpoolPrinters() {
        // A launcher set by a test may hold that test's objects, so it is cleared before they go.
        vplat::spool::setProcessorLauncherForTesting(nullptr);
        for (const std::string& name : m_printers) remove(name);
    }
    // Gives an empty string when there is no default.
    std::string defaultPrinter() const {
        char name[256] = {};
        DWORD size = sizeof name;
        return GetDefaultPrinterA(name, &size) ? name : "";
    }

  private:
    // A failed ASSERT_TRUE leaves only this helper; the constructor goes on and adds the printers.
    void installDriver() {
        char folder[MAX_PATH] = {};
        DWORD needed = 0;
        ASSERT_TRUE(GetPrintProcessorDirectoryA(
            nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
        // The processor's file must be in the directory before AddPrintProcessorA registers it by
        // name. The data type is spelled the same here, in the package and in add(); change all
        // three together.
        testsupport::writeBytes(vplat::osPath(std::string(folder) + "\\Quenby.dll"),
                                "[processor]\nprogram=Tamblet.exe\ndatatypes=NT EMF 1.008\n");
        m_package.write("Lorvane.inf", "[models]\nLorvane=NT EMF 1.008\n");
        char quenby[] = "Quenby.dll", processor[] = "Fax Processor";
        AddPrintProcessorA(nullptr, nullptr, quenby, processor);
        InstallPrinterDriverFromPackageA(nullptr,
                                         vplat::systemPath(m_package.file("Lorvane.inf")).c_str(),
                                         "Lorvane", nullptr, 0);
    }
    // A port of the local monitor (made when missing) and the printer on it.
    static bool add(const std::string& name, std::string port) {
        HANDLE xcv = nullptr;
        char monitor[] = ",XcvMonitor Local Port";
        if (!OpenPrinterA(monitor, &xcv, nullptr))
            return false;
        // Widens character by character, which is right for ASCII names such as the "Test Port 0"
        // used here.
        std::u16string data(port.begin(), port.end());
        data.push_back(u'\0');
        DWORD needed = 0, status = 0;
        // The size is in bytes and includes the null: "Test Port 0" has 11 characters, so 12 units
        // or 24 bytes. The outcome is not checked, so a port left by an earlier instance does not
        // stop the printer from being added.
        XcvDataW(xcv, u"AddPort", reinterpret_cast<LPBYTE>(data.data()),
                 static_cast<DWORD>(data.size() * 2), nullptr, 0, &needed, &status);
        ClosePrinter(xcv);
        // PRINTER_INFO_2A takes pointers to writable characters, hence the local arrays and the
        // copy of the name. They must live until AddPrinterA returns.
        char driver[] = "Lorvane", empty[] = "", processor[] = "Fax Processor",
             datatype[] = "NT EMF 1.008";
        std::string printer = name;
        PRINTER_INFO_2A info{};
        info.pPrinterName = printer.data();
        info.pShareName = printer.data();
        info.pPortName = port.data();
        info.pDriverName = driver;
        info.pComment = empty;
        info.pLocation = empty;
        info.pSepFile = empty;
        info.pPrintProcessor = processor;
        info.pDatatype = datatype;
        info.pParameters = empty;
        info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
        HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        if (h)
            ClosePrinter(h);
        // Only compares the pointer; the handle itself is closed by now.
        return h != nullptr;
    }
    // A printer that cannot be opened, such as one whose add failed, is passed over silently.
    // Deleting needs the open handle, which still has to be closed afterwards.
    static void remove(const std::string& name) {
        std::string printer = name;
        HANDLE h = nullptr;
        if (OpenPrinterA(printer.data(), &h, nullptr)) {
            DeletePrinter(h);
            ClosePrinter(h);
        }
    }

    std::vector<std::string> m_printers;
    testsupport::TempFolder m_package;
};

}  // namespace composetest
