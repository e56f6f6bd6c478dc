// Where a print job's output goes: the document name made a file name, the
// automatic path of the settings or the one chosen in the save dialog, and
// the question before an existing file is overwritten.
#pragma once

#include <string>

// The longest path the tool builds, in bytes.
constexpr size_t kMaxOutputPath = 259;

// A last '.' whose remainder (dot included) is at most 5 bytes goes with
// that remainder; then each of " * . / : < > ? \ | becomes '_' (the second
// byte of a double-byte character is left alone).
void SanitizeDocumentName(std::string* name);

// 0 "bmp", 1 "tif", 2 "jpg", 3 "gif", 4 "pdf", 5 "png", 6 "emf", else "txt".
const char* FormatExtension(int index);

// "<folder>\<name>.<extension>" from [save] autosavedir and autosaveformat;
// an empty folder is temp under the Windows folder. The name is cut so that
// the path stays within kMaxOutputPath.
std::string AutomaticOutputPath(const std::string& sanitizedName);

// The path chosen in the save dialog: kept as chosen when its file name has
// a '.', else followed by the extension of the kept type text ("TIFF files
// (*.tif)" gives ".tif").
std::string PathWithChosenType(const std::string& chosenPath, const std::string& typeText);

// The document name in *path becomes the output path: automatic with
// [save] savemode 1, else from the save dialog. False when the user
// cancelled the dialog (*path then unchanged).
bool ChooseOutputPath(std::string* path);

// True when the job may write the path: no question is due ([save]
// savemode not 0, chech3 not 1, or no such file) or the user said Yes.
bool ConfirmOverwrite(const std::string& path);

// The output path for the document: ChooseOutputPath, from the document
// name again after each No to the overwrite question. False when the user
// cancelled the dialog.
bool ChooseConfirmedOutputPath(const std::string& documentName, std::string* outPath);

// The filter of the save dialog, in the class library's form.
extern const char* const kSaveFilter;
