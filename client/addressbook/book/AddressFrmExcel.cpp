// The address book window's spreadsheet import and export.
#include <strings.h>

#include "client/addressbook/book/AddrLeftView.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/addressbook/book/AddressFrm.h"
#include "client/addressbook/sheet/ImportAddressSelDlg.h"
#include "client/addressbook/sheet/InputSheetNameDlg.h"
#include "client/addressbook/sheet/SheetFile.h"
#include "client/resources/AddressBookIds.h"
#include "foundation/core/Log.h"

namespace {

// Each entry is a label and its pattern divided by "|", and the double "|" ends the list.
constexpr const char* kOpenFilter = "All Files (*.*)|*.*|Excel Files(*.xls)|*.xls||";
constexpr const char* kSaveFilter = "Excel File(*.xls)|*.xls||";

// The number before its first ".", as a number cell may read ("13812345678.0").
std::string numberOf(const std::string& cell) {
    // A cell without a dot gives npos, and substr then returns the whole cell.
    return cell.substr(0, cell.find('.'));
}

// A workbook is written whatever the name: ".xls" is put at the end unless
// the name ends with it.
std::string workbookName(std::string name) {
    // The size test comes first because the pointer arithmetic needs at least four characters. The
    // compare ignores case, so "book.XLS" stays as it is while "book" becomes "book.xls".
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".xls") != 0)
        name += ".xls";
    return name;
}

}  // namespace

void CAddressFrm::OnImportExcel() {
    const std::string path = chooseFile(true, kOpenFilter);
    CAddrLeftView* tree = getLeftView();
    CAddrListView* list = getListView();
    if (path.empty() || !tree || !list)
        return;
    CInputSheetNameDlg nameDlg(this);
    if (nameDlg.DoModal() != IDOK)
        return;
    CSheetFile sheet(path.c_str(), nameDlg.m_strSheetName, true);
    // No columns is taken as a sheet name that the workbook lacks, so the user is told before
    // being asked for columns.
    if (sheet.ColumnCount() == 0) {
        MessageBox("Excel文件没有发现该Sheet表，Sheet名称错误！", nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    CImportAddressSelDlg columns(this);
    columns.m_nColumnCount = sheet.ColumnCount();
    if (columns.DoModal() != IDOK)
        return;
    // Column numbers count from 1. A negative number turns into a huge size_t here, which the size
    // test in the loop rejects; zero is caught by the "< 1" tests.
    const size_t nameColumn =
        static_cast<size_t>(CImportAddressSelDlg::ColumnNumber(columns.m_strNameColumn, 1));
    const size_t faxColumn =
        static_cast<size_t>(CImportAddressSelDlg::ColumnNumber(columns.m_strFaxColumn, 2));
    // Read once, after both dialogs, so that all rows go into the same folder.
    const std::string folder = tree->getCurrentFolderPath();
    for (long row = 1; row <= sheet.RowCount(); ++row) {
        SheetRow cells;
        // A row too short for either column is skipped, not fatal: with fax column 3, a row of two
        // cells adds nothing.
        if (!sheet.GetRow(cells, row) || nameColumn < 1 || faxColumn < 1 ||
            cells.size() < nameColumn || cells.size() < faxColumn)
            continue;
        const std::string number = numberOf(cells[faxColumn - 1]);
        // A heading such as "Fax" fails on length and "Fax number" on its first character. Only
        // that first character has to be a digit.
        if (number.size() < 4 || number[0] < '0' || number[0] > '9')
            continue;
        list->importCard(folder.c_str(), number.c_str(), cells[nameColumn - 1].c_str());
    }
    // Called once after the whole loop, not per card, and before the folder is shown again.
    list->finishImport();
    refillCurrentFolder();
    MessageBox(vplat::mfc::findString(IDS_ADDR_IMPORT_OK), nullptr, MB_OK);
}

void CAddressFrm::OnExportExcel() {
    const std::string chosen = chooseFile(false, kSaveFilter);
    CAddrListView* list = getListView();
    if (chosen.empty() || !list)
        return;
    std::string failed;
    // On failure the list leaves the folder's name in failed for the message below.
    if (list->exportExcel(workbookName(chosen).c_str(), &failed))
        MessageBox("Excel导出成功!", nullptr, MB_OK);
    else
        MessageBox(("文件夹<" + failed + ">没有导出成功！").c_str(), nullptr,
                   MB_OK | MB_ICONWARNING);
}
