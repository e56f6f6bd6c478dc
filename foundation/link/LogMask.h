// Pair text as the link's log shows it: the values of password-like keys
// (a key holding "pass" or "pwd", ignoring case) are replaced by "***", so
// that no log line holds a password. Any thread.
#pragma once

#include <string>

std::string maskSecretPairs(const char* pairs);
