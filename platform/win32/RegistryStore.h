// The tree behind the registry calls, kept in one file in the layer's data
// folder (Folders.h) and shared by every process of the user: each change
// is made under a file lock on the newest tree and saved at once
// (atomically); each read first picks up a file another process saved.
// Layer-internal: the system uses Registry.h.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Gbk.h"
#include "platform/win32/Types.h"

namespace vplat {

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return gbkCompareNoCase(a, b) < 0;
    }
};

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::string data;
};

struct RegistryKey {
    std::string name;
    std::map<std::string, std::unique_ptr<RegistryKey>, NoCaseLess> children;
    std::vector<RegistryValue> values;  // in the order they were first set

    RegistryKey* child(std::string_view n) const;
    RegistryValue* value(std::string_view n);
};

// Key paths are lists of key names from a hive name down
// ({"HKEY_CURRENT_USER", "Software", "VELMORA"}).
using RegistryPath = std::vector<std::string>;

class RegistryStore {
  public:
    // The process's store. Any thread.
    static RegistryStore& instance();

    // Runs read on the newest tree, under the store's lock.
    template <class F>
    auto read(F&& f) {
        std::lock_guard<std::mutex> g(m_mutex);
        refresh();
        return f(m_root);
    }
    // Runs change on the newest tree under the store's lock and the file
    // lock; when it returns ERROR_SUCCESS and changed the tree (*changed),
    // saves the file. A failed save drops the change and gives its error.
    LONG change(const std::function<LONG(RegistryKey& root, bool* changed)>& f);

    // Forgets the tree; the next call reads the file again.
    void forget();

    static RegistryKey* find(RegistryKey& root, const RegistryPath& path);

  private:
    RegistryStore() = default;
    void refresh();
    void load(const std::string& path);
    std::string serialise() const;

    std::mutex m_mutex;
    RegistryKey m_root;
    std::string m_path;  // of the file the tree was read from
    struct Identity {
        unsigned long long dev = 0, ino = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0;
        bool exists = false;
        bool operator==(const Identity&) const = default;
    } m_identity;
    bool m_loaded = false;

    static Identity identityOf(const std::string& path);
};

}  // namespace vplat
