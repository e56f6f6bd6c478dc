/*
 * Lists the files of a folder that match a name pattern. FindFirstFileA splits the pattern into
 * folder and name part, reads the whole folder at once, and keeps the sorted matches in a
 * FindObject behind a handle. FindNextFileA then only steps through that list, so changes to the
 * folder after the first call do not show. Patterns are compared with names in GBK, character by
 * character, so that the second byte of a double-byte character is not taken for a wildcard or
 * separator.
 */
#include "platform/win32/Find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace vplat {

namespace {

class FindObject : public KernelObject {
  public:
    // The matches in the order they are handed out; next is the index of the one FindNextFileA
    // returns next.
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// A text cut into characters: one byte, or two for a double-byte character.
std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < s.size();) {
        // A lead byte at the very end has no partner and counts as a character of its own, which
        // keeps substr within the text.
        const size_t n =
            isGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Compares from p[pi] and n[ni] on; true only when both are used up.
bool matchChars(const std::vector<std::string_view>& p, size_t pi,
                const std::vector<std::string_view>& n, size_t ni) {
    // Greedy with one back-track point for the last '*': linear enough for
    // file names.
    size_t starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == "*") {
            // The '*' first stands for nothing, and its place is remembered. A later '*' replaces
            // an earlier one, as going back further could not find a match that this one misses.
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == "?" || gbkEqualsNoCase(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::string::npos) {
            // On a mismatch the last '*' takes one more character and the rest is tried again. For
            // "*ab" and "aab", 'b' fails against the second 'a', the star takes the first 'a', and
            // "ab" then matches.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") ++pi;
    // Only stars may be left over, so "a*" matches "a" but "a?" does not.
    return pi == p.size();
}

// The Unix epoch, second 0, becomes 116444736000000000. The offset is added before multiplying, so
// times between 1601 and 1970, which are negative in Unix time, come out right as well.
FILETIME fileTime(const struct timespec& ts) {
    // 100-nanosecond steps since 1601-01-01.
    const uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull +
                       static_cast<uint64_t>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

// Where the name part of a pattern starts: after the last separator (never
// a trail byte) or after a bare drive.
size_t namePartStart(std::string_view pattern) {
    size_t start = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(pattern[i]);
        // The second byte of a double-byte character can have the value of a backslash, so it is
        // skipped unseen.
        if (isGbkLeadByte(c) && i + 1 < pattern.size()) {
            ++i;
        } else if (c == '\\' || c == '/') {
            start = i + 1;
        }
    }
    // "D:*.txt" has no separator; the name part starts at 2, after the colon.
    if (start == 0 && pattern.size() >= 2 && pattern[1] == ':')
        start = 2;
    return start;
}

// True for "Z:\" and "Z:", and also for a text that is empty or holds only separators.
bool isDriveRoot(std::string_view folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.remove_suffix(1);
    return folder.empty() || (folder.size() == 2 && folder[1] == ':');
}

bool fill(int dirFd, const std::string& utf8Name, const std::string& gbkName,
          WIN32_FIND_DATAA* out) {
    struct stat st {};
    // Links are followed, so an entry describes the target. A link whose target is missing is
    // described by itself, and false remains for an entry that cannot be examined either way, such
    // as one deleted meanwhile.
    if (::fstatat(dirFd, utf8Name.c_str(), &st, 0) != 0 &&
        ::fstatat(dirFd, utf8Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    std::memset(out, 0, sizeof *out);
    out->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR))
        out->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    // The names "." and ".." start with a dot but are not hidden.
    if (gbkName.size() > 1 && gbkName[0] == '.' && gbkName != "..")
        out->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    // stat gives no creation time in its standard fields, so the time of last change stands in for
    // it.
    out->ftCreationTime = fileTime(st.st_mtim);
    out->ftLastAccessTime = fileTime(st.st_atim);
    out->ftLastWriteTime = fileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        out->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    // The limit leaves room for the terminating zero, which memset has already put there.
    const size_t n = gbkSafeCut(gbkName, MAX_PATH - 1);
    std::memcpy(out->cFileName, gbkName.data(), n);
    return true;
}

bool isDotName(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

bool matchesNamePattern(std::string_view pattern, std::string_view name) {
    // "*.*" has to be answered here, because matchChars would demand a dot and miss a name such as
    // "README".
    if (pattern == "*.*" || pattern == "*")
        return true;
    const auto n = characters(name);
    if (matchChars(characters(pattern), 0, n, 0))
        return true;
    // "a.*" also names "a": the platform sees an empty extension there.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return matchChars(characters(pattern.substr(0, pattern.size() - 2)), 0, n, 0);
    return false;
}

}  // namespace vplat

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string_view text(pattern);
    const size_t start = vplat::namePartStart(text);
    const std::string folder(text.substr(0, start));
    const std::string namePattern(text.substr(start));
    // Wildcards are allowed only in the last part; a folder part such as "a*\" is refused, not
    // expanded.
    if (folder.find_first_of("*?") != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string osFolder = folder.empty() ? std::string(".") : vplat::osPath(folder);
    DIR* dir = ::opendir(osFolder.c_str());
    if (!dir) {
        const int e = errno;
        SetLastError(e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                 : vplat::win32ErrorFromErrno(e));
        return INVALID_HANDLE_VALUE;
    }
    // The root of a drive lists no "." and "..". isDriveRoot alone would also accept an empty
    // folder, which means the current one, hence the test for an absolute path.
    const bool withDots = !(vplat::isAbsolutePath(folder) && vplat::isDriveRoot(folder));
    auto search = std::make_shared<vplat::FindObject>();
    // Kept apart so that they lead the list whatever the sorting makes of other names.
    std::vector<WIN32_FIND_DATAA> dots;
    while (const struct dirent* e = ::readdir(dir)) {
        const bool dot = vplat::isDotName(e->d_name);
        if (dot && !withDots)
            continue;
        const std::string gbk = vplat::utf8ToGbk(e->d_name);
        if (!vplat::matchesNamePattern(namePattern, gbk))
            continue;
        WIN32_FIND_DATAA entry;
        if (vplat::fill(::dirfd(dir), e->d_name, gbk, &entry))
            (dot ? dots : search->entries).push_back(entry);
    }
    ::closedir(dir);
    // readdir promises no order. Names equal but for case are ordered by their bytes, so "A.txt"
    // comes before "a.txt" in each listing.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
                  const int c = vplat::gbkCompareNoCase(a.cFileName, b.cFileName);
                  return c != 0 ? c < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
              });
    // By length, "." comes before "..".
    std::sort(dots.begin(), dots.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        return std::strlen(a.cFileName) < std::strlen(b.cFileName);
    });
    search->entries.insert(search->entries.begin(), dots.begin(), dots.end());
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[0];
    // Entry 0 has just been handed out, so FindNextFileA goes on with entry 1.
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return vplat::addHandle(std::move(search));
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
    auto search = vplat::findHandleAs<vplat::FindObject>(h);
    if (!search || !data) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // next does not move here, so further calls after the end fail the same way and leave data
    // untouched.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE h) {
    // The type is checked first, so that a handle of another kind, such as an open file, is
    // refused and stays open.
    if (!vplat::findHandleAs<vplat::FindObject>(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(h);
}
