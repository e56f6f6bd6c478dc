// The system's paths (GBK, either separator, optional drive) and where they
// live on the operating system.
#pragma once

#include <string>
#include <string_view>

namespace vplat {

// The operating-system path (UTF-8, '/') of a system path: both separators
// are accepted, "X:\" maps to the folder of drive X, a relative path stays
// relative to the current directory. The folder of a drive named here is
// created when it does not exist yet, as a drive always exists on the
// platform. Any thread.
std::string osPath(std::string_view systemPath);
// The system path (GBK, '\') of an operating-system path. An absolute path
// is given on drive Z, the whole file system ("/tmp/a" gives "Z:\tmp\a"),
// so that every absolute path the system sees has a drive, as on the
// platform; a relative path stays relative.
std::string systemPath(std::string_view osPath);

// True for a path that starts with a separator or a drive.
bool isAbsolutePath(std::string_view systemPath);

// The folder that stands for drive letter d (UTF-8). Drive Z is the root of
// the file system ("/"); every other drive is by default the folder
// drive_<d> in the layer's data folder (Folders.h), where tests point it.
std::string driveRoot(char d);
// An empty folder restores the default.
void setDriveRootForTesting(char d, const std::string& osFolder);
// Forgets every drive folder set for testing.
void clearDriveRootsForTesting();

}  // namespace vplat
