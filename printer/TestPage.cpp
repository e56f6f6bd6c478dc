/*
 * Prints one page through a device context made for the virtual printer. StartDoc and StartPage
 * open the job, drawPage places a frame, a bold title and a line by fractions of the page size,
 * and EndPage and EndDoc finish it. The result is true only when all four of these calls succeed.
 */
#include "printer/TestPage.h"

#include <string>

#include "platform/gdi/GdiColour.h"
#include "platform/spool/Spool.h"
#include "printer/CommandWord.h"

namespace {

constexpr const char* kTitle = "Lorvane 打印机测试页";
constexpr const char* kLine = "如果您能看到这一页，打印机已经安装好了。";

// A frame around the page, the title and a line of text, at 300 dpi.
void drawPage(HDC dc) {
    const int width = ::GetDeviceCaps(dc, HORZRES);
    const int height = ::GetDeviceCaps(dc, VERTRES);
    ::Rectangle(dc, width / 20, height / 20, width - width / 20, height - height / 20);
    // A negative height sets the character height without the leading: 100 pixels at 300 dpi are a
    // third of an inch, or 24 points.
    HFONT font = ::CreateFontA(-100, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    HGDIOBJ old = ::SelectObject(dc, font);
    ::TextOutA(dc, width / 10, height / 10, kTitle, static_cast<int>(std::string(kTitle).size()));
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::TextOutA(dc, width / 10, height / 5, kLine, static_cast<int>(std::string(kLine).size()));
}

}  // namespace

bool PrintTestPage() {
    HDC dc = ::CreateDCA(nullptr, kPrinterName, nullptr, nullptr);
    if (!dc)
        return false;
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = "Test Page";
    bool printed = ::StartDocA(dc, &info) > 0 && ::StartPage(dc) > 0;
    if (printed) {
        drawPage(dc);
        printed = ::EndPage(dc) > 0 && ::EndDoc(dc) > 0;
    } else {
        ::AbortDoc(dc);
    }
    ::DeleteDC(dc);
    return printed;
}
