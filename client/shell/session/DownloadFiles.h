// The local side of fetching a file from the server into a mailbox folder:
// the bare name a remote name may use, a final name no other file holds, the
// temporary ".download" name and the move to the final name. Paths are the
// system's (backslashes). Any thread.
#pragma once

#include <string>
#include <string_view>

namespace session {

// What follows the last '/', '\' or ':' of a server's file name (never cut
// inside a double-byte character); false for "", "." and "..", which would
// leave the folder or name it.
bool bareFileName(std::string_view remote, std::string* name);

// name when folder holds no file of that name nor its ".download" file, else
// "stem(2).ext", "stem(3).ext", ... for the first that is free.
std::string freeFileName(const std::string& folder, const std::string& name);

// The temporary name of a download into finalPath.
std::string temporaryPath(const std::string& finalPath);

// Removes a file left from an earlier attempt; true when none is left.
bool removeLeftover(const std::string& path);

// Moves a finished download to its final name, which must not be taken; false
// (the temporary file removed) when the move failed.
bool moveDownloaded(const std::string& tempPath, const std::string& finalPath);

bool fileExists(const std::string& path);
// Creates folder (one level) when it does not exist; true when it exists then.
bool ensureFolder(const std::string& folder);

}  // namespace session
