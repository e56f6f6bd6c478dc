// The program's resources: string table, dialog templates, bitmaps, icons,
// cursors and tool bars, registered as tables by the program (menus go to
// the window layer's own table, platform/user/Menu.h) and loaded by id.
// Registering an id again replaces it. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace vplat::mfc {

struct StringEntry {
    UINT id;
    const char* text;  // GBK
};
void registerStrings(std::span<const StringEntry> entries);
// The text, valid for the life of the process; nullptr when there is none.
const char* findString(UINT id);

// One control of a dialog template. Positions are in dialog units (a
// quarter of the average character width, an eighth of the character
// height of the dialog's font).
struct DialogItem {
    std::string className;  // "Button", "Edit", "Static", "ListBox", "ComboBox", ...
    int id;
    std::string text;  // GBK; for icon and bitmap statics the resource id in decimal
    DWORD style;       // WS_CHILD and WS_VISIBLE are added unless the control is hidden
    int x, y, cx, cy;
    DWORD exStyle = 0;
    bool hidden = false;  // made without WS_VISIBLE
};

struct DialogTemplate {
    UINT id = 0;
    std::string caption;  // GBK
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string fontFace = "宋体";
    int pointSize = 9;
    std::vector<DialogItem> items;
};
void registerDialog(const DialogTemplate& dialog);
// The template, valid for the life of the process; nullptr when none.
const DialogTemplate* findDialog(UINT id);

// Pixels 0x00RRGGBB, rows top-down.
void registerBitmap(UINT id, int width, int height, std::vector<uint32_t> pixels);
// A new bitmap of the resource (the caller deletes it); nullptr when none.
HBITMAP loadBitmapResource(UINT id);
bool bitmapResourceSize(UINT id, int* width, int* height);

// Pixels 0xAARRGGBB, rows top-down. Loading gives the one shared handle of
// the id, which is never destroyed.
void registerIcon(UINT id, int width, int height, std::vector<uint32_t> pixels);
HICON loadIconResource(UINT id);
void registerCursor(UINT id, int width, int height, std::vector<uint32_t> pixels);
HCURSOR loadCursorResource(UINT id);

struct ToolBarResource {
    UINT id = 0;
    int buttonWidth = 16;
    int buttonHeight = 15;
    std::vector<UINT> commands;  // 0 is a separator
    UINT bitmapId = 0;           // the buttons' images side by side; 0 when none
};
void registerToolBar(const ToolBarResource& toolBar);
const ToolBarResource* findToolBar(UINT id);

}  // namespace vplat::mfc

// The platform's call on the string table: the text cut to size - 1 bytes
// (never inside a double-byte character) and terminated; its length, 0 when
// there is no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
