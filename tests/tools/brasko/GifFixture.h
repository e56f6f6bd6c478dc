// A GIF of several frames drawn as stripes of grey, written with giflib:
// the image kit writes single frames only.
#pragma once

#include <gif_lib.h>

#include <string>
#include <vector>

namespace braskotest {

// Frame i has stripes i + 1 pixels wide. False when giflib failed.
inline bool writeStripedGif(const std::string& osPath, int width, int height, int frames) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(osPath.c_str(), false, &error);
    if (!gif)
        return false;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                      static_cast<GifByteType>(i)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (int f = 0; ok && f < frames; ++f) {
        ok = EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[static_cast<size_t>(x)] = (x / (f + 1)) % 2 ? 255 : (y * 255 / height);
            ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

}  // namespace braskotest
