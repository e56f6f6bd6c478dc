#include "client/mailbox/editor/FaxView.h"
#include "client/shell/HandOver.h"
#include "client/shell/PrivateMessages.h"
#include "imaging/zentu/Zentu.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"

namespace composetest {
namespace {

// The window as PNG, read back as 24-bit pixels, top row first.
class Picture {
  public:
    bool load(const std::string& path) {
        ImageFileInfo info{};
        if (ZTUOpenImageFile(path.c_str(), &info, &m_image, 1) != 1)
            return false;
        zentu::DibLock lock(m_image);
        return lock.header()->biBitCount == 24;
    }
    ~Picture() {
        if (m_image)
            GlobalFree(m_image);
    }
    // Pixels darker than mid grey inside the rectangle of the window.
    int ink(const RECT& rc) const {
        zentu::DibLock lock(m_image);
        const BITMAPINFOHEADER* h = lock.header();
        int n = 0;
        for (LONG y = std::max<LONG>(rc.top, 0); y < std::min<LONG>(rc.bottom, h->biHeight); ++y) {
            const uint8_t* row = lock.row(static_cast<int>(h->biHeight - 1 - y));
            for (LONG x = std::max<LONG>(rc.left, 0); x < std::min<LONG>(rc.right, h->biWidth); ++x)
                n += row[3 * x] + row[3 * x + 1] + row[3 * x + 2] < 3 * 128;
        }
        return n;
    }
    int area(const RECT& rc) const { return (rc.right - rc.left) * (rc.bottom - rc.top); }

  private:
    DibHandle m_image = nullptr;
};

class PixelsTest : public ComposeFixture {
  protected:
    // The child's client rectangle in the frame's client pixels.
    CRect inFrame(HWND child, CRect rc) {
        ::MapWindowPoints(child, hwnd, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    CRect inFrame(HWND child) {
        CRect rc;
        ::GetClientRect(child, &rc);
        return inFrame(child, rc);
    }
    // A fine fax page, white with a black block over its upper left part.
    std::string page() {
        DibHandle image = ZTUCreateHandle(1728, 2200, Mono);
        {
            zentu::DibLock lock(image);
            for (int y = 0; y < 2200; ++y) {
                uint8_t* row = lock.row(2199 - y);
                for (int x = 0; x < 1728; ++x)
                    if (x >= 800 || y >= 1000)
                        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        const std::string path = sourceFile("页.tif", "");
        ImageFileInfo info{};
        info.format = ImageFormatTiff;
        info.encodeOption = 4;
        EXPECT_EQ(ZTUSaveImageToFile(image, path.c_str(), &info), 1);
        GlobalFree(image);
        return path;
    }
};

TEST_F(PixelsTest, WindowShowsItsLabelsCounterCaptionsAndPage) {
    openWindow();
    // Named here, so that the program holds the page view the window makes
    // by its class name.
    ASSERT_EQ(frame->GetActiveView()->GetRuntimeClass(), RUNTIME_CLASS(CFaxView));
    driver->type(sendTo(), "0898111,0898222,");
    ASSERT_EQ(counter(), "2");
    ASSERT_TRUE(handover::appendToList(dataDirectory(), page()));
    frame->SendMessage(WM_ADDPRINTEDFILES, 0, 0);
    driver->pump();
    ASSERT_EQ(bar().getFileCount(), 1);
    ASSERT_EQ(dynamic_cast<CFaxView*>(frame->GetActiveView())->Pages().PageCount(), 1);
    // COMPOSE_PNG names a file that keeps the picture for a look.
    const char* keep = std::getenv("COMPOSE_PNG");
    const std::string png = keep ? keep : programFolder().file("compose.png");
    ASSERT_TRUE(vplat::TestDriver::savePng(hwnd, vplat::systemPath(png)));
    Picture picture;
    ASSERT_TRUE(picture.load(vplat::systemPath(png)));

    for (UINT id : {IDC_LABEL_SENDTO, IDC_LABEL_COPYTO, IDC_LABEL_SUBJECT, IDC_LABEL_TIMER}) {
        SCOPED_TRACE(id);
        EXPECT_GT(picture.ink(inFrame(bar().GetDlgItem(id)->GetSafeHwnd())), 10);
    }
    EXPECT_GT(picture.ink(inFrame(bar().counter().GetSafeHwnd())), 5);
    // Every picture button shows its caption below its icon.
    CXTPToolBar& tools = bar().pictureBar();
    ASSERT_EQ(tools.GetControls()->GetCount(), 12);
    for (int i = 0; i < tools.GetControls()->GetCount(); ++i) {
        CRect button = tools.GetControls()->GetAt(i)->GetRect();
        SCOPED_TRACE(tools.GetControls()->GetAt(i)->GetID());
        ASSERT_GT(button.Height(), 30);
        CRect caption(button.left, button.bottom - 14, button.right, button.bottom);
        EXPECT_GT(picture.ink(inFrame(tools.GetSafeHwnd(), caption)), 10);
    }
    // The page: its black block and its white rest, both large.
    const CRect view = inFrame(frame->GetActiveView()->GetSafeHwnd());
    const int dark = picture.ink(view);
    EXPECT_GT(dark, picture.area(view) / 50);
    EXPECT_LT(dark, picture.area(view) * 9 / 10);
}

}  // namespace
}  // namespace composetest
