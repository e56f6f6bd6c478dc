/*
 * Keeps the program's strings, dialog templates, images and toolbars in process-wide tables keyed
 * by resource id, filled by the register functions and read by the find and load functions. One
 * mutex guards all the tables. Strings, templates and toolbars are handed out as pointers into the
 * tables, so replaced ones are set aside; images are overwritten in place and handed out as GDI
 * handles instead. LoadStringA answers from the same string table.
 */
#include "platform/mfc/Resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"
#include "platform/win32/Gbk.h"

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    HICON shared = nullptr;
};

// Entries are never removed, only replaced, and the replaced ones are kept:
// pointers handed out stay valid for the life of the process.
struct Tables {
    std::mutex mutex;
    std::map<UINT, std::unique_ptr<std::string>> strings;
    std::vector<std::unique_ptr<std::string>> oldStrings;
    std::map<UINT, std::unique_ptr<vplat::mfc::DialogTemplate>> dialogs;
    std::vector<std::unique_ptr<vplat::mfc::DialogTemplate>> oldDialogs;
    std::map<UINT, Image> bitmaps;
    std::map<UINT, Image> icons;
    std::map<UINT, Image> cursors;
    std::map<UINT, std::unique_ptr<vplat::mfc::ToolBarResource>> toolBars;
    std::vector<std::unique_ptr<vplat::mfc::ToolBarResource>> oldToolBars;
};

// Created on first use, so registration can run from static initializers in any order. It is not
// deleted, which keeps handed-out pointers valid during static destruction too.
Tables& tables() {
    static Tables* t = new Tables;
    return *t;
}

// The caller holds the mutex. A new id gets an empty slot from map[id]; for a known id the old
// object moves to the old list. Only the unique_ptr moves, so the object's address stays the same.
template <class T>
void replace(std::map<UINT, std::unique_ptr<T>>& map, std::vector<std::unique_ptr<T>>& old, UINT id,
             std::unique_ptr<T> value) {
    auto& slot = map[id];
    if (slot)
        old.push_back(std::move(slot));
    slot = std::move(value);
}

void registerImage(std::map<UINT, Image>& map, UINT id, int width, int height,
                   std::vector<uint32_t> pixels) {
    // Makes the pixel count match the size, as later readers go by width and height alone. A 16 by
    // 16 image needs 256 pixels: if 200 are given, 56 zeros are added, and extra ones are dropped.
    // A negative side counts as 0.
    pixels.resize(static_cast<size_t>(std::max(width, 0)) *
                  static_cast<size_t>(std::max(height, 0)));
    Image& img = map[id];
    img.width = width;
    img.height = height;
    img.pixels = std::move(pixels);
    img.shared = nullptr;  // made again on the next load
}

// Takes the mutex itself, so it must not be called with it held. The icon is made on the first
// load and the same handle is returned until the id is registered again, so callers must not
// destroy it. If creation gives null, the next load tries again.
HICON sharedIcon(std::map<UINT, Image>& map, UINT id) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = map.find(id);
    if (it == map.end())
        return nullptr;
    if (!it->second.shared)
        it->second.shared =
            vplat::createIcon(it->second.width, it->second.height, it->second.pixels.data());
    return it->second.shared;
}

}  // namespace

// The whole batch goes in under one lock, so another thread sees all of it or none. For a repeated
// id the last entry wins, and a null text is stored as an empty string.
void vplat::mfc::registerStrings(std::span<const StringEntry> entries) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    for (const StringEntry& e : entries)
        replace(t.strings, t.oldStrings, e.id, std::make_unique<std::string>(e.text ? e.text : ""));
}

// The pointer remains usable after the lock is released, but keeps showing the old text if the id
// is registered again. Null means an unknown id, as distinct from an empty string.
const char* vplat::mfc::findString(UINT id) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = t.strings.find(id);
    return it == t.strings.end() ? nullptr : it->second->c_str();
}

void vplat::mfc::registerDialog(const DialogTemplate& dialog) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    replace(t.dialogs, t.oldDialogs, dialog.id, std::make_unique<DialogTemplate>(dialog));
}

const vplat::mfc::DialogTemplate* vplat::mfc::findDialog(UINT id) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = t.dialogs.find(id);
    return it == t.dialogs.end() ? nullptr : it->second.get();
}

void vplat::mfc::registerBitmap(UINT id, int width, int height, std::vector<uint32_t> pixels) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    registerImage(t.bitmaps, id, width, height, std::move(pixels));
}

// Makes a new bitmap on each call, which the caller owns, unlike the shared icons and cursors.
HBITMAP vplat::mfc::loadBitmapResource(UINT id) {
    Image img;
    {
        Tables& t = tables();
        std::lock_guard<std::mutex> g(t.mutex);
        auto it = t.bitmaps.find(id);
        if (it == t.bitmaps.end())
            return nullptr;
        // Copied because a registration on another thread could replace the pixels once the lock
        // is released.
        img = it->second;
    }
    if (img.width <= 0 || img.height <= 0)
        return nullptr;
    // 32-bit rows need no padding; each pixel is B, G, R, unused in memory.
    return ::CreateBitmap(img.width, img.height, 1, 32, img.pixels.data());
}

// Either output may be null. For an unknown id neither is written.
bool vplat::mfc::bitmapResourceSize(UINT id, int* width, int* height) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = t.bitmaps.find(id);
    if (it == t.bitmaps.end())
        return false;
    if (width)
        *width = it->second.width;
    if (height)
        *height = it->second.height;
    return true;
}

void vplat::mfc::registerIcon(UINT id, int width, int height, std::vector<uint32_t> pixels) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    registerImage(t.icons, id, width, height, std::move(pixels));
}

HICON vplat::mfc::loadIconResource(UINT id) {
    return sharedIcon(tables().icons, id);
}

void vplat::mfc::registerCursor(UINT id, int width, int height, std::vector<uint32_t> pixels) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    registerImage(t.cursors, id, width, height, std::move(pixels));
}

HCURSOR vplat::mfc::loadCursorResource(UINT id) {
    return sharedIcon(tables().cursors, id);
}

void vplat::mfc::registerToolBar(const ToolBarResource& toolBar) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    replace(t.toolBars, t.oldToolBars, toolBar.id, std::make_unique<ToolBarResource>(toolBar));
}

const vplat::mfc::ToolBarResource* vplat::mfc::findToolBar(UINT id) {
    Tables& t = tables();
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = t.toolBars.find(id);
    return it == t.toolBars.end() ? nullptr : it->second.get();
}

// The instance is ignored, as there is one string table for the process. The buffer is checked
// first because even an unknown id writes a terminator, which needs room for one byte; with a size
// of 0 or less nothing is written.
int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size) {
    const char* text = vplat::mfc::findString(id);
    if (!buffer || size <= 0)
        return 0;
    if (!text) {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<int>(vplat::gbkCopyCut(text, buffer, static_cast<size_t>(size)));
}
