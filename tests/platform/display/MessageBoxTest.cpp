// Message boxes of the display: the standard icons in the layer's own
// drawing (the same pixels headless, in a PNG, and on the screen), and the
// keyboard's answers.
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/mfc/Mfc.h"
#include "tests/platform/display/LayerWindows.h"

using namespace displaytest;

namespace {

constexpr char kText[] = "传真已发送到对方的传真机。";

// All three channels are tested: 0xFF0000 passes, while white fails because its green and blue are
// 255.
bool reddish(uint32_t p) {
    return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 80 && (p & 0xFF) < 80;
}
bool yellowish(uint32_t p) {
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 150 && (p & 0xFF) < 80;
}
// Green is left out on purpose of the test's range: 0x0078D7 passes with red 0 and blue 215.
bool bluish(uint32_t p) {
    return (p >> 16 & 0xFF) < 80 && (p & 0xFF) > 150;
}
// Exact, so pixels blended at the edge of a shape do not count.
bool white(uint32_t p) {
    return p == 0xFFFFFF;
}
bool black(uint32_t p) {
    return p == 0;
}

// One icon type with the least number of pixels expected in its main colour and in its sign, out
// of the 32 x 32 = 1024 looked at.
struct IconCase {
    const char* name;
    UINT type;
    bool (*ground)(uint32_t);  // the icon's main colour
    size_t groundAtLeast;
    bool (*mark)(uint32_t);  // the sign on it
    size_t markAtLeast;
};

class MessageBoxIcons : public ::testing::TestWithParam<IconCase> {};

// Pixels of the 32 x 32 square at the box's top left margin that pass.
size_t countInIcon(const std::vector<uint32_t>& px, int width, bool (*test)(uint32_t)) {
    size_t n = 0;
    // Rows and columns 16 to 47; a passing pixel adds 1. The picture must be at least 48 pixels
    // wide and high, as nothing is checked here.
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) n += test(px[size_t(y) * width + x]);
    return n;
}

size_t countAll(const std::vector<uint32_t>& px, bool (*test)(uint32_t)) {
    size_t n = 0;
    for (uint32_t p : px) n += test(p);
    return n;
}

TEST_P(MessageBoxIcons, TheIconOfTheTypeStandsBeforeTheText) {
    const IconCase& c = GetParam();
    HWND box = vplat::display::makeMessageBoxForTesting(nullptr, kText, "提示", MB_OK | c.type);
    ASSERT_NE(box, nullptr);
    // The same box without an icon, as the measure for the width and for the colours the icon
    // brings in.
    HWND plain = vplat::display::makeMessageBoxForTesting(nullptr, kText, "提示", MB_OK);
    RECT rc{}, plainRc{};
    GetClientRect(box, &rc);
    GetClientRect(plain, &plainRc);
    const std::vector<uint32_t> px = composed(box);
    const std::vector<uint32_t> plainPx = composed(plain);
    // Pictures are saved only when the variable is set, one per case, such as box-Error.png.
    if (const char* dir = std::getenv("VELMORA_PNG_DIR")) {
        EXPECT_TRUE(vplat::saveWindowAsPng(box, std::string(dir) + "/box-" + c.name + ".png"));
    }
    // The text moves right by the icon and its gap.
    EXPECT_EQ(rc.right, plainRc.right + 32 + 12);
    EXPECT_GE(countInIcon(px, rc.right, c.ground), c.groundAtLeast);
    EXPECT_GE(countInIcon(px, rc.right, c.mark), c.markAtLeast);
    // None of these colours is in a box without an icon, so those counted above come from the
    // icon. White and black are not checked, as they are not special to it.
    for (auto colour : {reddish, yellowish, bluish}) EXPECT_EQ(countAll(plainPx, colour), 0u);
    DestroyWindow(box);
    DestroyWindow(plain);
}

// The question mark is the other way round from the error and information icons: its ground is
// white and the sign on it is blue.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxIcons,
    ::testing::Values(IconCase{"Error", MB_ICONERROR, reddish, 400, white, 20},
                      IconCase{"Warning", MB_ICONWARNING, yellowish, 250, black, 30},
                      IconCase{"Information", MB_ICONINFORMATION, bluish, 400, white, 50},
                      IconCase{"Question", MB_ICONQUESTION, white, 300, bluish, 30}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    UINT type;
    const char* key;
    int answer;
};

class MessageBoxKeys : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxKeys, TheKeyboardAnswersAndTheOwnerHasItBackAfter) {
    const AnswerCase& c = GetParam();
    TestWindow owner = makeWindow("主窗口", 100, 100, 600, 400);
    const unsigned long ownerXid = shownAs(owner.hwnd);
    ASSERT_NE(ownerXid, 0u);
    // Set up before the box is opened, so that its creation is seen.
    ClassWatch boxes(kBoxClass);
    std::atomic<bool> focused{false};
    // MessageBoxA holds this thread until the box is answered, so the answer has to come from a
    // second one.
    std::thread user([&] {
        HWND b = awaitShown(boxes);
        if (!b)
            return;
        const unsigned long xid = vplat::display::xWindowForTesting(b);
        // The key is sent only when the box has the keyboard, or it would go elsewhere. Otherwise
        // the box is asked to close, so that MessageBoxA can return and the test fails below
        // instead of waiting.
        if ((focused = awaitFocus(xid)))
            xdo({"key", c.key});
        else
            askToClose(xid);
    });
    const int answer = MessageBoxA(owner.hwnd, "保存修改？", "确认", c.type);
    // Joined before the first ASSERT that can leave the test: destroying a std::thread that is
    // still joinable ends the process.
    user.join();
    ASSERT_TRUE(focused) << "the box never had the keyboard";
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(awaitFocus(ownerXid));
    DestroyWindow(owner.hwnd);
}

// MB_DEFBUTTON2 moves Enter from Yes to No. Escape gives IDCANCEL where there is a Cancel button,
// and IDOK in a box that has only OK.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxKeys,
    ::testing::Values(
        AnswerCase{"EnterIsTheFirstButton", MB_YESNOCANCEL | MB_ICONQUESTION, "Return", IDYES},
        AnswerCase{"EnterIsTheDefaultButton", MB_YESNOCANCEL | MB_DEFBUTTON2, "Return", IDNO},
        AnswerCase{"EscapeCancels", MB_OKCANCEL | MB_ICONWARNING, "Escape", IDCANCEL},
        AnswerCase{"EscapeOfABoxOfOneButtonIsIt", MB_OK | MB_ICONERROR, "Escape", IDOK}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
