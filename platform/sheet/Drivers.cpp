/*
 * Splits a connection text into keys and values and takes the workbook's path from it if the text
 * names this layer's driver; it also reports that driver as the installed one. Both sides use
 * kDriverName, so the name handed out is the one a connection must give back, byte for byte.
 */
#include "platform/sheet/Drivers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/Gbk.h"

namespace vplat::sheet {

namespace {

struct Pair {
    std::string key;
    std::string value;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Splits at ';' outside "..." and {...}; the quotes and braces go.
std::vector<Pair> pairsOf(std::string_view text) {
    std::vector<Pair> pairs;
    size_t i = 0;
    while (i < text.size()) {
        const size_t eq = text.find('=', i);
        if (eq == std::string_view::npos)
            break;
        Pair p{std::string(trim(text.substr(i, eq - i))), {}};
        i = eq + 1;
        while (i < text.size() && text[i] == ' ') ++i;
        const char open = i < text.size() ? text[i] : 0;
        const char close = open == '{' ? '}' : open == '"' ? '"' : 0;
        if (close) {
            // A quoted value keeps its spaces and semicolons: DBQ={a;b.xls};X=1 gives a;b.xls.
            // Without a closing mark it runs to the end of the text.
            const size_t end = text.find(close, i + 1);
            const size_t stop = end == std::string_view::npos ? text.size() : end;
            p.value = std::string(text.substr(i + 1, stop - i - 1));
            // Whatever stands between the closing mark and the next ';' is dropped.
            i = text.find(';', stop);
        } else {
            const size_t end = text.find(';', i);
            p.value = std::string(
                trim(text.substr(i, end == std::string_view::npos ? text.size() - i : end - i)));
            i = end;
        }
        pairs.push_back(std::move(p));
        if (i == std::string_view::npos)
            break;
        ++i;
    }
    return pairs;
}

}  // namespace

bool workbookOfConnection(std::string_view connectText, std::string& path, std::string& error) {
    path.clear();
    std::string driver;
    // When a key is repeated, the last value wins.
    for (const Pair& p : pairsOf(connectText)) {
        if (vplat::gbkEqualsNoCase(p.key, "DRIVER"))
            driver = p.value;
        else if (vplat::gbkEqualsNoCase(p.key, "DBQ"))
            path = p.value;
    }
    if (driver != kDriverName) {
        path.clear();
        error = "Data source name not found and no default driver specified";
        return false;
    }
    if (path.empty()) {
        error = "No workbook named in the connection";
        return false;
    }
    return true;
}

}  // namespace vplat::sheet

BOOL SQLGetInstalledDrivers(LPSTR buffer, WORD size, WORD* sizeOut) {
    // Two bytes are the least that can hold the closing zero of a name and the empty name ending
    // the list.
    if (!buffer || size < 2)
        return FALSE;
    // With size 10, 8 bytes of the name are copied and the 2 zeros fill the rest.
    const size_t name = std::min<size_t>(std::strlen(vplat::sheet::kDriverName), size - 2);
    std::memcpy(buffer, vplat::sheet::kDriverName, name);
    buffer[name] = '\0';
    buffer[name + 1] = '\0';
    if (sizeOut)
        *sizeOut = WORD(name + 2);
    return TRUE;
}
