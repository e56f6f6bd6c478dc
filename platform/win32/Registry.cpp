/*
 * Answers registry calls by turning a handle into a key path and running a small function on the
 * tree that RegistryStore holds. Opening or creating a key puts its path and access in g_keys
 * under a new id, and that id is the handle. Later calls copy the entry out with resolve and look
 * the path up again, so a handle holds no pointer into a tree that may be reloaded between two
 * calls. Lookups go through the store's read; alterations go through its change, which saves the
 * file once the callback reports a change.
 */
#include "platform/win32/Registry.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/win32/RegistryStore.h"

namespace vplat {

namespace {

// What a handle stands for. The path starts at a hive name, so it can be looked up from the root
// of whichever tree is loaded; if the key has gone by then, readKey and changeKey give
// ERROR_KEY_DELETED.
struct OpenKey {
    RegistryPath path;
    REGSAM access = 0;
};

// Guards g_keys and g_nextKey. It is released before the store's own lock is taken, so the two are
// not nested and cannot deadlock.
std::mutex g_keysMutex;
std::map<uintptr_t, OpenKey> g_keys;
// Ids go up by 4 (0x1000, 0x1004, 0x1008) and a closed one is not handed out again, so a stale
// handle is not found instead of naming another key.
uintptr_t g_nextKey = 0x1000;

constexpr REGSAM kAllAccess = KEY_ALL_ACCESS;

// Gives a copy of the entry, so the caller can go on using it after the lock is released, even if
// another thread closes the handle meanwhile. The predefined hives need no entry and carry full
// access.
std::optional<OpenKey> resolve(HKEY key) {
    if (key == HKEY_CURRENT_USER)
        return OpenKey{{"HKEY_CURRENT_USER"}, kAllAccess};
    if (key == HKEY_LOCAL_MACHINE)
        return OpenKey{{"HKEY_LOCAL_MACHINE"}, kAllAccess};
    if (key == HKEY_USERS)
        return OpenKey{{"HKEY_USERS"}, kAllAccess};
    // An alias: a subkey "X" opened here has the same path as
    // HKEY_LOCAL_MACHINE\Software\Classes\X, so both routes reach one key.
    if (key == HKEY_CLASSES_ROOT)
        return OpenKey{{"HKEY_LOCAL_MACHINE", "Software", "Classes"}, kAllAccess};
    std::lock_guard<std::mutex> g(g_keysMutex);
    auto it = g_keys.find(reinterpret_cast<uintptr_t>(key));
    if (it == g_keys.end())
        return std::nullopt;
    return it->second;
}

HKEY addKey(RegistryPath path, REGSAM access) {
    // MAXIMUM_ALLOWED is a request and not a right that the later checks test for, so it is
    // widened here to the full set of rights.
    if (access & MAXIMUM_ALLOWED)
        access |= kAllAccess;
    std::lock_guard<std::mutex> g(g_keysMutex);
    const uintptr_t id = g_nextKey;
    g_nextKey += 4;
    g_keys.emplace(id, OpenKey{std::move(path), access});
    return reinterpret_cast<HKEY>(id);
}

// The key names of a subkey path; a trail byte 0x5C of a double-byte
// character is no separator. Empty parts are dropped.
std::vector<std::string> splitKeyPath(std::string_view s) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Both bytes are taken together, so the pair 0x81 0x5C stays in the name. A lead byte that
        // ends the text has no partner and is added by itself.
        if (isGbkLeadByte(c) && i + 1 < s.size()) {
            part += s[i];
            part += s[++i];
        } else if (c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            // The string was perhaps moved from, which leaves its content unspecified; clearing it
            // makes it a valid empty start for the next name. "Software\\App\" with a doubled and
            // a trailing separator thus gives just "Software" and "App".
            part.clear();
        } else {
            part += s[i];
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

RegistryPath joined(const RegistryPath& base, const std::vector<std::string>& parts) {
    RegistryPath path = base;
    path.insert(path.end(), parts.begin(), parts.end());
    return path;
}

// Copies bytes into a caller's buffer of *size bytes, the registry's way.
LSTATUS copyData(std::string_view bytes, LPBYTE data, LPDWORD size) {
    // With neither buffer nor size the caller asks only whether the value exists, or for its type.
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // Nothing is copied in part: with 10 bytes stored and room for 4, *size becomes 10 and the
    // buffer stays as it was, so the caller can allocate and ask again.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name into a buffer of *size characters with its zero; *size
// becomes the name's length.
LSTATUS copyName(const std::string& n, LPSTR name, LPDWORD size) {
    if (!name || !size)
        return ERROR_INVALID_PARAMETER;
    // Room for the ending zero counts on the way in but not on the way out: "Run" needs *size of
    // at least 4 and sets it to 3. When the buffer is too short, *size is left alone, unlike in
    // copyData.
    if (*size < n.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(name, n.c_str(), n.size() + 1);
    *size = static_cast<DWORD>(n.size());
    return ERROR_SUCCESS;
}

bool isString(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The bytes as a caller sees them; the stored data is not altered. A REG_SZ stored as the 2 bytes
// "hi" is reported as 3 bytes, and an empty one as a single zero. Other types come back exactly as
// stored.
std::string valueBytes(const RegistryValue& v) {
    std::string bytes = v.data;
    if (isString(v.type) && (bytes.empty() || bytes.back() != '\0'))
        bytes += '\0';
    return bytes;
}

// The checks that opening and creating share: the result cleared, the
// parent handle and the subkey path read.
LSTATUS beginOpen(HKEY key, LPCSTR subKey, PHKEY result, OpenKey* parent,
                  std::vector<std::string>* parts) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const auto k = resolve(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (subKey && subKey[0] == '\\')
        return ERROR_BAD_PATHNAME;
    *parent = *k;
    *parts = splitKeyPath(subKey ? subKey : "");
    return ERROR_SUCCESS;
}

// Runs f on the key that an open handle names, once the handle and its
// access are checked: readKey on the tree as it is, changeKey to change it.
template <class F>
LSTATUS readKey(HKEY key, REGSAM needed, F&& f) {
    const auto k = resolve(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    // Every needed bit must be present. A key opened with KEY_READ (0x20019) lacks KEY_SET_VALUE
    // (0x0002), so changeKey refuses it.
    if ((k->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // f runs while the store's lock is held, and that mutex is not recursive: f must not make
    // another registry call, nor keep a pointer to the key after it returns.
    return RegistryStore::instance().read([&](RegistryKey& root) {
        RegistryKey* target = RegistryStore::find(root, k->path);
        return target ? f(*target) : static_cast<LONG>(ERROR_KEY_DELETED);
    });
}

LSTATUS changeKey(HKEY key, REGSAM needed,
                  const std::function<LONG(RegistryKey& target, bool* changed)>& f) {
    const auto k = resolve(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if ((k->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // f must set *changed when it alters the tree, or the change stays in memory without being
    // saved. It should return an error only before it has altered anything, since change rolls
    // back only after a failed save.
    return RegistryStore::instance().change([&](RegistryKey& root, bool* changed) {
        RegistryKey* target = RegistryStore::find(root, k->path);
        return target ? f(*target, changed) : static_cast<LONG>(ERROR_KEY_DELETED);
    });
}

}  // namespace

// Open handles survive this, as they are looked up by path in the tree that is read next.
void reloadRegistryForTesting() {
    RegistryStore::instance().forget();
}

}  // namespace vplat

using vplat::RegistryKey;
using vplat::RegistryStore;

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    vplat::OpenKey parent;
    std::vector<std::string> parts;
    if (const LSTATUS r = vplat::beginOpen(key, subKey, result, &parent, &parts);
        r != ERROR_SUCCESS)
        return r;
    // The right is needed whenever a subkey path is given, even if that key turns out to exist;
    // with an empty path nothing can be created.
    if (!parts.empty() && !(parent.access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    bool created = false;
    const LONG r = RegistryStore::instance().change([&](RegistryKey& root, bool* changed) {
        RegistryKey* k = RegistryStore::find(root, parent.path);
        if (!k)
            return static_cast<LONG>(ERROR_KEY_DELETED);
        // Walks down one name at a time and adds what is missing. For "A\B\C" with only A present,
        // B and C are created and the whole path is saved once. An existing key keeps the spelling
        // it was created with.
        for (const std::string& name : parts) {
            RegistryKey* c = k->child(name);
            if (!c) {
                auto fresh = std::make_unique<RegistryKey>();
                fresh->name = name;
                c = fresh.get();
                k->children.emplace(name, std::move(fresh));
                created = true;
            }
            k = c;
        }
        *changed = created;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
    // The handle is made only after the save succeeded, so a failed save leaves *result null and
    // no entry in g_keys.
    if (r != ERROR_SUCCESS)
        return r;
    *result = vplat::addKey(vplat::joined(parent.path, parts), access);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    return RegCreateKeyExA(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED,
                           nullptr, result, nullptr);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    vplat::OpenKey parent;
    std::vector<std::string> parts;
    if (const LSTATUS r = vplat::beginOpen(key, subKey, result, &parent, &parts);
        r != ERROR_SUCCESS)
        return r;
    const vplat::RegistryPath path = vplat::joined(parent.path, parts);
    // Only the existence is tested under the lock; the pointer found is not kept. If the key is
    // deleted right afterwards, the handle is still given out and its later use reports that.
    const bool found = RegistryStore::instance().read(
        [&](RegistryKey& root) { return RegistryStore::find(root, path) != nullptr; });
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    *result = vplat::addKey(path, access);
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    return RegOpenKeyExA(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

LSTATUS RegCloseKey(HKEY key) {
    // The predefined handles have no entry in g_keys, so closing them succeeds without effect and
    // they stay usable.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
        key == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> g(vplat::g_keysMutex);
    return vplat::g_keys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS
                                                                 : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    const std::string valueName = name ? name : "";
    // The bytes are copied before the store is entered. A null data pointer is accepted only with
    // size 0 and stores an empty value.
    const std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return vplat::changeKey(key, KEY_SET_VALUE, [&](RegistryKey& target, bool* changed) {
        // Setting the same type and bytes again leaves *changed false, which spares a write of the
        // file. A replaced value keeps its place in the list and the spelling of its name.
        if (vplat::RegistryValue* v = target.value(valueName)) {
            *changed = v->type != type || v->data != bytes;
            v->type = type;
            v->data = bytes;
        } else {
            target.values.push_back({valueName, type, bytes});
            *changed = true;
        }
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    const std::string valueName = name ? name : "";
    return vplat::readKey(key, KEY_QUERY_VALUE, [&](RegistryKey& target) {
        const vplat::RegistryValue* v = target.value(valueName);
        if (!v)
            return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        // Set before the data is copied, so the caller learns the type even when the buffer turns
        // out too short.
        if (type)
            *type = v->type;
        return vplat::copyData(vplat::valueBytes(*v), data, size);
    });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) {
    const std::string valueName = name ? name : "";
    return vplat::changeKey(key, KEY_SET_VALUE, [&](RegistryKey& target, bool* changed) {
        for (auto it = target.values.begin(); it != target.values.end(); ++it) {
            if (vplat::gbkEqualsNoCase(it->name, valueName)) {
                // Erasing makes the iterator invalid, so the loop is left at once; names are
                // unique within a key, so there is no second match to look for.
                target.values.erase(it);
                *changed = true;
                return static_cast<LONG>(ERROR_SUCCESS);
            }
        }
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    const auto k = vplat::resolve(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    const std::vector<std::string> parts = vplat::splitKeyPath(subKey ? subKey : "");
    // An empty path would name the handle's own key, which cannot be deleted through itself.
    if (parts.empty())
        return ERROR_INVALID_PARAMETER;
    // Splits off the last name, because a key is removed from its parent's map: for "A\B" the
    // parent is A below the handle's key and "B" is the entry to erase.
    const vplat::RegistryPath parentPath(
        vplat::joined(k->path, std::vector<std::string>(parts.begin(), parts.end() - 1)));
    return RegistryStore::instance().change([&](RegistryKey& root, bool* changed) {
        RegistryKey* parent = RegistryStore::find(root, parentPath);
        RegistryKey* target = parent ? parent->child(parts.back()) : nullptr;
        if (!target)
            return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        if (!target->children.empty())
            return static_cast<LONG>(ERROR_ACCESS_DENIED);
        // The map compares names without case, so this finds the entry that child found. It also
        // destroys the key with its values, and target must not be used afterwards.
        parent->children.erase(parts.back());
        *changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR className,
                      LPDWORD classSize, FILETIME* lastWriteTime) {
    return vplat::readKey(key, KEY_ENUMERATE_SUB_KEYS, [&](RegistryKey& target) {
        if (index >= target.children.size())
            return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
        auto it = target.children.begin();
        // The index is a position in the sorted map at this moment. Deleting key 0 moves the next
        // key to index 0, so a caller that deletes while counting upwards would skip keys.
        std::advance(it, index);
        // Classes and write times are not stored, so they are reported as empty and zero, even if
        // the name then does not fit.
        if (className && classSize && *classSize > 0)
            className[0] = '\0';
        if (classSize)
            *classSize = 0;
        if (lastWriteTime)
            *lastWriteTime = FILETIME{0, 0};
        return vplat::copyName(it->second->name, name, nameSize);
    });
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize) {
    return vplat::readKey(key, KEY_QUERY_VALUE, [&](RegistryKey& target) {
        if (index >= target.values.size())
            return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
        const vplat::RegistryValue& v = target.values[index];
        // Once the name fits, *nameSize holds its length without the zero, so a caller must set it
        // to the buffer's size again before the next call, also when the data was too short.
        const LONG r = vplat::copyName(v.name, name, nameSize);
        if (r != ERROR_SUCCESS)
            return r;
        if (type)
            *type = v.type;
        return vplat::copyData(vplat::valueBytes(v), data, dataSize);
    });
}
