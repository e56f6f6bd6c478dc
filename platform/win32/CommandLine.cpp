/*
 * Keeps the process's arguments as GBK strings and converts between such a list and a single
 * command line with Windows quoting. The list is read from the kernel on first use, and the joined
 * line is built from it on demand; one mutex guards both. Replacing the list marks the line stale,
 * so the next GetCommandLineA builds it again.
 */
#include "platform/win32/CommandLine.h"

#include <mutex>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace vplat {

namespace {

std::mutex g_mutex;
std::vector<std::string> g_args;  // empty until first read
std::string g_line;
bool g_lineReady = false;

// Arguments end in a NUL, so an empty one between two NULs is kept and the last NUL adds none. A
// failed read gives an empty list, which commandLineArgs takes as not yet read and tries again.
std::vector<std::string> readArgs() {
    std::string raw;
    std::vector<std::string> args;
    if (!detail::readOsFile("/proc/self/cmdline", &raw))
        return args;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        const std::string_view arg(raw.data() + start, end - start);
        args.push_back(args.empty() ? systemPath(arg) : utf8ToGbk(arg));
        start = end + 1;
    }
    return args;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// An empty argument needs quotes too, or it would vanish among the blanks when the line is split.
bool needsQuotes(std::string_view arg) {
    return arg.empty() || arg.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

// The second byte of a GBK character can equal a backslash, so quoting and splitting step over
// whole characters. A lead byte at the very end counts as one.
size_t charLength(std::string_view s, size_t i) {
    return isGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Backslashes are copied as they come and topped up only when a quote follows: one backslash and a
// quote become three backslashes and a quote, which splitCommandLine turns back into the original
// pair.
void appendQuoted(std::string& out, std::string_view arg) {
    out += '"';
    size_t backslashes = 0;
    for (size_t i = 0; i < arg.size();) {
        const size_t n = charLength(arg, i);
        if (n == 1 && arg[i] == '\\') {
            ++backslashes;
        } else {
            if (n == 1 && arg[i] == '"')
                out.append(backslashes + 1, '\\');  // doubled, and one for the quote
            backslashes = 0;
        }
        out.append(arg.substr(i, n));
        i += n;
    }
    out.append(backslashes, '\\');  // doubled before the closing quote
    out += '"';
}

}  // namespace

std::vector<std::string> commandLineArgs() {
    std::lock_guard<std::mutex> g(g_mutex);
    if (g_args.empty())
        g_args = readArgs();
    return g_args;
}

void setCommandLineForTesting(std::vector<std::string> gbkArgs) {
    std::lock_guard<std::mutex> g(g_mutex);
    // An empty list makes the next commandLineArgs read the process's own arguments again.
    g_args = std::move(gbkArgs);
    g_lineReady = false;
}

std::string joinCommandLine(const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            out += ' ';
        if (i == 0) {
            // Argument 0 knows no escapes: quote it when it holds a blank.
            std::string program;
            for (char c : args[0]) {
                // A quote within argument 0 could not be escaped, so it is dropped.
                if (c != '"')
                    program += c;
            }
            const bool quote = program.empty() || program.find_first_of(" \t") != std::string::npos;
            out += quote ? '"' + program + '"' : program;
        } else if (needsQuotes(args[i])) {
            appendQuoted(out, args[i]);
        } else {
            out += args[i];
        }
    }
    return out;
}

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    // Argument 0: up to the closing quote, or up to a blank.
    std::string program;
    if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') program += line[i++];
        if (i < line.size())
            ++i;
    } else {
        while (i < line.size() && !isBlank(line[i])) program += line[i++];
    }
    // Only an empty line gives no arguments; one that starts with a blank gives an empty argument
    // 0.
    if (program.empty() && line.empty())
        return args;
    args.push_back(program);
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < line.size()) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Before a quote, each pair of backslashes stands for one. Three give one
                // backslash and a literal quote; four give two, and the quote opens or closes a
                // quoted part.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';  // "" inside quotes is one quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            // Backslashes with no quote after them are literal, so C:\dir passes unchanged.
            arg.append(backslashes, '\\');
            if (i >= line.size() || (!quoted && isBlank(line[i])))
                break;
            const size_t n = charLength(line, i);
            arg.append(line.substr(i, n));
            i += n;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace vplat

LPSTR GetCommandLineA() {
    // Fetched before locking, because commandLineArgs takes the same non-recursive mutex and would
    // deadlock.
    const std::vector<std::string> args = vplat::commandLineArgs();
    std::lock_guard<std::mutex> g(vplat::g_mutex);
    if (!vplat::g_lineReady) {
        vplat::g_line = vplat::joinCommandLine(args);
        vplat::g_lineReady = true;
    }
    // The pointer leads into the shared string, so it holds only until the line is rebuilt, and
    // writes through it are seen by later callers.
    return vplat::g_line.data();
}
