// The client's resource tables. Registering them makes them loadable through
// the window layer (LoadMenu, ...) and the class-library layer (dialogs,
// icons, bitmaps, cursors); the program does it once at start-up and tests
// before they load a resource.
#pragma once

namespace resources {

// Every table of the client; calling it again changes nothing.
void registerClientResources();

void registerMenus();
void registerDialogs();
void registerImages();
// Start-up and the main window: strings, menus, tool bars, icons.
void registerFrameStrings();
void registerFrameMenus();
void registerFrameToolBars();
void registerFrameImages();
void registerSessionStrings();
// The account settings sheet's pages, the password dialogs and their strings.
void registerSettingsResources();
// The folder tree, the fax list and the fax search.
void registerMailboxViewResources();
void registerMailboxSearchDialog();
// The compose window and its header bar.
void registerComposeResources();
// The page view's crop cursor (154) and hand cursor (155).
void registerEditorResources();
// The text annotation dialog (153).
void registerEditorDialogs();
// The address book window, its dialogs, the card sheet and the picker.
void registerAddressBookResources();

// The spreadsheet import dialogs (272, 273).
void registerSheetDialogs();
// The voice prompt dialog.
void registerVoiceResources();
// The SMS window's strings, menu and tool bar (232).
void registerSmsResources();

// The seal password gate, the seal manager and its add dialog (241-243).
void registerSealResources();

}  // namespace resources
