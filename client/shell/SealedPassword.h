// The stored form of a password in the client's files: the bytes sealed for
// the user (platform/crypt), written as Base64. proxy.cfg and account.xml
// store their passwords so. Any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// False, with outStored cleared, when the user's key cannot be had.
bool sealPassword(std::string_view clear, std::string* outStored);

// The clear password of a stored form that sealPassword made. False, with
// outClear cleared, for any other text: an older file's own form, a value
// sealed for another user, or one changed since.
bool openSealedPassword(std::string_view stored, std::string* outClear);

// What a stored value is. Sealed values that do not open (sealed for another
// user or machine, or under a key file that has been replaced) are Unopenable:
// they are no password, and they are never taken for an older file's form.
enum class StoredPassword { Opened, Legacy, Unopenable };
// Opened: outClear is the password. Legacy: outClear is stored as it stands
// (an older file's form). Unopenable: outClear is "".
StoredPassword openStoredPassword(std::string_view stored, std::string* outClear);

// How the user is told about a password that does not open or cannot be
// sealed. The window layer brings the message box; until one is set the text
// goes to the log. Any thread.
using PasswordNoticeFn = std::function<void(const char* text)>;
void setPasswordNotice(PasswordNoticeFn show);
void tellPasswordNotice(const char* text);

// The texts of those notices.
inline constexpr const char* kAccountPasswordLost =
    "账户中保存的密码无法在本机打开，请重新输入密码。";
inline constexpr const char* kProxyPasswordLost = "代理服务器的密码无法在本机打开，请重新输入。";
inline constexpr const char* kPasswordNotSealed = "密码未能保存：本机的用户密钥文件无法使用。";
