// What Zentu's image operations share: their texts, their entry frames and
// the shape of a new result made after a source image.
#pragma once

#include <cstdint>
#include <utility>

#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/PixelWorkers.h"

namespace zentu {

// The operations' failure texts, exactly as callers compare and show them.
inline constexpr char kTextNullHandle[] = "image handle is null";
inline constexpr char kTextNoMemory[] = "failed to allocate memory";
inline constexpr char kTextRectangleOut[] = "rectangle is out of image";
inline constexpr char kTextPointOut[] = "the point is out of image";
inline constexpr char kTextPointOutOfSource[] = "the point is out of source image";
inline constexpr char kTextBitDepth[] = "Bit depth must be 1 or 24";
inline constexpr char kTextNotGreyOrColour[] = "image isn't gary or color image";
inline constexpr char kTextBadHandle[] = "图像句柄错误";
inline constexpr char kTextDeleteOut[] = "删除区域越界";
inline constexpr char kTextCopyFailed[] = "图像句柄创建失败";
inline constexpr char kTextFormatUnsupported[] = "图像格式不支持";
inline constexpr char kTextCreateFailed[] = "创建图像句柄失败";
inline constexpr char kTextAlreadyGrey[] = "原图像已是灰度图像";

// A new zero-filled image of width x height with src's header (resolution
// and all) and palette. NULL for sizes out of range or a failed allocation.
inline HGLOBAL newImageLike(const Dib& src, int64_t width, int64_t height) {
    return allocateDib(*src.header, width, height, src.bitCount, src.palette, src.entries);
}

// A byte copy of the whole block, NULL when it cannot be made. The caller
// owns the copy.
HGLOBAL copyBlock(HGLOBAL h);

// True when the locked image holds a whole bitmap; otherwise sets text (a
// missing handle counts as no bitmap) and gives false.
inline bool imageOk(const LockedDib& src, const char* text = kTextNullHandle) {
    if (src.ok())
        return true;
    setLastError(text);
    return false;
}

// Puts left before right and top before bottom.
inline void orderRectangle(int& left, int& top, int& right, int& bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

// The entry of the exports that empty the error text first.
inline bool enterClearingText(const LockedDib& src) {
    clearLastError();
    return imageOk(src);
}

// The frame of the exports that change a copy of their image: enter, copy,
// let work(source, copy) change the copy. The copy, or NULL with the text.
template <typename Work>
HGLOBAL editCopy(HGLOBAL image, Work work) {
    LockedDib src(image);
    if (!enterClearingText(src))
        return nullptr;
    HGLOBAL result = copyBlock(image);
    if (!result) {
        setLastError(kTextNoMemory);
        return nullptr;
    }
    LockedDib out(result);
    work(src.dib(), out.dib());
    return result;
}

// The exact turn of an image by quarter turns clockwise (1, 2 or 3): no row
// or column is lost. NULL when allocation fails. Caller owns the result.
HGLOBAL quarterTurn(const Dib& src, int quarters);

// Writes memory row srcRow of src, mirrored left to right (output column x
// = source column W - 1 - x), as memory row outRow of out, an image of the
// same width and bit count (1, 4, 8 or 24; other bit counts are left alone).
// Padding of the written row is zero.
void mirrorRow(const Dib& src, int32_t srcRow, const Dib& out, int32_t outRow);

}  // namespace zentu
