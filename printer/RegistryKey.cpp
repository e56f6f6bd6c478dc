#include "printer/RegistryKey.h"

#include <cstring>

bool CRegistryKey::Open(const char* subKey) {
    HKEY opened = nullptr;
    if (RegCreateKeyExA(m_key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS)
        return false;
    Close();
    m_key = opened;
    m_owned = true;
    return true;
}

bool CRegistryKey::SetString(const char* name, const char* text) {
    return RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

void CRegistryKey::Close() {
    if (m_owned)
        RegCloseKey(m_key);
    m_owned = false;
}
