/*
 * Converts text between GBK and UTF-8 and cuts or compares GBK text without mistaking half a
 * double-byte character for a whole one. Both conversions run through one iconv loop that replaces
 * bad bytes and carries on. Cutting and comparing walk from the start of the text, because a trail
 * byte can have the same value as a lead byte or an ASCII letter.
 */
#include "platform/win32/Gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vplat {

namespace {

std::string convert(std::string_view in, const char* to, const char* from) {
    std::string out;
    if (in.empty())
        return out;
    // Both sides are ASCII for bytes under 0x80; most texts are, and opening
    // a converter costs far more than the text.
    if (std::all_of(in.begin(), in.end(), [](char c) { return (c & 0x80) == 0; }))
        return std::string(in);
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    // A first guess that seldom needs growing: 10 bytes in give room for 44.
    out.resize(in.size() * 4 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        // iconv has already moved src and dst past what it converted, so the next round resumes
        // there. Growing may move the buffer, so dst is rebuilt from its offset.
        if (errno == E2BIG) {
            const size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: one bad byte becomes '?', then go on.
        if (dstLeft == 0) {
            const size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        *dst++ = '?';
        --dstLeft;
        // Only one byte is skipped, so the byte after a bad lead byte is tried afresh: GBK 0x81
        // 0x20 becomes "? ".
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    iconv_close(cd);
    return out;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    return convert(gbk, "UTF-8", "GBK");
}

std::string utf8ToGbk(std::string_view utf8) {
    return convert(utf8, "GBK", "UTF-8");
}

// For 'A' 0xD6 0xD0 and maxBytes 2 the result is 1, since the pair would end at 3. A lead byte
// that ends the text counts as a single byte.
size_t gbkSafeCut(std::string_view gbk, size_t maxBytes) {
    size_t i = 0;
    while (i < gbk.size()) {
        const size_t step =
            isGbkLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

size_t gbkCopyCut(std::string_view text, char* buffer, size_t size) {
    if (!buffer || size == 0)
        return 0;
    const size_t n = gbkSafeCut(text, size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// "B" sorts after "a" because both are folded first. 0xC4 0x41 sorts before 0xC4 0x61: after the
// equal lead byte, trail is set and the second bytes are compared as they are. When one text is a
// prefix of the other, the shorter comes first.
int gbkCompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    bool trail = false;  // the bytes at i in both texts are trail bytes
    while (i < a.size() && i < b.size()) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (!trail) {
            if (ca >= 'A' && ca <= 'Z')
                ca = static_cast<unsigned char>(ca - 'A' + 'a');
            if (cb >= 'A' && cb <= 'Z')
                cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Equal bytes so far, so both texts agree on where characters start.
        trail = !trail && isGbkLeadByte(ca) && i + 1 < a.size() && i + 1 < b.size();
        ++i;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace vplat
