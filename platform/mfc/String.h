// The class library's string: 8-bit text in the GBK code page, with the
// operations the client uses. Positions and lengths are in bytes; searches
// and case changes step over double-byte characters, so a trail byte is never
// taken for an ASCII letter.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/win32/Types.h"

class CString {
  public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}  // NOLINT: implicit as in the class library
    CString(const char* s, int length);
    CString(char ch, int repeat = 1);
    CString(std::string_view s) : m_s(s) {}          // NOLINT
    CString(const std::string& s) : m_s(s) {}        // NOLINT
    CString(std::string&& s) : m_s(std::move(s)) {}  // NOLINT

    operator const char*() const { return m_s.c_str(); }  // NOLINT
    const std::string& str() const { return m_s; }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    void SetAt(int i, char ch) { m_s.at(static_cast<size_t>(i)) = ch; }
    char operator[](int i) const { return GetAt(i); }

    CString& operator=(const char* s) {
        m_s = s ? s : "";
        return *this;
    }
    CString& operator=(char ch) {
        m_s.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* s) {
        if (s)
            m_s += s;
        return *this;
    }
    CString& operator+=(char ch) {
        m_s += ch;
        return *this;
    }

    int Compare(const char* s) const;
    // Ignores the case of ASCII letters only.
    int CompareNoCase(const char* s) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;

    // -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* chars);
    CString& Trim() { return TrimRight().TrimLeft(); }
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The text of the string resource; FALSE (and the string emptied) when
    // the table has no such entry.
    BOOL LoadString(UINT id);

    // A writable buffer of at least minLength bytes plus the terminating
    // zero, valid until the next call on the string; ReleaseBuffer ends the
    // edit (length -1: up to the first zero).
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

  private:
    std::string m_s;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
inline bool operator==(const CString& a, const CString& b) {
    return a.str() == b.str();
}
inline bool operator==(const CString& a, const char* b) {
    return a.Compare(b) == 0;
}
inline bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
inline bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
inline bool operator<(const CString& a, const CString& b) {
    return a.str() < b.str();
}
