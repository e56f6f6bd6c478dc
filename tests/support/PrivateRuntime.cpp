// Every test process, and what it starts, gets a runtime folder of its own:
// tests running side by side would otherwise find each other's windows and
// receive each other's broadcasts, as all windows of one user do.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateRuntime {
  public:
    PrivateRuntime() {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "velmora-test-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data())) {
            m_folder = pattern;
            ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        }
    }
    ~PrivateRuntime() {
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }

  private:
    std::string m_folder;
};

const PrivateRuntime g_privateRuntime;

}  // namespace
