// One open registry key, closed when the object goes.
#pragma once

#include "platform/win32/Registry.h"

class CRegistryKey {
  public:
    explicit CRegistryKey(HKEY root) : m_key(root), m_owned(false) {}
    ~CRegistryKey() { Close(); }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens (creating when missing) the subkey of the held key with full
    // access and holds it instead; false when it cannot be had.
    bool Open(const char* subKey);
    // A string value with its terminating zero; true on success.
    bool SetString(const char* name, const char* text);
    void Close();

  private:
    HKEY m_key;
    bool m_owned;
};
