// Truncated and damaged files of every format fail cleanly: -1, a text,
// no handle stored and no memory kept.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ImageFileTestSupport.h"

using namespace filetest;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v with its lowest byte first, so put32le(b, 18, 0x00FFFFFF) stores FF FF FF 00 at 18 to
// 21. `at` throws when the file is shorter than the offset, so a header of unexpected size ends
// the test instead of writing past the vector.
void put32le(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}
// The same with the highest byte first: put32be(b, 16, 0x0FFFFFFF) stores 0F FF FF FF, the width
// of a PNG whose header chunk follows its 8-byte signature.
void put32be(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (24 - 8 * i));
}
void put16le(Bytes& b, size_t at, uint32_t v) {
    b.at(at) = uint8_t(v), b.at(at + 1) = uint8_t(v >> 8);
}

// Width and height of the first baseline frame header set to 65535.
void hugeJpegFrame(Bytes& b, size_t from) {
    // Behind the marker FF C0 come a 2-byte length and a 1-byte precision, so height is at i + 5
    // and width at i + 7. The bound i + 8 keeps the last of these bytes inside the vector.
    for (size_t i = from; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 5] = b[i + 6] = b[i + 7] = b[i + 8] = 0xFF;
            return;
        }
    ADD_FAILURE() << "no frame header";
}

// Replaces the text header (up to the line feed after `lines` lines).
void newHeader(Bytes& b, int lines, const std::string& header) {
    size_t pos = 0;
    // pos stops just past the last counted line feed. With fewer line feeds than `lines` it
    // reaches the end, and the new header replaces the whole file.
    for (int seen = 0; pos < b.size() && seen < lines; ++pos) seen += b[pos] == '\n';
    b.erase(b.begin(), b.begin() + std::ptrdiff_t(pos));
    b.insert(b.begin(), header.begin(), header.end());
}

struct Format {
    const char* ext;
    uint16_t code;
    // Makes the sizes of the file's header claim far more than it holds.
    std::function<void(Bytes&, const std::string& path)> enlarge;
};

// The offsets and line counts fit the headers the kit itself saves in SetUp, so a change in a
// writer may need a change here.
const Format kFormats[] = {
    {"bmp", 1, [](Bytes& b, auto&) { put32le(b, 18, 0x00FFFFFF); }},
    {"gif", 2, [](Bytes& b, auto&) { put16le(b, 6, 0xFFFF), put16le(b, 8, 0xFFFF); }},
    {"jpg", 3, [](Bytes& b, auto&) { hugeJpegFrame(b, 0); }},
    {"png", 4, [](Bytes& b, auto&) { put32be(b, 16, 0x0FFFFFFF); }},
    {"ico", 5, [](Bytes& b, auto&) { put32le(b, 26, 0x00FFFFFF); }},
    {"tif", 6,
     [](Bytes& b, const std::string& path) {
         // patchIfdValue works on a file, so the bytes go to disk and are read back. The path is
         // the fixture's page file, which expectFailure then overwrites with the same bytes.
         writeBytes(path, b);
         patchIfdValue(path, 0, TIFFTAG_IMAGEWIDTH, 0xFFFF);
         patchIfdValue(path, 0, TIFFTAG_IMAGELENGTH, 0xFFFF);
         b = readBytes(path);
     }},
    {"tga", 7, [](Bytes& b, auto&) { put16le(b, 12, 0xFFFF), put16le(b, 14, 0xFFFF); }},
    {"pcx", 8, [](Bytes& b, auto&) { put16le(b, 8, 0xFFFF), put16le(b, 10, 0xFFFF); }},
    {"j2k", 11, [](Bytes& b, auto&) { put32be(b, 8, 0x00FFFFFF), put32be(b, 12, 0x00FFFFFF); }},
    {"pgx", 14, [](Bytes& b, auto&) { newHeader(b, 1, "PG ML + 8 99999 99999\n"); }},
    {"pnm", 15, [](Bytes& b, auto&) { newHeader(b, 3, "P6\n99999 99999\n255\n"); }},
    {"ras", 16, [](Bytes& b, auto&) { put32be(b, 4, 0x00FFFFFF), put32be(b, 8, 0x00FFFFFF); }},
    {"tif", 17, [](Bytes& b, auto&) { hugeJpegFrame(b, 768); }},
};

// Each instance pairs a format with a bit depth. SetUp saves one good page and keeps its bytes in
// good_; the tests damage copies and write them over path_.
class CorruptFilesTest : public ::testing::TestWithParam<std::tuple<Format, int>> {
  protected:
    void SetUp() override {
        const auto& [f, bits] = GetParam();
        DibHandle page = makePage(37, 23, bits);
        ImageFileInfo info{0, f.code, 0, 90, 1};
        path_ = dir_.file(std::string("page.") + f.ext);
        ASSERT_EQ(ZTUSaveImageToFile(page, path_.c_str(), &info), 1);
        GlobalFree(page);
        good_ = readBytes(path_);
    }

    // Opens the bytes; expects a clean failure. An empty text asks for any
    // text of the kit.
    void expectFailure(const Bytes& bytes, const char* text) {
        writeBytes(path_, bytes);
        DibHandle handles[2] = {nullptr, nullptr};
        // Taken after SetUp has freed its own page, so an equal count at the end means the failed
        // open gave back what it had allocated.
        const size_t before = vplat::globalBlockCountForTesting();
        EXPECT_EQ(ZTUOpenImageFile(path_.c_str(), nullptr, handles, 2), -1);
        if (*text)
            EXPECT_STREQ(ZTUGetLastErrorInfo(), text);
        else
            EXPECT_STRNE(ZTUGetLastErrorInfo(), "");
        EXPECT_EQ(handles[0], nullptr);
        EXPECT_EQ(vplat::globalBlockCountForTesting(), before);
    }

    TempFolder dir_;
    std::string path_;
    Bytes good_;
};

// The code is part of the name because "tif" stands twice in the table and gtest needs unique
// names: tif6_1bit and tif17_1bit.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Format, int>>& info) {
    return std::string(std::get<0>(info.param).ext) + std::to_string(std::get<0>(info.param).code) +
           "_" + std::to_string(std::get<1>(info.param)) + "bit";
}

}  // namespace

TEST_P(CorruptFilesTest, TruncatedFilesFail) {
    for (size_t n : {size_t{0}, size_t{1}})
        expectFailure(Bytes(good_.begin(), good_.begin() + std::ptrdiff_t(n)),
                      "Unknown or wrong format");
    // From two bytes on a format may already be recognised, so the text is left open.
    for (size_t n :
         {size_t{2}, size_t{8}, size_t{20}, size_t{60}, good_.size() / 2, good_.size() - 1}) {
        SCOPED_TRACE(n);
        // A length equal to the file's would be the intact file, and a longer one would move the
        // iterator past the end.
        if (n >= good_.size())
            continue;
        expectFailure(Bytes(good_.begin(), good_.begin() + std::ptrdiff_t(n)), "");
    }
}

TEST_P(CorruptFilesTest, SizesBeyondTheFileFail) {
    Bytes bytes = good_;
    std::get<0>(GetParam()).enlarge(bytes, path_);
    expectFailure(bytes, "");
}

TEST_P(CorruptFilesTest, RandomDamageEndsInAPageOrAText) {
    // Bytes overwritten at random places (fixed seed): every open ends in
    // pages or in -1 with a text, never in a crash or a read out of bounds.
    uint32_t seed = 2463534242u;
    // A xorshift generator: a nonzero state never becomes zero, and the fixed start repeats the
    // same draws on each run, so a reported round can be replayed.
    auto next = [&seed] {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return seed;
    };
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = good_;
        const int hits = 1 + int(next() % 4);
        // Half the rounds damage the headers, where the sizes are.
        const size_t span = round % 2 ? bytes.size() - 2 : std::min<size_t>(96, bytes.size() - 2);
        // Places start at 2, so the first two bytes survive. With the full span the highest index
        // is 2 + size - 3, the last byte. The value is drawn before the place, since the right
        // side of an assignment is evaluated first.
        for (int i = 0; i < hits; ++i) bytes[2 + next() % span] = uint8_t(next());
        writeBytes(path_, bytes);
        DibHandle handles[2] = {nullptr, nullptr};
        const int n = ZTUOpenImageFile(path_.c_str(), nullptr, handles, 2);
        if (n < 0) {
            EXPECT_EQ(n, -1);
            EXPECT_STRNE(ZTUGetLastErrorInfo(), "") << round;
            EXPECT_EQ(handles[0], nullptr);
        }
        // Damage that misses anything vital still yields pages, which belong to the test and must
        // be freed.
        for (DibHandle h : handles)
            if (h)
                GlobalFree(h);
    }
}

// Shows that the undamaged file opens, so the failures above come from the damage and not from the
// saved page.
TEST_P(CorruptFilesTest, IntactFileOpens) {
    DibHandle handles[1] = {nullptr};
    ASSERT_EQ(ZTUOpenImageFile(path_.c_str(), nullptr, handles, 1), 1) << ZTUGetLastErrorInfo();
    GlobalFree(handles[0]);
}

// Thirteen table entries times two depths give 26 instances of each test.
INSTANTIATE_TEST_SUITE_P(EveryFormat, CorruptFilesTest,
                         ::testing::Combine(::testing::ValuesIn(kFormats),
                                            ::testing::Values(1, 24)),
                         caseName);
