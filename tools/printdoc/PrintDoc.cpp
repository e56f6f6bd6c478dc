/*
 * Prints one document as one spool job. printFile picks the printer, opens its context, starts the
 * job, lets printPdf or vplat::printLayout draw according to kindOf, and then ends or aborts the
 * job. A failure is told on stderr through complain and returned as -1.
 */
#include "tools/printdoc/PrintDoc.h"

#include <cstdio>

#include "platform/gdi/GdiColour.h"
#include "platform/shell/Shell.h"
#include "platform/spool/Spool.h"
#include "platform/win32/Gbk.h"
#include "tools/printdoc/PageLayout.h"

namespace printdoc {

namespace {

std::string lowerExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder: "a.b/file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::string defaultPrinter() {
    char name[MAX_PATH] = {};
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

void complain(const std::string& what, const std::string& path) {
    std::fprintf(stderr, "printdoc: %s: %s\n", what.c_str(), vplat::gbkToUtf8(path).c_str());
}

}  // namespace

// Whatever does not end in .pdf, in upper or lower case, goes to the layout path, names without an
// extension included.
Kind kindOf(const std::string& path) {
    return lowerExtension(path) == ".pdf" ? Kind::Pdf : Kind::Layout;
}

int printFile(const std::string& path, const std::string& printer,
              const std::string& documentName) {
    const std::string target = printer.empty() ? defaultPrinter() : printer;
    if (target.empty()) {
        complain("no printer to print on", path);
        return -1;
    }
    HDC dc = ::CreateDCA(nullptr, target.c_str(), nullptr, nullptr);
    if (!dc) {
        complain("no such printer " + target, path);
        return -1;
    }
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = documentName.c_str();
    // Stays -1 if StartDocA fails, so that case reaches the common error exit below.
    int pages = -1;
    if (::StartDocA(dc, &info) > 0) {
        // printLayout tells just success or failure, so its success counts as one page.
        if (kindOf(path) == Kind::Pdf)
            pages = printPdf(dc, path);
        else
            pages = vplat::printLayout(dc, path.c_str()) ? 1 : -1;
        // EndDoc must come before the abort test: when it fails, the count turns into -1 and the
        // job is aborted like one whose pages failed.
        if (pages > 0 && ::EndDoc(dc) <= 0)
            pages = -1;
        if (pages <= 0)
            ::AbortDoc(dc);
    }
    ::DeleteDC(dc);
    // The context is already deleted here, for success and failure alike. A count of 0 is reported
    // as a failure too.
    if (pages <= 0) {
        complain("not printed", path);
        return -1;
    }
    return pages;
}

}  // namespace printdoc
