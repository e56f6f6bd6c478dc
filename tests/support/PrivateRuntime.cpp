// Every test process, and what it starts, gets folders of its own, removed
// when it ends: a runtime folder, since tests running side by side would
// otherwise find each other's windows and receive each other's broadcasts,
// as all windows of one user do; and the temporary folder, so that what a
// fixture keeps for the whole process goes with it.
#include <sys/stat.h>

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
        if (ec || !::mkdtemp(pattern.data()))
            return;
        m_root = pattern;
        const std::string run = m_root + "/run";
        const std::string tmp = m_root + "/tmp";
        if (::mkdir(run.c_str(), 0700) == 0)
            ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        if (::mkdir(tmp.c_str(), 0700) == 0)
            ::setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~PrivateRuntime() {
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }

  private:
    std::string m_root;
};

const PrivateRuntime g_privateRuntime;

}  // namespace
