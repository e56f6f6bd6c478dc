/*
 * Keeps the registry tree in memory and in a text file, and decides when one must be renewed from
 * the other. The file has a header line, then a "K" line with the full path of each key, followed
 * by a "V" line for each of its values. Both read and change call refresh first, which loads the
 * file again if its identity differs from the one noted. A change also holds a lock file from
 * before that refresh until after the save, so that processes do not overwrite each other's work.
 */
#include "platform/win32/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/LastError.h"

namespace vplat {

namespace {

constexpr std::string_view kHeader = "VELMORA-REGISTRY 1";

// Bytes that would break a line, a path or the escape itself become %XX;
// 0x5C is escaped even as the trail byte of a GBK character, so that '\' in
// the file always parts key names.
std::string escape(std::string_view s) {
    // Spaces part the fields of a "V" line and so must not appear in a name: "My Key" is written
    // as "My%20Key". Bytes from 0x80 up pass unchanged.
    std::string out;
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7F || c == '%' || c == '\\') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded: "%5C" gives 5 * 16 + 12 = 92, the
        // backslash. Any other '%' is kept as it stands.
        if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string toHex(std::string_view data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Stops at the first pair that is not hex and ignores a single digit at the end, so damaged data
// gives the bytes before the damage.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

RegistryKey* ensureChild(RegistryKey& key, const std::string& name) {
    if (RegistryKey* c = key.child(name))
        return c;
    auto c = std::make_unique<RegistryKey>();
    c->name = name;
    // The pointer is taken before the move empties c. It stays valid while the map grows, as the
    // map owns the key through a unique_ptr.
    RegistryKey* raw = c.get();
    key.children.emplace(name, std::move(c));
    return raw;
}

void serialiseKey(const RegistryKey& key, const std::string& path, std::string& out) {
    // The root has an empty path and is no key of its own, so it gets no line; its children, the
    // hives, start the paths.
    if (!path.empty()) {
        out += "K " + path + "\n";
        for (const RegistryValue& v : key.values)
            out +=
                "V " + std::to_string(v.type) + " " + escape(v.name) + " " + toHex(v.data) + "\n";
    }
    for (const auto& [name, child] : key.children)
        serialiseKey(*child, path.empty() ? escape(name) : path + "\\" + escape(name), out);
}

std::string registryFile() {
    return dataFolder() + "/registry.dat";
}

}  // namespace

RegistryKey* RegistryKey::child(std::string_view n) const {
    auto it = children.find(std::string(n));
    return it == children.end() ? nullptr : it->second.get();
}

// The pointer goes into the vector and is invalid once a value is added or erased.
RegistryValue* RegistryKey::value(std::string_view n) {
    for (RegistryValue& v : values) {
        if (gbkEqualsNoCase(v.name, n))
            return &v;
    }
    return nullptr;
}

RegistryStore& RegistryStore::instance() {
    static RegistryStore* store = new RegistryStore;  // lives as long as the process
    return *store;
}

// An empty path gives the root itself; the first missing name ends the search with null.
RegistryKey* RegistryStore::find(RegistryKey& root, const RegistryPath& path) {
    RegistryKey* key = &root;
    for (const std::string& name : path) {
        key = key->child(name);
        if (!key)
            return nullptr;
    }
    return key;
}

RegistryStore::Identity RegistryStore::identityOf(const std::string& path) {
    Identity id;
    struct stat st {};
    // A file that cannot be examined gives the default identity with exists false. Two such
    // results compare equal, so a file that stays missing is not loaded again at each call.
    if (::stat(path.c_str(), &st) != 0)
        return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = static_cast<unsigned long long>(st.st_size);
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    return id;
}

void RegistryStore::refresh() {
    const std::string path = registryFile();
    // The path is compared too, since the data folder is asked for anew at each call and may have
    // changed.
    if (m_loaded && path == m_path && identityOf(path) == m_identity)
        return;
    load(path);
}

void RegistryStore::load(const std::string& path) {
    // Every pointer into the old tree is invalid from here on.
    m_root = RegistryKey{};
    m_path = path;
    // Noted before the content is read: if another process saves in between, the older identity no
    // longer matches and the next refresh reads again. Taken afterwards, it could hide that newer
    // file.
    m_identity = identityOf(path);
    m_loaded = true;
    // The hives, and the classes key that HKEY_CLASSES_ROOT stands for, always exist.
    for (const char* hive : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"})
        ensureChild(m_root, hive);
    ensureChild(*ensureChild(*m_root.child("HKEY_LOCAL_MACHINE"), "Software"), "Classes");
    std::string content;
    if (!detail::readOsFile(path, &content))
        return;
    RegistryKey* current = nullptr;
    size_t start = 0;
    bool first = true;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        const std::string_view line(content.data() + start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            if (line != kHeader)
                return;  // not ours: an empty registry rather than garbage
            continue;
        }
        if (line.rfind("K ", 0) == 0) {
            current = &m_root;
            std::string_view rest = line.substr(2);
            while (!rest.empty()) {
                const size_t sep = rest.find('\\');
                // Separators are found before the names are decoded, so an escaped backslash stays
                // part of its name. Missing parents are created on the way: "K HKEY_USERS\A%20B"
                // leads to the key "A B" under HKEY_USERS.
                current = ensureChild(*current, unescape(rest.substr(0, sep)));
                rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
            }
        } else if (line.rfind("V ", 0) == 0 && current && current != &m_root) {
            // The fields lie between the first two spaces after the type. In "V 1  6869" the
            // spaces are at 3 and 4, so the name is empty (the default value) and the data is the
            // two bytes 0x68 0x69.
            const size_t a = line.find(' ', 2);
            const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
            if (b == std::string_view::npos)
                continue;
            RegistryValue v;
            v.type = static_cast<DWORD>(
                std::strtoul(std::string(line.substr(2, a - 2)).c_str(), nullptr, 10));
            v.name = unescape(line.substr(a + 1, b - a - 1));
            v.data = fromHex(line.substr(b + 1));
            // If a name occurs twice, the first line wins, which keeps the names within a key
            // unique.
            if (!current->value(v.name))
                current->values.push_back(std::move(v));
        }
    }
}

std::string RegistryStore::serialise() const {
    std::string out(kHeader);
    out += '\n';
    serialiseKey(m_root, "", out);
    return out;
}

LONG RegistryStore::change(const std::function<LONG(RegistryKey&, bool*)>& f) {
    std::lock_guard<std::mutex> g(m_mutex);
    const std::string folder = dataFolder();
    if (!detail::makeFolders(folder))
        return ERROR_CANTWRITE;
    // The lock is on a file of its own because an atomic save may put a new file in place of
    // registry.dat, and a lock on the old one would not hold back a process that opens the new
    // one.
    const int lock =
        ::open((folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return static_cast<LONG>(win32ErrorFromErrno(errno));
    // A signal can interrupt the wait, which is then simply started again.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Must come after the file lock: a tree read earlier could lack another process's change, and
    // saving it would undo that change.
    refresh();
    bool changed = false;
    LONG result = f(m_root, &changed);
    if (result == ERROR_SUCCESS && changed) {
        if (atomicWriteOsFile(m_path, serialise())) {
            // Notes the file just written as the one in memory, so the next call does not read it
            // back.
            m_identity = identityOf(m_path);
        } else {
            // The error is fetched before load, whose own file calls could replace it. Loading
            // then brings back the tree as the file has it, without the change.
            result = static_cast<LONG>(GetLastError());
            load(m_path);
        }
    }
    ::close(lock);
    return result;
}

void RegistryStore::forget() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_loaded = false;
    m_root = RegistryKey{};
}

}  // namespace vplat
