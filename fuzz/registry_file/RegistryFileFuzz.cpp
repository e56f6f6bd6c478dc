// The registry's file as another process of the user may have left it: read,
// every key and value listed, one value set (which saves the file) and read
// back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Registry.h"

namespace {

// Lists a key's values, then descends into its subkeys. Results other than ERROR_NO_MORE_ITEMS do
// not end a loop: the next index is tried, so the limit of 64 stops a key that keeps failing.
void list(HKEY key, int depth) {
    for (DWORD i = 0; i < 64; ++i) {
        char name[32];
        // Set afresh on each pass, because the call overwrites it with the length of the name it
        // returned.
        DWORD nameSize = sizeof name;
        BYTE data[24];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LSTATUS r = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
    }
    // The roots come in at depth 0, so a key at depth 6 still has its values listed but its
    // subkeys are not opened.
    for (DWORD i = 0; i < 64 && depth < 6; ++i) {
        char name[32];
        DWORD nameSize = sizeof name;
        const LSTATUS r =
            RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        HKEY child = nullptr;
        if (r == ERROR_SUCCESS && RegOpenKeyExA(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            list(child, depth + 1);
            RegCloseKey(child);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool folders = [] {
        vplat::setFoldersForTesting(fuzzsupport::scratchFolder());
        return true;
    }();
    (void)folders;
    fuzzsupport::writeFile("registry-input", data, size);
    const std::string file = vplat::dataFolder() + "/registry.dat";
    std::rename((fuzzsupport::scratchFolder() + "/registry-input").c_str(), file.c_str());
    // One process runs many inputs, so what was read for the previous one must be replaced before
    // the listing.
    vplat::reloadRegistryForTesting();
    list(HKEY_CURRENT_USER, 0);
    list(HKEY_LOCAL_MACHINE, 0);
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\VELMORA\\Velmora\\Settings", &key) !=
        ERROR_SUCCESS)
        return 0;
    // Four bytes above 0x7F; sizeof value is 5, so the terminating zero is stored with them.
    const char value[] = "\xb2\xe2\xca\xd4";
    if (RegSetValueExA(key, "Fuzz", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       sizeof value) == ERROR_SUCCESS) {
        // The key stays open across the reload, so the query below also relies on the handle
        // outliving it.
        vplat::reloadRegistryForTesting();  // read the saved file again
        char back[16] = {};
        DWORD backSize = sizeof back;
        DWORD type = 0;
        if (RegQueryValueExA(key, "Fuzz", nullptr, &type, reinterpret_cast<BYTE*>(back),
                             &backSize) != ERROR_SUCCESS ||
            std::strcmp(back, value) != 0)
            std::abort();  // a saved value must read back
    }
    RegCloseKey(key);
    return 0;
}
