// The pack commands: import of a folder export into the folder it came from.
#include <string_view>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/store/FilePack.h"
#include "client/mailbox/store/PackCommands.h"
#include "client/mailbox/store/PackFile.h"
#include "client/shell/AccountHelp.h"
#include "foundation/core/Log.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/mfc/App.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Gbk.h"

namespace {

constexpr const char* kResultNames[] = {"faxid",    "called",      "name",        "company",
                                        "trytimes", "pages",       "sessiontime", "sendpages",
                                        "cause",    "sendfaxflag", "title"};
// Together with the result names above, this decides which attributes an import carries over;
// others in the exported record are dropped.
constexpr const char* kImportedNames[] = {
    "CreateTime", "faxserial", "faxid",       "Name",     "Date", "Pages",       "Caller",
    "Company",    "Topic",     "SendFaxTime", "ReadFlag", "Flag", "BodyFileName"};

// The first line of path.info, at most 254 bytes, up to the first carriage
// return, line feed or blank.
bool readPathInfo(const std::string& path, std::string* text) {
    PackFile file(path.c_str(), GENERIC_READ, OPEN_EXISTING);
    char buffer[255] = {};
    DWORD got = 0;
    if (!file.isOpen() || !ReadFile(file.handle(), buffer, 254, &got, nullptr))
        return false;
    // Only the bytes read are viewed. Without a line end or blank the whole text is taken; an
    // empty file gives "", which cannot match a folder path and so is refused later.
    const std::string_view line(buffer, got);
    *text = std::string(line.substr(0, line.find_first_of("\r\n ")));
    return true;
}

// "faxbox\\x.tif" and ".\\faxbox\\x.tif" lie in the folder "faxbox".
bool insideFolder(std::string_view name, std::string_view folder) {
    while (name.starts_with(".\\") || name.starts_with("./")) name.remove_prefix(2);
    // Needs at least one character after the separator, so "faxbox\" alone is refused. The check
    // on the separator keeps "faxbox2\x.tif" out of "faxbox".
    return name.size() > folder.size() + 1 &&
           vplat::gbkEqualsNoCase(name.substr(0, folder.size()), folder) &&
           (name[folder.size()] == '\\' || name[folder.size()] == '/');
}

std::string attribute(XmlDocument& doc, const std::string& path, const char* name) {
    std::string value;
    doc.getAttribute(path.c_str(), name, value);
    return value;
}

// The imported record's File, BodyFileName and CreateTime enter paths.
bool namesAreBare(XmlDocument& doc, const std::string& fax) {
    const std::string body = attribute(doc, fax, "BodyFileName");
    // BodyFileName may be empty, but CreateTime must pass the digit test and the File of every
    // AttachFile must be a bare name. One bad value rejects the whole record.
    if (!FaxRecords::isDigitString(attribute(doc, fax, "CreateTime")) ||
        (!body.empty() && !FaxRecords::isBareName(body)))
        return false;
    const int files = doc.getCount((fax + "/AttachFile").c_str());
    for (int i = 0; i < files; ++i) {
        const std::string child = fax + "/AttachFile[" + std::to_string(i) + "]";
        if (!FaxRecords::isBareName(attribute(doc, child, "File")))
            return false;
    }
    return true;
}

// Builds the record from listed attributes only, with the resultinfo rows first and the
// attachments after them. The names must have passed namesAreBare before this is called.
FaxRecordValues importedRecord(XmlDocument& doc, const std::string& fax) {
    FaxRecordValues record;
    for (const char* name : kImportedNames) record.values[name] = attribute(doc, fax, name);
    // Set empty rather than read from the export, whatever the exported record holds.
    record.values["ToCC"] = "";
    const int results = doc.getCount((fax + "/resultinfo").c_str());
    for (int i = 0; i < results; ++i) {
        const std::string child = fax + "/resultinfo[" + std::to_string(i) + "]";
        RecordChild row{"resultinfo", {}};
        for (const char* name : kResultNames)
            row.attributes.emplace_back(name, attribute(doc, child, name));
        record.children.push_back(std::move(row));
    }
    const int files = doc.getCount((fax + "/AttachFile").c_str());
    for (int i = 0; i < files; ++i) {
        const std::string child = fax + "/AttachFile[" + std::to_string(i) + "]";
        record.children.push_back({"AttachFile", {{"File", attribute(doc, child, "File")}}});
    }
    return record;
}

}  // namespace

// Holds the store's lock from the first check to the save, so the duplicate test and the additions
// see one state of the store.
bool PackCommands::importRecords(const std::string& folderPath, XmlDocument& doc) {
    VLock lock(m_store.lock());
    // The same path is looked up in the live store and in the exported account.xml, so the folder
    // must exist in both.
    if (!m_store.exists(folderPath.c_str()) || !doc.exists(folderPath.c_str()))
        return false;
    FaxRecords records(m_store);
    const int count = doc.getCount((folderPath + "/Fax").c_str());
    for (int i = 0; i < count; ++i) {
        const std::string fax = folderPath + "/Fax[" + std::to_string(i) + "]";
        // A refused record is skipped with a warning and does not fail the import.
        if (!namesAreBare(doc, fax)) {
            cpLog(LOG_WARNING, "import: %s names a file that is not bare; skipped", fax.c_str());
            continue;
        }
        // CreateTime identifies a record within the folder, so importing the same pack again does
        // not add its records twice.
        if (records.findByCreateTime(folderPath, attribute(doc, fax, "CreateTime")) >= 0)
            continue;
        records.addRecord(folderPath, RecordWriter::Import, importedRecord(doc, fax));
    }
    if (m_store.save())
        return true;
    // Reads the stored state back, so that records added in memory do not outlive the failed save.
    m_store.reload();
    return false;
}

// Works from checks to changes: the pack must open, path.info must name this folder and the
// exported account.xml must load before any mailbox file is written. The records are added last.
bool PackCommands::ImportFolder(const std::string& indexPath, const std::string& folderPath) {
    if (folderPath.empty())
        return false;
    cpLog(LOG_INFO, "importfolder filename=<%s> curPath=<%s>", indexPath.c_str(),
          folderPath.c_str());
    // Checked first because opening a pack creates a missing index.
    if (GetFileAttributesA(indexPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    FilePack pack;
    pack.setDataPath(dataPathOf(indexPath).c_str());
    if (!pack.open(indexPath.c_str()))
        return false;
    std::string ownDirectory;
    const std::string folderDirectory = folderDirectoryOf(folderPath, &ownDirectory);
    if (folderDirectory.empty() || !FaxRecords::ensureDirectory(folderDirectory))
        return false;
    const std::string pathInfo = folderDirectory + "\\path.info";
    std::string exported;
    if (!pack.extractFile("path.info", pathInfo.c_str()) || !readPathInfo(pathInfo, &exported))
        return false;
    // The whole path must match apart from case, so a pack exported from another folder is refused
    // before its records or mailbox files are used.
    if (!vplat::gbkEqualsNoCase(exported, folderPath)) {
        AfxMessageBox("该备份包不能导入该文件夹");
        return false;
    }
    const std::string imported = folderDirectory + "\\account-imp.xml";
    XmlDocument doc;
    if (!pack.extractFile("account.xml", imported.c_str()) || !doc.load(imported.c_str())) {
        AfxMessageBox("导入索引失败！");
        return false;
    }
    // Only the folder's own files, and only into subfolders that exist.
    const std::string dataDirectory = m_store.getAccountDirectory();
    // Extraction makes no folders here, and an accepted file that cannot be written fails the
    // import, so files whose subfolder is missing are refused up front. For "faxbox\x.tif" under
    // "D:\data" the folder tested is "D:\data\faxbox". Items stored without a folder, such as
    // account.xml, are refused too.
    const auto accept = [&](const std::string& name) {
        if (!insideFolder(name, ownDirectory))
            return false;
        const std::string target = dataDirectory + "\\" + name;
        const std::string folder =
            target.substr(0, target.size() - FaxRecords::lastName(target).size() - 1);
        return GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    // Returning here leaves the store without new records when an accepted file was not written.
    if (!pack.extractEach(dataDirectory, false, accept))
        return false;
    return importRecords(folderPath, doc);
}
