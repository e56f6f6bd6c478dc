/*
 * Searches, cuts, edits and formats the text of one std::string, m_s. Code that must tell an ASCII
 * byte from half of a double-byte character goes through forEachChar, which hands each character
 * start to a callback; Mid, Insert and Delete work on plain byte offsets. Mid does the range
 * checks for Left and Right, and FormatV does the printing for Format and AppendFormat. GetBuffer
 * opens m_s to direct writing, after which ReleaseBuffer must be called so that the length matches
 * what was written.
 */
#include "platform/mfc/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/mfc/Resources.h"
#include "platform/win32/Gbk.h"

namespace {

// Byte offsets at which characters start, so that searches and case changes
// never look at a trail byte.
template <class F>
void forEachChar(const std::string& s, size_t from, F&& f) {
    // The walk starts at byte 0 even when from is larger, since a byte can be told from a trail
    // byte only by stepping over the characters before it. For the bytes 0x81 0x41 the callback
    // sees offset 0 with dbcs true and never offset 1, so the 0x41 is not taken for 'A'.
    for (size_t i = 0; i < s.size();) {
        // A lead byte that ends the string has no trail and counts as a single byte, which keeps
        // two-byte copies inside the string. The width is settled before f runs, so f may
        // overwrite the byte at i.
        const bool dbcs =
            vplat::isGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size();
        if (i >= from && !f(i, dbcs))
            return;
        i += dbcs ? 2 : 1;
    }
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

// Copies exactly length bytes, zeros included, so s must have that many to read. A null s or a
// length of 0 or less leaves the string empty.
CString::CString(const char* s, int length) {
    if (s && length > 0)
        m_s.assign(s, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) {
    if (repeat > 0)
        m_s.assign(static_cast<size_t>(repeat), ch);
}

// strcmp stops at the first zero byte, so text behind an embedded zero does not count here. Null
// compares as an empty string, and the result is brought down to -1, 0 or 1.
int CString::Compare(const char* s) const {
    const int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
    const int r = vplat::gbkCompareNoCase(m_s, s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

// Out-of-range arguments are clamped, not refused: on "abcdef", Mid(4, 10) cuts count to 6 - 4 = 2
// and gives "ef". Offsets are bytes, so the caller must choose them on character boundaries to
// keep double-byte characters whole.
CString CString::Mid(int first, int count) const {
    first = std::max(first, 0);
    if (first >= GetLength() || count <= 0)
        return CString();
    count = std::min(count, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

// A count above the length gives the whole string and a negative one an empty string. On "abcde",
// Right(2) becomes Mid(3, 2), "de".
CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

// When every byte is in the set, n is npos and substr returns the whole string. A null set lets no
// byte through, so the result is empty; SpanExcluding with null returns everything.
CString CString::SpanIncluding(const char* chars) const {
    const size_t n = m_s.find_first_not_of(chars ? chars : "");
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* chars) const {
    const size_t n = m_s.find_first_of(chars ? chars : "");
    return CString(m_s.substr(0, n));
}

int CString::Find(char ch, int start) const {
    int found = -1;
    forEachChar(m_s, static_cast<size_t>(std::max(start, 0)), [&](size_t i, bool dbcs) {
        if (!dbcs && m_s[i] == ch) {
            found = static_cast<int>(i);
            return false;
        }
        return true;
    });
    return found;
}

// Matches are tried only at character starts, so a hit cannot begin on a trail byte. Near the end
// compare sees fewer than n bytes and reports a difference.
int CString::Find(const char* sub, int start) const {
    if (!sub)
        return -1;
    const size_t n = std::strlen(sub);
    int found = -1;
    forEachChar(m_s, static_cast<size_t>(std::max(start, 0)), [&](size_t i, bool) {
        if (m_s.compare(i, n, sub) == 0) {
            found = static_cast<int>(i);
            return false;
        }
        return true;
    });
    // An empty sub matches at the first character start from start on. With start at the very end
    // the walk has no character to offer, so that position is returned here.
    if (found < 0 && n == 0 && start <= GetLength())
        return std::max(start, 0);
    return found;
}

// Walks forward over the whole string and keeps the last hit, because going backwards could not
// tell a trail byte from a single one.
int CString::ReverseFind(char ch) const {
    int found = -1;
    forEachChar(m_s, 0, [&](size_t i, bool dbcs) {
        if (!dbcs && m_s[i] == ch)
            found = static_cast<int>(i);
        return true;
    });
    return found;
}

int CString::FindOneOf(const char* chars) const {
    if (!chars)
        return -1;
    int found = -1;
    forEachChar(m_s, 0, [&](size_t i, bool dbcs) {
        // strchr also finds the terminating zero of chars, so a zero byte in the text would count
        // as a match without the last test.
        if (!dbcs && std::strchr(chars, m_s[i]) && m_s[i] != 0) {
            found = static_cast<int>(i);
            return false;
        }
        return true;
    });
    return found;
}

int CString::Replace(char from, char to) {
    int count = 0;
    forEachChar(m_s, 0, [&](size_t i, bool dbcs) {
        if (!dbcs && m_s[i] == from) {
            m_s[i] = to;
            ++count;
        }
        return true;
    });
    return count;
}

int CString::Replace(const char* from, const char* to) {
    // An empty from would match at each position without moving i on, and the loop would not end.
    if (!from || !*from)
        return 0;
    const std::string f(from), t(to ? to : "");
    std::string out;
    int count = 0;
    for (size_t i = 0; i < m_s.size();) {
        // The scan goes on behind the match and never looks at inserted text: replacing "aa" by
        // "b" in "aaa" gives "ba" and a count of 1.
        if (m_s.compare(i, f.size(), f) == 0) {
            out += t;
            i += f.size();
            ++count;
            continue;
        }
        const bool dbcs =
            vplat::isGbkLeadByte(static_cast<unsigned char>(m_s[i])) && i + 1 < m_s.size();
        out.append(m_s, i, dbcs ? 2 : 1);
        i += dbcs ? 2 : 1;
    }
    m_s = std::move(out);
    return count;
}

int CString::Remove(char ch) {
    std::string out;
    int count = 0;
    forEachChar(m_s, 0, [&](size_t i, bool dbcs) {
        if (!dbcs && m_s[i] == ch)
            ++count;
        else
            out.append(m_s, i, dbcs ? 2 : 1);
        return true;
    });
    m_s = std::move(out);
    return count;
}

// An index below 0 inserts in front and one past the end appends. Both forms return the new
// length.
int CString::Insert(int index, char ch) {
    index = std::clamp(index, 0, GetLength());
    m_s.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_s.insert(static_cast<size_t>(index), s);
    return GetLength();
}

// An index outside the string changes nothing, while a count that runs past the end is cut by
// erase: Delete(2, 10) on "abcd" leaves "ab" and returns 2.
int CString::Delete(int index, int count) {
    if (index >= 0 && index < GetLength() && count > 0)
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_s.size() && isSpace(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch) {
    const char set[2] = {ch, 0};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char* chars) {
    const size_t i = m_s.find_first_not_of(chars ? chars : "");
    // npos means that every byte is in the set, so the whole string goes.
    m_s.erase(0, i == std::string::npos ? m_s.size() : i);
    return *this;
}

// Scanning bytes from the end cannot split a character here: GBK trail bytes start at 0x40, above
// all the blanks isSpace accepts.
CString& CString::TrimRight() {
    size_t n = m_s.size();
    while (n > 0 && isSpace(m_s[n - 1])) --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimRight(char ch) {
    const char set[2] = {ch, 0};
    return TrimRight(set);
}

CString& CString::TrimRight(const char* chars) {
    // A trailing byte that is the trail of a double-byte character stays.
    size_t keep = 0;
    // Walks forward and sets keep to the end of the last character that must stay: "ab--" trimmed
    // of "-" ends with keep at 2. A zero byte is kept too, as strchr would match it with the end
    // of the set.
    forEachChar(m_s, 0, [&](size_t i, bool dbcs) {
        if (dbcs || !std::strchr(chars ? chars : "", m_s[i]) || m_s[i] == 0)
            keep = i + (dbcs ? 2 : 1);
        return true;
    });
    m_s.resize(keep);
    return *this;
}

CString& CString::MakeUpper() {
    forEachChar(m_s, 0, [&](size_t i, bool dbcs) {
        if (!dbcs && m_s[i] >= 'a' && m_s[i] <= 'z')
            m_s[i] = static_cast<char>(m_s[i] - 'a' + 'A');
        return true;
    });
    return *this;
}

CString& CString::MakeLower() {
    forEachChar(m_s, 0, [&](size_t i, bool dbcs) {
        if (!dbcs && m_s[i] >= 'A' && m_s[i] <= 'Z')
            m_s[i] = static_cast<char>(m_s[i] - 'A' + 'a');
        return true;
    });
    return *this;
}

CString& CString::MakeReverse() {
    // Characters reversed, each double-byte character kept whole.
    std::vector<std::string> chars;
    forEachChar(m_s, 0, [&](size_t i, bool dbcs) {
        chars.emplace_back(m_s, i, dbcs ? 2 : 1);
        return true;
    });
    m_s.clear();
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) m_s += *it;
    return *this;
}

// Prints twice, first for the length and then into a buffer of that size. The result replaces m_s
// only at the end, so arguments may point into this string's own text. A null format or a printing
// error empties the string.
void CString::FormatV(const char* format, va_list args) {
    if (!format) {
        m_s.clear();
        return;
    }
    va_list copy;
    // The first pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // One byte more than the text, because vsnprintf also writes a terminating zero; the resize
    // below drops it again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    m_s = std::move(out);
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Formats apart from m_s, so arguments may refer to the present text, and a failed format
    // appends nothing.
    CString tail;
    tail.FormatV(format, args);
    va_end(args);
    m_s += tail.m_s;
}

BOOL CString::LoadString(UINT id) {
    const char* text = vplat::mfc::findString(id);
    m_s = text ? text : "";
    return text != nullptr;
}

// Grows the string but does not shrink it. Until ReleaseBuffer is called, GetLength counts the
// added zero bytes as well.
char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength())
        m_s.resize(static_cast<size_t>(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
    m_s.resize(static_cast<size_t>(std::max(length, 0)));
    return m_s.data();
}

// Can only shorten: after GetBuffer(260) and writing "abc", the default -1 measures 3 and cuts to
// that. A newLength above the present length changes nothing.
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_s.c_str()));
    m_s.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.str() + b.str());
}
// In the mixed forms a null pointer adds nothing.
CString operator+(const CString& a, const char* b) {
    return CString(a.str() + (b ? b : ""));
}
CString operator+(const char* a, const CString& b) {
    return CString(std::string(a ? a : "") + b.str());
}
CString operator+(const CString& a, char b) {
    return CString(a.str() + b);
}
