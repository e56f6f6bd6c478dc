/*
 * Reads settings by section and key through two helpers, one for numbers and one for text, and
 * gives each its default. Nothing is cached, so two calls can differ if the file changes in
 * between. Numbers are passed on as read, without a range check, so callers must cope with
 * unexpected values.
 */
#include "printer/LorvaneSettings.h"

#include "platform/win32/Folders.h"
#include "platform/win32/Profile.h"

namespace lorvane {

int profileInt(const char* section, const char* key, int defaultValue) {
    // The API returns an unsigned number; the cast brings a negative default back as it was given.
    return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, kSettingsFile));
}

std::string profileText(const char* section, const char* key, const std::string& defaultValue) {
    char value[260] = {};
    const DWORD n = GetPrivateProfileStringA(section, key, defaultValue.c_str(), value,
                                             sizeof value, kSettingsFile);
    // n leaves out the terminator. A key that is present but empty gives an empty text, not the
    // default.
    return std::string(value, n);
}

int saveMode() {
    return profileInt("save", "savemode", 0);
}

int autoSaveFormat() {
    return profileInt("save", "autosaveformat", 0);
}

std::string autoSaveDir() {
    return profileText("save", "autosavedir", vplat::windowsFolder());
}

int saveOpenResult() {
    // The key's spelling is part of the file format and must stay. The [run] section has a key of
    // the same name with another meaning and default 0, so the section matters.
    return profileInt("save", "chech1", 1);
}

int saveAskOverwrite() {
    return profileInt("save", "chech3", 1);
}

int textCode() {
    return profileInt("format", "textcode", 0);
}

int jpegQuality() {
    return profileInt("format", "jpgcompresspos", 90);
}

int bmpColor() {
    return profileInt("format", "bmpcolor", 3);
}

int fillOrder() {
    return profileInt("format", "fillorder", 1);
}

int tiffDithered() {
    return profileInt("format", "tiffshpare", 1);
}

int tiffFine() {
    return profileInt("format", "tiffresolution", 1);
}

int printTime() {
    return profileInt("run", "PrintTime", 1);
}

int enableRun() {
    // With this default nothing is started until the file enables it, although PrintTime defaults
    // to 1.
    return profileInt("run", "enablerun", 0);
}

std::string clientFolder() {
    const std::string folder = profileText("run", "exefilename", vplat::windowsFolder());
    // The default covers only a missing key, so an empty value is replaced here; autoSaveDir
    // passes it on instead.
    return folder.empty() ? vplat::windowsFolder() : folder;
}

int cmdShow() {
    return profileInt("run", "CmdShow", 0);
}

int passParameter() {
    // While this is 0, HandOverText returns an empty text and the three switches below have no
    // effect.
    return profileInt("run", "PassParameter", 0);
}

int passDocumentName() {
    return profileInt("run", "chech1", 0);
}

int passPageNumber() {
    return profileInt("run", "chech2", 0);
}

int passOutputPath() {
    return profileInt("run", "chech3", 0);
}

std::string makerWebAddress() {
    return profileText("about", "web", "http://www.velmora.example/");
}

std::string makerMailAddress() {
    return profileText("about", "mail", "mailto:support@velmora.example");
}

std::string aboutText() {
    return profileText("about", "text", "Tamblet 虚拟打印机 版本 1.0");
}

// The maker's notice, as the client's own about box words it.
std::string aboutRights() {
    return profileText("about", "rights", "版权所有 (C) 2008 Lumivex，保留所有权利。");
}

}  // namespace lorvane
