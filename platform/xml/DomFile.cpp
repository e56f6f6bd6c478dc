// Bytes of an XML file to and from the tree: which encoding a file is in,
// conversion, and the replacing write.
#include "platform/xml/DomFile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/xml/DomCheck.h"

namespace vplat::xml::detail {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool sameCharset(std::string_view a, std::string_view b) {
    return gbkEqualsNoCase(a, b);
}

bool isGbkCharset(std::string_view name) {
    return sameCharset(name, "GB2312") || sameCharset(name, "GBK");
}

bool isUtf8Charset(std::string_view name) {
    return sameCharset(name, "UTF-8") || sameCharset(name, "UTF8");
}

// For the layout "UTF-16LE" the declared names UTF-16, UTF-16LE and UCS-2 fit, in upper or lower
// case. UTF-16BE does not, because a name that gives a byte order must agree with the bytes. On a
// fit decodeWide saves in the layout's charset, otherwise in the declared one.
bool sameCharsetFamily(std::string_view declared, std::string_view layout) {
    const std::string_view family = layout.substr(0, 6);  // "UTF-16" or "UTF-32"
    return sameCharset(declared, family) || sameCharset(declared, layout) ||
           (family == "UTF-16" && sameCharset(declared, "UCS-2"));
}

Layout sniffLayout(std::string_view b, size_t& bomLength) {
    bomLength = 0;
    if (startsWith(b, "\xEF\xBB\xBF")) {
        bomLength = 3;
        return Layout::Bytes8;
    }
    // The little-endian UTF-32 mark begins with the UTF-16 one (FF FE), so it must be tested
    // first. The lengths are given because the literals hold zero bytes, at which a plain
    // conversion to string_view would stop.
    if (startsWith(b, std::string_view("\xFF\xFE\0\0", 4))) {
        bomLength = 4;
        return Layout::Utf32Le;
    }
    if (startsWith(b, std::string_view("\0\0\xFE\xFF", 4))) {
        bomLength = 4;
        return Layout::Utf32Be;
    }
    if (startsWith(b, "\xFF\xFE")) {
        bomLength = 2;
        return Layout::Utf16Le;
    }
    if (startsWith(b, "\xFE\xFF")) {
        bomLength = 2;
        return Layout::Utf16Be;
    }
    // Without a mark, the zero bytes around '<' tell the layout. The UTF-16 patterns ask for "<?",
    // so an unmarked UTF-16 text with another beginning counts as 8-bit.
    if (startsWith(b, std::string_view("<\0\0\0", 4)))
        return Layout::Utf32Le;
    if (startsWith(b, std::string_view("\0\0\0<", 4)))
        return Layout::Utf32Be;
    if (startsWith(b, std::string_view("<\0?\0", 4)))
        return Layout::Utf16Le;
    if (startsWith(b, std::string_view("\0<\0?", 4)))
        return Layout::Utf16Be;
    return Layout::Bytes8;
}

const char* layoutCharset(Layout l) {
    switch (l) {
        case Layout::Utf16Le:
            return "UTF-16LE";
        case Layout::Utf16Be:
            return "UTF-16BE";
        case Layout::Utf32Le:
            return "UTF-32LE";
        case Layout::Utf32Be:
            return "UTF-32BE";
        default:
            return "UTF-8";
    }
}

std::string_view layoutBom(std::string_view charset) {
    if (sameCharset(charset, "UTF-16LE"))
        return "\xFF\xFE";
    if (sameCharset(charset, "UTF-16BE"))
        return "\xFE\xFF";
    if (sameCharset(charset, "UTF-32LE"))
        return std::string_view("\xFF\xFE\0\0", 4);
    if (sameCharset(charset, "UTF-32BE"))
        return std::string_view("\0\0\xFE\xFF", 4);
    return "\xEF\xBB\xBF";
}

std::string declaredEncoding(std::string_view b) {
    size_t lead = 0;
    while (lead < b.size() && isBlank(b[lead])) ++lead;
    b.remove_prefix(lead);
    // The blank after "<?xml" is required so that an instruction such as "<?xml-stylesheet" is not
    // read as the declaration.
    if (!startsWith(b, "<?xml") || b.size() < 6 || !isBlank(b[5]))
        return "";
    const size_t end = b.find("?>");
    if (end == std::string_view::npos)
        return "";
    // This part starts with the blank just checked, so "encoding" cannot be found at position 0
    // and d[k - 1] stays in range. For <?xml version="1.0" encoding='GBK'?> the loop ends with
    // GBK.
    const std::string_view d = b.substr(5, end - 5);
    for (size_t k = d.find("encoding"); k != std::string_view::npos;
         k = d.find("encoding", k + 1)) {
        if (!isBlank(d[k - 1]))
            continue;
        size_t i = k + 8;
        while (i < d.size() && isBlank(d[i])) ++i;
        if (i >= d.size() || d[i] != '=')
            continue;
        ++i;
        while (i < d.size() && isBlank(d[i])) ++i;
        if (i >= d.size() || (d[i] != '"' && d[i] != '\''))
            continue;
        const size_t close = d.find(d[i], i + 1);
        if (close == std::string_view::npos)
            return "";
        return std::string(d.substr(i + 1, close - i - 1));
    }
    return "";
}

bool hasWideCharReference(std::string_view b) {
    for (size_t i = b.find("&#"); i != std::string_view::npos; i = b.find("&#", i)) {
        i += 2;
        const bool hex = i < b.size() && b[i] == 'x';
        if (hex)
            ++i;
        uint32_t v = 0;
        // Stopping once v reaches 0x80 also keeps a long run of digits from overflowing: v was at
        // most 127, so one more hex digit gives at most 2047. "&#128;" goes 1, 12, 128 and counts
        // as wide; "&#x7F;" ends at 127 and does not.
        for (; i < b.size() && v < 0x80; ++i) {
            const char c = lower(b[i]);
            if (c >= '0' && c <= '9')
                v = v * (hex ? 16 : 10) + static_cast<uint32_t>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                v = v * 16 + static_cast<uint32_t>(c - 'a' + 10);
            else
                break;
        }
        if (v >= 0x80)
            return true;
    }
    return false;
}

bool recode(std::string_view in, const char* from, const char* to, Unconvertible how,
            std::string& out) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // A first guess. When it is too small iconv reports E2BIG and the buffer doubles; the input
    // pointer has already moved past what was converted, so the loop just goes on.
    out.resize(in.size() * 2 + 16);
    size_t used = 0;
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    std::string repl;
    char* replSrc = nullptr;
    size_t replLeft = 0;
    bool ok = true;
    while (left > 0 || replLeft > 0) {
        // Computed anew in each round, because resize may have moved the buffer.
        char* dst = out.data() + used;
        size_t room = out.size() - used;
        char** s = replLeft > 0 ? &replSrc : &src;
        size_t* l = replLeft > 0 ? &replLeft : &left;
        const size_t r = iconv(cd, s, l, &dst, &room);
        const int e = errno;
        used = static_cast<size_t>(dst - out.data());
        if (r != static_cast<size_t>(-1))
            continue;
        if (e == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // A replacement that itself does not convert ends the work; it would otherwise be replaced
        // again without end.
        if (how == Unconvertible::Fail || replLeft > 0) {
            ok = false;
            break;
        }
        // A character the target cannot hold goes out as a character
        // reference; broken input as '?'. Both are fed through the converter.
        uint32_t cp = 0;
        size_t len = 1;
        const bool whole = sameCharset(from, "UTF-8") &&
                           decodeUtf8(reinterpret_cast<const unsigned char*>(src), left, cp, len);
        // Input that cannot be decoded is passed over one byte at a time, so each error brings the
        // loop nearer its end.
        if (!whole)
            len = 1;
        // With CharRef, U+1F600 going to GBK becomes "&#128512;". Overwriting repl is possible
        // here because the previous replacement has been used up.
        repl = how == Unconvertible::CharRef && whole ? "&#" + std::to_string(cp) + ";" : "?";
        src += len;
        left -= len;
        replSrc = repl.data();
        replLeft = repl.size();
        // Puts the converter back into its initial state before it gets the replacement.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    iconv_close(cd);
    return ok;
}

bool readWholeFile(const std::string& osPath, std::string& bytes) {
    return vplat::detail::readOsFile(osPath, &bytes);
}

bool fileHolds(const std::string& osPath, std::string_view bytes) {
    const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<size_t>(st.st_size) == bytes.size();
    char buf[65536];
    size_t at = 0;
    while (same) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file means equal only when all the bytes were compared, so a file that shrank
            // meanwhile differs. A read error counts as different too.
            same = n == 0 && at == bytes.size();
            break;
        }
        const auto got = static_cast<size_t>(n);
        // The length is tested first: a file that grew since fstat would otherwise make memcmp
        // read past the end of bytes.
        same = got <= bytes.size() - at && std::memcmp(buf, bytes.data() + at, got) == 0;
        at += got;
    }
    ::close(fd);
    return same;
}

void writeFileReplacing(const std::string& osPath, std::string_view bytes) {
    if (vplat::atomicWriteOsFile(osPath, bytes))
        return;
    // The platform's error as the DOM reports it (HRESULT_FROM_WIN32).
    const DWORD e = GetLastError();
    // Error 5 becomes 0x80070005. The code is fetched before the message is built, since later
    // calls could change it.
    throw DomError(static_cast<int32_t>(0x80070000u | (e & 0xFFFFu)),
                   "Cannot write " + osPath + " (error " + std::to_string(e) + ").");
}

}  // namespace vplat::xml::detail
