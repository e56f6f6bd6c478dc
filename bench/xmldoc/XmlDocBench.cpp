// Load an account file of 10,000 fax records, change one attribute and save
// it: through XmlDocument, and the same work done directly with pugixml
// (parsed as the same bytes, saved through the same replacing write).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "foundation/xml/XmlDocument.h"
#include "platform/win32/Files.h"

namespace {

constexpr int kFaxes = 10000;

struct AccountFile {
    std::string folder;
    std::string path;

    AccountFile() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "xmldoc-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data()) ? tmpl : ".";
        path = folder + "/account.xml";
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
               "\t<Account Name=\"朱镕基\" Default=\"yes\" FaxUser=\"0010123456789\">\r\n"
               "\t\t<Folder Name=\"收件箱\" Type=\"faxbox\"/>\r\n"
               "\t\t<Folder Name=\"已发传真\" Type=\"overbox\">\r\n";
        char line[512];
        for (int i = 0; i < kFaxes; ++i) {
            // The remainders keep the fields in range: record 100 gets day 17, time 10:40:40 and 2
            // pages. Ids run from 0 to 9999, so the record 5000 looked up below lies in the
            // middle.
            std::snprintf(line, sizeof line,
                          "\t\t\t<Fax faxid=\"%d\" FaxNum=\"010-%08d\" Sender=\"旻%d\" "
                          "SendFaxTime=\"2024-01-%02d 10:%02d:%02d\" Pages=\"%d\" Read=\"0\" "
                          "Subject=\"季度报表第%d页\"><AttachFile Name=\"f%d.tif\"/></Fax>\r\n",
                          i, i, i % 97, i % 28 + 1, i % 60, i % 60, i % 9 + 1, i, i);
            out << line;
        }
        out << "\t\t</Folder>\r\n\t</Account>\r\n</Accounts>\r\n";
    }
    ~AccountFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Built on the first call and kept until the process ends. Both benchmarks replace this one file,
// so a pass reads what the pass before it saved.
AccountFile& accountFile() {
    static AccountFile file;
    return file;
}

void BM_XmlDocument(benchmark::State& state) {
    const std::string& path = accountFile().path;
    int n = 0;
    for (auto _ : state) {
        XmlDocument doc;
        if (!doc.load(path.c_str()))
            state.SkipWithError("load failed");
        // Alternates 1, 0, 1 and so on within a run, so each pass writes a value different from
        // the one before.
        const std::string value = std::to_string(++n & 1);
        // Indexes in this path count from 0, so Folder[1] is the second folder, the one holding
        // the faxes. The XPath in BM_Pugixml counts from 1 and names the same record as
        // Account[1]/Folder[2].
        if (!doc.setAttribute("Account[0]/Folder[1]/Fax[@faxid='5000']", "Read", value.c_str()))
            state.SkipWithError("not found");
        doc.save();
    }
}
BENCHMARK(BM_XmlDocument)->Unit(benchmark::kMillisecond);

// Gathers the output in memory, because pugixml may hand it over in several pieces and the file is
// replaced in a single write.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

void BM_Pugixml(benchmark::State& state) {
    const std::string& path = accountFile().path;
    int n = 0;
    for (auto _ : state) {
        pugi::xml_document doc;
        // parse_declaration keeps the XML declaration as a node; without it the save would put a
        // default one in its place. Naming UTF-8 here and in the save passes the bytes through
        // unconverted, whatever encoding the declaration states.
        if (!doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration,
                           pugi::encoding_utf8))
            state.SkipWithError("load failed");
        pugi::xml_node fax =
            doc.document_element().select_node("Account[1]/Folder[2]/Fax[@faxid='5000']").node();
        if (!fax)
            state.SkipWithError("not found");
        fax.attribute("Read").set_value(++n & 1);
        StringWriter w;
        // Parsing drops text that is only white space and format_raw adds none, so the saved file
        // loses its line breaks and tabs, and later passes read the shorter form.
        doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        vplat::atomicWriteOsFile(path, w.out);
    }
}
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
