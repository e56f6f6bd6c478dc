// The page view's e-seal command over the seal store, with the seal dialogs
// played by the test.
#include <gtest/gtest.h>
#include <strings.h>

#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxView.h"
#include "client/mailbox/editor/SealDialogs.h"
#include "client/mailbox/seals/SealStore.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/win32/Folders.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"

namespace {

using editortest::Host;

// Stands in for the seal dialogs: the test sets the answers, and the calls are recorded so that it
// can check which dialogs were reached and with what caption.
class PlayedSealDialogs : public SealDialogs {
  public:
    bool PasswordAccepted(CWnd*) override {
        ++gates;
        return accept;
    }
    std::string ChooseSeal(CWnd*, const char* okCaption) override {
        captions.push_back(okCaption);
        return chosen;
    }
    bool accept = true;
    std::string chosen;
    int gates = 0;
    std::vector<std::string> captions;
};

class FaxSealTest : public ::testing::Test {
  protected:
    // The program path points into the temporary folder so that the log and the stored seal land
    // there. The dialogs are put in place before any command can ask for them.
    void SetUp() override {
        vplat::setProgramPathForTesting(vplat::systemPath(folder.file("velmora")));
        setSealDialogsForTesting(&dialogs);
        filetest::FaxPage p;
        p.height = 2290;
        filetest::writeFaxTiff(folder.file("fax.tif"), {p});
        faxPath = vplat::systemPath(folder.file("fax.tif"));
        ASSERT_EQ(view.OpenFile(faxPath.c_str()), 1);
        // A black 60 x 40 seal stored in the seal folder.
        DibHandle seal = zentu::dibAllocate(60, 40, 1);
        ImageFileInfo info{};
        info.format = ImageFormatBmp;
        const std::string source = vplat::systemPath(folder.file("seal.bmp"));
        ASSERT_EQ(ZTUSaveImageToFile(seal, source.c_str(), &info), 1);
        GlobalFree(seal);
        SealStore store;
        ASSERT_TRUE(store.open(vplat::systemPath(folder.path())));
        ASSERT_EQ(store.add("red", source), SealStore::AddResult::Added);
        dialogs.chosen = store.imagePath(0);
        // The stored bytes are kept to show later that stamping leaves the seal file as it was.
        stored = testsupport::readBytes(vplat::osPath(dialogs.chosen));
    }
    void TearDown() override {
        // The dialogs die with the fixture, so the global pointer to them is cleared first.
        setSealDialogsForTesting(nullptr);
        vplat::setProgramPathForTesting("");
    }
    // A missing log reads as empty, so "nothing logged" and "no log file" are the same to the
    // tests.
    std::string log() const { return folder.exists("LogIt.txt") ? folder.read("LogIt.txt") : ""; }

    testsupport::TempFolder folder;
    vplat::TestDriver driver;
    PlayedSealDialogs dialogs;
    Host<CFaxView> host{800, 600};
    CFaxView& view = *host.view;
    std::string faxPath;
    std::string stored;
};

TEST_F(FaxSealTest, TheChosenSealIsStampedNearTheBottomRightAndLogged) {
    ASSERT_TRUE(host.enabled(ID_FAXVIEW_SEAL));
    host.command(ID_FAXVIEW_SEAL);
    ASSERT_EQ(dialogs.captions.size(), 1u);
    // The expected caption follows the language string: "cn" in either case gives the Chinese
    // word, while another value or a missing string gives "Select".
    const char* language = vplat::mfc::findString(61518);
    EXPECT_EQ(dialogs.captions[0], language && strcasecmp(language, "cn") == 0 ? "选择" : "Select");
    ASSERT_TRUE(view.MarkPlacement());
    // Scrolled to the end: the seal sits 100 image rows below the top of
    // what is shown, 200 pixels left of the client's right edge.
    const int top = int(view.GetDeviceScrollPosition().y / view.Zoom()) + 100;
    // The left edge is 800 - 200 = 600. The frame has the seal's full 60 x 40 size, unlike a text
    // stamp's, which is one pixel short each way.
    EXPECT_EQ(view.MarkRect(), CRect(600, top, 660, top + 40));
    // This point is the middle of the black seal.
    EXPECT_EQ(filetest::pixel(view.WorkingImage(), 630, top + 20), (filetest::Rgb{0, 0, 0}));
    EXPECT_TRUE(view.IsModified());
    EXPECT_FALSE(view.HandTool());
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_SEAL));
    // One stamping has to log both paths, the fax and the seal used on it.
    const std::string line = log();
    EXPECT_NE(line.find(faxPath), std::string::npos) << line;
    EXPECT_NE(line.find(dialogs.chosen), std::string::npos) << line;
    EXPECT_EQ(testsupport::readBytes(vplat::osPath(dialogs.chosen)), stored);
}

// The password comes before the choice of a seal: after a refusal the chooser is not opened, the
// page stays unmodified and nothing is logged.
TEST_F(FaxSealTest, ARefusedPasswordEndsTheCommand) {
    dialogs.accept = false;
    host.command(ID_FAXVIEW_SEAL);
    EXPECT_EQ(dialogs.gates, 1);
    EXPECT_TRUE(dialogs.captions.empty());
    EXPECT_FALSE(view.MarkPlacement());
    EXPECT_FALSE(view.IsModified());
    EXPECT_EQ(log(), "");
}

TEST_F(FaxSealTest, ASealThatDoesNotOpenShowsTheLibraryTextAndStaysAsStored) {
    // Overwriting the stored file leaves its path valid, so the command gets past both dialogs and
    // fails only when it opens the image.
    testsupport::writeBytes(vplat::osPath(dialogs.chosen), "no image at all");
    const std::string before = testsupport::readBytes(vplat::osPath(dialogs.chosen));
    driver.answerMessageBox(IDOK);
    host.command(ID_FAXVIEW_SEAL);
    EXPECT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_FALSE(view.MarkPlacement());
    EXPECT_FALSE(view.IsModified());
    EXPECT_EQ(testsupport::readBytes(vplat::osPath(dialogs.chosen)), before);
    EXPECT_EQ(log(), "");
}

TEST(SealDialogsByClass, WithoutTheSealClassesNothingIsStamped) {
    vplat::TestDriver driver;
    // With the password class linked in, the call could open a real dialog, so the test is
    // skipped. Without it the gate has to answer no rather than let the seal through.
    if (CRuntimeClass::FromName("CPasswordDlg1"))
        GTEST_SKIP() << "the seal gate is linked";
    EXPECT_FALSE(sealDialogs().PasswordAccepted(nullptr));
}

}  // namespace
