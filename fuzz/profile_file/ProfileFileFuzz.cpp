// A profile file (Lorvane.ini, win.ini) as the platform reads it: the section
// and key lists cut to buffers of every small size, values of each key, and a
// write that must keep the rest of the file readable. The first byte gives
// the size of the list buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Profile.h"

namespace {

// The names of a list ("a\0b\0\0"), each at most what fits.
std::vector<std::string> names(const char* list, size_t size) {
    std::vector<std::string> out;
    for (size_t i = 0; i < size && list[i];) {
        out.emplace_back(list + i);
        i += out.back().size() + 1;
    }
    return out;
}

// A list read into a buffer of exactly size bytes, with guards either side
// that must stay untouched.
std::vector<std::string> readList(const char* section, DWORD size, const char* file) {
    constexpr char kGuard = '\x5a';
    std::vector<char> buffer(size + 32, kGuard);
    char* inside = buffer.data() + 16;
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "", inside, size, file);
    for (size_t i = 0; i < 16; ++i)
        if (buffer[i] != kGuard || buffer[16 + size + i] != kGuard)
            std::abort();  // written outside the caller's buffer
    if (size > 0 && n >= size)
        std::abort();
    return names(inside, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::InputReader in(data, size);
    const DWORD listSize = in.byte() % 64;
    const std::string file =
        vplat::systemPath(fuzzsupport::writeFile("p.ini", in.rest(), in.restSize()));
    const char* f = file.c_str();
    readList(nullptr, listSize, f);
    const std::vector<std::string> sections = readList(nullptr, 4096, f);
    for (size_t s = 0; s < sections.size() && s < 16; ++s) {
        const char* section = sections[s].c_str();
        readList(section, listSize, f);
        for (const std::string& key : readList(section, 4096, f)) {
            char value[16];
            GetPrivateProfileStringA(section, key.c_str(), "d", value, sizeof value, f);
            GetPrivateProfileIntA(section, key.c_str(), 7, f);
        }
    }
    const char* section = sections.empty() ? "run" : sections.front().c_str();
    WritePrivateProfileStringA(section, "Resolution", "204", f);
    char value[8];
    GetPrivateProfileStringA(section, "Resolution", "", value, sizeof value, f);
    if (std::strcmp(value, "204") != 0)
        std::abort();  // the value just written reads back
    WritePrivateProfileStringA(section, "Resolution", nullptr, f);
    return 0;
}
