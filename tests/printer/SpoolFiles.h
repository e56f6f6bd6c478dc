// Spool files and PDFs for the printer tool's tests: the pages a spool file
// holds, and a PDF made with cairo.
#pragma once

#include <cairo-pdf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace printertest {

// The page records (id 12) of a spool file, walked as the header record
// and page records are laid out; -1 for a file that is no spool file.
inline int spoolPageCount(const std::string& osPath) {
    const std::string bytes = testsupport::readBytes(osPath);
    auto word = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    if (bytes.size() < 8 || word(0) != 0x00010000u)
        return -1;
    int pages = 0;
    for (size_t at = word(4); at + 8 <= bytes.size();) {
        const uint32_t id = word(at), size = word(at + 4);
        if (id != 12)
            break;
        ++pages;
        at += 8 + size;
    }
    return pages;
}

// A PDF of A4 pages, page i holding a black bar i + 1 tenths of the page
// wide across its top and the text "Page <i + 1>".
inline void writePdf(const std::string& osPath, int pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(osPath.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < pages; ++i) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 60, 60, 47.5 * (i + 1), 80);
        cairo_fill(cr);
        cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 60);
        cairo_move_to(cr, 80, 400);
        cairo_show_text(cr, ("Page " + std::to_string(i + 1)).c_str());
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace printertest
