// The address book window's spreadsheet export.
#include <strings.h>

#include "client/addressbook/book/AddrLeftView.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/addressbook/book/AddressFrm.h"
#include "client/resources/AddressBookIds.h"
#include "foundation/core/Log.h"

namespace {

constexpr const char* kSaveFilter = "Excel File(*.xls)|*.xls||";

// A workbook is written whatever the name: ".xls" is put at the end unless
// the name ends with it.
std::string workbookName(std::string name) {
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".xls") != 0)
        name += ".xls";
    return name;
}

}  // namespace

void CAddressFrm::OnExportExcel() {
    const std::string chosen = chooseFile(false, kSaveFilter);
    CAddrListView* list = getListView();
    if (chosen.empty() || !list)
        return;
    std::string failed;
    if (list->exportExcel(workbookName(chosen).c_str(), &failed))
        MessageBox("Excel导出成功!", nullptr, MB_OK);
    else
        MessageBox(("文件夹<" + failed + ">没有导出成功！").c_str(), nullptr,
                   MB_OK | MB_ICONWARNING);
}
