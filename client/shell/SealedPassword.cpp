/*
 * Converts passwords between clear text and Base64 of bytes sealed for the user, and passes
 * notices to a replaceable function or the log.
 */
#include "client/shell/SealedPassword.h"

#include <mutex>

#include "foundation/core/Base64.h"
#include "foundation/core/Log.h"
#include "platform/crypt/UserProtect.h"

namespace {

std::mutex g_noticeMutex;
PasswordNoticeFn g_notice;

}  // namespace

bool sealPassword(std::string_view clear, std::string* outStored) {
    outStored->clear();
    std::string sealed;
    if (!vplat::protectForUser(clear, &sealed))
        return false;
    *outStored = base64Encode(sealed);
    return true;
}

bool openSealedPassword(std::string_view stored, std::string* outClear) {
    return vplat::unprotectForUser(base64Decode(stored), outClear);
}

StoredPassword openStoredPassword(std::string_view stored, std::string* outClear) {
    if (openSealedPassword(stored, outClear))
        return StoredPassword::Opened;
    // Reached only when opening failed; the sealed form is tested before the text is accepted as
    // Legacy, or else a foreign sealed value would be used as a password.
    if (vplat::looksProtectedForUser(base64Decode(stored)))
        return StoredPassword::Unopenable;
    *outClear = std::string(stored);
    return StoredPassword::Legacy;
}

void setPasswordNotice(PasswordNoticeFn show) {
    std::lock_guard<std::mutex> guard(g_noticeMutex);
    g_notice = std::move(show);
}

void tellPasswordNotice(const char* text) {
    PasswordNoticeFn show;
    {
        // Copied out so that the lock is not held while a message box waits for the user.
        std::lock_guard<std::mutex> guard(g_noticeMutex);
        show = g_notice;
    }
    if (show)
        show(text);
    else
        cpLog(LOG_WARNING, "%s", text);
}
