#include "printer/PrinterPreferences.h"

#include <vector>

#include "platform/spool/Spool.h"
#include "printer/CommandWord.h"
#include "printer/TambletResources.h"

IMPLEMENT_DYNAMIC(CPrinterPreferencesDlg, CDialog)

CPrinterPreferencesDlg::CPrinterPreferencesDlg(short paperSize, short orientation, CWnd* parent)
    : CDialog(IDD_PRINTER_PREFERENCES, parent),
      m_paperSize(paperSize),
      m_orientation(orientation) {}

BOOL CPrinterPreferencesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CheckRadioButton(IDC_PAPER_A4, IDC_PAPER_LETTER,
                     m_paperSize == DMPAPER_LETTER ? IDC_PAPER_LETTER : IDC_PAPER_A4);
    CheckRadioButton(IDC_PORTRAIT, IDC_LANDSCAPE,
                     m_orientation == DMORIENT_LANDSCAPE ? IDC_LANDSCAPE : IDC_PORTRAIT);
    return TRUE;
}

void CPrinterPreferencesDlg::OnOK() {
    m_paperSize = IsDlgButtonChecked(IDC_PAPER_LETTER) ? DMPAPER_LETTER : DMPAPER_A4;
    m_orientation = IsDlgButtonChecked(IDC_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    CDialog::OnOK();
}

bool ShowPrinterPreferences(HWND owner) {
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    std::string name = kPrinterName;
    if (!OpenPrinterA(name.data(), &printer, &defaults))
        return false;
    DWORD needed = 0;
    GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> record(needed);
    bool kept = false;
    if (needed && GetPrinterA(printer, 2, record.data(), needed, &needed)) {
        auto* info = reinterpret_cast<PRINTER_INFO_2A*>(record.data());
        DEVMODEA* mode = info->pDevMode;
        CPrinterPreferencesDlg dialog(mode ? mode->dmPaperSize : short(DMPAPER_A4),
                                      mode ? mode->dmOrientation : short(DMORIENT_PORTRAIT),
                                      CWnd::FromHandle(owner));
        kept = true;
        if (dialog.DoModal() == IDOK && mode) {
            mode->dmFields = DM_PAPERSIZE | DM_ORIENTATION;
            mode->dmPaperSize = dialog.m_paperSize;
            mode->dmOrientation = dialog.m_orientation;
            kept = SetPrinterA(printer, 2, record.data(), 0) != FALSE;
        }
    }
    ClosePrinter(printer);
    return kept;
}
