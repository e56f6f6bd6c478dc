// Reading workbook files through freexl: every sheet's cells as GBK text,
// from a stream checked first.
#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/sheet/BiffCheck.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetText.h"
#include "platform/sheet/Workbook.h"

namespace vplat::sheet {

namespace {

// Integral numbers as plain digits (a fax number 13812345678 is stored as a
// floating-point number), others in the shortest form that keeps them.
std::string numberText(double v) {
    char buf[64];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string cellText(const FreeXL_CellValue& v) {
    switch (v.type) {
        case FREEXL_CELL_INT:
            return std::to_string(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return v.value.text_value ? gbkFromUtf8(v.value.text_value) : std::string();
        default:
            return {};
    }
}

bool readSheet(const void* handle, unsigned short index, Rows& out) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return false;
    out.assign(rows, Row(columns));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                return false;
            out[r][c] = cellText(v);
        }
    }
    return true;
}

bool readAll(const void* handle, std::vector<std::string>& names, std::vector<Rows>& sheets) {
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) != FREEXL_OK)
            return false;
        names.push_back(name ? gbkFromUtf8(name) : std::string());
        sheets.emplace_back();
        if (!readSheet(handle, (unsigned short)i, sheets.back()))
            return false;
    }
    return true;
}

// freexl reads a file by name only: the file it is given lives in memory.
class MemoryFile {
  public:
    explicit MemoryFile(std::string_view bytes) : m_fd(::memfd_create("workbook", MFD_CLOEXEC)) {
        size_t done = 0;
        while (m_fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                ::close(m_fd);
                m_fd = -1;
            } else {
                done += size_t(n);
            }
        }
    }
    ~MemoryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

  private:
    int m_fd;
};

bool readThroughFreexl(std::string_view file, std::vector<std::string>& names,
                       std::vector<Rows>& sheets, std::string& error) {
    const MemoryFile memory(file);
    if (!memory.ok()) {
        error = "no memory for the workbook";
        return false;
    }
    const void* handle = nullptr;
    const int rc = freexl_open(memory.path().c_str(), &handle);
    if (rc != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        error = "not a workbook the layer can read (" + std::to_string(rc) + ")";
        return false;
    }
    const bool ok = readAll(handle, names, sheets);
    freexl_close(handle);
    if (!ok) {
        names.clear();
        sheets.clear();
        error = "a sheet of the workbook cannot be read";
    }
    return ok;
}

}  // namespace

// freexl 1.0.6 trusts what a file says about itself (a directory entry's
// name length, a string's length, a count of strings): a damaged or hostile
// workbook overruns its buffers. So it never sees the file as it came: only
// the workbook stream, taken out by our own checked reader, found sound by
// readerCanTake and put into a compound file of our own making.
bool readWorkbookSheets(std::string_view file, std::vector<std::string>& names,
                        std::vector<Rows>& sheets, std::string& error) {
    std::optional<std::string> stream = workbookStreamOf(file);
    if (!stream) {
        error = "not a workbook the layer can read";
        return false;
    }
    // Whole sectors, so that freexl never reads past the stream's end.
    stream->resize(std::max<size_t>(kMiniStreamCutoff, (stream->size() + 511) / 512 * 512), '\0');
    std::string why;
    if (!readerCanTake(*stream, why)) {
        error = "a damaged workbook (" + why + ")";
        return false;
    }
    return readThroughFreexl(buildCompoundFile(*stream), names, sheets, error);
}

}  // namespace vplat::sheet
