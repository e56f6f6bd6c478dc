// A unique temporary folder for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Makes a fresh directory under /tmp on construction and deletes it on destruction, so files
// written by name live as long as the object. Copying is disabled, because two owners would both
// remove the same directory.
class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/client_shell_XXXXXX";
        // mkdtemp replaces the X's in this writable array. On failure m_path stays empty, which a
        // caller can test through path().
        if (mkdtemp(pattern))
            m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream f(file(name), std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream f(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

  private:
    std::string m_path;
};
