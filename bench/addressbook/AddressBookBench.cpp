// Opening the address book window on a book of 10,000 cards and listing
// their folder, beside a plain pugixml load of the same file; importing a
// workbook of 10,000 rows, beside reading its sheet and one save.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "client/addressbook/book/AddrLeftView.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/addressbook/book/AddressCard.h"
#include "client/addressbook/book/AddressFrm.h"
#include "client/addressbook/sheet/SheetFile.h"
#include "client/resources/AddressBookIds.h"
#include "client/resources/Resources.h"
#include "client/shell/Drelo1App.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/sheet/Workbook.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"

namespace {

constexpr int kCards = 10000;

struct ProgramFolder {
    std::string folder;

    ProgramFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "addressbook-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data()) ? tmpl : ".";
        vplat::setFoldersForTesting(folder);
        ::chdir(folder.c_str());
        theApp.setAppDirectory(vplat::systemPath(folder).c_str());
        resources::registerClientResources();
        std::ofstream out(folder + "/address.xml", std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Config><Headers>"
               "<Header Name=\"名字\" Key=\"Name\"/><Header Name=\"传真号码\" Key=\"FaxNum\"/>"
               "<Header Name=\"公司名称\" Key=\"CompanyName\"/></Headers>\r\n"
               "<AddressBook Name=\"公共地址薄\"><Folder Name=\"公共默认\">\r\n";
        char line[512];
        for (int i = 0; i < kCards; ++i) {
            std::snprintf(line, sizeof line,
                          "<Address Name=\"联系人%d\" EMail=\"c%d@example.cn\" "
                          "FaxNum=\"0898%07d\" CompanyName=\"公司%d\" Mobile=\"138%08d\"/>\r\n",
                          i, i, i, i % 300, i);
            out << line;
        }
        out << "</Folder></AddressBook></Config>\r\n";
    }
    ~ProgramFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string file() const { return folder + "/address.xml"; }
};

ProgramFolder& programFolder();

// A workbook of 10,000 rows of a name and a fax number, and a book with one
// empty folder to import it into.
struct ImportFiles {
    std::string workbook;
    std::string book;

    ImportFiles() {
        const std::string folder = programFolder().folder;
        workbook = folder + "/cards.xls";
        vplat::sheet::Rows rows = {{"姓名", "传真号码"}};
        for (int i = 0; i < kCards; ++i)
            rows.push_back({"导入" + std::to_string(i), "0898" + std::to_string(1000000 + i)});
        vplat::sheet::Workbook book;
        if (!book.open(vplat::systemPath(workbook)) || !book.addSheet("Sheet1", rows[0]) ||
            !book.appendRows("Sheet1", vplat::sheet::Rows(rows.begin() + 1, rows.end())) ||
            !book.write())
            std::fprintf(stderr, "workbook not written: %s\n", book.lastError().c_str());
        this->book =
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Config><Headers>"
            "<Header Name=\"名字\" Key=\"Name\"/></Headers><AddressBook Name=\"甲\">"
            "<Folder Name=\"一\"/></AddressBook></Config>\r\n";
    }
};

ImportFiles& importFiles() {
    static ImportFiles files;
    return files;
}

void writeBook(const std::string& text) {
    std::ofstream(programFolder().file(), std::ios::binary | std::ios::trunc) << text;
}

ProgramFolder& programFolder() {
    static ProgramFolder folder;
    return folder;
}

void pumpMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

void BM_OpenWindowAndListFolder(benchmark::State& state) {
    programFolder();
    for (auto _ : state) {
        auto* frame = new CAddressFrm;
        frame->LoadFrame(IDR_ADDRESSFRM, WS_OVERLAPPEDWINDOW, nullptr, nullptr);
        CTreeCtrl& tree = frame->getLeftView()->treeForTesting();
        tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
        pumpMessages();
        benchmark::DoNotOptimize(frame->getListView()->GetListCtrl().GetItemCount());
        // Closing is not part of opening, nor of the load it is set against.
        state.PauseTiming();
        frame->DestroyWindow();
        pumpMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindowAndListFolder)->Unit(benchmark::kMillisecond);

void BM_PugixmlLoad(benchmark::State& state) {
    const std::string path = programFolder().file();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(path.c_str()));
    }
}
BENCHMARK(BM_PugixmlLoad)->Unit(benchmark::kMillisecond);

// The spreadsheet import's work without its dialogs, as the command does
// it: the sheet read, a card per row, one save, the folder listed again and
// the change notice handled. The workbook is read without a backup sheet, as
// another program's workbook is.
void BM_ImportWorkbook(benchmark::State& state) {
    ImportFiles& files = importFiles();
    for (auto _ : state) {
        state.PauseTiming();
        writeBook(files.book);
        auto* frame = new CAddressFrm;
        frame->LoadFrame(IDR_ADDRESSFRM, WS_OVERLAPPEDWINDOW, nullptr, nullptr);
        CTreeCtrl& tree = frame->getLeftView()->treeForTesting();
        tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
        pumpMessages();
        state.ResumeTiming();
        CSheetFile sheet(vplat::systemPath(files.workbook).c_str(), "Sheet1", false);
        CAddrListView* list = frame->getListView();
        const std::string folder = frame->getLeftView()->getCurrentFolderPath();
        for (long row = 2; row <= sheet.RowCount(); ++row) {
            SheetRow cells;
            sheet.GetRow(cells, row);
            list->importCard(folder.c_str(), cells[1].c_str(), cells[0].c_str());
        }
        list->finishImport();
        list->fillFolder(folder.c_str());
        pumpMessages();
        if (list->GetListCtrl().GetItemCount() != kCards)
            state.SkipWithError("the cards were not imported");
        state.PauseTiming();
        frame->DestroyWindow();
        pumpMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond);

// The floor for it: the sheet read through the workbook layer (freexl) and
// one save of the book the import leaves (as many cards, each with the 34
// attributes an imported card has). The import saves a tree it has just
// changed, so the floor's tree is changed (a value written again) before each
// save: a tree saved unchanged would only write the bytes it made last.
void BM_ReadSheetAndOneSave(benchmark::State& state) {
    ImportFiles& files = importFiles();
    writeBook(files.book);
    XmlDocument doc;
    doc.load(vplat::systemPath(programFolder().file()).c_str());
    for (int i = 0; i < kCards; ++i) {
        const std::string name = "导入" + std::to_string(i);
        const std::string number = "0898" + std::to_string(1000000 + i);
        doc.addChild("AddressBook[0]/Folder[0]", "Address", "", nullptr, nullptr);
        for (int k = 0; k < addressbook::kCardAttributeCount; ++k)
            doc.setCurrentAttribute(addressbook::kCardAttributes[k],
                                    k == addressbook::kFieldName     ? name.c_str()
                                    : k == addressbook::kFieldFaxNum ? number.c_str()
                                                                     : "");
    }
    for (auto _ : state) {
        vplat::sheet::Workbook book;
        book.open(vplat::systemPath(files.workbook));
        vplat::sheet::Rows rows;
        book.readSheet("Sheet1", rows);
        benchmark::DoNotOptimize(rows.size());
        doc.setAttribute("AddressBook[0]/Folder[0]", "Name", "一");
        doc.save();
    }
}
BENCHMARK(BM_ReadSheetAndOneSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
