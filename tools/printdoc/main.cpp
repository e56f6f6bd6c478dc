// printdoc [-p <printer>] <file>: prints the file as one job on the printer
// (the default printer without -p), as another program would. Exit 0 when
// printed, 1 when not, 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/CommandLine.h"
#include "platform/win32/Paths.h"
#include "tools/printdoc/PrintDoc.h"

int main() {
    const std::vector<std::string> args = vplat::commandLineArgs();
    std::string printer;
    std::string file;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-p" && i + 1 < args.size())
            printer = args[++i];
        else if (file.empty())
            file = args[i];
        else
            file.clear();
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: printdoc [-p <printer>] <file>\n");
        return 2;
    }
    if (!file.empty() && file[0] == '/')
        file = vplat::systemPath(file);
    const size_t slash = file.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return printdoc::printFile(file, printer, name) > 0 ? 0 : 1;
}
