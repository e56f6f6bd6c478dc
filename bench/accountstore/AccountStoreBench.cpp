// Filing one received fax into an account file that already holds 10,000
// records, from the event to the saved file (look-ups, page count of the
// downloaded TIFF, stored copy, body page, account.xml written and flushed),
// against loading and saving the same file with pugixml.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "foundation/core/Event.h"
#include "imaging/zentu/Zentu.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Paths.h"

namespace {

constexpr int kRecords = 10000;

// A throwaway program folder under the temp directory, with an account file and one downloaded
// TIFF. Building it also changes process-wide state (application directory, key folder, current
// directory), so it must exist before a CAccountHelp is made, which is given no path of its own.
struct Installation {
    std::string folder;   // operating-system path
    std::string program;  // the same as a system path
    std::string accountFile;

    Installation() {
        // mkdtemp writes the final name over the X's in place, so it needs a writable string and
        // not a literal.
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "accountstore-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data()) ? tmpl : ".";
        program = vplat::systemPath(folder);
        accountFile = folder + "/account.xml";
        // The folders must be there before writePageFile saves into data\faxbox.
        std::filesystem::create_directories(folder + "/data/faxbox");
        writeAccountFile();
        writePageFile();
        theApp.setAppDirectory(program.c_str());
        vplat::setCryptKeyFolder(folder + "/key");
        SetCurrentDirectoryA(program.c_str());
    }
    ~Installation() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void writeAccountFile() const {
        // Opening truncates the file, so a call puts it back to its starting records whatever an
        // earlier run left there.
        std::ofstream out(accountFile, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
               "<Account Name=\"测试\" Default=\"yes\" FaxUser=\"0898123456789\" Directory=\""
            << program << "\\data\">\r\n";
        const char* folders[][2] = {{"收件箱", "faxbox"},    {"回执箱", "inbox"},
                                    {"发件箱", "outbox"},    {"已发件箱", "overbox"},
                                    {"失败箱", "failedbox"}, {"废件箱", "deposebox"}};
        // One record has to fit in here: snprintf cuts a longer one short, and the unclosed
        // element would make the file unreadable.
        char line[1024];
        for (int f = 0; f < 6; ++f) {
            out << "<Folder Name=\"" << folders[f][0] << "\" Type=\"" << folders[f][1]
                << "\" Directory=\"" << folders[f][1] << "\">\r\n";
            // 6000 + 2000 + 2000 = 10,000 records, in the first, second and fourth folder; the
            // other three stay empty.
            const int records = f == 0 ? 6000 : f == 1 ? 2000 : f == 3 ? 2000 : 0;
            for (int i = 0; i < records; ++i) {
                // The folder index keeps ids apart between folders. Record 5 of the fourth folder
                // (f = 3) gets faxid 3-5 and CreateTime 01000000300005; the factor 100000 is above
                // the largest record count, so two folders cannot produce the same CreateTime.
                std::snprintf(
                    line, sizeof line,
                    "<Fax faxserial=\"S%d\" faxid=\"%d-%d\" Caller=\"0898-6%07d\" "
                    "Called=\"0898-22223333\" ToCC=\"\" Topic=\"季度报表第%d页\" Name=\"王%d\" "
                    "Company=\"海天公司\" SendFaxTime=\"2024%06d\" ReadFlag=\"1\" dirty=\"0\" "
                    "Flag=\"0\" Date=\"2024-01-%02d 10:%02d:%02d\" "
                    "BodyFileName=\"body-2024-01-01-10-00-00.html\" CreateTime=\"01%012d\" "
                    "Pages=\"%d\"><resultinfo faxid=\"%d-%d\" called=\"0898-22223333\" "
                    "name=\"\" company=\"\" trytimes=\"1\" pages=\"2\" sessiontime=\"40\" "
                    "sendpages=\"2\" cause=\"\" sendfaxflag=\"1\" title=\"季度报表\"/>"
                    "<AttachFile File=\"fax%d.tif\"/></Fax>\r\n",
                    i, f, i, i, i, i % 97, i, i % 28 + 1, i % 60, i % 60, f * 100000 + i, i % 9 + 1,
                    f, i, i);
                out << line;
            }
            out << "</Folder>\r\n";
        }
        out << "</Account>\r\n</Accounts>\r\n";
    }

    // The downloaded file of the fax being filed: a two-page fax TIFF.
    void writePageFile() const {
        DibHandle pages[2] = {ZTUCreateHandle(1728, 1100, Mono), ZTUCreateHandle(1728, 1100, Mono)};
        ImageFileInfo info{};
        info.format = ImageFormatTiff;
        // Must equal the number of handles in the array passed to the save.
        info.pageCount = 2;
        const std::string path = program + "\\data\\faxbox\\incoming.tif";
        ZTUSaveMultiImageToFile(pages, path.c_str(), &info);
        // The handles still belong to this function after the save.
        GlobalFree(pages[0]);
        GlobalFree(pages[1]);
    }
};

// Built on the first call and removed at exit. Both benchmarks share the folder and change its
// account file, which is why they rewrite that file before they start.
Installation& installation() {
    static Installation once;
    return once;
}

void BM_FileReceivedFax(benchmark::State& state) {
    Installation& inst = installation();
    // The library may call this function several times while it settles the number of rounds. The
    // rewrite comes before the store is constructed, so the store starts from the same 10,000
    // records in each call.
    inst.writeAccountFile();
    CAccountHelp store;
    if (!store.isLoaded()) {
        state.SkipWithError("account.xml did not load");
        return;
    }
    const std::string faxbox = store.getBoxPath("faxbox");
    int n = 0;
    for (auto _ : state) {
        // A new uid per round, so that no fax looks like one filed before. Starting again at new-1
        // in the next call is harmless, as the file has been rewritten by then.
        const std::string uid = "new-" + std::to_string(++n);
        MCP::Event event;
        event.setString("event", "faxreceived");
        event.setString("uid", uid.c_str());
        event.setString("faxid", uid.c_str());
        event.setString("faxserial", "S");
        event.setString("caller", "0898-66661111");
        event.setString("called", "0898-22223333");
        event.setString("title", "报价单");
        event.setString("content", "<p>报价单</p>");
        event.setString("attachfilecount", "1");
        event.setString("attachfile.items[0].filename", "\\fax\\incoming.tif");
        if (store.addInBox(&event) != 1) {
            state.SkipWithError("not filed");
            break;
        }
        // Keep the file at 10,000 records for the next round.
        state.PauseTiming();
        // Indexes count from zero, so count - 1 names the last Fax of the folder: with 6,001 in
        // it, Fax[6000] goes.
        store.removeNode((faxbox + "/Fax[" +
                          std::to_string(store.getNodeCount((faxbox + "/Fax").c_str()) - 1) + "]")
                             .c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileReceivedFax)->Unit(benchmark::kMillisecond);

// pugixml hands over its output in pieces, so they are appended and not assigned.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

void BM_PugixmlLoadAndSave(benchmark::State& state) {
    Installation& inst = installation();
    inst.writeAccountFile();
    for (auto _ : state) {
        // Declared inside the loop, so building and freeing the tree are both part of the measured
        // time.
        pugi::xml_document doc;
        // parse_declaration keeps the XML declaration as a node, which the default flags drop, so
        // the save writes it back. The encoding is given outright: the bytes are taken as UTF-8
        // whatever the declaration names.
        if (!doc.load_file(inst.accountFile.c_str(), pugi::parse_default | pugi::parse_declaration,
                           pugi::encoding_utf8)) {
            state.SkipWithError("load failed");
            break;
        }
        StringWriter w;
        doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        // The next round loads what is saved here, which format_raw has written without the line
        // breaks between elements.
        vplat::atomicWriteOsFile(inst.accountFile, w.out);
    }
}
BENCHMARK(BM_PugixmlLoadAndSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
