#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

using WindowPixelsTest = BookFixture;

COLORREF pixel(HWND hwnd, int x, int y) {
    ::UpdateWindow(hwnd);
    HDC dc = ::GetDC(hwnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(hwnd, dc);
    return c;
}

TEST_F(WindowPixelsTest, TreeIconsRowImagesAndStatusBarAreDrawn) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"张三\" FaxNum=\"08981234567\"") + "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    // The book's icon on the first row, the folder's on the second, one
    // level in.
    EXPECT_EQ(pixel(treeWnd(), 4 + 8, 8), RGB(0x30, 0x50, 0xA0));
    EXPECT_EQ(pixel(treeWnd(), 20 + 8, 16 + 8), RGB(0xE0, 0xB0, 0x40));
    // The spine of the book icon, and the field around the icons, which
    // the mask keeps.
    EXPECT_EQ(pixel(treeWnd(), 4 + 4, 8), RGB(0x20, 0x20, 0x20));
    EXPECT_NE(pixel(treeWnd(), 4 + 0, 0), RGB(0x30, 0x50, 0xA0));
    // The card's row starts with image 0 of bitmap 131, red left out.
    EXPECT_EQ(pixel(listWnd(), 2 + 8, 20 + 8), RGB(0x40, 0x60, 0xA0));
    EXPECT_NE(pixel(listWnd(), 2, 20), RGB(0xFF, 0x00, 0x00));
    CStatusBar& bar = frame()->statusBarForTesting();
    EXPECT_EQ(vplat::TestDriver::paneText(&bar, 1), "大写");
    EXPECT_EQ(vplat::TestDriver::paneText(&bar, 3), "滚动");
    const std::string png = programFolder().file("addressbook.png");
    ASSERT_TRUE(vplat::TestDriver::savePng(frame()->GetSafeHwnd(), png));
    EXPECT_EQ(file("addressbook.png").substr(1, 3), "PNG");
}

}  // namespace
}  // namespace booktest
