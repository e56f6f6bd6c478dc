// The system's paths (GBK, either separator, optional drive) and where they
// live on the operating system.
#pragma once

#include <string>
#include <string_view>

namespace vplat {

// The operating-system path (UTF-8, '/') of a system path: both separators
// are accepted, "X:\" maps to the folder of drive X, a relative path stays
// relative to the current directory.
std::string osPath(std::string_view systemPath);
// The system path (GBK) of an operating-system path.
std::string systemPath(std::string_view osPath);

// True for a path that starts with a separator or a drive.
bool isAbsolutePath(std::string_view systemPath);

// The folder that stands for drive letter d (UTF-8). By default
// $XDG_DATA_HOME/velmora/drive_<d>; tests point it elsewhere.
std::string driveRoot(char d);
void setDriveRootForTesting(char d, const std::string& osFolder);

}  // namespace vplat
