/*
 * Passes the given text to the MFC message box unchanged.
 */
#include "imaging/vostrel/Notice.h"

#include "platform/mfc/App.h"

namespace vostrel {

void showNotice(const char* text) {
    AfxMessageBox(text);
}

}  // namespace vostrel
