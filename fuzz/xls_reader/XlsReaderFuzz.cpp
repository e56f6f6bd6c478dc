// A workbook file a user picked, opened as an import opens it: the
// compound file's stream, the writer's marker, the check of the stream and
// every sheet through freexl.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/sheet/BiffWriter.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto stream = vplat::sheet::workbookStreamOf(bytes)) {
        // The stream freexl is given goes through our own compound file.
        const auto again = vplat::sheet::workbookStreamOf(vplat::sheet::buildCompoundFile(*stream));
        if (!again || again->compare(0, stream->size(), *stream) != 0)
            std::abort();
        vplat::sheet::hasWriterMarker(*stream);
    }
    const std::string path = fuzzsupport::writeFile("input.xls", data, size);
    vplat::sheet::Workbook book;
    if (!book.open(path))
        return 0;
    for (const std::string& name : book.sheetNames()) {
        vplat::sheet::Rows rows;
        if (!book.readSheet(name, rows))
            std::abort();
        for (const auto& row : rows)
            if (row.size() != rows[0].size())
                std::abort();
    }
    return 0;
}
