// The stored form of a password in the client's files: the bytes sealed for
// the user (platform/crypt), written as Base64. proxy.cfg and account.xml
// store their passwords so. Any thread.
#pragma once

#include <string>
#include <string_view>

// False, with outStored cleared, when the user's key cannot be had.
bool sealPassword(std::string_view clear, std::string* outStored);

// The clear password of a stored form that sealPassword made. False, with
// outClear cleared, for any other text: an older file's own form, a value
// sealed for another user, or one changed since.
bool openSealedPassword(std::string_view stored, std::string* outClear);
