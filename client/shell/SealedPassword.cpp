#include "client/shell/SealedPassword.h"

#include "foundation/core/Base64.h"
#include "platform/crypt/UserProtect.h"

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
