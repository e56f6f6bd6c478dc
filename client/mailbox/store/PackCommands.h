// The folder tree's pack commands: backup of the default account (account.xml
// and its whole data directory), restore of such a backup, export of one
// mailbox folder and import of an export into the folder it came from.
//
// The bodies take the chosen pack and the tree's account or folder path and
// give true or false; the On... commands ask for the pack in a file dialog
// and show the outcome in a message box. Window thread.
//
// Restore never destroys the live account: the pack's account.xml is
// written beside the live one and must load as XML, the mailbox files are
// written next, and only then is it renamed over the live account.xml and
// the store read again. Import writes nothing outside the target folder.
#pragma once

#include <string>

class CAccountHelp;
class XmlDocument;

class PackCommands {
  public:
    explicit PackCommands(CAccountHelp& store);

    // packName: the pack without ".index" and ".dat".
    bool BackupAccount(const std::string& accountPath, const std::string& packName);
    // indexPath: the chosen index file; the data file is its name with the
    // extension replaced by ".dat".
    bool RestoreAccount(const std::string& indexPath, const std::string& accountPath);
    bool ExportFolder(const std::string& packName, const std::string& folderPath);
    // Shows its own message for a pack of another folder and for a pack
    // whose account.xml does not load.
    bool ImportFolder(const std::string& indexPath, const std::string& folderPath);

    void OnBackup(const std::string& accountPath);
    void OnRestore(const std::string& accountPath);
    void OnExport(const std::string& folderPath);
    void OnImport(const std::string& folderPath);

    // The data file of a chosen index: the path up to the last "." of its
    // file name (the whole path without one), then ".dat".
    static std::string dataPathOf(const std::string& indexPath);

  private:
    std::string folderDirectoryOf(const std::string& folderPath, std::string* ownDirectory);
    bool replaceAccountFile(const std::string& restored);
    bool importRecords(const std::string& folderPath, XmlDocument& imported);

    CAccountHelp& m_store;
};
