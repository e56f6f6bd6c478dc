// The JPEG-in-TIFF converter on outside bytes: the marker scan of a JPEG,
// the test for the capture software's TIFF and both conversions.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "imaging/dunmere/Dunmere.h"
#include "imaging/dunmere/JpegTiffHeader.h"
#include "platform/win32/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dunmere::TiffHeaderInfo info;
    dunmere::scanJpegMarkers(data, size, info);
    const std::string in = vplat::systemPath(fuzzsupport::writeFile("in.tif", data, size));
    const std::string jpeg = vplat::systemPath(fuzzsupport::scratchFolder() + "/out.jpg");
    const std::string tiff = vplat::systemPath(fuzzsupport::scratchFolder() + "/out.tif");
    if (IsDunmere(in.c_str()))
        ConvertTifftoJpeg(in.c_str(), jpeg.c_str());
    // The same bytes taken as a JPEG to wrap.
    ConvertJpegtoTiff(tiff.c_str(), in.c_str());
    return 0;
}
