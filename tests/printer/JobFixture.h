// A print-job test's world on top of the printer fixture: the printer
// installed in this process, jobs printed through its device context and
// held back from the print processor, and the fax TIFF pages read back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/mailbox/compose/PrinterRoutines.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/spool/PrintProcessor.h"
#include "platform/spool/PrinterDc.h"
#include "printer/PrinterSetup.h"
#include "tests/printer/PrinterFixture.h"

namespace printertest {

class JobFixture : public PrinterFixture {
  protected:
    // installed: the printer installed by this process, its jobs held back
    // from the print processor; else the test installs it as it likes.
    explicit JobFixture(bool installed = true) : m_installed(installed) {}
    void SetUp() override {
        PrinterFixture::SetUp();
        std::filesystem::create_directories(root.file("out"));
        outFolder = vplat::systemPath(root.file("out"));
        if (!m_installed)
            return;
        installToolFolder();
        ASSERT_TRUE(InstallPrinterSilently());
        vplat::spool::setProcessorLauncherForTesting(
            [this](const std::string&, const std::string& argument, const std::string& spool) {
                jobs.push_back({argument, spool});
                return true;
            });
    }
    void TearDown() override {
        ::unsetenv(vplat::spool::kSpoolFileVariable);
        vplat::spool::setProcessorLauncherForTesting(nullptr);
        PrinterFixture::TearDown();
    }
    // Automatic fax TIFFs into the output folder, nothing opened.
    void automaticTiff() {
        setting("save", "savemode", "1");
        setting("save", "autosaveformat", "1");
        setting("save", "autosavedir", outFolder.c_str());
        setting("save", "chech1", "0");
    }
    // One job of pages, each drawn by its function on the printer's
    // context; the spool path the processor was handed.
    std::string print(const std::string& document,
                      const std::vector<std::function<void(HDC, int, int)>>& pages,
                      bool landscapeLast = false) {
        HDC dc = ::CreateDCA(nullptr, "Lorvane", nullptr, nullptr);
        EXPECT_TRUE(dc);
        DOCINFOA info{};
        info.cbSize = sizeof info;
        info.lpszDocName = document.c_str();
        EXPECT_GT(::StartDocA(dc, &info), 0);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (landscapeLast && i + 1 == pages.size()) {
                DEVMODEA mode{};
                mode.dmFields = DM_ORIENTATION;
                mode.dmOrientation = DMORIENT_LANDSCAPE;
                ::ResetDCA(dc, &mode);
            }
            EXPECT_GT(::StartPage(dc), 0);
            pages[i](dc, ::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES));
            EXPECT_GT(::EndPage(dc), 0);
        }
        EXPECT_GT(::EndDoc(dc), 0);
        ::DeleteDC(dc);
        return jobs.empty() ? std::string() : jobs.back().spool;
    }
    // A picture over the left half of the page: a 2 x 1 DIB, black then
    // white, stretched over the page.
    static void picture(HDC dc, int w, int h) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[2];
        } info{};
        info.header.biSize = sizeof info.header;
        info.header.biWidth = 2;
        info.header.biHeight = 1;
        info.header.biPlanes = 1;
        info.header.biBitCount = 1;
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
        const uint32_t row = 0x40;  // pixel 0 black, pixel 1 white
        ::StretchDIBits(dc, 0, 0, w, h, 0, 0, 2, 1, &row, reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS, SRCCOPY);
    }
    // Big text across the top fifth.
    static void text(HDC dc, int w, int h) {
        HFONT font =
            ::CreateFontA(-(h / 12), 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
        HGDIOBJ old = ::SelectObject(dc, font);
        const std::string line = "传真 TEXT";
        ::TextOutA(dc, w / 20, h / 20, line.data(), int(line.size()));
        ::SelectObject(dc, old);
        ::DeleteObject(font);
    }
    // A black box over a part of the page, in tenths of its sides.
    static std::function<void(HDC, int, int)> box(int left, int top, int right, int bottom) {
        return [=](HDC dc, int w, int h) {
            HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
            RECT r{left * w / 10, top * h / 10, right * w / 10, bottom * h / 10};
            ::FillRect(dc, &r, black);
        };
    }
    // The pages of a fax TIFF as decoded bitmaps (empty when it does not
    // open).
    static std::vector<imagekit::Bitmap> tiffPages(const std::string& osPath) {
        std::vector<imagekit::Bitmap> pages;
        imagekit::Image image;
        if (!image.load(osPath, imagekit::TypeTiff))
            return pages;
        const int frames = image.getNumFrames();
        pages.push_back(image.page());
        for (int f = 1; f < frames; ++f) {
            image.setFrame(f);
            if (!image.load(osPath, imagekit::TypeTiff))
                return {};
            pages.push_back(image.page());
        }
        return pages;
    }
    // The share of black pixels in a part of a 1-bit page (tenths of its
    // sides), 0 to 1.
    static double inkIn(const imagekit::Bitmap& page, int left, int top, int right, int bottom) {
        long ink = 0, all = 0;
        for (int y = top * page.height / 10; y < bottom * page.height / 10; ++y) {
            const uint8_t* row = page.topRow(y);
            for (int x = left * page.width / 10; x < right * page.width / 10; ++x, ++all) {
                const RGBQUAD c = page.colourAt(row, x);
                ink += c.rgbRed < 128;
            }
        }
        return all ? double(ink) / double(all) : 0;
    }

    struct Job {
        std::string argument, spool;
    };
    std::vector<Job> jobs;
    std::string outFolder;

  private:
    bool m_installed;
};

}  // namespace printertest
