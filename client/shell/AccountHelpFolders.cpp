// The account store: mailbox folders, fax records, the outbox records of the
// outbox sender and the HTML page of a broadcast fax's results.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/shell/AccountHelp.h"
#include "client/shell/AccountHelpText.h"
#include "client/shell/Drelo1App.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Files.h"

using accounthelp::Buffer;
using accounthelp::keep;

// Finds mailbox folders by type in the account document and answers for their paths, directories
// and fax records; it also removes outbox records and writes a broadcast's results as an HTML
// page. Most lookups go through folderPath, whose empty result stands for no account, no loaded
// document or no such folder, so callers test it before touching m_doc. Records and folders are
// addressed by position, as indexed element paths. Lookups that return a C string wrap a
// std::string form and hand its result to keep.
std::string CAccountHelp::folderPath(const std::string& accountPath, const char* type) {
    if (accountPath.empty() || !isLoaded())
        return "";
    const std::string folders = accountPath + "/Folder";
    const int count = m_doc->getCount(folders.c_str());
    for (int j = 0; j < count; ++j) {
        const std::string path = accounthelp::indexed(accountPath, "Folder", j);
        std::string value;
        m_doc->getAttribute(path.c_str(), "Type", value);
        // The first folder of the type in document order wins, compared without regard to case. A
        // null type is compared as an empty one.
        if (accounthelp::sameNoCase(value, type ? type : ""))
            return path;
    }
    return "";
}

// The text is kept under Buffer::Path, which getFolderPath uses as well. A caller that needs two
// paths at the same time is better served by the std::string form.
const char* CAccountHelp::getBoxPath(const char* type) {
    std::string path;
    getBoxPath(type, path);
    return keep(Buffer::Path, std::move(path));
}

bool CAccountHelp::getBoxPath(const char* type, std::string& path) {
    path = folderPath(defaultAccountPath(), type);
    return !path.empty();
}

const char* CAccountHelp::getBoxDirectory(const char* type) {
    std::string directory;
    getBoxDirectory(type, directory);
    return keep(Buffer::Directory, std::move(directory));
}

// Gives the attribute as stored, which getOutBoxFax treats as relative to the account's directory.
// False covers both a missing folder and a folder with an empty Directory.
bool CAccountHelp::getBoxDirectory(const char* type, std::string& directory) {
    const std::string path = folderPath(defaultAccountPath(), type);
    directory = path.empty() ? std::string() : storedAttr(path.c_str(), "Directory");
    return !directory.empty();
}

const char* CAccountHelp::getInBoxPath() {
    return getBoxPath("inbox");
}

const char* CAccountHelp::getOutBoxPath() {
    return getBoxPath("outbox");
}

const char* CAccountHelp::getOverBoxPath() {
    return getBoxPath("overbox");
}

const char* CAccountHelp::getFaxBoxDirectory() {
    return getBoxDirectory("faxbox");
}

const char* CAccountHelp::getOverBoxDirectory() {
    return getBoxDirectory("overbox");
}

const char* CAccountHelp::getFolderPath(const char* accountPath, const char* type) {
    std::string path;
    getFolderPath(accountPath, type, path);
    return keep(Buffer::Path, std::move(path));
}

bool CAccountHelp::getFolderPath(const char* accountPath, const char* type, std::string& path) {
    path = folderPath(accountPath ? accountPath : "", type);
    return !path.empty();
}

const char* CAccountHelp::getFolderDirectory(const char* accountPath, const char* type) {
    std::string directory;
    getFolderDirectory(accountPath, type, directory);
    return keep(Buffer::Directory, std::move(directory));
}

bool CAccountHelp::getFolderDirectory(const char* accountPath, const char* type,
                                      std::string& directory) {
    const std::string path = folderPath(accountPath ? accountPath : "", type);
    directory = path.empty() ? std::string() : storedAttr(path.c_str(), "Directory");
    return !directory.empty();
}

const char* CAccountHelp::getAbsoluteDirectory(const char* nodePath) {
    std::string directory;
    getAbsoluteDirectory(nodePath, directory);
    return keep(Buffer::Absolute, std::move(directory));
}

// Uses the node's own Directory alone: a value with a colon is returned unchanged, any other is
// put below the application directory. An empty value therefore yields the application directory
// with a trailing backslash, and still true.
bool CAccountHelp::getAbsoluteDirectory(const char* nodePath, std::string& directory) {
    directory.clear();
    if (!isLoaded())
        return false;
    const std::string value = storedAttr(nodePath, "Directory");
    directory =
        accounthelp::hasColon(value) ? value : std::string(theApp.getAppDirectory()) + "\\" + value;
    return true;
}

bool CAccountHelp::hasFolderType(const char* type) {
    return !folderPath(defaultAccountPath(), type).empty();
}

// A missing folder and an unloaded document both count as 0, since folderPath returns an empty
// path for either and m_doc is then not used.
int CAccountHelp::getFaxCount(const char* accountPath, const char* type) {
    const std::string path = folderPath(accountPath ? accountPath : "", type);
    return path.empty() ? 0 : m_doc->getCount((path + "/Fax").c_str());
}

int CAccountHelp::getOutBoxFaxCount() {
    return getFaxCount(defaultAccountPath().c_str(), "outbox");
}

bool CAccountHelp::getFileName(const char* path, std::string& name) {
    const std::string_view text = path ? path : "";
    name = accounthelp::afterLastBackslash(text);
    return !name.empty();
}

// The result tells whether the path had a file name, not whether the name fitted into the buffer.
bool CAccountHelp::getFileName(const char* path, char* buffer, size_t size) {
    std::string name;
    const bool found = getFileName(path, name);
    accounthelp::copyOut(name, buffer, size);
    return found;
}

bool CAccountHelp::addFolder(const char* accountPath, const char* name, const char* type,
                             const char* directory) {
    // No account path would add the folder to the root element.
    if (!isLoaded() || !accountPath || !*accountPath)
        return false;
    VLock lock(m_lock);
    // The new element becomes the current one, and the three attributes below are written to it. A
    // type the account already has is not refused, but folderPath would go on finding the earlier
    // folder.
    if (!m_doc->addChild(accountPath, "Folder", "", "", ""))
        return false;
    m_doc->setCurrentAttribute("Name", name ? name : "");
    m_doc->setCurrentAttribute("Type", type ? type : "");
    m_doc->setCurrentAttribute("Directory", directory ? directory : "");
    saveToLoadedFile();
    return true;
}

// Each output is optional and is reset before anything is looked up. A missing outbox also returns
// true, so callers must judge by the outputs and not by the result.
bool CAccountHelp::getOutBoxFax(int index, int* batchFlag, std::string* recipients,
                                std::vector<std::string>* paths) {
    if (batchFlag)
        *batchFlag = 0;
    if (recipients)
        recipients->clear();
    if (paths)
        paths->clear();
    const std::string account = defaultAccountPath();
    const std::string outbox = folderPath(account, "outbox");
    if (outbox.empty())
        return true;
    const std::string fax = accounthelp::indexed(outbox, "Fax", index);
    const bool batch = std::atoi(storedAttr(fax.c_str(), "bachMode").c_str()) == 1;
    if (batchFlag)
        *batchFlag = batch ? 1 : 0;
    // A batch fax gives the value of bachFile in place of numbers. Otherwise the ToCC list follows
    // Caller: 101 with a ToCC of 102,103 gives 101,102,103, and an empty ToCC adds no trailing
    // comma.
    if (recipients) {
        if (batch) {
            *recipients = storedAttr(fax.c_str(), "bachFile");
        } else {
            *recipients = storedAttr(fax.c_str(), "Caller");
            const std::string cc = storedAttr(fax.c_str(), "ToCC");
            if (!cc.empty())
                *recipients += "," + cc;
        }
    }
    if (!paths)
        return true;
    // The account's raw Directory: the folder directories are relative to it.
    const std::string accountDir = storedAttr(account.c_str(), "Directory");
    const std::string base = accounthelp::hasColon(accountDir)
                                 ? accountDir
                                 : std::string(theApp.getAppDirectory()) + "\\" + accountDir;
    // Three levels are joined here: account base, outbox directory and stored file name. With
    // D:\fax, out and a.tif the path is D:\fax\out\a.tif. followed by the record's CreateTime, the
    // naming that fileRecord uses for its copies.
    const std::string folderDir = base + "\\" + storedAttr(outbox.c_str(), "Directory");
    const std::string createTime = storedAttr(fax.c_str(), "CreateTime");
    const int files = m_doc->getCount((fax + "/AttachFile").c_str());
    for (int i = 0; i < files; ++i) {
        const std::string attach = accounthelp::indexed(fax, "AttachFile", i);
        paths->push_back(folderDir + "\\" + storedAttr(attach.c_str(), "File") + "." + createTime);
    }
    return true;
}

// Copies as many paths as the array has room for and drops the rest. count is the number written,
// not the number found, and is 0 when paths is null.
bool CAccountHelp::getOutBoxFax(int index, int* batchFlag, std::string* recipients,
                                char (*paths)[1024], int maxPaths, int* count) {
    std::vector<std::string> found;
    getOutBoxFax(index, batchFlag, recipients, &found);
    int written = 0;
    for (const std::string& path : found) {
        if (!paths || written >= maxPaths)
            break;
        // paths points to arrays of 1024 characters, so sizeof gives the full row size that
        // copyOut needs as its limit.
        accounthelp::copyOut(path, paths[written], sizeof paths[written]);
        ++written;
    }
    if (count)
        *count = written;
    return true;
}

// The index is a position among the outbox's Fax elements, so a removal moves the later ones down
// by one. Delete several from the highest index to the lowest.
bool CAccountHelp::deleteOutBoxFax(int index) {
    const std::string outbox = folderPath(defaultAccountPath(), "outbox");
    if (outbox.empty())
        return true;
    m_doc->removeNode(accounthelp::indexed(outbox, "Fax", index).c_str());
    // Listeners of the application are told only once the change is in the file; a failed save
    // sends no notice.
    if (saveToLoadedFile())
        theApp.notifyAccountChanged();
    return true;
}

namespace {

// A value of the server in the page: its markup characters as entities.
std::string htmlText(const std::string& text) {
    // One pass over the input, so the ampersand of an entity just added is not escaped again: a<b
    // becomes a&lt;b. Working byte by byte is sound for GBK and UTF-8 text, where none of these
    // five values occurs inside a multi-byte character.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Adds the text as it is, so values from the document must go through htmlText first.
std::string cell(const std::string& text) {
    return "<td>" + text + "</td>";
}

}  // namespace

bool CAccountHelp::exportResultInfo(const char* faxPath, const char* filePath) {
    if (!filePath || !*filePath)
        return false;
    const std::string fax = faxPath ? faxPath : "";
    // An unloaded document or a fax without results still produces a page, with a count of 0 and
    // only the heading row.
    const int rows = isLoaded() ? m_doc->getCount((fax + "/resultinfo").c_str()) : 0;
    std::string page =
        "<html><head><title></title></head><body bgcolor=\"#D2E9FF\" leftmargin=\"50\" "
        "topmargin=\"50\"><p><font color=\"#0000FF\" face=\"宋体\">";
    char count[128];
    std::snprintf(count, sizeof count, "群发传真结果明细:(共 %d 条)", rows);
    page += count;
    page += "</font></p><table border=\"1\" size=\"2\">";
    page +=
        "<tr><td>呼叫号码</td><td>接收人</td><td>公司名称</td><td>重试次数</td>"
        "<td>传真页数</td><td>时长</td><td>已发页数</td><td>结果</td><td>原因</td></tr>";
    for (int i = 0; i < rows; ++i) {
        const std::string row = accounthelp::indexed(fax, "resultinfo", i);
        const auto value = [&](const char* name) { return storedAttr(row.c_str(), name); };
        // Passing through atoi leaves only digits and perhaps a sign, so these cells need no
        // escaping. An empty value shows as 0.
        const auto number = [&](const char* name) {
            return std::to_string(std::atoi(value(name).c_str()));
        };
        const auto known = [&](const char* name) {
            const std::string v = value(name);
            return v.empty() ? std::string("未知") : htmlText(v);
        };
        page += "<tr>";
        page += cell(htmlText(value("called")));
        page += cell(known("name"));
        page += cell(known("company"));
        page += cell(number("trytimes"));
        page += cell(number("pages"));
        page += cell(number("sessiontime"));
        page += cell(number("sendpages"));
        // Nonzero means success, the same test by which fileRecord chooses between the inbox and
        // the folders for failed sendings.
        page += cell(std::atoi(value("sendfaxflag").c_str()) != 0 ? "成功" : "失败");
        page += cell(htmlText(value("cause")));
        page += "</tr>";
        Sleep(1);  // on the process clock
    }
    page += "</table></body></html>";
    // The page is complete in memory before this single write, whose success is the method's
    // result.
    return vplat::atomicWriteFile(filePath, page);
}
