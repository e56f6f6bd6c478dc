/*
 * Keeps the text in one static buffer that ZTUGetLastErrorInfo hands out directly, so a pointer a
 * caller still holds shows whatever a later call writes there.
 */
#include "imaging/zentu/LastErrorText.h"

#include <cstring>

#include "imaging/zentu/Zentu.h"
#include "platform/win32/Gbk.h"

namespace zentu {

namespace {
char g_lastErrorText[256];
}

char* lastErrorText() {
    return g_lastErrorText;
}

void clearLastError() {
    g_lastErrorText[0] = '\0';
}

void setLastError(const char* text) {
    if (!text) {
        clearLastError();
        return;
    }
    vplat::gbkCopyCut(text, g_lastErrorText, sizeof g_lastErrorText);
}

}  // namespace zentu

extern "C" ZENTU_API const char* ZTUGetLastErrorInfo() {
    return zentu::lastErrorText();
}
