// Hosting the page views in a frame of a given client size, reading their
// pixels, and the page pictures that the expected pixels are computed from.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/mailbox/editor/FaxPageSource.h"
#include "client/resources/Resources.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/user/Observer.h"
#include "tests/imaging/zentu/ImageFileTestSupport.h"

namespace editortest {

using filetest::FaxPage;
using filetest::Rgb;

// A frame whose only child is the view, sized to width x height.
template <class View>
struct Host {
    Host(int width, int height, CDocument* doc = nullptr) {
        resources::registerClientResources();
        frame = new CFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, "page", WS_OVERLAPPED | WS_VISIBLE,
                                  CRect(0, 0, width + 40, height + 80)));
        view = new View;
        CCreateContext context;
        context.m_pCurrentDoc = doc;
        EXPECT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                                 CRect(0, 0, width, height), frame, AFX_IDW_PANE_FIRST, &context));
        view->MoveWindow(0, 0, width, height);
    }
    ~Host() {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The client pixels as the screen would show them (0x00RRGGBB).
    std::vector<uint32_t> pixels(int width, int height) {
        view->UpdateWindow();
        std::vector<uint32_t> out(size_t(width) * height);
        EXPECT_TRUE(
            vplat::composeWindow(view->m_hWnd, RECT{0, 0, width, height}, out.data(), width));
        for (uint32_t& p : out) p &= 0xFFFFFF;
        return out;
    }
    void command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
    bool enabled(UINT id) { return vplat::mfc::queryCommandState(view, id).enabled; }

    CFrameWnd* frame = nullptr;
    View* view = nullptr;
};

// A page source standing in for the fax image document.
class PagesDocument : public CDocument, public FaxPageSource {
  public:
    ~PagesDocument() override {
        for (DibHandle h : pages) GlobalFree(h);
    }
    int PageCount() const override { return int(pages.size()); }
    int CurrentPage() const override { return current; }
    void SetCurrentPage(int page) override {
        if (page >= 0 && page < PageCount())
            current = page;
    }
    DibHandle PageHandle(int page) const override {
        return page >= 0 && page < PageCount() ? pages[size_t(page)] : nullptr;
    }
    void ReplaceCurrentPage(DibHandle page) override {
        GlobalFree(pages[size_t(current)]);
        pages[size_t(current)] = page;
    }
    CPalette* Palette() override { return nullptr; }
    bool IsModified() const override { return IsModifiedFlag(); }
    void SetModified(bool modified) override { SetModifiedFlag(modified); }
    bool IsModifiedFlag() const { return CDocument::IsModified() != FALSE; }

    std::vector<DibHandle> pages;
    int current = 0;
};

inline uint32_t rgbOf(const Rgb& c) {
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

// The page pixel the layer's stretching shows at destination (x, y) of a
// width x height destination: the source pixel under the pixel's centre.
inline uint32_t scaledPixel(DibHandle page, int x, int y, int width, int height) {
    const int sw = filetest::widthOf(page), sh = filetest::heightOf(page);
    const int sx = int((2LL * x + 1) * sw / (2LL * width));
    const int sy = int((2LL * y + 1) * sh / (2LL * height));
    return rgbOf(filetest::pixel(page, sx, sy));
}

// A 1-bit page, white but for the black pixels black(x, y) names.
template <class Black>
DibHandle monoPage(int width, int height, Black black) {
    DibHandle h = zentu::dibAllocate(width, height, 1);
    zentu::DibLock lock(h);
    lock.palette()[1] = RGBQUAD{255, 255, 255, 0};
    for (int y = 0; y < height; ++y) {
        uint8_t* row = lock.bits() + lock.stride() * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x)
            if (!black(x, y))
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return h;
}

}  // namespace editortest
