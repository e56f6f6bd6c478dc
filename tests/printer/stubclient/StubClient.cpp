// A stand-in for the client, started by the printer tool in tests. Each
// start appends its arguments to calls.txt in its own folder (one line, the
// arguments parted by a 0x1F byte), keeps the file it was given, as it
// came, as given-<n> beside it, and takes the file over with the client's
// own start-up code: unscrambled in place, copied into temp\ and listed in
// data\addfile.temp. The record is written last, under a lock, so a test
// that sees it sees the rest.
#include <cstdio>
#include <string>
#include <vector>

#include "client/shell/HandOver.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/FileLock.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"

namespace {

int countLines(const std::string& path) {
    int lines = 0;
    if (FILE* f = vplat::openFile(path, "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) lines += c == '\n';
        std::fclose(f);
    }
    return lines;
}

}  // namespace

int main() {
    const std::vector<std::string> all = vplat::commandLineArgs();
    const std::vector<std::string> args(all.begin() + 1, all.end());
    const std::string folder = vplat::programFolder();
    vplat::FileLock lock(folder + "\\calls.lock");
    const std::string calls = folder + "\\calls.txt";
    const int call = countLines(calls) + 1;
    bool printerFile = false;
    const std::string source = handover::sourcePath(args, &printerFile);
    if (printerFile)
        ::CopyFileA(source.c_str(), (folder + "\\given-" + std::to_string(call)).c_str(), FALSE);
    if (!args.empty()) {
        ::CreateDirectoryA((folder + "\\data").c_str(), nullptr);
        handover::takeOverFile(args, folder, folder + "\\data", nullptr);
    }
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) line += (i ? "\x1f" : "") + args[i];
    line += "\n";
    FILE* f = vplat::openFile(calls, "ab");
    if (!f)
        return 1;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
    return 0;
}
