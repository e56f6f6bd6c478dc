/*
 * Keeps one XML document in memory for the address book windows and turns edits given as book,
 * folder and card positions into element paths on it. attach loads the document when none is held,
 * and detach of the last window swaps in an empty one. In between, the edit methods change memory
 * only; save writes the file and reads it again when the write fails. m_lock guards the document,
 * the window list and m_changes, whose count lets a window tell whether its list is old.
 */
#include "client/addressbook/book/AddressBookFile.h"

#include <algorithm>
#include <cstdio>

#include "client/shell/Drelo1App.h"
#include "foundation/core/Log.h"
#include "platform/mfc/Mfc.h"
#include "platform/win32/Files.h"

namespace {

using addressbook::bookPath;
using addressbook::cardPath;
using addressbook::folderPath;
using addressbook::kCardAttributeCount;
using addressbook::kCardAttributes;

constexpr const char* kSaveFailed = "保存地址薄文件 address.xml 失败！";

// The literals are joined as raw bytes with no conversion, so they must be compiled as GB2312, the
// encoding the first line of the text declares. Each column pair becomes one Header: the first
// gives Name 名字 and Key Name. Each of the two books gets one empty folder, so cards can be added
// at once.
std::string buildTemplate() {
    static const char* const kColumns[][2] = {
        {"名字", "Name"},
        {"昵称", "NickName"},
        {"传真号码", "FaxNum"},
        {"家庭传真", "HomeFaxNum"},
        {"公司传真", "CompnayFaxNum"},
        {"EMail地址", "EMail"},
        {"公司所在城市", "CompanyCity"},
        {"公司名称", "CompanyName"},
        {"公司地址", "CompanyAddress"},
    };
    std::string t = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config>\t<Headers>";
    for (const auto& c : kColumns)
        t += std::string("\t\t<Header Name=\"") + c[0] + "\" Key=\"" + c[1] + "\"/>";
    t += "\t</Headers>";
    for (const auto& [book, folder] :
         {std::pair{"公共地址薄", "公共默认"}, std::pair{"个人地址薄", "个人默认"}})
        t += std::string("\t<AddressBook Name=\"") + book + "\">\t\t<Folder Name=\"" + folder +
             "\"></Folder></AddressBook>";
    return t + "</Config>";
}

// Lets loadLocked tell a file that is there but does not load from one that has to be made.
bool fileExists(const std::string& path) {
    FILE* f = vplat::openFile(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool writeTemplate(const std::string& path) {
    FILE* f = vplat::openFile(path, "wb+");
    if (!f)
        return false;
    const std::string& t = AddressBookFile::templateText();
    // fprintf returns the number of bytes written, so a short write shows as a count other than
    // the template's size. The "%s" keeps the text from being read as a format.
    const bool ok = std::fprintf(f, "%s", t.c_str()) == static_cast<int>(t.size());
    // fclose stands first in the test so that the file is closed even after a short write. It also
    // flushes, so a full disk may show only here.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

AddressBookFile* AddressBookFile::getInstance() {
    // A local static is initialized once even when several threads make the first call together.
    static AddressBookFile* const instance = new AddressBookFile();
    return instance;
}

const std::string& AddressBookFile::templateText() {
    static const std::string text = buildTemplate();
    return text;
}

std::string AddressBookFile::filePath() {
    return std::string(theApp.getAppDirectory()) + "\\address.xml";
}

std::string AddressBookFile::backupPath() {
    return std::string(theApp.getAppDirectory()) + "\\address-bak.xml";
}

// Call with m_lock held. The count goes up before the outcome is known, so a failed load counts
// too. A file that opens but does not load is left as it is and the result is false; a newly
// written template goes through the same load as any other file.
bool AddressBookFile::loadLocked() {
    ++m_changes;
    const std::string path = filePath();
    // The backup written at each open is then the bytes that loaded.
    m_doc->setKeepsFileBytes(true);
    if (m_doc->load(path.c_str()))
        return true;
    if (fileExists(path)) {
        cpLog(LOG_WARNING, "address.xml <%s> does not load", path.c_str());
        return false;
    }
    if (!writeTemplate(path)) {
        cpLog(LOG_WARNING, "address.xml <%s> cannot be made", path.c_str());
        return false;
    }
    return m_doc->load(path.c_str()) != 0;
}

// A window is listed once however often it attaches. It is listed before the load, so it stays
// listed when the load fails, and the next attach tries the load again. A null window can load the
// document without being listed.
bool AddressBookFile::attach(HWND window) {
    VLock lock(m_lock);
    if (window && std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
        m_windows.push_back(window);
    // The first window reads the file; later ones share what is held.
    if (!isLoaded() && !loadLocked())
        return false;
    // The backup does not decide the result: when XmlError stops it, attach still succeeds with
    // the loaded document.
    try {
        m_doc->saveCopyAs(backupPath().c_str());
    } catch (const XmlError& e) {
        cpLog(LOG_WARNING, "address-bak.xml not written: %s", e.what());
    }
    return true;
}

// Edits not yet saved are dropped with the document when the last window leaves.
void AddressBookFile::detach(HWND window) {
    VLock lock(m_lock);
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    // The next window reads the file afresh, also what was changed outside.
    if (m_windows.empty()) {
        // The new document is not loaded, which is what sends the next attach to loadLocked. A
        // reference taken earlier from document() is dead after this line.
        m_doc = std::make_unique<XmlDocument>();
        ++m_changes;
    }
}

// Indexes in the result are the positions the other methods take: folders[2] of entry 1 is the
// element at folderPath(1, 2). A folder is listed whatever its name reads as, since leaving one
// out would shift those after it. The result is also empty when nothing is loaded.
std::vector<AddressBookFile::Book> AddressBookFile::books() {
    VLock lock(m_lock);
    std::vector<Book> out;
    if (!isLoaded())
        return out;
    const int count = m_doc->getCount("AddressBook");
    for (int i = 0; i < count; ++i) {
        Book b;
        m_doc->getAttribute(bookPath(i).c_str(), "Name", b.name);
        const int folders = m_doc->getCount((bookPath(i) + "/Folder").c_str());
        for (int j = 0; j < folders; ++j) {
            std::string name;
            m_doc->getAttribute(folderPath(i, j).c_str(), "Name", name);
            b.folders.push_back(name);
        }
        out.push_back(std::move(b));
    }
    return out;
}

// The element is copied under the lock, so the caller can read the copy after the lock is
// released.
bool AddressBookFile::folderElement(int book, int folder, XmlElementCopy* out) {
    VLock lock(m_lock);
    return isLoaded() && m_doc->copyElement(folderPath(book, folder).c_str(), out);
}

// The visitor runs while the lock is held, so slow work in it holds up other threads that need the
// document.
bool AddressBookFile::visitFolder(int book, int folder, vplat::xml::ElementVisitor& visitor) {
    VLock lock(m_lock);
    return isLoaded() && m_doc->visitElements(folderPath(book, folder).c_str(), visitor);
}

// The output is cleared first, so a failure leaves it empty. A folder without cards gives true and
// an empty list.
bool AddressBookFile::folderCards(int book, int folder, std::vector<CardValues>* cards) {
    cards->clear();
    XmlElementCopy copy;
    if (!folderElement(book, folder, &copy))
        return false;
    cards->reserve(copy.children.size());
    // Children with other names are skipped, so index k in the result goes with Address[k] in
    // cardPath.
    for (const XmlElementCopy& child : copy.children)
        if (child.name == "Address")
            cards->push_back(addressbook::cardValuesOf(child));
    return true;
}

namespace {

// folderPath of the folder the last card went to, made again only for
// another one: imports add cards by the thousand to one folder. Called under
// the file's lock.
const std::string& appendPath(int book, int folder) {
    // The path depends on the two positions alone, so removing or renaming folders cannot make it
    // stale. The returned reference shows another path after a call for another folder.
    static int lastBook = -1;
    static int lastFolder = -1;
    static std::string path;
    if (book != lastBook || folder != lastFolder) {
        path = folderPath(book, folder);
        lastBook = book;
        lastFolder = folder;
    }
    return path;
}

}  // namespace

bool AddressBookFile::appendCard(int book, int folder, const CardValues& card) {
    VLock lock(m_lock);
    ++m_changes;
    if (!isLoaded())
        return false;
    // Built once and kept, since the names are the same for each card.
    static const vplat::xml::AttributeNames names(
        std::vector<std::string>(kCardAttributes, kCardAttributes + kCardAttributeCount));
    // These pointers borrow the strings of card, which must stay unchanged until
    // addChildWithAttributes returns.
    const char* values[kCardAttributeCount];
    for (int i = 0; i < kCardAttributeCount; ++i) values[i] = card[i].c_str();
    // No element is added under a parent that is not there.
    return m_doc->addChildWithAttributes(appendPath(book, folder).c_str(), "Address", names,
                                         values) != 0;
}

bool AddressBookFile::updateCard(const CardPos& pos, const CardValues& values) {
    VLock lock(m_lock);
    ++m_changes;
    const std::string path = cardPath(pos.book, pos.folder, pos.card);
    XmlElementCopy copy;
    if (!isLoaded() || !m_doc->copyElement(path.c_str(), &copy))
        return false;
    const CardValues old = addressbook::cardValuesOf(copy);
    for (int i = 0; i < kCardAttributeCount; ++i) {
        // An attribute the card lacks is empty in old, so leaving it empty adds nothing, while
        // typing 138 for a missing Mobile adds the attribute and then sets it.
        if (values[i] == old[i])
            continue;
        // A value typed for an attribute the card lacks adds it, at the end.
        if (!old.present[static_cast<size_t>(i)])
            m_doc->addAttribute(path.c_str(), kCardAttributes[i]);
        m_doc->setAttribute(path.c_str(), kCardAttributes[i], values[i].c_str());
    }
    return true;
}

// Later cards move down by one: once card 2 is gone, the former card 3 is card 2. To remove
// several from a folder, go from the highest position down.
bool AddressBookFile::removeCard(const CardPos& pos) {
    VLock lock(m_lock);
    ++m_changes;
    const std::string path = cardPath(pos.book, pos.folder, pos.card);
    return isLoaded() && m_doc->exists(path.c_str()) && m_doc->removeNode(path.c_str());
}

bool AddressBookFile::appendFolder(int book, const std::string& name) {
    VLock lock(m_lock);
    ++m_changes;
    const std::string parent = bookPath(book);
    // No element is added under a parent that is not there.
    if (!isLoaded() || !m_doc->addChild(parent.c_str(), "Folder", "", nullptr, nullptr))
        return false;
    // This acts on the document's current element, so no other call on the document may come
    // between addChild and here.
    return m_doc->setCurrentAttribute("Name", name.c_str()) != 0;
}

bool AddressBookFile::renameFolder(int book, int folder, const std::string& name) {
    VLock lock(m_lock);
    ++m_changes;
    const std::string path = folderPath(book, folder);
    if (!isLoaded() || !m_doc->exists(path.c_str()))
        return false;
    // A folder that was read without a Name gets the attribute first, so there is something to
    // set.
    if (!m_doc->hasAttribute(path.c_str(), "Name"))
        m_doc->addAttribute(path.c_str(), "Name");
    return m_doc->setAttribute(path.c_str(), "Name", name.c_str()) != 0;
}

// The folder's cards go with it, and later folders of the book move down by one, so positions held
// from before must be read again.
bool AddressBookFile::removeFolder(int book, int folder) {
    VLock lock(m_lock);
    ++m_changes;
    const std::string path = folderPath(book, folder);
    return isLoaded() && m_doc->exists(path.c_str()) && m_doc->removeNode(path.c_str());
}

bool AddressBookFile::save(HWND owner) {
    bool saved = false;
    {
        VLock lock(m_lock);
        try {
            saved = isLoaded() && m_doc->save() != 0;
        } catch (const XmlError& e) {
            cpLog(LOG_WARNING, "address.xml not saved: %s", e.what());
        }
        // The reload gives up the edits that could not be saved. With no document loaded there is
        // nothing to reload, but the user is still told.
        if (!saved && isLoaded()) {
            m_doc->reloadKeepingOnFailure();
            ++m_changes;
        }
    }
    // Shown after the lock is released, because the box waits for the user and would keep other
    // threads out of the document.
    if (!saved)
        ::MessageBoxA(owner, kSaveFailed, "地址薄", MB_OK | MB_ICONERROR);
    notifyWindows();
    return saved;
}

// Unlike save, a failure here shows no box, reloads nothing and posts nothing; the caller has only
// the result to go by.
bool AddressBookFile::saveCopy(const std::string& path) {
    VLock lock(m_lock);
    try {
        return isLoaded() && m_doc->saveAs(path.c_str()) != 0;
    } catch (const XmlError& e) {
        cpLog(LOG_WARNING, "address book not written to <%s>: %s", path.c_str(), e.what());
        return false;
    }
}

// The list is copied so that posting needs no lock. PostMessage queues the message and returns
// without waiting for the window's thread.
void AddressBookFile::notifyWindows() {
    std::vector<HWND> windows;
    {
        VLock lock(m_lock);
        windows = m_windows;
    }
    for (HWND w : windows) ::PostMessageA(w, WM_ADDRESSBOOK_CHANGED, 0, 0);
}

uint64_t AddressBookFile::changeCount() {
    VLock lock(m_lock);
    return m_changes;
}
