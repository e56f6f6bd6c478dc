// The image lists as the tree and the list paint them, and the search
// window started by the main window's command.
#include <atomic>
#include <thread>

#include "client/mailbox/views/FaxSearchThread.h"
#include "client/resources/FrameIds.h"
#include "client/resources/MailboxViewIds.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/Resources.h"
#include "platform/user/Observer.h"
#include "tests/client/mailbox/views/ViewsFixture.h"

namespace viewstest {
namespace {

// The window's pixel at a client point, composed as its PNG is.
uint32_t pixelOf(HWND h, int x, int y) {
    ::UpdateWindow(h);
    uint32_t px = 0;
    EXPECT_TRUE(vplat::composeWindow(h, RECT{x, y, x + 1, y + 1}, &px, 1));
    return px & 0xFFFFFF;
}

// Whether the window shows the image with its top left at (left, top): every
// opaque pixel of it is there, and the image has some.
bool shows(HWND h, const CImageList& images, int image, int left, int top) {
    int opaque = 0;
    for (int y = 0; y < images.ImageHeight(); ++y)
        for (int x = 0; x < images.ImageWidth(); ++x) {
            const uint32_t want = images.PixelForTesting(image, x, y);
            if (!(want >> 24))
                continue;
            ++opaque;
            if (pixelOf(h, left + x, top + y) != (want & 0xFFFFFF))
                return false;
        }
    return opaque > 0;
}

using ViewImages = ViewsFixture;

TEST_F(ViewImages, TheTreeShowsTheAccountIconAndTheFolderIconsByPosition) {
    openMailbox();
    CImageList icons;
    ASSERT_TRUE(icons.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1));
    for (UINT id : {IDI_ACCOUNT_ITEM, IDI_FOLDER_1, IDI_FOLDER_2})
        ASSERT_GE(icons.Add(vplat::mfc::loadIconResource(id)), 0);
    HWND h = tree().GetSafeHwnd();
    // Rows of 16 pixels, 16 more indent per level, from x 4.
    EXPECT_TRUE(shows(h, icons, 0, 4, 0));
    EXPECT_TRUE(shows(h, icons, 1, 20, 16));
    EXPECT_TRUE(shows(h, icons, 2, 20, 32));
    EXPECT_FALSE(shows(h, icons, 0, 20, 16));
}

TEST_F(ViewImages, TheListShowsTheClipImageOfRowsWithAttachments) {
    openMailbox();
    selectFolder(0);
    CImageList small;
    ASSERT_TRUE(small.Create(IDB_LIST_SMALL, 18, 1, RGB(255, 0, 0)));
    ASSERT_GE(small.GetImageCount(), 2);
    HWND h = rows().GetSafeHwnd();
    // Rows of 17 pixels below a 20-pixel header; the image at x 2, centred.
    const int top = (17 - small.ImageHeight()) / 2;
    for (int row = 0; row < rows().GetItemCount(); ++row) {
        LVITEMA item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ASSERT_TRUE(rows().GetItem(&item));
        EXPECT_TRUE(shows(h, small, item.iImage, 2, 20 + 17 * row + top)) << "row " << row;
    }
    // Row 1 has attachments, row 0 none: the two images differ on screen.
    LVITEMA first{}, second{};
    first.mask = second.mask = LVIF_IMAGE;
    first.iItem = 0;
    second.iItem = 1;
    ASSERT_TRUE(rows().GetItem(&first) && rows().GetItem(&second));
    EXPECT_EQ(first.iImage, 0);
    EXPECT_EQ(second.iImage, 1);
}

TEST_F(ViewImages, TheSearchCommandRunsTheWindowOnAThreadOfItsOwn) {
    // The main window starts it by its class name.
    ASSERT_EQ(CRuntimeClass::FromName("CFaxSearchThread"), RUNTIME_CLASS(CFaxSearchThread));
    openMailbox();
    std::atomic<bool> shown{false};
    std::string title;
    std::thread::id where;
    driver->onModalDialog([&](CWnd* w) {
        CString text;
        w->GetWindowText(text);
        title = text.str();
        where = std::this_thread::get_id();
        shown = true;
        w->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    frame->SendMessage(WM_COMMAND, ID_FAX_SEARCH, 0);
    ASSERT_TRUE(driver->pumpUntil([&] { return shown.load(); }));
    EXPECT_EQ(title, "查询");
    EXPECT_NE(where, std::this_thread::get_id());
    EXPECT_TRUE(driver->pumpUntil([] { return ::FindWindowA(nullptr, "查询") == nullptr; }));
}

}  // namespace
}  // namespace viewstest
