// The settings of the print-job conversion, in the profile file Lorvane.ini
// of the Windows folder. Every value is read from the file at each use and
// the tool never writes it; a missing file or key gives the default below.
// The client writes [format] tiffresolution only. Any thread.
#pragma once

#include <string>

namespace lorvane {

// The file, named without a folder as every reader names it.
constexpr const char* kSettingsFile = "Lorvane.ini";

int profileInt(const char* section, const char* key, int defaultValue);
// At most 259 bytes, never half a double-byte character.
std::string profileText(const char* section, const char* key, const std::string& defaultValue);

// [save]
int saveMode();             // savemode 0; 1: automatic output path
int autoSaveFormat();       // autosaveformat 0 (FormatExtension's index)
std::string autoSaveDir();  // autosavedir, the Windows folder; "" stays ""
int saveOpenResult();       // chech1 1: open the result with the shell
int saveAskOverwrite();     // chech3 1: ask before overwriting (dialog mode)

// [format]
int textCode();      // textcode 0: UTF-16 with a byte-order mark
int jpegQuality();   // jpgcompresspos 90
int bmpColor();      // bmpcolor 3
int fillOrder();     // fillorder 1
int tiffDithered();  // tiffshpare 1
int tiffFine();      // tiffresolution 1

// [run]
int printTime();             // PrintTime 1: hand over each file; 0: start at print start
int enableRun();             // enablerun 0
std::string clientFolder();  // exefilename, the Windows folder (also for "")
int cmdShow();               // CmdShow 0 normal, 1 minimised, else hidden
int passParameter();         // PassParameter 0
int passDocumentName();      // chech1 0
int passPageNumber();        // chech2 0
int passOutputPath();        // chech3 0

// [about]: the maker's addresses behind the link texts and the about box's
// lines.
std::string makerWebAddress();   // web "http://www.velmora.example/"
std::string makerMailAddress();  // mail "mailto:support@velmora.example"
std::string aboutText();         // text "Tamblet 虚拟打印机 版本 1.0"
std::string aboutRights();       // rights "版权所有 (C) 2008 Lumivex，保留所有权利。"

}  // namespace lorvane
