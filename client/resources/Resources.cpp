/*
 * Runs the client's table registrations in a fixed order behind a single once flag, so repeated or
 * concurrent calls do the work one time.
 */
#include "client/resources/Resources.h"

#include <mutex>

namespace resources {

void registerClientResources() {
    static std::once_flag once;
    // Should a registration throw, the flag stays unset and the next call runs the list again from
    // its start.
    std::call_once(once, [] {
        registerMenus();
        registerDialogs();
        registerImages();
        registerFrameStrings();
        registerFrameMenus();
        registerFrameToolBars();
        registerFrameImages();
        registerSessionStrings();
        registerSettingsResources();
        registerMailboxViewResources();
        registerComposeResources();
        registerEditorResources();
        registerAddressBookResources();
        registerSheetDialogs();
        registerSealResources();
        registerVoiceResources();
        registerSmsResources();
    });
}

}  // namespace resources
