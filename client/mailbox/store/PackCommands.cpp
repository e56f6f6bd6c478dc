// The pack commands: backup, restore, export, and the dialogs of all four.
#include "client/mailbox/store/PackCommands.h"

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/store/FilePack.h"
#include "client/mailbox/store/PackFile.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "foundation/core/Log.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/mfc/App.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win32/FileSystem.h"

namespace {

std::string programFile(const char* name) {
    return std::string(theApp.getAppDirectory()) + "\\" + name;
}

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A load can fail by a zero result or by an XmlError; both count as not loading, so callers need
// no handler of their own.
bool loadsAsXml(const std::string& path) {
    XmlDocument doc;
    try {
        return doc.load(path.c_str()) != 0;
    } catch (const XmlError&) {
        return false;
    }
}

// The chosen path of a file dialog; "" when it was cancelled.
std::string chooseFile(bool open, const char* defaultExt, const char* fileName,
                       const char* filter) {
    // Opening accepts only a file that exists; saving asks before it takes a name already in use.
    const DWORD flags =
        open ? OFN_FILEMUSTEXIST | OFN_HIDEREADONLY : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    CFileDialog dialog(open ? TRUE : FALSE, defaultExt, fileName, flags, filter);
    if (dialog.DoModal() != IDOK)
        return "";
    return dialog.GetPathName().str();
}

}  // namespace

PackCommands::PackCommands(CAccountHelp& store) : m_store(store) {}

// A dot counts only inside the file name: "D:\a.b\pack.index" gives "D:\a.b\pack.dat", and
// "D:\a.b\pack" also gives "D:\a.b\pack.dat", since its only dot belongs to the folder.
std::string PackCommands::dataPathOf(const std::string& indexPath) {
    const size_t nameStart = indexPath.size() - FaxRecords::lastName(indexPath).size();
    const size_t dot = indexPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot >= nameStart;
    return (hasExtension ? indexPath.substr(0, dot) : indexPath) + ".dat";
}

// The folder's Type attribute selects the directory name, which goes to *ownDirectory. Export uses
// that name as the base of the stored names, and import uses it to pick out the files that belong
// to the folder.
std::string PackCommands::folderDirectoryOf(const std::string& folderPath,
                                            std::string* ownDirectory) {
    std::string type;
    m_store.readAttrString(folderPath.c_str(), "Type", type);
    m_store.getBoxDirectory(type.c_str(), *ownDirectory);
    const std::string dataDirectory = m_store.getAccountDirectory();
    // With a part missing the joined path would point elsewhere: an empty data directory would
    // give "\faxbox" at the root of the drive. Callers take "" as failure.
    if (type.empty() || ownDirectory->empty() || dataDirectory.empty())
        return "";
    return dataDirectory + "\\" + *ownDirectory;
}

// The account path is only logged; what is stored comes from the store's own account directory.
bool PackCommands::BackupAccount(const std::string& accountPath, const std::string& packName) {
    cpLog(LOG_INFO, "backup account=<%s> pack=<%s>", accountPath.c_str(), packName.c_str());
    FilePack pack;
    // Set before open, because loading checks the index items against the size of the data file.
    pack.setDataPath((packName + ".dat").c_str());
    if (!pack.open((packName + ".index").c_str()))
        return false;
    // Without a default account there is no data directory; an empty one
    // would name the root of the drive.
    const std::string dataDirectory = m_store.getAccountDirectory();
    if (dataDirectory.empty())
        return false;
    // The base "." gives names such as ".\faxbox\x.tif", which extraction accepts, while
    // account.xml is stored without a folder so that restore finds it by its plain name. The flush
    // comes last and its failure fails the backup.
    return pack.addFile("account.xml", programFile("account.xml").c_str()) &&
           pack.addDirectory(".", dataDirectory.c_str()) && pack.flush();
}

// Under the store's lock, so that no save comes between the rename and the
// reload.
bool PackCommands::replaceAccountFile(const std::string& restored) {
    VLock lock(m_store.lock());
    // Both names lie in the program's directory, so this is a rename within one folder, and
    // write-through makes the call wait until the move is on disk.
    if (!MoveFileExA(restored.c_str(), programFile("account.xml").c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    // The file has already been replaced at this point, so a failed reload is logged and does not
    // change the result.
    if (!m_store.reload())
        cpLog(LOG_ERR, "restore: the restored account.xml did not load");
    theApp.notifyAccountChanged();
    return true;
}

// Runs in stages, with the live account.xml touched last: check the pack, stage and parse its
// account.xml, write the mailbox files, then swap. The account path is only logged.
bool PackCommands::RestoreAccount(const std::string& indexPath, const std::string& accountPath) {
    cpLog(LOG_INFO, "importAccount filename=<%s> curPath=<%s>", indexPath.c_str(),
          accountPath.c_str());
    // Loading creates a missing index; a restore only reads one.
    if (!exists(indexPath))
        return false;
    FilePack pack;
    pack.setDataPath(dataPathOf(indexPath).c_str());
    if (!pack.open(indexPath.c_str()))
        return false;
    const std::string dataDirectory = m_store.getAccountDirectory();
    if (dataDirectory.empty())
        return false;
    const std::string restored = programFile("account.xml.restore");
    // Extracted durably, because replaceAccountFile only renames this file and does not flush its
    // contents.
    if (!pack.extractFile("account.xml", restored.c_str(), true) || !loadsAsXml(restored)) {
        DeleteFileA(restored.c_str());
        cpLog(LOG_ERR, "restore: the pack holds no account.xml that loads");
        return false;
    }
    // Mailbox files come before the swap, so the restored account.xml goes live only once they are
    // all written. extractEach tries the remaining items after a failure; files already written
    // then stay, and the live account.xml is unchanged.
    if (!FaxRecords::ensureDirectory(dataDirectory) ||
        !pack.extractEach(dataDirectory, true, nullptr) || !replaceAccountFile(restored)) {
        DeleteFileA(restored.c_str());
        return false;
    }
    return true;
}

// Puts three things into the pack: the whole account.xml, path.info holding the folder's path, and
// the folder's files. Import needs the first two to find the records and to check that the target
// is the same folder.
bool PackCommands::ExportFolder(const std::string& packName, const std::string& folderPath) {
    if (folderPath.empty())
        return false;
    cpLog(LOG_INFO, "exportfolder filename=<%s> curPath=<%s>", packName.c_str(),
          folderPath.c_str());
    FilePack pack;
    pack.setDataPath((packName + ".dat").c_str());
    if (!pack.open((packName + ".index").c_str()))
        return false;
    std::string ownDirectory;
    const std::string folderDirectory = folderDirectoryOf(folderPath, &ownDirectory);
    // The directory must exist even for a folder without files, because path.info is written into
    // it.
    if (folderDirectory.empty() || !FaxRecords::ensureDirectory(folderDirectory))
        return false;
    const std::string account = programFile("account.xml");
    cpLog(LOG_INFO, "add File ...<%s>", account.c_str());
    if (!pack.addFile("account.xml", account.c_str()))
        return false;
    const std::string pathInfo = folderDirectory + "\\path.info";
    {
        PackFile file(pathInfo.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
        DWORD written = 0;
        // The close is part of the test, so an error reported only then fails the export too, and
        // the file is no longer held for writing when addFile reads it.
        if (!file.isOpen() ||
            !WriteFile(file.handle(), folderPath.data(), DWORD(folderPath.size()), &written,
                       nullptr) ||
            written != folderPath.size() || !file.close())
            return false;
    }
    cpLog(LOG_INFO, "add File ...<%s>", pathInfo.c_str());
    // The plain name "path.info" is the one import looks up. The folder's files get names such as
    // "faxbox\x.tif", the form that import's filter expects.
    return pack.addFile("path.info", pathInfo.c_str()) &&
           pack.addDirectory(ownDirectory.c_str(), folderDirectory.c_str()) && pack.flush();
}

// The chosen path is the pack's name without extensions: "D:\mail" leads to "D:\mail.index" and
// "D:\mail.dat".
void PackCommands::OnBackup(const std::string& accountPath) {
    const std::string path = chooseFile(false, nullptr, "", "back File(*.index)|*.index||");
    if (path.empty())
        return;
    AfxMessageBox(BackupAccount(accountPath, path) ? "备份成功！" : "备份失败！");
}

void PackCommands::OnRestore(const std::string& accountPath) {
    const std::string path = chooseFile(true, "back", "*.index", "Back Files(*.index)|*.index|");
    if (path.empty())
        return;
    AfxMessageBox(RestoreAccount(path, accountPath) ? "恢复成功！" : "恢复失败！");
}

void PackCommands::OnExport(const std::string& folderPath) {
    if (folderPath.empty()) {
        AfxMessageBox("请先选择一个要导出的文件夹");
        return;
    }
    const std::string path = chooseFile(false, nullptr, "", "exp File(*.index)|*.index||");
    if (path.empty())
        return;
    AfxMessageBox(ExportFolder(path, folderPath) ? "导出成功！" : "导出失败！");
}

void PackCommands::OnImport(const std::string& folderPath) {
    if (folderPath.empty()) {
        AfxMessageBox("请先选择一个要导出的文件夹");
        return;
    }
    const std::string path = chooseFile(true, "exp", "*.index", "exp Files(*.index)|*.index|");
    if (path.empty())
        return;
    // When ImportFolder has shown a message of its own, the general failure message still follows
    // it.
    AfxMessageBox(ImportFolder(path, folderPath) ? "导入成功！" : "导入失败！");
}
