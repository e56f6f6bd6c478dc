#include "printer/OutputPath.h"

#include <cstring>

#include "platform/mfc/Mfc.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "printer/FileDialogEx.h"
#include "printer/LorvaneSettings.h"

const char* const kSaveFilter =
    "BMP  files (*.bmp)|*.bmp|TIFF files (*.tif)|*.tif|JPEG files (*.jpg)|*.jpg|GIF  files "
    "(*.gif)|*.gif|PDF  files (*.pdf)|*.pdf|PNG  files (*.png)|*.png|EMF  files "
    "(*.emf)|*.emf|TEXT files (*.txt)|*.txt||";

namespace {

constexpr size_t kMaxKeptExtension = 5;

// The start of the file's own name: after the last backslash or '/' that
// is a character of its own.
size_t fileNameStart(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\' || path[i] == '/')
            start = i + 1;
    }
    return start;
}

std::string dialogPath(const std::string& sanitizedName) {
    CFileDialogEx dialog(sanitizedName.c_str(),
                         OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
                             OFN_ALLOWMULTISELECT,
                         kSaveFilter);
    if (dialog.DoModal() != IDOK)
        return {};
    return PathWithChosenType(dialog.GetPathName().str(), dialog.GetFileTypeText().str());
}

}  // namespace

void SanitizeDocumentName(std::string* name) {
    // '.' (0x2E) is never the second byte of a double-byte character.
    const size_t dot = name->rfind('.');
    if (dot != std::string::npos && name->size() - dot <= kMaxKeptExtension)
        name->erase(dot);
    for (size_t i = 0; i < name->size(); ++i) {
        const char c = (*name)[i];
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(c)) && i + 1 < name->size())
            ++i;
        else if (c && std::strchr("\"*./:<>?\\|", c))
            (*name)[i] = '_';
    }
}

const char* FormatExtension(int index) {
    static const char* const kExtensions[] = {"bmp", "tif", "jpg", "gif", "pdf", "png", "emf"};
    return index >= 0 && index < 7 ? kExtensions[index] : "txt";
}

std::string AutomaticOutputPath(const std::string& sanitizedName) {
    std::string folder = lorvane::autoSaveDir();
    if (vplat::gbkEqualsNoCase(folder, ""))
        folder = vplat::windowsFolder() + "\\temp";
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    const std::string extension = std::string(".") + FormatExtension(lorvane::autoSaveFormat());
    const size_t room = kMaxOutputPath > folder.size() + extension.size()
                            ? kMaxOutputPath - folder.size() - extension.size()
                            : 0;
    return folder + sanitizedName.substr(0, vplat::gbkSafeCut(sanitizedName, room)) + extension;
}

std::string PathWithChosenType(const std::string& chosenPath, const std::string& typeText) {
    if (chosenPath.find('.', fileNameStart(chosenPath)) != std::string::npos)
        return chosenPath;
    const size_t dot = typeText.find('.');
    if (dot == std::string::npos)
        return chosenPath;
    std::string extension = typeText.substr(dot);
    if (!extension.empty() && extension.back() == ')')
        extension.pop_back();
    return chosenPath + extension;
}

bool ChooseOutputPath(std::string* path) {
    std::string name = *path;
    SanitizeDocumentName(&name);
    const std::string chosen =
        lorvane::saveMode() == 1 ? AutomaticOutputPath(name) : dialogPath(name);
    if (chosen.empty())
        return false;
    *path = chosen;
    return true;
}

bool ConfirmOverwrite(const std::string& path) {
    if (lorvane::saveMode() != 0 || lorvane::saveAskOverwrite() != 1 ||
        ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    const std::string text = "\" " + path + " \" 已经存在，你真的要继续吗？";
    return ::MessageBoxA(nullptr, text.c_str(), "另存为", MB_ICONWARNING | MB_YESNO) == IDYES;
}

bool ChooseConfirmedOutputPath(const std::string& documentName, std::string* outPath) {
    for (;;) {
        std::string path = documentName;
        if (!ChooseOutputPath(&path))
            return false;
        if (ConfirmOverwrite(path)) {
            *outPath = path;
            return true;
        }
    }
}
