// brasko SRC DST: converts the picture SRC into the fax TIFF DST. Exit 1
// when converted, 2 when SRC cannot be read, 3 when DST cannot be written.
#include <cstdio>

#include "platform/win32/CommandLine.h"
#include "tools/brasko/FaxConvert.h"

int main() {
    const std::vector<std::string> args = vplat::commandLineArgs();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: brasko SRC DST\n");
        return brasko::Unreadable;
    }
    return brasko::convertToFax(args[1], args[2]);
}
