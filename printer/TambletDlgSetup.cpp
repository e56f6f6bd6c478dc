// The console's install and remove buttons: the setup steps with their
// status texts and progress.
#include "client/mailbox/compose/PrinterRoutines.h"
#include "platform/mfc/WaitCursor.h"
#include "platform/spool/Spool.h"
#include "platform/win32/LastError.h"
#include "printer/CommandWord.h"
#include "printer/PrintErrorText.h"
#include "printer/PrinterSetup.h"
#include "printer/ServiceControl.h"
#include "printer/TambletDlg.h"

// The order matters: the spooler has to run before its functions are called, and the printer is
// added only after its processor, driver and port. AddVirtualPrinter's result decides which
// closing message appears.
void CTambletDlg::OnInstallPrinter() {
    CWaitCursor wait;
    SetStatus(" 准备打印机安装工作...");
    CopyPrinterTool();
    LayoutBottomTexts(1);
    ShowProgress();
    RunProgress(19, 11);
    StartServiceAndWait(kSpoolerService);
    // An existing printer goes first, since it can hold the processor and driver in use.
    if (VirtualPrinterExists())
        UninstallPrinterSilently();
    InstallPrintProcessor(kProcessorName, kProcessorFile);
    SetStatus(" 装载打印机驱动程序...");
    RunProgress(44, 10);
    InstallPrinterDriver(kPrinterName, kDriverPackage);
    SetStatus(" 建立打印机端口...");
    RunProgress(59, 10);
    ConfigureLocalPort(kConsolePort, false);
    SetStatus(" 增加打印机...");
    RunProgress(79, 10);
    DWORD error = ERROR_SUCCESS;
    if (AddVirtualPrinter(true, &error)) {
        SetStatus(" 完成打印机安装...");
        RunProgress(100, 5);
        SetSpoolDirectory();
        // The restart follows SetSpoolDirectory so that the spooler comes up with the new setting
        // in place.
        RestartService(kSpoolerService);
        SetStatus(" 恭喜你,打印机安装成功。");
        MessageBox(m_strStatus.str().c_str(), "提示");
        return;
    }
    SetStatus(" 很抱歉,打印机安装失败!");
    // Goes from 79 to one past the bar's range of 1 to 100, so the bar ends full.
    RunProgress(101, 1);
    MessageBox(PrintErrorText(error).c_str(), "Error");
    MessageBox(m_strStatus.str().c_str(), "错误", MB_ICONERROR);
}

void CTambletDlg::OnUninstallPrinter() {
    CWaitCursor wait;
    SetStatus(" 准备卸载打印机工作...");
    ShowProgress();
    RunProgress(19, 15);
    StartServiceAndWait(kSpoolerService);
    SetStatus(" 卸载打印机...");
    RunProgress(39, 10);
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    std::string name = kPrinterName;
    if (!OpenPrinterA(name.data(), &printer, &defaults)) {
        // The error is read before SetStatus, whose window calls could replace it.
        MessageBox(PrintErrorText(GetLastError()).c_str(), "错误");
        SetStatus(" 打开打印机失败，放弃卸载打印机任务。");
        RunProgress(100, 2);
        return;
    }
    // The printer is deleted before its port, processor and driver, which cannot be removed while
    // it uses them. The handle still needs closing after DeletePrinter.
    DeletePrinter(printer);
    ClosePrinter(printer);
    SetStatus(" 删除打印机端口...");
    RunProgress(59, 10);
    ConfigureLocalPort(kConsolePort, true);
    SetStatus(" 删除打印机处理器...");
    RunProgress(79, 10);
    std::string processor = kProcessorName, driver = kPrinterName;
    DeletePrintProcessorA(nullptr, nullptr, processor.data());
    SetStatus(" 删除打印机驱动程序...");
    RunProgress(100, 10);
    DeletePrinterDriverA(nullptr, nullptr, driver.data());
    SetStatus(" 打印机成功卸载。");
}
