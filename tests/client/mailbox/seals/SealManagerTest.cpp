// The seal manager and its add dialog, played by the test driver over the
// seal store of the program folder.
#include <filesystem>

#include "client/mailbox/seals/ZManagerDlg1.h"
#include "client/resources/SettingsIds.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

// An uncompressed BMP of width x height, all pixels 0, of 1 or 24 bits.
std::string bmp(int width, int height, int bits) {
    const int stride = ((width * bits + 31) / 32) * 4;
    const int palette = bits == 1 ? 8 : 0;
    const int offset = 14 + 40 + palette;
    const int size = offset + stride * height;
    std::string b(size, '\0');
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(34, stride * height, 4);
    if (bits == 1)
        put(54 + 4, 0x00ffffff, 4);  // entry 1 white, entry 0 black
    return b;
}

class SealManagerTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        for (const char* name : {"seal.xml", "seal-bak.xml", "Seal"})
            std::filesystem::remove_all(programFile(name));
        std::filesystem::create_directories(programFile("in"));
    }
    void TearDown() override {
        std::filesystem::remove_all(programFile("in"));
        SettingsTest::TearDown();
    }
    static std::string input(const std::string& name, const std::string& bytes) {
        testsupport::writeBytes(programFile("in/" + name), bytes);
        return vplat::systemPath(programFile("in/" + name));
    }
    static std::string sealPath(const std::string& caption) {
        return vplat::systemPath(programFile("Seal")) + "\\" + caption;
    }
    static HWND item(CWnd* d, int id) { return ::GetDlgItem(d->m_hWnd, id); }
    static std::string text(CWnd* d, int id) { return vplat::TestDriver::info(item(d, id)).text; }
    // Adds a seal through the add dialog, browsing for path.
    void addSeal(CWnd* manager, const char* caption, const std::string& path) {
        driver->onModalDialog([&, caption](CWnd* add) {
            driver->type(item(add, IDC_SEAL_CAPTION), caption);
            driver->answerFileDialog({path});
            driver->click(item(add, IDC_SEAL_BROWSE));
            driver->click(item(add, IDOK));
        });
        driver->click(item(manager, IDC_SEAL_ADD));
    }
};

TEST_F(SealManagerTest, ChooserWithAnEmptyListReturnsNothing) {
    CZManagerDlg1 manager;
    manager.SetOkCaption("选择");
    driver->onModalDialog([&](CWnd* d) {
        EXPECT_EQ(text(d, IDOK), "选择");
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(manager.SelectedSealPath(), "");
}

TEST_F(SealManagerTest, AddedSealsAreChosenByOkAndByDoubleClick) {
    const std::string one = input("one.bmp", bmp(396, 396, 1));
    const std::string two = input("two.bmp", bmp(40, 20, 1));
    CZManagerDlg1 manager;
    manager.SetOkCaption("选择");
    driver->onModalDialog([&](CWnd* d) {
        addSeal(d, "甲", one);
        addSeal(d, "乙", two);
        EXPECT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 2);
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(manager.SelectedSealPath(), sealPath("甲"));

    CZManagerDlg1 again;
    driver->onModalDialog([&](CWnd* d) {
        driver->pick(item(d, IDC_SEAL_LIST), 1);
        // The list's notification of a double click on the picked entry.
        ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SEAL_LIST, LBN_DBLCLK),
                       reinterpret_cast<LPARAM>(item(d, IDC_SEAL_LIST)));
    });
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.SelectedSealPath(), sealPath("乙"));
}

TEST_F(SealManagerTest, PreviewShowsTheSizeAndLeavesTheStoredFile) {
    const std::string one = input("one.bmp", bmp(396, 396, 1));
    CZManagerDlg1 manager;
    manager.SetCloseCaption("退出");
    std::string stored;
    driver->onModalDialog([&](CWnd* d) {
        EXPECT_EQ(text(d, IDOK), "退出");
        addSeal(d, "公章", one);
        stored = testsupport::readBytes(vplat::osPath(sealPath("公章")));
        driver->pick(item(d, IDC_SEAL_LIST), 0);
        EXPECT_EQ(text(d, IDC_SEAL_SIZE), "规格:396X396(像数) 输出:50X50(毫米)");
        driver->click(item(d, IDCANCEL));
    });
    EXPECT_EQ(manager.DoModal(), IDCANCEL);
    EXPECT_EQ(testsupport::readBytes(vplat::osPath(sealPath("公章"))), stored);
    EXPECT_NE(stored, bmp(396, 396, 1));
}

TEST_F(SealManagerTest, BrowseRefusesWrongNamesAndDepths) {
    const std::string capitals = input("seal.TIF", bmp(8, 8, 1));
    const std::string deep = input("deep.bmp", bmp(8, 8, 24));
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        driver->onModalDialog([&](CWnd* add) {
            for (const std::string& path : {capitals, deep}) {
                driver->answerMessageBox(IDOK, "该格式的章，该版本不支持！");
                driver->answerFileDialog({path});
                driver->click(item(add, IDC_SEAL_BROWSE));
                EXPECT_EQ(text(add, IDC_SEAL_FILE), "");
            }
            // A typed name names no file.
            driver->type(item(add, IDC_SEAL_CAPTION), "typed");
            driver->type(item(add, IDC_SEAL_FILE), "typed.bmp");
            driver->answerMessageBox(IDOK, "该格式的章，该版本不支持！");
            driver->click(item(add, IDOK));
            EXPECT_TRUE(::IsWindowVisible(add->m_hWnd));
            driver->click(item(add, IDCANCEL));
        });
        driver->click(item(d, IDC_SEAL_ADD));
        EXPECT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 0);
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    EXPECT_EQ(driver->messageBoxes().size(), 3u);
}

TEST_F(SealManagerTest, DeleteRemovesTheSealAndARepeatedCaptionIsRefused) {
    const std::string one = input("one.bmp", bmp(8, 8, 1));
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        addSeal(d, "甲", one);
        driver->answerMessageBox(IDOK, "电子章名称无效或已存在！");
        addSeal(d, "甲", one);
        EXPECT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 1);
        driver->pick(item(d, IDC_SEAL_LIST), 0);
        driver->click(item(d, IDC_SEAL_DELETE));
        EXPECT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 0);
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    EXPECT_FALSE(std::filesystem::exists(programFile("Seal/甲")));
}

TEST_F(SealManagerTest, UnloadableListDisablesAddAndDelete) {
    testsupport::writeBytes(programFile("seal.xml"), "<broken");
    testsupport::writeBytes(programFile("seal-bak.xml"), "<broken");
    CZManagerDlg1 manager;
    driver->answerMessageBox(IDOK, "该格式的章，该版本不支持！");
    driver->onModalDialog([&](CWnd* d) {
        EXPECT_FALSE(::IsWindowEnabled(item(d, IDC_SEAL_ADD)));
        EXPECT_FALSE(::IsWindowEnabled(item(d, IDC_SEAL_DELETE)));
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(manager.SelectedSealPath(), "");
}

TEST_F(SealManagerTest, PasswordChangeNeedsAnAccountAndAFaxUser) {
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        theApp.setCurAccountPath("");
        driver->answerMessageBox(IDOK, "11");
        driver->click(item(d, IDC_SEAL_CHANGE_PASSWORD));
        theApp.setCurAccountPath("Account[0]");
        writeAccount(accountWith({{"FaxUser", ""}}));
        driver->answerMessageBox(IDOK, "密码错误");
        driver->click(item(d, IDC_SEAL_CHANGE_PASSWORD));
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    EXPECT_EQ(driver->messageBoxes().size(), 2u);
}

TEST_F(SealManagerTest, ConfirmedPasswordChangeIsReported) {
    theApp.setCurAccountPath("Account[0]");
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        driver->onModalDialog([&](CWnd* change) {
            EXPECT_EQ(text(change, IDC_PWD_OLD), "pass123");
            driver->type(item(change, IDC_PWD_NEW), "n3w");
            driver->type(item(change, IDC_PWD_CONFIRM), "n3w");
            driver->click(item(change, IDOK));
            EXPECT_TRUE(waitForAnswers(1));
        });
        driver->answerMessageBox(IDOK, "修改密码成功！");
        driver->click(item(d, IDC_SEAL_CHANGE_PASSWORD));
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    EXPECT_EQ(driver->messageBoxes().size(), 1u);
    const std::vector<faxsrv::Command> sent = server().commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().get("command"), "changepassword-z");
    EXPECT_EQ(sent.back().get("oldpassword"), "pass123");
    EXPECT_EQ(sent.back().get("newpassword"), "n3w");
}

}  // namespace
}  // namespace settingstest
