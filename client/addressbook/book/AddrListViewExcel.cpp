// The card list's spreadsheet export: one sheet per folder.
#include "client/addressbook/book/AddrListView.h"
#include "client/addressbook/sheet/SheetFile.h"
#include "foundation/core/Log.h"

// Returns false at once if the address book is not loaded, leaving failedFolder untouched.
// Otherwise a sheet that cannot be written does not end the run: the remaining folders are still
// exported, and the result is true only if none failed.
bool CAddrListView::exportExcel(const char* fileName, std::string* failedFolder) {
    AddressBookFile* file = AddressBookFile::getInstance();
    if (!file->isLoaded())
        return false;
    bool all = true;
    const std::vector<AddressBookFile::Book> books = file->books();
    for (size_t i = 0; i < books.size(); ++i)
        for (size_t j = 0; j < books[i].folders.size(); ++j) {
            std::vector<CardValues> cards;
            file->folderCards(static_cast<int>(i), static_cast<int>(j), &cards);
            CSheetFile sheet(fileName, books[i].folders[j].c_str(), false);
            sheet.HoldChanges();
            // A sheet written for an earlier folder of the same name is extended.
            if (sheet.ColumnCount() == 0)
                sheet.SetHeaderRow({"姓名", "传真号码"}, true);
            // The values follow the order of the header row: name, then fax number.
            for (const CardValues& c : cards)
                sheet.PutRow({c[addressbook::kFieldName], c[addressbook::kFieldFaxNum]}, 0, false);
            if (sheet.WriteBack())
                continue;
            cpLog(LOG_WARNING, "sheet <%s> not written: %s", books[i].folders[j].c_str(),
                  sheet.GetLastError());
            // all is still true only at the first failure. If folders A and C fail, failedFolder
            // keeps A.
            if (all && failedFolder)
                *failedFolder = books[i].folders[j];
            all = false;
        }
    return all;
}
