/*
 * Reads and writes settings files made of [section] headers and key=value lines. A read loads and
 * parses the whole file anew, so nothing is cached between calls. A write parses the file, changes
 * the list of lines and puts the whole text back through atomicWriteOsFile; untouched lines keep
 * their raw text, comments included. The functions without a file name pass "win.ini" to the
 * others.
 */
#include "platform/win32/Profile.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace vplat {

namespace {

// Held from reading the file to writing it back, so that two threads of this process cannot start
// from the same text and lose one of the changes. Readers do not take it.
std::mutex g_writeMutex;

// A line's own line end is gone; a further CR (a line ended CR CR LF) is
// blank like a space, so it never becomes part of a name or a value.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the file as it was read (without its line end).
struct Line {
    // Comments, blank lines and lines without '=' stay Other: lookups pass over them and serialise
    // writes them back.
    enum Kind { Other, Section, Key } kind = Other;
    std::string raw;
    std::string name;   // section or key, trimmed
    std::string value;  // of a key, trimmed
};

// The lines plus what is needed to join them again. The defaults are those of a new file: CR LF,
// with a line end after the last line.
struct ProfileFile {
    std::vector<Line> lines;
    bool crlf = true;
    bool endsWithNewline = true;
};

Line parseLine(std::string raw) {
    Line line;
    // raw is moved into the line before trimming because t is a view into it.
    line.raw = std::move(raw);
    const std::string_view t = trim(line.raw);
    if (t.empty() || t[0] == ';')
        return line;
    if (t[0] == '[') {
        const size_t close = t.find(']');
        line.kind = Line::Section;
        // Without a ']' the rest of the line is the name, so "[abc" and "[abc] x" both give "abc".
        line.name = trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1));
        return line;
    }
    // The first '=' divides the line: "a=b=c" is key "a" with value "b=c". Searching by bytes is
    // sound here, as second bytes of GBK characters start at 0x40 and '=' is 0x3D.
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = Line::Key;
    line.name = trim(t.substr(0, eq));
    line.value = trim(t.substr(eq + 1));
    return line;
}

ProfileFile parse(const std::string& content) {
    ProfileFile file;
    // One CR LF anywhere makes the whole file CR LF when it is written back, so mixed line ends
    // become uniform.
    file.crlf = content.empty() || content.find("\r\n") != std::string::npos;
    file.endsWithNewline = content.empty() || content.back() == '\n';
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string raw = content.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        file.lines.push_back(parseLine(std::move(raw)));
        // Stepping past the '\n' means a final line end adds no empty line: "a\n" is one line, and
        // endsWithNewline remembers the rest.
        start = end + 1;
    }
    return file;
}

std::string serialise(const ProfileFile& file) {
    const char* eol = file.crlf ? "\r\n" : "\n";
    std::string out;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        out += file.lines[i].raw;
        if (i + 1 < file.lines.size() || file.endsWithNewline)
            out += eol;
    }
    return out;
}

// The operating-system path of a profile file name.
std::string profilePath(std::string_view name) {
    // A bare name such as "app.ini" lies in the windows folder, while ".\app.ini" has a separator
    // and is relative to the current directory. Double-byte characters are skipped whole, as their
    // second byte can look like '\'.
    bool bare = !(name.size() >= 2 && name[1] == ':');
    for (size_t i = 0; bare && i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (isGbkLeadByte(c) && i + 1 < name.size())
            ++i;
        else if (c == '\\' || c == '/')
            bare = false;
    }
    if (bare)
        return osPath(windowsFolder() + "\\" + std::string(name));
    return osPath(name);
}

// No value for a null name or a file that cannot be read; GetPrivateProfileStringA treats that
// like a file without sections.
std::optional<ProfileFile> load(LPCSTR fileName) {
    std::string content;
    if (!fileName || !detail::readOsFile(profilePath(fileName), &content))
        return std::nullopt;
    return parse(content);
}

// Index of the first line of the section, or npos.
size_t findSection(const ProfileFile& f, std::string_view section) {
    for (size_t i = 0; i < f.lines.size(); ++i) {
        // The first of several sections with the same name wins; keys in the later ones are not
        // found. findKey treats repeated keys the same way.
        if (f.lines[i].kind == Line::Section && gbkEqualsNoCase(f.lines[i].name, section))
            return i;
    }
    return std::string::npos;
}

// One past the last line of the section that starts at header.
size_t sectionEnd(const ProfileFile& f, size_t header) {
    size_t i = header + 1;
    while (i < f.lines.size() && f.lines[i].kind != Line::Section) ++i;
    return i;
}

size_t findKey(const ProfileFile& f, size_t header, std::string_view key) {
    const size_t end = sectionEnd(f, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (f.lines[i].kind == Line::Key && gbkEqualsNoCase(f.lines[i].name, key))
            return i;
    }
    return std::string::npos;
}

// Takes off one pair of equal quotes: '"a b"' gives 'a b'. A lone quote, or two that differ,
// stays.
std::string unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

DWORD copyValue(std::string_view value, LPSTR buffer, DWORD size) {
    return static_cast<DWORD>(gbkCopyCut(value, buffer, size));
}

// Names each ended by a zero, the list by another; a cut list keeps whole
// names only and gives size - 2.
DWORD copyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    // Handled apart because size is unsigned and size - 2 below would wrap round for a size of 1.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t used = 0;
    for (const std::string& n : names) {
        // One byte is kept back for the zero that ends the list. With size 8, "one" takes 4 bytes;
        // "two" would need 4 more but 8 exceeds 7, so the cut branch runs.
        if (used + n.size() + 1 > size - 1) {
            // Names that filled the buffer to one byte short leave no room.
            const size_t room = used < size - 2 ? size - 2 - used : 0;
            // The name that does not fit is shortened to the room left. In the example above that
            // is 8 - 2 - 4 = 2 bytes, "tw", then two zeros, and the result is 6.
            const size_t cut = gbkSafeCut(n, room);
            std::memcpy(buffer + used, n.data(), cut);
            std::memset(buffer + used + cut, 0, size - used - cut);
            return size - 2;
        }
        std::memcpy(buffer + used, n.data(), n.size());
        used += n.size();
        buffer[used++] = '\0';
    }
    buffer[used] = '\0';
    return static_cast<DWORD>(used);
}

}  // namespace

}  // namespace vplat

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
    using namespace vplat;
    if (!buffer || size == 0)
        return 0;
    const std::optional<ProfileFile> file = load(fileName);
    // A null section asks for the names of all sections, whatever key holds; a null key asks for
    // the keys of one section. Names come in file order, and repeated ones are listed again.
    if (!section) {
        std::vector<std::string> names;
        for (const Line& l : file ? file->lines : std::vector<Line>{}) {
            if (l.kind == Line::Section)
                names.push_back(l.name);
        }
        return copyList(names, buffer, size);
    }
    const size_t header = file ? findSection(*file, trim(section)) : std::string::npos;
    if (!key) {
        std::vector<std::string> names;
        if (header != std::string::npos) {
            const size_t end = sectionEnd(*file, header);
            for (size_t i = header + 1; i < end; ++i) {
                if (file->lines[i].kind == Line::Key)
                    names.push_back(file->lines[i].name);
            }
        }
        return copyList(names, buffer, size);
    }
    const size_t line =
        header == std::string::npos ? std::string::npos : findKey(*file, header, trim(key));
    // A missing file, section or key ends here alike. The default loses its trailing spaces but
    // keeps its quotes, and the last error lets the caller tell it from a stored value.
    if (line == std::string::npos) {
        std::string_view fallback = defaultValue ? std::string_view(defaultValue) : "";
        while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
        const DWORD n = copyValue(fallback, buffer, size);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return n;
    }
    return copyValue(unquote(file->lines[line].value), buffer, size);
}

// A missing or empty value gives the default, but text that does not start with a number gives 0.
// Reading stops at the first character that is no digit, so "12abc" gives 12.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    char buf[64];
    if (!section || !key ||
        GetPrivateProfileStringA(section, key, "", buf, sizeof buf, fileName) == 0)
        return static_cast<UINT>(defaultValue);
    const char* p = buf;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    unsigned base = 10;
    // The prefix is looked for after the sign: "0x1F" gives 1 * 16 + 15 = 31, and "-0x10" is minus
    // 16.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    UINT value = 0;
    for (;; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<unsigned>(*p - '0');
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = static_cast<unsigned>(*p - 'a' + 10);
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = static_cast<unsigned>(*p - 'A' + 10);
        else
            break;
        // Unsigned arithmetic wraps modulo 2^32, so "4294967297" gives 1. A minus sign is applied
        // the same way: "-5" returns 4294967291, which is -5 again as an INT.
        value = value * base + digit;
    }
    return negative ? 0u - value : value;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    using namespace vplat;
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!section) {
        if (!key && !value)
            return TRUE;  // a flush: every write is on disk already
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(g_writeMutex);
    const std::string path = profilePath(fileName);
    std::string content;
    // A file that does not exist yet counts as empty and is created by the write. Any other read
    // error must stop here, or the settings already in the file would be replaced by the new entry
    // alone.
    if (!detail::readOsFile(path, &content) && errno != ENOENT) {
        setLastErrorFromErrno(errno);
        return FALSE;
    }
    ProfileFile file = parse(content);
    const std::string sectionName(trim(section));
    size_t header = findSection(file, sectionName);
    // A null key deletes the section, from its header up to the next header, with the comments and
    // blank lines between. Deleting something that is not there succeeds without writing the file.
    if (!key) {
        if (header == std::string::npos)
            return TRUE;
        file.lines.erase(file.lines.begin() + static_cast<ptrdiff_t>(header),
                         file.lines.begin() + static_cast<ptrdiff_t>(sectionEnd(file, header)));
    } else if (!value) {
        const size_t line =
            header == std::string::npos ? std::string::npos : findKey(file, header, trim(key));
        if (line == std::string::npos)
            return TRUE;
        file.lines.erase(file.lines.begin() + static_cast<ptrdiff_t>(line));
    } else {
        if (header == std::string::npos) {
            // A blank line parts the new section from the text before it, unless the file is empty
            // or already ends with one.
            if (!file.lines.empty() && !trim(file.lines.back().raw).empty())
                file.lines.push_back(parseLine(""));
            file.lines.push_back(parseLine("[" + sectionName + "]"));
            header = file.lines.size() - 1;
            file.endsWithNewline = true;
        }
        const std::string keyName(trim(key));
        const size_t line = findKey(file, header, keyName);
        if (line != std::string::npos) {
            // The key keeps the file's spelling, but spaces around the '=' go: writing "7" to
            // "width" turns "Width = 5" into "Width=7". The value is stored as passed, quotes
            // included.
            file.lines[line] = parseLine(file.lines[line].name + "=" + value);
        } else {
            // After the section's last entry, before the blank lines that
            // part it from the next one.
            size_t at = sectionEnd(file, header);
            while (at > header + 1 && trim(file.lines[at - 1].raw).empty()) --at;
            // With the header at 0, "a=1" at 1, a blank line at 2 and the next header at 3, at
            // goes from 3 to 2 and the blank line still comes before the next section.
            file.lines.insert(file.lines.begin() + static_cast<ptrdiff_t>(at),
                              parseLine(keyName + "=" + value));
            // A new last line gets a line end; an insertion further up leaves the end of the file
            // as it was.
            if (at == file.lines.size() - 1)
                file.endsWithNewline = true;
        }
    }
    return atomicWriteOsFile(path, serialise(file)) ? TRUE : FALSE;
}

// "win.ini" has no drive or separator, so profilePath places it in the windows folder.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, "win.ini");
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue) {
    return GetPrivateProfileIntA(section, key, defaultValue, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileStringA(section, key, value, "win.ini");
}
