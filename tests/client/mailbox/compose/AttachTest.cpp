/*
 * Drives the compose window's add-attachment command from the file dialog to the attachment list,
 * with a shell script or the real program standing as "brasko" in the program folder. A test
 * installs its converter, queues the dialog and message box answers, then calls attach(), which
 * runs the command to its end on the test's thread. Results are read from the subject bar's list
 * and the frame's modified flag. The program folder is shared by the tests of the process, so the
 * converter and the temp folder are cleared around them.
 */
#include <sys/stat.h>

#include <thread>

#include "client/mailbox/store/FaxRecords.h"
#include "imaging/zentu/Zentu.h"
#include "platform/win32/Process.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"
#include "tests/client/mailbox/compose/SpoolPrinters.h"
#include "tests/tools/brasko/GifFixture.h"

namespace composetest {
namespace {

class AttachTest : public ComposeFixture {
  protected:
    void SetUp() override {
        ComposeFixture::SetUp();
        // A converter left in place would spoil the case that expects none, and old files in temp
        // could turn an expected "x.TIF.tif" into "x.TIF(2).tif".
        std::filesystem::remove(programFolder().file("brasko"));
        std::filesystem::remove_all(programFolder().file("temp"));
    }
    void TearDown() override {
        std::filesystem::remove(programFolder().file("brasko"));
        ComposeFixture::TearDown();
    }
    // A converter in the program folder that runs the shell commands.
    void converter(const std::string& commands) {
        programFolder().write("brasko", "#!/bin/sh\n" + commands + "\n");
        ::chmod(programFolder().file("brasko").c_str(), 0755);
    }
    void attach(const std::string& path) {
        // The answer is queued first because the command opens the dialog and does not return
        // until it is done.
        driver->answerFileDialog({path});
        command(ID_SENDFAX_ADD_ATTACH);
    }
    // A converter that writes a fax page to its target and ends with 1.
    void convertingConverter() {
        const std::string page = vplat::osPath(pageFile("converted.tif"));
        // The script's second argument is the target as a drive path. The sed call drops the drive
        // and turns the backslashes, so "Z:\d\temp\x.TIF.tif" becomes "/d/temp/x.TIF.tif", which
        // cp can write. The pictures test gets its attachments with this exit status, so 1 does
        // not count as a failed conversion.
        converter("t=$(printf '%s' \"$2\" | sed -e 's|^[Zz]:||' -e 's|\\\\|/|g')\ncp '" + page +
                  "' \"$t\"\nexit 1");
    }
    std::string temp(const std::string& name) {
        return vplat::systemPath(programFolder().path()) + "\\temp\\" + name;
    }
};

TEST_F(AttachTest, PicturesAreConvertedAndOtherFilesPrinted) {
    SpoolPrinters printers({"A", "Lorvane"}, "A");
    convertingConverter();
    openWindow();
    const std::string tif = sourceFile("x.TIF", "t");
    attach(tif);
    ASSERT_EQ(bar().getFileCount(), 1);
    EXPECT_EQ(bar().GetAttachFiles()[0].path, temp("x.TIF.tif"));
    EXPECT_EQ(frame->isModified(), 1);
    // The same picture again goes to a target of its own.
    attach(tif);
    ASSERT_EQ(bar().getFileCount(), 2);
    EXPECT_EQ(bar().GetAttachFiles()[1].path, temp("x.TIF(2).tif"));
    // Printed, by the print verb without a script: what is no picture fails
    // and the default comes back.
    for (const char* name : {"x.tiff", "x.pcx"}) {
        SCOPED_TRACE(name);
        const std::string document = sourceFile(name, "d");
        driver->answerMessageBox(IDOK, "打印失败，可能文件" + document + "不能打印!");
        attach(document);
        EXPECT_EQ(printers.defaultPrinter(), "A");
        EXPECT_EQ(bar().getFileCount(), 2);
    }
}

TEST_F(AttachTest, ConverterFailuresShowTheirMessages) {
    const std::string png = sourceFile("a.png", "p");
    openWindow();
    // Without a converter two boxes come in this order. The script below runs but writes no
    // target, and brings just the second one.
    driver->answerMessageBox(IDOK, "没有发现转换程序");
    driver->answerMessageBox(IDOK, "该版本不支持该格式文件的发送");
    attach(png);
    converter("exit 0");
    driver->answerMessageBox(IDOK, "该版本不支持该格式文件的发送");
    attach(png);
    EXPECT_EQ(bar().getFileCount(), 0);
    EXPECT_EQ(frame->isModified(), 0);
}

TEST_F(AttachTest, AConverterStillRunningAfterTenSecondsIsEnded) {
    // With exec the sleep takes over the shell's process, so ending the converter ends the sleep
    // too and leaves no child behind.
    converter("exec sleep 60");
    const std::string png = sourceFile("a.png", "p");
    openWindow();
    // attach() blocks the test's thread while it waits for the converter, so the clock has to be
    // moved from a second thread. It first waits until someone is waiting on the clock; 9999 and 1
    // then add up to the 10000 ms limit.
    std::thread user([&] {
        ASSERT_TRUE(driver->clock().awaitWaiters(1));
        driver->clock().advance(9999);
        driver->clock().advance(1);
    });
    driver->answerMessageBox(IDOK, "该版本不支持该格式文件的发送");
    attach(png);
    user.join();
    // Ended, not waited for: the converter would sleep a minute.
    EXPECT_EQ(bar().getFileCount(), 0);
}

TEST_F(AttachTest, TheRealConverterMakesPagesTheWindowAttaches) {
    const std::string real = vplat::findProgram("brasko");
    ASSERT_FALSE(real.empty());
    // copy_file throws when the target exists, so this relies on SetUp having removed the
    // converter.
    std::filesystem::copy_file(real, programFolder().file("brasko"));
    struct Case {
        const char* name;
        uint16_t format;
        int pages;
    };
    openWindow();
    for (const Case& c :
         {Case{"照片 一.png", ImageFormatPng, 1}, Case{"相片.jpg", ImageFormatJpeg, 1},
          Case{"动画 三.gif", ImageFormatGif, 3}}) {
        SCOPED_TRACE(c.format);
        // The empty file just provides the folder and the path; the image writers below fill it.
        const std::string source = sourceFile(c.name, "");
        if (c.format == ImageFormatGif) {
            ASSERT_TRUE(braskotest::writeStripedGif(vplat::osPath(source), 400, 300, c.pages));
        } else {
            DibHandle image = ZTUCreateHandle(400, 300, Rgb24);
            ImageFileInfo info{};
            info.format = c.format;
            info.jpegQuality = 90;
            ASSERT_EQ(ZTUSaveImageToFile(image, source.c_str(), &info), 1);
            GlobalFree(image);
        }
        // The window stays open over the three cases and the list grows, so the count is compared
        // with its value before the attach.
        const int before = bar().getFileCount();
        attach(source);
        ASSERT_EQ(bar().getFileCount(), before + 1);
        const std::string target = bar().GetAttachFiles().back().path;
        EXPECT_EQ(target, temp(FaxRecords::lastName(source) + ".tif"));
        // Four slots for at most three expected pages leave room for a surplus page to show in the
        // count.
        DibHandle pages[4] = {};
        ImageFileInfo read{};
        ASSERT_EQ(ZTUOpenImageFile(target.c_str(), &read, pages, 4), c.pages);
        EXPECT_EQ(read.encodeOption, 4u);  // G4
        for (int i = 0; i < c.pages; ++i) {
            ImageInfo page{};
            ASSERT_EQ(ZTUGetImgInfo(pages[i], &page), 1);
            // The sources are 400 by 300, so the width of 1728 shows that the page was scaled or
            // padded to the fax line.
            EXPECT_EQ(page.width, 1728);
            EXPECT_EQ(page.bitsPerPixel, 1);
            EXPECT_EQ(page.xDpi, 204);
            EXPECT_EQ(page.yDpi, 196);
            GlobalFree(pages[i]);
        }
    }
}

}  // namespace
}  // namespace composetest
