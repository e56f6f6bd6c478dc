#include "printer/PrintJob.h"

#include "platform/mfc/Mfc.h"
#include "platform/shell/Shell.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Gbk.h"
#include "printer/ClientHandOver.h"
#include "printer/CommandWord.h"
#include "printer/JobWriters.h"
#include "printer/LorvaneSettings.h"
#include "printer/OutputPath.h"
#include "printer/SpoolFileClaim.h"
#include "printer/TambletLog.h"

namespace {

constexpr const char* kCaption = "Tamblet";

void tell(const std::string& text) {
    ::MessageBoxA(nullptr, text.c_str(), kCaption, MB_ICONERROR | MB_OK);
}

bool exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void openResult(const std::string& path) {
    ::ShellExecuteA(::GetDesktopWindow(), "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string extensionOf(const std::string& path) {
    const size_t name = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return {};
    return path.substr(dot);
}

// The output path of a format with a writer: chosen again after the
// message while the save dialog offers another choice.
bool chooseWritablePath(const std::string& documentName, std::string* outPath) {
    for (;;) {
        if (!ChooseConfirmedOutputPath(documentName, outPath))
            return false;
        if (WriterForPath(*outPath) != JobWriter::None)
            return true;
        LogText("no writer for", outPath->c_str());
        tell("不能保存为这种文件格式：" + *outPath +
             "\n请选择 BMP、TIFF、JPEG、GIF、PNG、EMF 或 TEXT 格式。");
        if (lorvane::saveMode() == 1)
            return false;
    }
}

// The whole job into one file: hand-over and opening once it is written.
void convertWhole(JobWriter writer, const std::string& spoolPath, const std::string& outputPath,
                  const std::string& documentName, SpoolPageTable* table) {
    const bool written = writer == JobWriter::Tiff
                             ? WriteJobTiff(spoolPath, outputPath, table)
                             : WriteJobText(spoolPath, outputPath, table, lorvane::textCode());
    if (!written) {
        tell("打印作业未能写入文件：" + outputPath);
        return;
    }
    HandOverToClient(documentName, 1, outputPath);
    const int open = lorvane::saveOpenResult();
    if (writer == JobWriter::Tiff ? open != 0 : open == 1)
        openResult(outputPath);
}

// One file a page: only pages that were written are handed over.
void convertPages(JobWriter writer, const std::string& spoolPath, const std::string& outputPath,
                  const std::string& documentName, SpoolPageTable* table) {
    int failed = 0;
    for (uint32_t page = 1; page <= table->pageCount; ++page) {
        const std::string pagePath = PageFilePath(outputPath, page);
        if (!WriteJobPage(writer, spoolPath, outputPath, page, table) || !exists(pagePath)) {
            ++failed;
            continue;
        }
        HandOverToClient(documentName, static_cast<int>(page), pagePath);
        if (page == 1 && lorvane::saveOpenResult() == 1)
            openResult(outputPath);
    }
    if (failed)
        tell(std::to_string(failed) + " 页未能写入文件：" + outputPath);
}

}  // namespace

JobWriter WriterForPath(const std::string& outputPath) {
    struct Entry {
        const char* extension;
        JobWriter writer;
    };
    static const Entry kWriters[] = {
        {".tif", JobWriter::Tiff}, {".txt", JobWriter::Text}, {".bmp", JobWriter::Bmp},
        {".jpg", JobWriter::Jpeg}, {".gif", JobWriter::Gif},  {".png", JobWriter::Png},
        {".emf", JobWriter::Emf},
    };
    const std::string extension = extensionOf(outputPath);
    for (const Entry& e : kWriters)
        if (vplat::gbkEqualsNoCase(extension, e.extension))
            return e.writer;
    return JobWriter::None;
}

int HandlePrintCommand(const std::string& commandText) {
    std::string printer, document;
    if (!SplitPrintCommand(commandText, &printer, &document))
        return -1;
    return ProcessPrintJob(printer, document);
}

int ProcessPrintJob(const std::string& printerName, const std::string& documentName) {
    SpoolFileClaim claim;
    std::string spoolPath;
    if (!FindSpoolFile(&spoolPath, &claim)) {
        LogText("no spool file for", (printerName + "*" + documentName).c_str());
        return -1;
    }
    std::string outputPath;
    if (!chooseWritablePath(documentName, &outputPath))
        return 0;
    return ConvertJob(spoolPath, outputPath, documentName);
}

int ConvertJob(const std::string& spoolPath, const std::string& outputPath,
               const std::string& documentName) {
    StartClientAtPrintStart();
    SpoolPageTable table;
    if (!getPagePos(spoolPath.c_str(), &table)) {
        tell("打印作业没有可读的页面：" + documentName);
        return 0;
    }
    LogNumber("total pages", static_cast<long>(table.pageCount));
    const JobWriter writer = WriterForPath(outputPath);
    if (writer == JobWriter::Tiff || writer == JobWriter::Text)
        convertWhole(writer, spoolPath, outputPath, documentName, &table);
    else
        convertPages(writer, spoolPath, outputPath, documentName, &table);
    ::DeleteFileA(spoolPath.c_str());
    return 1;
}
