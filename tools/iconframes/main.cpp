// iconframes <folder>: writes the send and receive icon frames below folder.
#include <cstdio>

#include "tools/iconframes/IconFrames.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: iconframes <resource folder>\n");
        return 2;
    }
    if (!iconframes::writeAll(argv[1])) {
        std::fprintf(stderr, "iconframes: cannot write below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
