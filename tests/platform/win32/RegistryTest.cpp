/*
 * Checks the registry calls against a store kept in a file under the test root. The tests create
 * or open a key, set and query values through its handle, and close it. Reloading the store
 * between steps shows what was really saved, and a child process writing to the same root shows
 * that an open handle sees outside changes. Key and value names match without regard to case, and
 * each handle carries the access it was opened with.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/Files.h"
#include "platform/win32/Process.h"
#include "platform/win32/Registry.h"
#include "tests/platform/win32/ChildProgram.h"
#include "tests/platform/win32/TempRoot.h"

namespace {

namespace fs = std::filesystem;

const char kSettings[] = "Software\\VELMORA\\Velmora\\Settings";

// Gives an empty string for a failed query as well as for an empty value; a caller that must tell
// them apart passes status.
std::string queryString(HKEY key, const char* name, LSTATUS* status = nullptr) {
    char buf[256] = {};
    DWORD size = sizeof buf;
    DWORD type = 0;
    const LSTATUS r =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    if (status)
        *status = r;
    return r == ERROR_SUCCESS ? std::string(buf) : std::string();
}

LSTATUS setString(HKEY key, const char* name, const char* text) {
    // The stored size includes the closing zero, so the text can be read back as a C string.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
}

TEST(RegistryTest, ValuesPersistAcrossAReload) {
    TempRoot root;
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettings, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const DWORD theme = 2;
    EXPECT_EQ(RegSetValueExA(key, "Theme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&theme),
                             sizeof theme),
              ERROR_SUCCESS);
    EXPECT_EQ(setString(key, "ButtonText", "网络传真"), ERROR_SUCCESS);
    // These bytes would upset a text file if stored as they are: a zero, a backslash, a line feed,
    // a percent sign and a byte outside ASCII. All six must come back unchanged.
    const BYTE layout[] = {0, 1, '\\', '\n', '%', 0xFF};
    // A backslash in a value name is an ordinary character; it separates parts in key paths alone.
    EXPECT_EQ(RegSetValueExA(key, "Bar\\Layout 1", 0, REG_BINARY, layout, sizeof layout),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(fs::path(root.os()) / "registry.dat"));

    // Drops what is held in memory, so the checks below see what the file holds.
    vplat::reloadRegistryForTesting();
    // The path differs from the one created in case and by a final backslash, and still leads to
    // the same key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\velmora\\VELMORA\\settings\\", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(
        RegQueryValueExA(key, "theme", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(queryString(key, "BUTTONTEXT"), "网络传真");
    BYTE back[16];
    size = sizeof back;
    EXPECT_EQ(RegQueryValueExA(key, "bar\\layout 1", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(back, back + size), std::vector<BYTE>(layout, layout + 6));
    RegCloseKey(key);

    // Creating a key that exists opens it; the disposition tells which of the two happened.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_READ, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
}

TEST(RegistryTest, ErrorsSizesAndAccess) {
    TempRoot root;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Missing", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // A leading backslash is refused, while a trailing one was accepted in the test above.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "\\Software", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.tif", &key), ERROR_SUCCESS);
    // A null name means the key's default value, and the queries below reach the same value with
    // an empty name.
    EXPECT_EQ(setString(key, nullptr, "TIFImage.Document"), ERROR_SUCCESS);
    LSTATUS status = 0;
    EXPECT_EQ(queryString(key, "missing", &status), "");
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);

    DWORD size = 0;
    // With no data buffer the call just reports the size: 17 characters and the zero make 18.
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 18u);
    BYTE small[4];
    size = sizeof small;
    // A buffer that is too small also gets the full size back, so a caller can allocate 18 bytes
    // and ask again.
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 18u);
    RegCloseKey(key);

    // The classes root is the machine's Software\Classes.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".TIF", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(queryString(key, nullptr), "TIFImage.Document");
    EXPECT_EQ(setString(key, "x", "y"), ERROR_ACCESS_DENIED);  // opened for reading
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // The key still has .tif below it, and a key with subkeys is not deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Classes"), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".tif", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, ""), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, ""), ERROR_FILE_NOT_FOUND);
    // Deleting works while a handle to the key is open. The handle then answers ERROR_KEY_DELETED
    // but still has to be closed.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ".tif"), ERROR_SUCCESS);
    EXPECT_EQ(setString(key, "x", "y"), ERROR_KEY_DELETED);
    RegCloseKey(key);
}

TEST(RegistryTest, EnumeratesKeysByNameAndValuesInOrder) {
    TempRoot root;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\E", &key), ERROR_SUCCESS);
    for (const char* sub : {"b", "C", "a"}) {
        HKEY s = nullptr;
        ASSERT_EQ(RegCreateKeyA(key, sub, &s), ERROR_SUCCESS);
        RegCloseKey(s);
    }
    // "Z" names the same value as "z": it replaces the data but keeps the first spelling and
    // place, which gives z=Z ahead of y=y.
    for (const char* v : {"z", "y", "Z"}) setString(key, v, v);
    std::vector<std::string> names;
    char name[8];
    for (DWORD i = 0;; ++i) {
        // The length goes in as the buffer size and comes out as the name length without its zero,
        // so it has to be set again on each turn.
        DWORD n = sizeof name;
        if (RegEnumKeyExA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        EXPECT_EQ(n, std::strlen(name));
        names.push_back(name);
    }
    // Sorted without regard to case; in plain byte order "C" would come before "a".
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "C"}));
    names.clear();
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name;
        char data[8];
        DWORD dataSize = sizeof data;
        if (RegEnumValueA(key, i, name, &n, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                          &dataSize) != ERROR_SUCCESS)
            break;
        names.push_back(std::string(name) + "=" + data);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"z=Z", "y=y"}));  // one value per name
    // One byte has room for the closing zero alone, so even a name of one letter does not fit.
    DWORD n = 1;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\E"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST(RegistryTest, ChangeOfAnotherProcessIsSeen) {
    TempRoot root;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Shared", &key), ERROR_SUCCESS);
    EXPECT_EQ(setString(key, nullptr, "mine"), ERROR_SUCCESS);
    DWORD code = 99;
    ASSERT_TRUE(vplat::startProcess(
        childProgram(), {"regset", root.os(), "Software\\Shared", "theirs"}, true, &code));
    EXPECT_EQ(code, 0u);
    // Read through the handle opened before the child ran: the value is the child's, without
    // reopening the key or reloading by hand.
    EXPECT_EQ(queryString(key, ""), "theirs");
    RegCloseKey(key);
}

TEST(RegistryTest, FailedSaveKeepsTheOldValue) {
    TempRoot root;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\F", &key), ERROR_SUCCESS);
    EXPECT_EQ(setString(key, "v", "old"), ERROR_SUCCESS);
    vplat::failFileStepForTesting(2);
    EXPECT_EQ(setString(key, "v", "new"), ERROR_DISK_FULL);
    vplat::failFileStepForTesting(0);
    // The first query shows that the failed write did not change the value for this process, and
    // the one after the reload that the file kept it too. The key handle stays usable across the
    // reload.
    EXPECT_EQ(queryString(key, "v"), "old");
    vplat::reloadRegistryForTesting();
    EXPECT_EQ(queryString(key, "v"), "old");
    RegCloseKey(key);
}

}  // namespace
