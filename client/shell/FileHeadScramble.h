// The file-head scramble that the printer tool applies to a handed-over file
// and that the seal images carry on disk: the first 1024 bytes (all of a
// shorter file) exclusive-or the 10-letter key (KeySettings::fileHeadKey)
// repeated from the file's first byte. Its own inverse.
#pragma once

// Toggles the head of the file in place; the file keeps its length. False
// when the file cannot be opened (it is then unchanged) or when reading or
// writing the head fails. Prints "read len=[%d]" and "write len=[%d]" lines
// to the standard output. One source for the client and the printer tool.
bool unscrambleFileHead(const char* path);

// The same for a regular file only, opened without following a link: the
// form for a path that comes from outside the process (a command line).
bool unscrambleRegularFileHead(const char* path);
