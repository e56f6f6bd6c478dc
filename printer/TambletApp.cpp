/*
 * Runs one action per start: InitInstance reads the command text, ParseCommandWord turns it into
 * an action, and the switch carries it out before the process ends.
 */
#include "printer/TambletApp.h"

#include "platform/win32/CommandLine.h"
#include "printer/CommandWord.h"
#include "printer/PrintJob.h"
#include "printer/PrinterSetup.h"
#include "printer/TambletDlg.h"
#include "printer/TambletResources.h"

CTambletApp::CTambletApp() : CWinApp("Tamblet") {}

std::string CTambletApp::CommandText() {
    const std::vector<std::string> args = vplat::commandLineArgs();
    // Argument 0 is the program itself, so a start without arguments gives an empty command.
    return args.size() > 1 ? ConsideredCommandText(args[1]) : std::string();
}

BOOL CTambletApp::InitInstance() {
    // Comes before the switch because the console dialog and its icon are built from these
    // resources.
    registerTambletResources();
    const std::string command = CommandText();
    switch (ParseCommandWord(command)) {
        case TambletAction::Install:
            InstallPrinterSilently();
            break;
        case TambletAction::Uninstall:
            UninstallPrinterSilently();
            break;
        case TambletAction::PrintJob:
            HandlePrintCommand(command);
            break;
        case TambletAction::ShowDialog:
            RunConsoleDialog(this);
            break;
        case TambletAction::Nothing:
            break;
    }
    return FALSE;
}
