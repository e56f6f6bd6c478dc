// A workbook file a user picked, opened as an import opens it: the
// compound file's stream, the writer's marker, the check of the stream and
// every sheet through freexl. An input that is no compound file is taken
// as a bare workbook stream put into one, so that fuzzing reaches the
// records without first having to keep a compound file whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/sheet/BiffWriter.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/Workbook.h"

namespace {

void openAsImport(const std::string& file) {
    if (const auto stream = vplat::sheet::workbookStreamOf(file)) {
        // The stream freexl is given goes through our own compound file.
        const auto again = vplat::sheet::workbookStreamOf(vplat::sheet::buildCompoundFile(*stream));
        if (!again || again->compare(0, stream->size(), *stream) != 0)
            std::abort();
        vplat::sheet::hasWriterMarker(*stream);
    }
    const std::string path = fuzzsupport::writeFile(
        "input.xls", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    vplat::sheet::Workbook book;
    if (!book.open(path))
        return;
    for (const std::string& name : book.sheetNames()) {
        vplat::sheet::Rows rows;
        if (!book.readSheet(name, rows))
            std::abort();
        for (const auto& row : rows)
            if (row.size() != rows[0].size())
                std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0)
        openAsImport(bytes);
    else
        openAsImport(vplat::sheet::buildCompoundFile(bytes));
    return 0;
}
