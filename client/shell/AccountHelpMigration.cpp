// The account store at start-up: the folders that older files lack, and the
// rule that puts the account's data under the program folder.
#include <string>

#include "client/shell/AccountHelp.h"
#include "client/shell/AccountHelpText.h"
#include "client/shell/Drelo1App.h"
#include "foundation/core/Log.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Process.h"

namespace {

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool CAccountHelp::ensureFolders(const char* language) {
    const std::string account = defaultAccountPath();
    if (account.empty())
        return false;
    const bool chinese = accounthelp::sameNoCase(language ? language : "", "cn");
    if (!hasFolderType("failedbox"))
        addFolder(account.c_str(), chinese ? "失败箱" : "Failed", "failedbox", "failedbox");
    if (hasFolderType("faxbox"))
        return true;
    // A file of the version in which "inbox" held the received faxes: it
    // becomes the receipts folder and a received folder goes before it.
    VLock lock(m_lock);
    const std::string inbox = folderPath(account, "inbox");
    if (!inbox.empty())
        m_doc->setAttribute(inbox.c_str(), "Name", chinese ? "回执箱" : "replyBox");
    if (m_doc->insertChild(account.c_str(), "Folder", "", "", "",
                           inbox.empty() ? nullptr : inbox.c_str())) {
        m_doc->setCurrentAttribute("Name", chinese ? "收件箱" : "rcvBox");
        m_doc->setCurrentAttribute("Type", "faxbox");
        m_doc->setCurrentAttribute("Directory", "faxbox");
    }
    saveToLoadedFile();
    return true;
}

void CAccountHelp::checkAccountDirectory(const char* programFolder) {
    const std::string account = defaultAccountPath();
    cpLog(LOG_DEBUG, "path=<%s>", account.c_str());
    if (account.empty()) {
        showMessage("配置文件错误");
        ExitProcess(0);
    }
    std::string directory = accountDirectory();
    cpLog(LOG_DEBUG, "Dir=<%s>", directory.c_str());
    if (!isFolder(directory))
        directory.clear();
    const std::string given = programFolder ? programFolder : "";
    const std::string wanted =
        (accounthelp::hasColon(given) ? given : std::string(theApp.getAppDirectory())) + "\\data";
    if (directory.empty() || !accounthelp::sameNoCase(directory, wanted)) {
        // A folder that cannot be made shows later, where files go into it.
        CreateDirectoryA(wanted.c_str(), nullptr);
        // Created when missing, or the rule would run at every start.
        if (!m_doc->hasAttribute(account.c_str(), "Directory"))
            m_doc->addAttribute(account.c_str(), "Directory");
        m_doc->setAttribute(account.c_str(), "Directory", wanted.c_str());
        cpLog(LOG_DEBUG, "setNodeAttr");
        cpLog(LOG_DEBUG, "save");
        // A reload after a failed write would read the old directory back.
        if (saveToLoadedFile()) {
            theApp.notifyAccountChanged();
            cpLog(LOG_DEBUG, "reload");
            reload();
        }
    }
    cpLog(LOG_DEBUG, "check end");
}
