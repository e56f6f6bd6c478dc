// What the fuzz targets share: a scratch folder of the process for the
// parsers that read files, and a reader that takes small choices off the
// front of an input.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzsupport {

// A folder of its own for the life of the process (libFuzzer runs inputs one
// after another in one process); FUZZ_SCRATCH names one to use instead, so
// that a seed script can take what a target wrote.
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        if (const char* given = std::getenv("FUZZ_SCRATCH"); given && *given) {
            ::mkdir(given, 0700);
            return std::string(given);
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

// Writes the bytes to the named file of the scratch folder; its path.
inline std::string writeFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = scratchFolder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
    return path;
}

// Takes bytes off the front of an input; 0 once it is used up.
class InputReader {
  public:
    InputReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    const uint8_t* rest() const { return m_data; }
    size_t restSize() const { return m_size; }

  private:
    const uint8_t* m_data;
    size_t m_size;
};

}  // namespace fuzzsupport
