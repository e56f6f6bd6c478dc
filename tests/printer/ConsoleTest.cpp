/*
 * Drives the printer console as a user would and checks what it shows and what it leaves in the
 * spooler. Each test hands runConsole a step that clicks buttons while the dialog is modal;
 * answers to message boxes and handlers for inner dialogs are set before the click that opens
 * them. Printer records, ports and the driver are mostly checked after the console has closed. A
 * background thread moves the manual clock on, without which the console's pauses would not end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/mailbox/compose/PrinterRoutines.h"
#include "platform/spool/PrintProcessor.h"
#include "platform/testdriver/TestDriver.h"
#include "printer/PrinterSetup.h"
#include "printer/StaticLink.h"
#include "printer/TambletDlg.h"
#include "printer/TambletResources.h"
#include "tests/printer/PrinterFixture.h"

namespace {

using printertest::PrinterFixture;

// Moves the clock on whenever the console sleeps between progress steps.
class Ticker {
  public:
    // The thread starts here and uses the clock by reference, so the clock has to outlive this
    // object.
    explicit Ticker(vplat::ManualClock& clock)
        : m_thread([this, &clock] {
              while (!m_stop) {
                  // Time moves only while somebody waits on the clock; otherwise it stands still.
                  if (clock.waiters() > 0)
                      clock.advance(5);
                  // A short real pause, so that the loop does not keep a processor busy.
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          }) {}
    // The flag has to be set before the join, or the loop would not end; destroying a thread that
    // was not joined would terminate the program.
    ~Ticker() {
        m_stop = true;
        m_thread.join();
    }

  private:
    // Declared before the thread, which reads it as soon as it starts; members are built in this
    // order.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class ConsoleTest : public PrinterFixture {
  protected:
    // The base fixture is set up first, and TearDown ends with it in turn.
    void SetUp() override {
        PrinterFixture::SetUp();
        registerTambletResources();
        installToolFolder();
    }
    void TearDown() override {
        // The launcher is set for the whole process, and a test may have given it a lambda that
        // refers to its own locals. It is taken back here so that it is not called after that
        // test.
        vplat::spool::setProcessorLauncherForTesting(nullptr);
        PrinterFixture::TearDown();
    }
    // Runs the console; step plays the user while it is up, then it closes.
    void runConsole(const std::function<void(CTambletDlg&)>& step) {
        CTambletDlg console;
        // Set before DoModal, which returns only when the dialog is closed. An ASSERT that fails
        // in step leaves only step, so the click on OK still follows and the console does not stay
        // open.
        driver.onModalDialog([&](CWnd*) {
            step(console);
            EXPECT_TRUE(driver.click(console.GetDlgItem(IDOK)->GetSafeHwnd()));
        });
        EXPECT_EQ(console.DoModal(), IDOK);
    }
    static HWND item(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->GetSafeHwnd(); }
    static std::string text(CWnd& dialog, int id) {
        return vplat::TestDriver::info(item(dialog, id)).text;
    }
    // Asks the control itself for its position; the tests expect 100 at the end of a run, whether
    // it succeeded or not.
    static LRESULT progress(CWnd& dialog) {
        return ::SendMessageA(item(dialog, IDC_INSTALL_PROGRESS), PBM_GETPOS, 0, 0);
    }

    vplat::TestDriver driver;
    // Declared after driver, whose clock it uses, and so destroyed before it: the thread has ended
    // by the time the clock goes.
    Ticker ticker{driver.clock()};
};

TEST_F(ConsoleTest, OpensWithItsCaptionLinksAboutItemAndAHiddenBar) {
    runConsole([&](CTambletDlg& console) {
        EXPECT_EQ(vplat::TestDriver::info(console.GetSafeHwnd()).text, "虚拟打印机控制台");
        EXPECT_FALSE(vplat::TestDriver::info(item(console, IDC_INSTALL_PROGRESS)).visible);
        EXPECT_FALSE(vplat::TestDriver::info(item(console, IDC_HELP_BUTTON)).visible);
        EXPECT_FALSE(vplat::TestDriver::info(item(console, IDC_HELP_BUTTON)).enabled);
        EXPECT_EQ(text(console, IDC_PRODUCT_TEXT), "VELMORA");
        EXPECT_EQ(text(console, IDC_WEB_LINK), "http://www.velmora.example/");
        EXPECT_EQ(text(console, IDC_MAIL_LINK), "mailto:support@velmora.example");
        // FALSE asks for the window's own copy of the menu, with the added items; TRUE would reset
        // it.
        HMENU menu = ::GetSystemMenu(console.GetSafeHwnd(), FALSE);
        const int n = ::GetMenuItemCount(menu);
        // The last two positions are read below, so fewer than two items must end the step here.
        ASSERT_GE(n, 2);
        EXPECT_EQ(::GetMenuItemID(menu, n - 1), UINT(IDM_ABOUTBOX));
        char about[64] = {};
        ::GetMenuStringA(menu, IDM_ABOUTBOX, about, sizeof about, MF_BYCOMMAND);
        EXPECT_STREQ(about, "关于 Tamblet(&A)...");
        EXPECT_EQ(::GetMenuState(menu, n - 2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
        // The four bottom texts stacked from a tenth plus a third of the height.
        RECT client{}, product{}, rights{}, mail{};
        ::GetClientRect(console.GetSafeHwnd(), &client);
        ::GetWindowRect(item(console, IDC_PRODUCT_TEXT), &product);
        ::GetWindowRect(item(console, IDC_RIGHTS_TEXT), &rights);
        ::GetWindowRect(item(console, IDC_MAIL_LINK), &mail);
        // Window rectangles are in screen coordinates and have to be converted before they are
        // compared with the client height.
        POINT top{product.left, product.top};
        ::ScreenToClient(console.GetSafeHwnd(), &top);
        // The two divisions round down separately: a height of 299 gives 29 + 99 = 128, while
        // 13/30 of it in one step would give 129.
        EXPECT_EQ(top.y, client.bottom / 10 + client.bottom / 3);
        // The mail link is the fourth text and the rights the second, so equal spacing puts it
        // three steps below the first. Differences need no conversion from screen coordinates.
        EXPECT_EQ(mail.top - product.top, 3 * (rights.top - product.top));
    });
}

TEST_F(ConsoleTest, TheAboutItemOpensTheAboutBoxAndOtherCommandsAreTheSystems) {
    setting("about", "text", "关于文字");
    runConsole([&](CTambletDlg& console) {
        bool shown = false;
        // Set from inside the console's own handler, for the dialog that the next command opens.
        driver.onModalDialog([&](CWnd* about) {
            shown = true;
            EXPECT_EQ(
                vplat::TestDriver::info(about->GetDlgItem(IDC_ABOUT_TEXT)->GetSafeHwnd()).text,
                "关于文字");
            EXPECT_TRUE(driver.click(about->GetDlgItem(IDOK)->GetSafeHwnd()));
        });
        // SendMessage returns only after the command is handled, About box included, so shown can
        // be checked right after it.
        console.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
        EXPECT_TRUE(shown);
        console.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        EXPECT_TRUE(console.IsIconic());
        // Brings the window back from its icon before runConsole clicks OK.
        console.ShowWindow(SW_RESTORE);
    });
}

TEST_F(ConsoleTest, TheAboutBoxShowsTheToolTheProductTheRightsAndTheConsolesLinks) {
    struct Case {
        const char* text;    // [about] text, nullptr for none
        const char* rights;  // [about] rights
        std::string shownText, shownRights;
    };
    // The row without settings has to come first: the loop does not take a setting back, so the
    // defaults could not be seen after the second row.
    const Case cases[] = {
        {nullptr, nullptr, "Tamblet 虚拟打印机 版本 1.0",
         "版权所有 (C) 2008 Lumivex，保留所有权利。"},
        {"Tamblet 2.0", "版权所有 (C) 2009 某公司", "Tamblet 2.0", "版权所有 (C) 2009 某公司"},
    };
    for (const Case& c : cases) {
        if (c.text) {
            setting("about", "text", c.text);
            setting("about", "rights", c.rights);
        }
        runConsole([&](CTambletDlg& console) {
            driver.onModalDialog([&](CWnd* about) {
                EXPECT_EQ(text(*about, IDC_ABOUT_TEXT), c.shownText);
                EXPECT_EQ(text(*about, IDC_ABOUT_PRODUCT), text(console, IDC_PRODUCT_TEXT));
                EXPECT_EQ(text(*about, IDC_ABOUT_RIGHTS), c.shownRights);
                for (auto [aboutId, consoleId] : {std::pair{IDC_ABOUT_WEB_LINK, IDC_WEB_LINK},
                                                  {IDC_ABOUT_MAIL_LINK, IDC_MAIL_LINK}}) {
                    EXPECT_EQ(text(*about, aboutId), text(console, consoleId));
                    // FromHandlePermanent finds only windows attached to a lasting C++ object. The
                    // cast then shows that the control is a real link, whose target is compared as
                    // well as its text.
                    auto* link = dynamic_cast<CStaticLink*>(
                        CWnd::FromHandlePermanent(item(*about, aboutId)));
                    ASSERT_TRUE(link);
                    EXPECT_EQ(link->m_link.m_text.str(), text(console, consoleId));
                }
                EXPECT_TRUE(driver.click(item(*about, IDOK)));
            });
            console.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
        });
    }
}

TEST_F(ConsoleTest, InstallRunsEveryStepAndLeavesTheDefaultPrinterAlone) {
    runConsole([&](CTambletDlg& console) {
        // Queued before the click, because the click runs the whole installation and the message
        // box opens within it.
        driver.answerMessageBox(IDOK, " 恭喜你,打印机安装成功。");
        EXPECT_TRUE(driver.click(item(console, IDC_INSTALL_PRINTER)));
        EXPECT_EQ(text(console, IDC_STATUS_TEXT), " 恭喜你,打印机安装成功。");
        EXPECT_TRUE(vplat::TestDriver::info(item(console, IDC_INSTALL_PROGRESS)).visible);
        EXPECT_EQ(progress(console), 100);
        ASSERT_EQ(driver.messageBoxes().size(), 1u);
        EXPECT_EQ(driver.messageBoxes()[0].caption, "提示");
        EXPECT_TRUE(driver.savePng(console.GetSafeHwnd(), root.file("console.png")));
        // Keeps a second picture at the path named by this environment variable; without it
        // nothing more is written.
        if (const char* keep = std::getenv("TAMBLET_KEEP_PNG"))
            driver.savePng(console.GetSafeHwnd(), keep);
    });
    // Kept in a variable because info reads from it in the checks that follow.
    const auto record = printerRecord("Lorvane");
    ASSERT_TRUE(info(record));
    EXPECT_STREQ(info(record)->pPortName, "Fax Port");
    EXPECT_STREQ(info(record)->pShareName, "");
    EXPECT_EQ(defaultPrinter(), "");
    EXPECT_EQ(vplat::spool::spoolFolder("Lorvane"), windows);
    EXPECT_GT(std::filesystem::file_size(root.file("console.png")), 1000u);
}

TEST_F(ConsoleTest, InstallWithThePrinterPresentRemovesItFirst) {
    ASSERT_TRUE(InstallPrinterSilently());
    runConsole([&](CTambletDlg& console) {
        // Only a part of the message is given here; the full text is checked in the test above.
        driver.answerMessageBox(IDOK, "恭喜你");
        EXPECT_TRUE(driver.click(item(console, IDC_INSTALL_PRINTER)));
    });
    const auto record = printerRecord("Lorvane");
    ASSERT_TRUE(info(record));
    EXPECT_STREQ(info(record)->pPortName, "Fax Port");
    // Exactly one port: installing again must not add a second one of the same name.
    EXPECT_EQ(vplat::spool::portNames(), std::vector<std::string>{"Fax Port"});
}

TEST_F(ConsoleTest, AFailedInstallShowsTheSystemsTextThenTheStatus) {
    // Without this file the driver cannot be installed, which makes the installation fail.
    std::filesystem::remove(root.file("tool/Lorvane.inf"));
    runConsole([&](CTambletDlg& console) {
        driver.answerMessageBox(IDOK, "打印机驱动程序未知。");
        driver.answerMessageBox(IDOK, " 很抱歉,打印机安装失败!");
        EXPECT_TRUE(driver.click(item(console, IDC_INSTALL_PRINTER)));
        ASSERT_EQ(driver.messageBoxes().size(), 2u);
        EXPECT_EQ(driver.messageBoxes()[0].caption, "Error");
        EXPECT_EQ(driver.messageBoxes()[1].caption, "错误");
        // The type also holds the button flags, so the icon bits are masked out before the
        // comparison.
        EXPECT_EQ(driver.messageBoxes()[1].type & MB_ICONMASK, UINT(MB_ICONERROR));
        EXPECT_EQ(progress(console), 100);
    });
    EXPECT_TRUE(printerRecord("Lorvane").empty());
}

TEST_F(ConsoleTest, RemovingAMissingPrinterStopsAfterTheMessage) {
    // Port and processor are set up without a printer, so the checks below can tell whether the
    // removal went on after the printer could not be opened.
    ASSERT_TRUE(ConfigureLocalPort(kConsolePort, false));
    ASSERT_TRUE(InstallPrintProcessor(kProcessorName, kProcessorFile));
    runConsole([&](CTambletDlg& console) {
        driver.answerMessageBox(IDOK, "打印机名无效。");
        EXPECT_TRUE(driver.click(item(console, IDC_UNINSTALL_PRINTER)));
        EXPECT_EQ(text(console, IDC_STATUS_TEXT), " 打开打印机失败，放弃卸载打印机任务。");
        EXPECT_EQ(driver.messageBoxes()[0].caption, "错误");
        EXPECT_EQ(progress(console), 100);
    });
    EXPECT_EQ(vplat::spool::portNames(), std::vector<std::string>{"Fax Port"});
    std::string processor = kProcessorName;
    // Deleting succeeds only if the processor is still there. The name is copied to a string
    // because the call takes a pointer to writable characters.
    EXPECT_TRUE(DeletePrintProcessorA(nullptr, nullptr, processor.data()));
}

TEST_F(ConsoleTest, RemovingTakesPrinterPortProcessorAndDriver) {
    runConsole([&](CTambletDlg& console) {
        driver.answerMessageBox(IDOK, "恭喜你");
        EXPECT_TRUE(driver.click(item(console, IDC_INSTALL_PRINTER)));
        // No answer is queued for this click: a successful removal is reported only in the status
        // text.
        EXPECT_TRUE(driver.click(item(console, IDC_UNINSTALL_PRINTER)));
        EXPECT_EQ(text(console, IDC_STATUS_TEXT), " 打印机成功卸载。");
    });
    EXPECT_TRUE(printerRecord("Lorvane").empty());
    EXPECT_TRUE(vplat::spool::portNames().empty());
    std::string driverName = "Lorvane";
    // Expected to fail, since the console has already removed the driver.
    EXPECT_FALSE(DeletePrinterDriverA(nullptr, nullptr, driverName.data()));
}

TEST_F(ConsoleTest, TestAndPropertiesWithoutThePrinterOnlySayItIsMissing) {
    runConsole([&](CTambletDlg& console) {
        EXPECT_TRUE(driver.click(item(console, IDC_TEST_PRINTER)));
        EXPECT_EQ(text(console, IDC_STATUS_TEXT), " 打印机未安装");
        // Clears the status and passes it to the control; otherwise the text left by the first
        // button would satisfy the check for the second.
        console.m_strStatus = "";
        console.UpdateData(FALSE);
        EXPECT_TRUE(driver.click(item(console, IDC_PRINTER_PROPERTIES)));
        EXPECT_EQ(text(console, IDC_STATUS_TEXT), " 打印机未安装");
    });
}

TEST_F(ConsoleTest, TheTestPageIsAJobForTheInstalledTool) {
    ASSERT_TRUE(InstallPrinterSilently());
    std::vector<std::string> started;
    // Stands in for starting the tool: it records the three arguments and reports success, so no
    // program runs.
    vplat::spool::setProcessorLauncherForTesting(
        [&](const std::string& program, const std::string& argument, const std::string& spool) {
            started = {program, argument, spool};
            return true;
        });
    runConsole(
        [&](CTambletDlg& console) { EXPECT_TRUE(driver.click(item(console, IDC_TEST_PRINTER))); });
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0], windows + "\\Tamblet.exe");
    // Printer and document joined by a star, the form that SplitPrintCommand takes apart.
    EXPECT_EQ(started[1], "Lorvane*Test Page");
    EXPECT_TRUE(std::filesystem::exists(os(started[2])));
    EXPECT_EQ(started[2].rfind(windows + "\\", 0), 0u);
}

TEST_F(ConsoleTest, PropertiesKeepTheChosenPaperAndOrientation) {
    ASSERT_TRUE(InstallPrinterSilently());
    runConsole([&](CTambletDlg& console) {
        // Checks the settings of a fresh installation first, A4 and portrait, so that the values
        // found afterwards can only come from the clicks.
        driver.onModalDialog([&](CWnd* preferences) {
            EXPECT_TRUE(preferences->IsDlgButtonChecked(IDC_PAPER_A4));
            EXPECT_TRUE(preferences->IsDlgButtonChecked(IDC_PORTRAIT));
            EXPECT_TRUE(driver.click(preferences->GetDlgItem(IDC_LANDSCAPE)->GetSafeHwnd()));
            EXPECT_TRUE(driver.click(preferences->GetDlgItem(IDC_PAPER_LETTER)->GetSafeHwnd()));
            EXPECT_TRUE(driver.click(preferences->GetDlgItem(IDOK)->GetSafeHwnd()));
        });
        EXPECT_TRUE(driver.click(item(console, IDC_PRINTER_PROPERTIES)));
    });
    const auto record = printerRecord("Lorvane");
    // Both pointers are tested before the settings are read through them.
    ASSERT_TRUE(info(record) && info(record)->pDevMode);
    EXPECT_EQ(info(record)->pDevMode->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(info(record)->pDevMode->dmPaperSize, DMPAPER_LETTER);
}

}  // namespace
