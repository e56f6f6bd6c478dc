/*
 * Sends each output format to its converter and brings the results to a plain true or false. TIFF
 * and text take the whole job in one call, while WriteJobPage handles one page and picks the
 * converter by the writer value. EMF and PNG need an intermediate file, which their helpers delete
 * whether or not the page succeeds. The caller's page table is handed through to every converter.
 */
#include "printer/JobWriters.h"

#include "platform/imagekit/ImageKit.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Paths.h"
#include "printer/convert/FaxTiff.h"
#include "printer/convert/GifWriter.h"
#include "printer/convert/PageRender.h"
#include "printer/convert/PageWriters.h"

namespace {

// The extracted page's metafile copied to its page file.
bool writeEmfPage(const std::string& spoolPath, const std::string& outputPath, uint32_t page,
                  SpoolPageTable* table) {
    char pageFile[MAX_PATH] = {};
    if (!MakeTempFileName(pageFile))
        return false;
    // Stays false when the page cannot be extracted, and the temp file is still deleted below.
    bool written = false;
    if (ExtractSpoolPage(spoolPath.c_str(), pageFile, page, table)) {
        // WriteEmfPage gets a writable buffer instead of the string. The zeroed array and the
        // limit of 259 bytes keep the terminator in place.
        char path[MAX_PATH] = {};
        outputPath.copy(path, sizeof path - 1);
        WriteEmfPage(pageFile, path, page, table);
        // The call's own result is not used; the page counts as written if the file named in the
        // buffer after the call exists.
        written = ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    }
    ::DeleteFileA(pageFile);
    return written;
}

// PNG pages are drawn as BMP pages beside the output and saved as PNG
// through the image kit.
bool writePngPage(const std::string& spoolPath, const std::string& outputPath, uint32_t page,
                  SpoolPageTable* table) {
    // The added ending keeps the drawing apart from the PNG: out.png is drawn as out.png.bmp. The
    // path loaded and deleted below must come from this same name and page number, or it would
    // miss the file WriteBmpPage made.
    const std::string bmpOutput = outputPath + ".bmp";
    const std::string drawn = PageFilePath(bmpOutput, page);
    imagekit::Image image;
    // The order matters: each step needs the file or image of the one before, and the first
    // failure skips the rest.
    const bool written =
        WriteBmpPage(spoolPath.c_str(), bmpOutput.c_str(), page, table) &&
        image.load(vplat::osPath(drawn), imagekit::TypeBmp) &&
        image.save(vplat::osPath(PageFilePath(outputPath, page)), imagekit::TypePng);
    ::DeleteFileA(drawn.c_str());
    return written;
}

}  // namespace

bool WriteJobTiff(const std::string& spoolPath, const std::string& outputPath,
                  SpoolPageTable* table) {
    return WriteFaxTiff(spoolPath.c_str(), outputPath.c_str(), table);
}

bool WriteJobText(const std::string& spoolPath, const std::string& outputPath,
                  SpoolPageTable* table, int textCode) {
    return WriteTextFile(spoolPath.c_str(), outputPath.c_str(), table, textCode);
}

bool WriteJobPage(JobWriter writer, const std::string& spoolPath, const std::string& outputPath,
                  uint32_t page, SpoolPageTable* table) {
    switch (writer) {
        case JobWriter::Bmp:
            return WriteBmpPage(spoolPath.c_str(), outputPath.c_str(), page, table);
        case JobWriter::Jpeg:
            return WriteJpegPage(spoolPath.c_str(), outputPath.c_str(), page, table);
        case JobWriter::Gif:
            return WriteGifPage(spoolPath.c_str(), outputPath.c_str(), page, table);
        case JobWriter::Png:
            return writePngPage(spoolPath, outputPath, page, table);
        case JobWriter::Emf:
            return writeEmfPage(spoolPath, outputPath, page, table);
        // Any other writer value fails here without a file being touched.
        default:
            return false;
    }
}

std::string PageFilePath(const std::string& outputPath, uint32_t page) {
    char name[MAX_PATH] = {};
    MakePageFileName(outputPath.c_str(), name, page);
    return name;
}
