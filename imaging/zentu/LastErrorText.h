// Zentu's one error text (256 bytes, NUL-terminated, at most 255 characters).
// Unguarded: calls into Zentu do not overlap, as the client calls it from one
// thread at a time.
#pragma once

namespace zentu {

// The buffer itself; what ZTUGetLastErrorInfo hands out.
char* lastErrorText();
// Empties the text (the entry step of most exports).
void clearLastError();
// Copies text (NULL counts as empty), cut to 255 bytes without splitting a
// double-byte character.
void setLastError(const char* text);

}  // namespace zentu
