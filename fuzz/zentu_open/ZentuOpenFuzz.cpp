// A page file opened as the client opens a fax: the format found from its
// first bytes (and its name), every page made a handle, the first one saved
// again. The first byte of the input picks the file's extension.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "imaging/zentu/Zentu.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Paths.h"

namespace {

const char* const kExtensions[] = {"tif", "bmp", "jpg", "gif", "png", "ico", "tga",
                                   "pcx", "j2k", "pgx", "pnm", "ras", "wmf", "dat"};
constexpr size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];
constexpr int kMaxPages = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::InputReader in(data, size);
    const char* extension = kExtensions[in.byte() % kExtensionCount];
    // Two names in turn: the kit keeps the bytes of the last file it read by
    // its name and times, which a rewrite within the same tick would keep.
    static unsigned turn = 0;
    const std::string name = "page" + std::to_string(turn++ % 2) + "." + extension;
    const std::string path =
        vplat::systemPath(fuzzsupport::writeFile(name, in.rest(), in.restSize()));
    DibHandle pages[kMaxPages] = {};
    ImageFileInfo info{};
    const int opened = ZTUOpenImageFile(path.c_str(), &info, pages, kMaxPages);
    if (opened > 0) {
        ImageInfo image{};
        ZTUGetImgInfo(pages[0], &image);
        ImageFileInfo bmp{0, 1, 0, 90, 1};
        const std::string out = vplat::systemPath(fuzzsupport::scratchFolder() + "/out.bmp");
        ZTUSaveImageToFile(pages[0], out.c_str(), &bmp);
        for (int i = 0; i < opened && i < kMaxPages; ++i) GlobalFree(pages[i]);
    }
    return 0;
}
