/*
 * Checks the MD5 and Base64 functions against published vectors and at the edges of their buffers.
 * Each vector goes through both the string forms and the forms that fill a caller's buffer, so the
 * two families must agree. The other tests cover split MD5 input, line breaks in long Base64 text,
 * stray characters in decoder input and the return values for short, null or empty arguments.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/core/Base64.h"
#include "foundation/core/Md5.h"

namespace {

TEST(Md5Test, Rfc1321Vectors) {
    struct Case {
        const char* text;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        // 32 hex digits and the closing zero.
        char out[33];
        ASSERT_TRUE(Md5HexOfBuffer(c.text, std::strlen(c.text), out, sizeof out));
        EXPECT_STREQ(out, c.hex) << c.text;
        EXPECT_EQ(md5Hex(c.text), c.hex);
    }
}

TEST(Md5Test, IncrementalEqualsWholeAcrossBlockEdges) {
    std::string data;
    // The bytes wrap at 256, so the data holds zero and high bytes; code that took it for C text
    // would stop at the first byte.
    for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 7);
    // MD5 works on 64-byte blocks. Splits at 63, 64 and 65 end the first update one byte short of
    // a block, exactly on it and one past it; split 0 makes the first update empty.
    for (size_t split : {0, 1, 55, 56, 63, 64, 65, 128, 299}) {
        Md5Context context;
        Md5Init(&context);
        Md5Update(&context, data.data(), split);
        Md5Update(&context, data.data() + split, data.size() - split);
        unsigned char digest[16];
        Md5Final(&context, digest);
        char hex[33];
        // Each call writes two digits and a zero, and the next call overwrites that zero. The last
        // one starts at 30 and ends at hex[32].
        for (int i = 0; i < 16; ++i) std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
        EXPECT_EQ(hex, md5Hex(data)) << split;
    }
}

TEST(Md5Test, ShortBufferIsRefused) {
    char out[32];
    std::memset(out, 'X', sizeof out);
    // 32 bytes hold the digits but not the zero. The refusal still leaves an empty string, and
    // nothing beyond its zero is touched.
    EXPECT_FALSE(Md5HexOfBuffer("abc", 3, out, sizeof out));
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], 'X');
}

TEST(Base64Test, Rfc4648Vectors) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        const size_t n = std::strlen(c.bytes);
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64EncodeLines(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes);

        char out[16];
        // This form returns the character count, so its output is compared by length; encodeBase64
        // below ends its text with a zero and is compared as a string.
        EXPECT_EQ(Base64Encode(c.bytes, n, out, sizeof out), static_cast<int>(strlen(c.text)));
        EXPECT_EQ(std::string(out, std::strlen(c.text)), c.text);
        ASSERT_TRUE(encodeBase64(out, sizeof out, c.bytes, static_cast<int>(n)));
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(Base64Decode(c.text, std::strlen(c.text), out, sizeof out), static_cast<int>(n));
        EXPECT_EQ(std::string(out, n), c.bytes);
    }
    // The length is given because the third byte is zero and would end a plain literal after two
    // bytes.
    const std::string high("\xff\xfe\x00\x80", 4);
    EXPECT_EQ(base64Encode(high), "//4AgA==");
    EXPECT_EQ(base64Decode("//4AgA=="), high);
}

TEST(Base64Test, LineBreakAfterEveryFullLine) {
    struct Case {
        size_t bytes;
        size_t chars;
        bool breakAt76;
        const char* tail;
    };
    // 57 bytes are 19 groups of 3, thus 76 characters, and a full line made of whole groups gets
    // its break even at the end: 78. 56 bytes also give 76 characters, but the last group is
    // padded and no break follows. 58 bytes give 76 + 2 + 4 = 82.
    const Case cases[] = {
        {56, 76, false, "="},
        {57, 78, true, "\r\n"},
        {58, 82, true, "=="},
        {114, 156, true, "\r\n"},
    };
    for (const Case& c : cases) {
        const std::string data(c.bytes, 'M');
        const std::string text = base64EncodeLines(data);
        EXPECT_EQ(text.size(), c.chars) << c.bytes;
        EXPECT_EQ(text.compare(76, 2, "\r\n") == 0, c.breakAt76) << c.bytes;
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.tail)), c.tail) << c.bytes;
        // The second line starts at 78 and its break at 78 + 76 = 154, which just the 114-byte
        // case reaches.
        EXPECT_EQ(text.find('\r', 78), c.bytes == 114 ? 154u : std::string::npos) << c.bytes;
        EXPECT_EQ(base64Encode(data).find('\r'), std::string::npos);
        EXPECT_EQ(base64Decode(text), data);

        std::string buffer(c.chars, '\0');
        EXPECT_EQ(Base64Encode(data.data(), data.size(), buffer.data(), buffer.size()),
                  static_cast<int>(c.chars));
        EXPECT_EQ(buffer, text);
        EXPECT_EQ(Base64Encode(data.data(), data.size(), buffer.data(), buffer.size() - 1), -1);
    }
}

TEST(Base64Test, DecoderSkipsWhatIsNotInTheAlphabet) {
    EXPECT_EQ(base64Decode("Zm9v\r\nYm Fy"), "foobar");
    // The literal is split because the digit 9 would otherwise be read as part of the preceding
    // hex escape.
    EXPECT_EQ(base64Decode("Z\xB0m\xA1"
                           "9=v=Y\x80g=\t="),
              "foob");
    EXPECT_EQ(base64Decode("Zm=9vYg"), "foob");  // padding is skipped wherever it stands
    EXPECT_EQ(base64Decode("===="), "");
    // 5 alphabet characters give 3 bytes; the fifth is dropped.
    EXPECT_EQ(base64Decode("Zm9vY"), "foo");
    // Missing padding is accepted: 6 characters carry 36 bits, which give 4 whole bytes, and 7
    // carry 42, which give 5.
    EXPECT_EQ(base64Decode("Zm9vYg"), "foob");
    EXPECT_EQ(base64Decode("Zm9vYmE"), "fooba");
}

TEST(Base64Test, BufferFormsAreBounded) {
    char out[8];
    std::memset(out, 'X', sizeof out);
    // 8 characters decode to 6 bytes, so room for 5 is refused as a whole.
    EXPECT_EQ(Base64Decode("Zm9vYmFy", 8, out, 5), -1);
    EXPECT_EQ(out[0], 'X');  // nothing written
    EXPECT_EQ(Base64Decode("Zm9vYmFy", 8, out, 6), 6);
    // Null or empty arguments return 0, while -1 is kept for a buffer that is too small.
    EXPECT_EQ(Base64Decode(nullptr, 8, out, 8), 0);
    EXPECT_EQ(Base64Decode("Zm9v", 4, nullptr, 8), 0);
    EXPECT_EQ(Base64Decode("Zm9v", 0, out, 8), 0);

    EXPECT_EQ(Base64Encode(nullptr, 3, out, 8), 0);
    EXPECT_EQ(Base64Encode("foo", 0, out, 8), 0);
    EXPECT_EQ(Base64Encode("foo", 3, out, 3), -1);

    // encodeBase64 needs room for the zero too.
    EXPECT_FALSE(encodeBase64(out, 4, "foo", 3));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(encodeBase64(out, 5, "foo", 3));
    EXPECT_STREQ(out, "Zm9v");
    // A zero or negative length succeeds with empty text, which also clears the earlier result
    // from the buffer.
    EXPECT_TRUE(encodeBase64(out, 5, "foo", 0));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(encodeBase64(out, 5, "foo", -2));
    EXPECT_STREQ(out, "");
}

}  // namespace
