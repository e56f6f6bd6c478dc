/*
 * Pins down the bytes of the frames exchanged with the server and of the file-transfer block that
 * travels in a frame's body. A frame is a whole number of 16-byte blocks, with their count in byte
 * 0, and its body follows a 15-byte header; a pushed event starts its text one byte earlier. Most
 * buffers are filled with 0xEE first, so a byte that the builder forgets to write shows up. The
 * last tests build from data already lying in the target buffer and cut texts that are too long.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/link/AgentFrame.h"
#include "foundation/link/FileService_Task.h"

namespace {

TEST(AgentFrameTest, BlockCountLeavesAPaddingByteAfterTheBody) {
    struct Case {
        int body;
        int blocks;
    };
    // Header, body and one zero are rounded up to blocks of 16. A body of 16 needs 15 + 16 + 1 =
    // 32 bytes, so 2 blocks, while 17 needs 33 and takes 3. The count has to fit one byte, so it
    // stops at 255 blocks, or 4080 bytes, which leaves 4064 for the body.
    const Case cases[] = {{0, 1},    {1, 2},      {15, 2},     {16, 2},     {17, 3},    {100, 8},
                          {417, 28}, {2464, 155}, {4063, 255}, {4064, 255}, {5000, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(AgentFrame::blockCount(c.body), c.blocks) << c.body;
        std::vector<uint8_t> body(static_cast<size_t>(c.body), 'x');
        uint8_t frame[AgentFrame::kMaxBytes];
        std::memset(frame, 0xEE, sizeof frame);
        const int n = AgentFrame::build(frame, 0x1234, 0x5678, 1, 0, 0, body.data(), c.body);
        ASSERT_EQ(n, c.blocks * 16) << c.body;
        EXPECT_EQ(frame[0], c.blocks);
        const int kept = std::min(c.body, 4064);
        EXPECT_EQ(frame[15 + kept], 0) << "a zero follows the body of " << c.body;
        for (int i = 15; i < 15 + kept; ++i) ASSERT_EQ(frame[i], 'x');
        for (int i = 15 + kept; i < n; ++i) ASSERT_EQ(frame[i], 0) << "padding at " << i;
    }
}

TEST(AgentFrameTest, HeaderFieldsSitAtTheirOffsets) {
    uint8_t f[AgentFrame::kMaxBytes];
    std::memset(f, 0xEE, sizeof f);
    const int n = AgentFrame::build(f, 0x1234, 0xABCD, 6, 3, 1, "k=v|", 4);
    // Numbers go low byte first: 0x1234 lies as 34 12 at offset 8, and 0xABCD as CD AB at offset
    // 10.
    const uint8_t expected[20] = {2,    1,    0, 0, 0, 0,   0,   0,   0x34, 0x12,
                                  0xCD, 0xAB, 6, 3, 1, 'k', '=', 'v', '|',  0};
    ASSERT_EQ(n, 32);
    EXPECT_EQ(std::memcmp(f, expected, sizeof expected), 0);
    EXPECT_EQ(AgentFrame::session(f), 0x1234);
    EXPECT_EQ(AgentFrame::session2(f), 0xABCD);
    EXPECT_EQ(AgentFrame::type(f), 6);
    EXPECT_EQ(AgentFrame::subtype(f), 3);
    EXPECT_EQ(AgentFrame::retCode(f), 1);

    // A pushed event's text starts at offset 14.
    const int m = AgentFrame::buildEvent(f, 7, 3, "event=x|", 8);
    // 14 bytes of header, 8 of text and a zero make 23, rounded up to two blocks. The text begins
    // where other frames keep their return code; the 2 in byte 1 tells the two layouts apart.
    EXPECT_EQ(m, 32);
    EXPECT_EQ(f[1], 2);
    EXPECT_EQ(f[12], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f + 14)), "event=x|");
}

TEST(TransferBlockTest, FieldsAreLittleEndianAtTheirOffsets) {
    uint8_t b[TransferBlock::kSize];
    const uint8_t data[3] = {0xA1, 0xA2, 0xA3};
    TransferBlock::fill(b, "user1", "C:\\fax\\page.tif", 0x01020304, 2048, 3, -1, data, 3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], 0);
    EXPECT_STREQ(reinterpret_cast<char*>(b + 8), "user1");
    EXPECT_STREQ(reinterpret_cast<char*>(b + 136), "C:\\fax\\page.tif");
    const uint8_t id[4] = {4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(b + 392, id, 4), 0);
    // 2048 is 0x0800, so its second byte is 08.
    const uint8_t off[4] = {0x00, 0x08, 0, 0};
    EXPECT_EQ(std::memcmp(b + 396, off, 4), 0);
    EXPECT_EQ(b[400], 3);
    const uint8_t minus1[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(b + 404, minus1, 4), 0);
    EXPECT_EQ(std::memcmp(b + 416, data, 3), 0);
    EXPECT_EQ(b[419], 0);

    // The readers are told how long the body is. At 394 bytes only half of the id at 392 is
    // present, and it reads as 0 rather than as 0x0304: a number is taken whole or not at all.
    EXPECT_EQ(TransferBlock::taskId(b, TransferBlock::kSize), 0x01020304);
    EXPECT_EQ(TransferBlock::offset(b, TransferBlock::kSize), 2048);
    EXPECT_EQ(TransferBlock::fileLength(b, TransferBlock::kSize), -1);
    EXPECT_EQ(TransferBlock::fileName(b, TransferBlock::kSize), "C:\\fax\\page.tif");
    // A body that ends early reads as zeros.
    EXPECT_EQ(TransferBlock::taskId(b, 394), 0);
    EXPECT_EQ(TransferBlock::fileName(b, 100), "");
    // Data starts at 416, so a body of 500 holds 500 - 416 = 84 bytes of it; a longer body counts
    // for at most one chunk of 2048.
    EXPECT_EQ(TransferBlock::dataAvailable(416), 0);
    EXPECT_EQ(TransferBlock::dataAvailable(500), 84);
    EXPECT_EQ(TransferBlock::dataAvailable(9999), 2048);
}

TEST(AgentFrameTest, ABodyBuiltInPlaceGivesTheSameFrameAsACopiedOne) {
    for (const int len : {0, 1, 16, 417, 2464, 4064, 5000}) {
        std::vector<uint8_t> body(static_cast<size_t>(len));
        // Neighbouring bytes differ, so a body shifted by one place would not pass.
        for (int i = 0; i < len; ++i)
            body[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 1);
        uint8_t copied[AgentFrame::kMaxBytes];
        uint8_t inPlace[AgentFrame::kMaxBytes];
        std::memset(copied, 0xEE, sizeof copied);
        std::memset(inPlace, 0xEE, sizeof inPlace);
        // The copy has to be cut here, or 5000 bytes would run past the buffer; build() cuts its
        // own copy at the same length.
        const int kept = std::min(len, AgentFrame::kMaxBody);
        std::copy(body.begin(), body.begin() + kept, inPlace + 15);
        const int n = AgentFrame::build(copied, 0x1234, 0x1234, 6, 1, 0, body.data(), len);
        // Source and target are the same bytes here, so the header and the padding must be written
        // without touching the body.
        ASSERT_EQ(AgentFrame::build(inPlace, 0x1234, 0x1234, 6, 1, 0, inPlace + 15, len), n);
        EXPECT_EQ(std::memcmp(copied, inPlace, static_cast<size_t>(n)), 0) << len;
    }
}

TEST(TransferBlockTest, DataReadInPlaceGivesTheSameBlockAsCopiedData) {
    for (const int len : {0, 1, 904, 2048}) {
        std::vector<uint8_t> data(static_cast<size_t>(len));
        for (int i = 0; i < len; ++i)
            data[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 5 + 3);
        uint8_t copied[TransferBlock::kSize];
        uint8_t inPlace[TransferBlock::kSize];
        std::memset(copied, 0xEE, sizeof copied);
        std::memset(inPlace, 0xEE, sizeof inPlace);  // what an earlier chunk left
        std::copy(data.begin(), data.end(), inPlace + TransferBlock::kOffData);
        TransferBlock::fill(copied, "u", "f", 9, 4096, len, 5000, data.data(), len);
        TransferBlock::fill(inPlace, "u", "f", 9, 4096, len, 5000,
                            inPlace + TransferBlock::kOffData, len);
        EXPECT_EQ(std::memcmp(copied, inPlace, sizeof copied), 0) << len;
        // After a short chunk the rest must be cleared: with 904 bytes that is everything from
        // offset 1320 on, where older data would otherwise stay.
        for (int i = TransferBlock::kOffData + len; i < TransferBlock::kSize; ++i)
            ASSERT_EQ(inPlace[i], 0) << len << " at " << i;
    }
}

TEST(TransferBlockTest, TextsAreCutWithTheirZeroAndNeverInsideACharacter) {
    uint8_t b[TransferBlock::kSize];
    const std::string longUser(200, 'u');
    std::string name(254, 'n');
    name += "宋";  // a double-byte character across the limit of 255
    TransferBlock::fill(b, longUser.c_str(), name.c_str(), 1, 0, 0, 0);
    // The user's field runs from 8 to 135, which is 127 bytes and a zero. The name's field has
    // room for 255 and a zero, but byte 255 could hold only part of the last character, so the
    // name ends at 254.
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(b + 8)), 127u);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(b + 136)), 254u);
}

}  // namespace
