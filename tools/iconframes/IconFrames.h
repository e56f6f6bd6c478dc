// The animated icons of the outbox sender and the receive dialog: 32 frames
// each, 64 by 64 pixels, a fax sheet with an arrow that leaves it (sending)
// or comes into it (receiving). The dialogs load them from
// resource\sendicon\%d.ico and resource\rcvicon\%d.ico beside the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iconframes {

enum class Kind { Send, Receive };

constexpr int kFrames = 32;
constexpr int kSize = 64;

// The folder name under resource: "sendicon" or "rcvicon".
const char* folderName(Kind kind);
// Frame index (1 to kFrames) as an .ico file: one 32-bit entry with alpha.
std::vector<uint8_t> iconFile(Kind kind, int index);
// Writes <root>/sendicon/1.ico ... and <root>/rcvicon/1.ico ..., creating
// the folders; false when a file cannot be written.
bool writeAll(const std::string& root);

}  // namespace iconframes
