/*
 * Saves a bitmap's pixels as a PNG file through cairo, the bitmap given by its own handle or taken
 * from a device context. Both entry points end in one helper, which returns false for a null
 * bitmap and removes its temporary file when writing or renaming fails.
 */
#include <unistd.h>

#include <cstdio>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win32/Paths.h"

namespace {

// Written beside the target and renamed over it, so a reader never sees
// half a picture.
bool savePng(vplat::gdi::Bitmap* bm, const std::string& path) {
    if (!bm)
        return false;
    const std::string target = vplat::osPath(path);
    // The process id keeps two processes saving to the same target from sharing a temporary file.
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    cairo_surface_flush(bm->surface);
    if (cairo_surface_write_to_png(bm->surface, temp.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool vplat::saveDcAsPng(HDC hdc, const std::string& path) {
    gdi::Dc* dc = gdi::dcFrom(hdc);
    return dc && savePng(dc->bitmap, path);
}

bool vplat::saveBitmapAsPng(HBITMAP bitmap, const std::string& path) {
    return savePng(gdi::bitmapFrom(bitmap), path);
}
