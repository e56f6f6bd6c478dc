// The registry, with the platform's names and results: keys under the hives
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS and HKEY_CLASSES_ROOT
// (HKEY_LOCAL_MACHINE\Software\Classes), key and value names compared
// ignoring the case of ASCII letters, values kept as bytes with their type.
// The tree is one file of the user's (RegistryStore.h), so the machine hive
// is per user too. The calls return their error instead of setting the last
// error. Access rights asked for when opening are kept (a key opened for
// reading cannot be written); volatile keys are kept like the others.
// Any thread.
#pragma once

#include "platform/win32/LastError.h"
#include "platform/win32/Types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE 0x20019u
#define KEY_ALL_ACCESS 0xF003Fu
#define MAXIMUM_ALLOWED 0x02000000u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_OPTION_VOLATILE 1u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// Opens or creates subKey and every key above it (NULL or "" opens key
// itself again); *disposition tells which. A leading backslash gives
// ERROR_BAD_PATHNAME.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                        REGSAM access, LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// ERROR_FILE_NOT_FOUND for a missing key (*result NULL).
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
// name NULL or "" is the key's default value.
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
// data NULL asks for the size only; a short buffer gives ERROR_MORE_DATA and
// the size needed. A string stored without its zero comes back with one.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);
// Only a key without subkeys (else ERROR_ACCESS_DENIED).
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Subkeys in the order of their names ignoring case; ERROR_NO_MORE_ITEMS
// past the last. *nameSize is the buffer's size in, the name's length out.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                      LPSTR className, LPDWORD classSize, FILETIME* lastWriteTime);
// Values in the order they were first set.
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize);

namespace vplat {
// Forgets the tree held in memory; the next call reads the file again.
void reloadRegistryForTesting();
}  // namespace vplat
