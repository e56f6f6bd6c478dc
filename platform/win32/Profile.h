// Profile files (".ini"), with the platform's names and results. Sections and
// keys are compared ignoring the case of ASCII letters; an empty value
// ("key=") is a value, and only a missing key or file gives the default. A
// file named without a folder lives in the Windows folder (Folders.h). The
// content keeps its GBK bytes; every write saves the whole file atomically
// and keeps the rest of it (comments, order, line ends) as it was.
// Any thread; writes of one process are serialised.
#pragma once

#include "platform/win32/Types.h"

// The value with surrounding blanks and one pair of enclosing quotes removed,
// cut to size - 1 bytes (never inside a double-byte character); the result
// is the number of bytes copied. A missing key copies the default (NULL as
// "", trailing blanks removed) with the last error ERROR_FILE_NOT_FOUND.
// section NULL lists the section names, key NULL the keys of the section,
// each ended by a zero and the list by a second one (a cut list gives
// size - 2).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName);
// The value's leading number (decimal, or hexadecimal after "0x"; a '-'
// gives the negative as unsigned); a missing key or an empty value gives the
// default, other text 0.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Sets key=value in the section, creating the section and the file when
// missing. value NULL removes the key, key NULL the whole section. FALSE with
// the last error when the file cannot be saved.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The same on win.ini in the Windows folder.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);
