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
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// A folder of its own for the life of the process (libFuzzer runs inputs one
// after another in one process), removed when the process ends normally (a
// crash keeps it); FUZZ_SCRATCH names one to use and keep instead, so that a
// seed script can take what a target wrote.
inline const std::string& scratchFolder() {
    static const std::string given = [] {
        const char* name = std::getenv("FUZZ_SCRATCH");
        if (name && *name)
            ::mkdir(name, 0700);
        return std::string(name ? name : "");
    }();
    if (!given.empty())
        return given;
    static const std::string made = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    // Registered once the path is made, so it runs before the path goes.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ec;
                                          std::filesystem::remove_all(made, ec);
                                      }) == 0;
    (void)removedAtExit;
    return made;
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
