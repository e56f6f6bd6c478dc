/*
 * Takes a file named on the command line into the client. takeOverFile works out the source path,
 * undoes the head scramble of a printer file, copies the file into the temp folder below the
 * program folder and appends the copy's path to a list file in the data folder. takeList reads
 * that list and deletes it, so the paths travel from one side to the other through the file alone.
 */
#include "client/shell/HandOver.h"

#include <cstdio>

#include "client/shell/FileHeadScramble.h"
#include "foundation/core/Log.h"
#include "platform/win32/Clock.h"
#include "platform/win32/FileLock.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace handover {

namespace {

constexpr const char* kListName = "addfile.temp";

// The lock is a file of its own, because takeList deletes the list itself.
std::string lockPath(const std::string& dataDirectory) {
    return listPath(dataDirectory) + ".lock";
}

// The position after the last ':' or backslash that is a character of its
// own (not the second byte of a double-byte character).
size_t nameStart(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // The backslash, 0x5C, can also be the second byte of a GBK character, so both bytes of
        // such a character are skipped together.
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\' || path[i] == ':')
            start = i + 1;
    }
    return start;
}

}  // namespace

// A leading '=' marks a printer file, whose path is the rest of args[0] without quotation marks.
// Otherwise the arguments are joined with spaces, so that C:\My Files\a.tif is whole again after
// arriving as two arguments. No arguments give an empty path.
std::string sourcePath(const std::vector<std::string>& args, bool* printerFile) {
    std::string path;
    const bool printer = !args.empty() && !args[0].empty() && args[0][0] == '=';
    if (printer) {
        for (char c : args[0].substr(1))
            if (c != '"')
                path += c;
    } else {
        for (size_t i = 0; i < args.size(); ++i) path += (i ? " " : "") + args[i];
    }
    if (printerFile)
        *printerFile = printer;
    if (!path.empty() && path[0] == '/')
        path = vplat::systemPath(path);
    return path;
}

std::string copyPath(const std::string& programFolder, const std::string& source,
                     const SYSTEMTIME& now) {
    // The name ends at its first dot: C:\docs\report.v2.pdf, taken at 5 minutes, 7 seconds and 42
    // milliseconds, becomes report0507042.tif. A plain byte search is enough here, as a dot is
    // never the second byte of a GBK character.
    std::string name = source.substr(nameStart(source));
    name = name.substr(0, name.find('.'));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%02d%03d", now.wMinute % 100, now.wSecond % 100,
                  now.wMilliseconds % 1000);
    return programFolder + "\\temp\\" + name + digits + ".tif";
}

std::string listPath(const std::string& dataDirectory) {
    return dataDirectory + "\\" + kListName;
}

bool appendToList(const std::string& dataDirectory, const std::string& path) {
    vplat::FileLock lock(lockPath(dataDirectory));
    if (!lock.locked())
        return false;
    FILE* f = vplat::openFile(listPath(dataDirectory), "ab");
    if (!f)
        return false;
    const std::string line = path + "\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // fclose writes out what is still buffered, so its failure counts as a failed append too.
    return std::fclose(f) == 0 && written;
}

std::vector<std::string> takeList(const std::string& dataDirectory) {
    std::vector<std::string> lines;
    vplat::FileLock lock(lockPath(dataDirectory));
    FILE* f = vplat::openFile(listPath(dataDirectory), "rb");
    if (!f)
        return lines;
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    // A last line without a line end still counts.
    if (!line.empty())
        lines.push_back(line);
    std::fclose(f);
    ::DeleteFileA(listPath(dataDirectory).c_str());
    return lines;
}

TakeOver takeOverFile(const std::vector<std::string>& args, const std::string& programFolder,
                      const std::string& dataDirectory, std::string* outSource) {
    cpLog(LOG_INFO, "srcfile[%s]", args.empty() ? "" : args[0].c_str());
    bool printerFile = false;
    const std::string source = sourcePath(args, &printerFile);
    // Set before any step can fail, so the caller has the path whatever the outcome.
    if (outSource)
        *outSource = source;
    if (printerFile) {
        cpLog(LOG_INFO, "file[%s]", args[0].c_str() + 1);
        // The head is restored in the source itself before copying, so that the copy carries it
        // too. A failure is only logged, and the file is copied as it stands.
        if (!unscrambleRegularFileHead(source.c_str()))
            cpLog(LOG_WARNING, "handed-over file not unscrambled: %s", source.c_str());
    }
    ::CreateDirectoryA((programFolder + "\\temp").c_str(), nullptr);
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    const std::string copy = copyPath(programFolder, source, now);
    if (!::CopyFileA(source.c_str(), copy.c_str(), FALSE)) {
        cpLog(LOG_WARNING, "handed-over file not copied: %s", source.c_str());
        return TakeOver::CopyFailed;
    }
    if (!appendToList(dataDirectory, copy))
        return TakeOver::ListFailed;
    cpLog(LOG_INFO, "add file:[%s]", source.c_str());
    return TakeOver::Added;
}

}  // namespace handover
