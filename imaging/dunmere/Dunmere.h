// dunmere: the single-page JPEG-in-TIFF file written by Kofax capture
// software (a fixed 768-byte little-endian TIFF header, then one whole JFIF
// stream as the only strip), read and written as whole files in memory.
// Paths are the system's 8-bit (GBK) paths. Results: 1 success, 0 failure.
//
// | Ord. | Export            |
// |------|-------------------|
// |  2   | IsDunmere         |
// |  3   | ConvertTifftoJpeg |
// |  4   | ConvertJpegtoTiff |
#pragma once

#define DUNMERE_API __attribute__((visibility("default")))

extern "C" {

// 2. 1 when path is such a file, else 0.
DUNMERE_API int IsDunmere(const char* path);
// 3. Writes the JPEG stream of tiffPath to jpegPath.
DUNMERE_API int ConvertTifftoJpeg(const char* tiffPath, const char* jpegPath);
// 4. Wraps the JPEG file jpegPath into tiffPath (written: the first argument).
DUNMERE_API int ConvertJpegtoTiff(const char* tiffPath, const char* jpegPath);

}  // extern "C"
