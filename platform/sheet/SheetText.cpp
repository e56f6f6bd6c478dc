/*
 * Converts texts between GBK, UTF-8 and UTF-16 through iconv and tests names before they are
 * written. Pure ASCII text is copied without iconv; other text goes through a Converter that
 * belongs to the calling thread, so no lock is taken. The name test counts length on the converted
 * UTF-16 text but looks for forbidden characters in the GBK bytes.
 */
#include "platform/sheet/SheetText.h"

#include <iconv.h>

#include <cerrno>

namespace vplat::sheet {

namespace {

constexpr size_t kMaxNameChars = 31;

class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts in; each byte that does not convert gives badUnit and is
    // skipped.
    std::string run(std::string_view in, std::string_view badUnit) {
        std::string out;
        if (!ok()) {
            for (size_t i = 0; i < in.size(); ++i) out.append(badUnit);
            return out;
        }
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t used = 0;
        // The handle is reused from call to call, so any state an earlier text left in it is reset
        // first.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (srcLeft > 0) {
            // The buffer grows on each pass, so E2BIG only needs another turn. resize may move the
            // buffer, which is why dst is worked out again from used.
            out.resize(used + srcLeft * 2 + 16);
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            used = size_t(dst - out.data());
            if (r != size_t(-1) || errno == E2BIG)
                continue;
            // iconv stops with src at the start of the bad sequence and only one byte is skipped,
            // so a three-byte UTF-8 character it refuses gives three '?'.
            out.resize(used);
            out.append(badUnit);
            used = out.size();
            ++src;
            --srcLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

  private:
    iconv_t m_cd;
};

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

}  // namespace

std::u16string utf16FromGbk(std::string_view gbk) {
    std::u16string out;
    if (isAscii(gbk)) {
        out.assign(gbk.begin(), gbk.end());
        return out;
    }
    thread_local Converter conv("UTF-16LE", "GBK");
    // The length is given because the literal would otherwise end at its zero byte, the high half
    // of the UTF-16LE '?'.
    const std::string bytes = conv.run(gbk, std::string_view("?\0", 2));
    out.resize(bytes.size() / 2);
    // Low byte first: 2D 4E becomes 0x4E2D.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return out;
}

std::string gbkFromUtf8(std::string_view utf8) {
    if (isAscii(utf8))
        return std::string(utf8);
    thread_local Converter conv("GBK", "UTF-8");
    return conv.run(utf8, "?");
}

std::string nameProblem(std::string_view gbk) {
    if (gbk.empty())
        return "empty name";
    if (utf16FromGbk(gbk).size() > kMaxNameChars)
        return "name over 31 characters: " + std::string(gbk);
    // Only ASCII bytes can be these characters: a GBK trail byte may be '[',
    // '\' or ']', so lead bytes take their trail byte with them.
    for (size_t i = 0; i < gbk.size(); ++i) {
        const unsigned char c = gbk[i];
        if (c >= 0x81 && c <= 0xFE) {
            ++i;
            continue;
        }
        if (std::string_view("][:\\/?*").find(char(c)) != std::string_view::npos)
            return "name holding ] [ : \\ / ? or *: " + std::string(gbk);
    }
    return "";
}

}  // namespace vplat::sheet
