// The workbook stream of an .xls file in the BIFF8 format: the globals
// (BOF, WRITEACCESS with the layer's marker, CODEPAGE 1200, WINDOW1, the
// minimal FONT, XF and STYLE set, one BOUNDSHEET per sheet, the shared
// string table split into CONTINUE records, EOF), then each sheet (BOF,
// DIMENSIONS, WINDOW2, one LABELSST per non-empty cell, EOF).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vplat::sheet {

// GBK texts; rows may differ in length.
struct SheetData {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

// The WRITEACCESS text by which the layer knows its own workbooks.
inline constexpr std::string_view kWriterMarker = "Velmora sheet writer";

// The stream; the caller has checked names and sizes (Workbook::write).
std::string buildWorkbookStream(const std::vector<SheetData>& sheets);

// True when the globals of a workbook stream hold the writer's marker.
bool hasWriterMarker(std::string_view stream);

}  // namespace vplat::sheet
