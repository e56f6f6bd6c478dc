// User-bound protection of small secrets (the proxy password). What one user
// protects only that user can turn back: the bytes are sealed with a key that
// lives in a file only the user can read. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace vplat {

// Seals clear into outProtected (binary, 32 bytes longer than clear). False,
// with outProtected cleared, when the user's key cannot be read or made.
bool protectForUser(std::string_view clear, std::string* outProtected);

// Opens what protectForUser sealed. False, with outClear cleared, for bytes
// that were not sealed by this layer, were changed afterwards, were sealed
// with another user's key, or when the key cannot be read.
bool unprotectForUser(std::string_view protectedBytes, std::string* outClear);

// The bytes have the sealed form's head, whether or not they open here (a
// value sealed for another user or under a replaced key file).
bool looksProtectedForUser(std::string_view bytes);

// The folder of the key file (operating-system path). By default the
// platform's data folder (vplat::dataFolder, ~/.local/share/velmora).
std::string cryptKeyFolder();
// "" restores the default. The key is read again at the next use.
void setCryptKeyFolder(const std::string& osFolder);

}  // namespace vplat
