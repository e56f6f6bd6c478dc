/*
 * Decides from the settings when the client program is started and with which argument.
 * HandOverToClient acts for PrintTime 1 and StartClientAtPrintStart for 0; any other value starts
 * nothing. The first builds the parameter text, makes a changed copy if that text names a file,
 * and passes the copy's path on. True also covers having nothing to do, because the start is
 * switched off or the client program is not there.
 */
#include "printer/ClientHandOver.h"

#include "client/shell/FileHeadScramble.h"
#include "platform/mfc/Mfc.h"
#include "platform/shell/Shell.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "printer/LorvaneSettings.h"
#include "printer/TambletLog.h"

namespace {

constexpr size_t kMaxHandOverText = 1023;

// A mark left inside would end the quoted argument of startClient early. Testing single bytes is
// enough, as the second byte of a GBK character is never a quotation mark.
std::string withoutQuotes(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"')
            out += c;
    return out;
}

// The offset just after the last separator, or 0 without one: C:\a\b.tif gives 5. Pairs are
// stepped over because a second byte can equal the backslash.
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

bool isFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int showMode() {
    const int mode = lorvane::cmdShow();
    return mode == 0 ? SW_SHOWNORMAL : mode == 1 ? SW_SHOWMINIMIZED : SW_HIDE;
}

// The shell starts a program with an argument list; quotes group one
// argument, and the argument itself holds none.
bool startClient(const std::string& client, const std::string& argument) {
    const std::string params = argument.empty() ? std::string() : "\"" + argument + "\"";
    const auto result = reinterpret_cast<intptr_t>(::ShellExecuteA(
        ::GetDesktopWindow(), "open", client.c_str(), params.c_str(), "", showMode()));
    // ShellExecute reports success by a value above 32; lower values are error codes.
    if (result > 32)
        return true;
    LogText("client start failed", client.c_str());
    const std::string text = "客户端程序启动失败：" + client;
    ::MessageBoxA(nullptr, text.c_str(), "Tamblet", MB_ICONERROR | MB_OK);
    return false;
}

// The copy the client gets, scrambled; empty after a message box when it
// could not be made (nothing is left behind then).
std::string scrambledCopy(const std::string& path) {
    const std::string copy = HandOverCopyPath(path);
    // FALSE lets the copy replace an earlier one of the same name. The head is changed in the copy
    // only, and if either step fails the copy is deleted.
    if (::CopyFileA(path.c_str(), copy.c_str(), FALSE) && unscrambleFileHead(copy.c_str()))
        return copy;
    ::DeleteFileA(copy.c_str());
    LogText("hand-over copy failed", path.c_str());
    const std::string text = "文件未能交给客户端：" + path;
    ::MessageBoxA(nullptr, text.c_str(), "Tamblet", MB_ICONERROR | MB_OK);
    return {};
}

}  // namespace

std::string ClientProgramPath() {
    std::string folder = lorvane::clientFolder();
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder + "\\velmora";
}

std::string HandOverText(const std::string& documentName, int page, const std::string& outputPath) {
    if (!lorvane::passParameter())
        return {};
    // The parts are joined without a separator: document a, page 2 and C:\x.bmp give a2C:\x.bmp.
    // With the output path switch alone the text is just the path, which HandOverToClient can then
    // find as a file.
    std::string text;
    if (lorvane::passDocumentName())
        text += withoutQuotes(documentName);
    if (lorvane::passPageNumber())
        text += std::to_string(page);
    if (lorvane::passOutputPath())
        text += withoutQuotes(outputPath);
    return text.substr(0, vplat::gbkSafeCut(text, kMaxHandOverText));
}

std::string HandOverCopyPath(const std::string& path) {
    std::string name = path.substr(fileNameStart(path));
    for (size_t i = 0; i < name.size(); ++i) {
        // A double-byte character is passed over whole; only single-byte blanks are replaced.
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size())
            ++i;
        else if (name[i] == ' ')
            name[i] = '_';
    }
    return vplat::tempFolder() + name;
}

bool HandOverToClient(const std::string& documentName, int page, const std::string& outputPath) {
    if (lorvane::printTime() != 1 || lorvane::enableRun() == 0)
        return true;
    const std::string client = ClientProgramPath();
    // Tested before the copy is made, so that without a client program no copy is left in the temp
    // folder.
    if (!isFile(client))
        return true;
    std::string handed = HandOverText(documentName, page, outputPath);
    if (isFile(handed)) {
        handed = scrambledCopy(handed);
        if (handed.empty())
            return false;
        if (!startClient(client, "=" + handed)) {
            ::DeleteFileA(handed.c_str());
            return false;
        }
        // The copy stays after a successful start, since ShellExecute does not wait until the
        // client has finished with it.
        return true;
    }
    return startClient(client, "=" + handed);
}

bool StartClientAtPrintStart() {
    if (lorvane::printTime() != 0 || lorvane::enableRun() == 0)
        return true;
    const std::string client = ClientProgramPath();
    return !isFile(client) || startClient(client, "");
}
