// The account store: its file, the element-path operations and the cursor.
#include "client/shell/AccountHelp.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "client/shell/AccountHelpText.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/SealedPassword.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Log.h"
#include "foundation/xml/XmlDocument.h"

using accounthelp::Buffer;
using accounthelp::keep;

namespace {

constexpr const char* kBackupName = "account-bak.xml";
// Both the sealing at load and the check on each read and write go by this list. A password
// attribute missing from it would be stored and returned exactly as given.
constexpr const char* kPasswordNames[] = {"FaxPassword", "AccessPassword", "SmtpPassword",
                                          "Pop3Password"};

std::mutex g_messageMutex;
CAccountHelp::MessageBoxFn g_messageBox;

const char* orEmpty(const char* s) {
    return s ? s : "";
}

// Ignores case, so "faxpassword" is treated as a password too. A null name is compared as "" and
// matches none.
bool isPasswordName(const char* name) {
    for (const char* password : kPasswordNames) {
        if (accounthelp::sameNoCase(orEmpty(name), password))
            return true;
    }
    return false;
}

}  // namespace

// The first call runs the constructor, which asks theApp for the program folder, so that folder
// must be known by then.
CAccountHelp* CAccountHelp::getInstance() {
    static CAccountHelp* const instance = new CAccountHelp();
    return instance;
}

CAccountHelp::CAccountHelp() : m_doc(std::make_unique<XmlDocument>()) {
    m_configName = std::string(theApp.getAppDirectory()) + "\\account.xml";
    cpLog(LOG_DEBUG, "_configName<%s>", m_configName.c_str());
    // The backup is tried only when account.xml fails to load. If both fail, the early return also
    // keeps an empty document from being written over the backup.
    if (!m_doc->load(m_configName.c_str()) && !m_doc->load(kBackupName)) {
        showMessage("系统异常－配置文件丢失");
        return;
    }
    // Done before the copy is written, so the backup receives the sealed passwords too.
    sealLegacyPasswords();
    // Every good start leaves a copy of the last good file.
    try {
        m_doc->saveAs(kBackupName);
    } catch (const XmlError& e) {
        cpLog(LOG_WARNING, "account-bak.xml could not be written: %s", e.what());
    }
}

CAccountHelp::~CAccountHelp() = default;

void CAccountHelp::setMessageBox(MessageBoxFn show) {
    std::lock_guard<std::mutex> guard(g_messageMutex);
    g_messageBox = std::move(show);
}

// The function is copied under the mutex and called after its release. The mutex is not recursive,
// so a message box function that called setMessageBox would otherwise block itself, and other
// threads would wait while the box is open.
void CAccountHelp::showMessage(const char* text) {
    MessageBoxFn show;
    {
        std::lock_guard<std::mutex> guard(g_messageMutex);
        show = g_messageBox;
    }
    if (show)
        show(text);
    else
        cpLog(LOG_ERR, "%s", text);
}

bool CAccountHelp::isLoaded() {
    return m_doc->isLoaded() != 0;
}

int CAccountHelp::save() {
    return saveAs(m_configName.c_str());
}

int CAccountHelp::saveAs(const char* name) {
    VLock lock(m_lock);
    if (!isLoaded())
        return 0;
    // A null name becomes "" here, because writeFile takes null to mean the file the document was
    // loaded from.
    if (!writeFile(orEmpty(name)))
        return 0;
    // Sent only after a successful write, and with the store's lock still held.
    theApp.notifyAccountChanged();
    return 1;
}

// Under the store's lock: the whole document, never half a filing.
int CAccountHelp::writeFile(const char* name) {
    try {
        const int written = name ? m_doc->saveAs(name) : m_doc->save();
        // A result of zero counts as a failed save just as an exception does. A later successful
        // write under any name clears the flag.
        m_unsaved = written == 0;
        return written;
    } catch (const XmlError& e) {
        cpLog(LOG_ERR, "account file not saved: %s", e.what());
        m_unsaved = true;
        return 0;
    }
}

bool CAccountHelp::saveToLoadedFile() {
    VLock lock(m_lock);
    return writeFile(nullptr) != 0;
}

int CAccountHelp::reload() {
    VLock lock(m_lock);
    if (!isLoaded())
        return 0;
    // A file that no longer loads leaves the store as it was.
    const int loaded = m_doc->reloadKeepingOnFailure();
    if (loaded) {
        // The document now matches the file, so changes that had not been saved are gone and
        // nothing is left to write.
        m_unsaved = false;
        // The file just read may again hold passwords in the older form.
        sealLegacyPasswords();
    }
    return loaded;
}

// Passwords of an older file are plain Base64; they are sealed in memory so
// that the next save writes them sealed. A value that cannot be sealed stays.
// A sealed value that does not open here stays as it is (it is no password,
// and sealing it again would only grow it); the user is told once.
void CAccountHelp::sealLegacyPasswords() {
    bool lost = false;
    const int accounts = m_doc->getCount("Account");
    for (int i = 0; i < accounts; ++i) {
        const std::string path = accounthelp::indexed("", "Account", i);
        for (const char* name : kPasswordNames) {
            std::string stored;
            // A missing or empty password has nothing to seal.
            if (!m_doc->getAttribute(path.c_str(), name, stored) || stored.empty())
                continue;
            std::string clear;
            const StoredPassword kind = openStoredPassword(stored, &clear);
            // Only noted here, so several unreadable passwords lead to a single notice after the
            // loop. The flag checked there is a member, so later reloads stay quiet as well.
            lost = lost || kind == StoredPassword::Unopenable;
            if (kind != StoredPassword::Legacy)
                continue;
            std::string sealed;
            // The Base64 is decoded first, because the sealed form holds the clear password:
            // "YWJj" is sealed as "abc". If sealing fails, the attribute keeps its old text and
            // still reads correctly.
            if (sealPassword(base64Decode(stored), &sealed))
                m_doc->setAttribute(path.c_str(), name, sealed.c_str());
        }
    }
    if (lost && !m_toldPasswordLost) {
        m_toldPasswordLost = true;
        tellPasswordNotice(kAccountPasswordLost);
    }
}

// The store speaks the Base64 text of a clear password; the file holds it
// sealed.
std::string CAccountHelp::attrForCaller(const char* name, std::string stored) {
    if (stored.empty() || !isPasswordName(name))
        return stored;
    std::string clear;
    // A sealed "abc" is returned as "YWJj", and an older plain "YWJj" is returned unchanged, so
    // callers see the same text for both. A value that cannot be opened reads as "", like an empty
    // password.
    switch (openStoredPassword(stored, &clear)) {
        case StoredPassword::Opened:
            return base64Encode(clear);
        case StoredPassword::Legacy:
            return stored;  // the older plain Base64 form
        case StoredPassword::Unopenable:
            break;
    }
    return "";
}

// False, with the user told, when a password cannot be sealed: nothing is
// stored then.
bool CAccountHelp::attrForFile(const char* name, const char* value, std::string* stored) {
    // An empty password is stored empty, not sealed, so clearing one works even where sealing does
    // not.
    if (!isPasswordName(name) || !value || !*value) {
        *stored = orEmpty(value);
        return true;
    }
    // The value must already be Base64. A clear password passed by mistake would be decoded into
    // other bytes and those would be sealed.
    if (sealPassword(base64Decode(value), stored))
        return true;
    cpLog(LOG_WARNING, "a password cannot be sealed; it is not stored");
    tellPasswordNotice(kPasswordNotSealed);
    return false;
}

// A missing attribute gives "", as the result of the lookup is not used. Callers check isLoaded
// first.
std::string CAccountHelp::storedAttr(const char* path, const char* name) {
    std::string value;
    m_doc->getAttribute(orEmpty(path), name, value);
    return attrForCaller(name, std::move(value));
}

const char* CAccountHelp::getAttr(const char* path, const char* name) {
    if (!isLoaded())
        return "";
    // Each call on a thread fills the same buffer, so comparing the results of two getAttr calls
    // in one expression would compare a text with itself. Copy the first, or use readAttrString.
    return keep(Buffer::Attr, storedAttr(path, name));
}

int CAccountHelp::getIntAttr(const char* path, const char* name) {
    if (!isLoaded())
        return -1;
    std::string value;
    m_doc->getAttribute(orEmpty(path), name, value);
    // atoi reads leading digits, so "12abc" gives 12 and an empty text gives 0. A stored -1 cannot
    // be told from the answer for a store that is not loaded.
    return std::atoi(value.c_str());
}

bool CAccountHelp::readAttr(const char* path, const char* name, char* buffer, size_t size) {
    // Emptied first, so a caller that ignores the result finds "" and not old contents.
    accounthelp::copyOut("", buffer, size);
    if (!isLoaded())
        return false;
    std::string value;
    const bool found = m_doc->getAttribute(orEmpty(path), name, value) != 0;
    accounthelp::copyOut(attrForCaller(name, std::move(value)), buffer, size);
    // Tells whether the attribute exists, not whether it could be read: a password that cannot be
    // opened gives true with an empty buffer.
    return found;
}

bool CAccountHelp::readAttrString(const char* path, const char* name, std::string& value) {
    value.clear();
    if (!isLoaded())
        return false;
    value = storedAttr(path, name);
    // True for any loaded store, even when the attribute is missing, unlike readAttr. Use hasAttr
    // to tell missing from empty.
    return true;
}

// The other setters that take a path come through here, so password sealing applies to them too.
// The change stays in memory until a save.
int CAccountHelp::setAttr(const char* path, const char* name, const char* value) {
    if (!isLoaded())
        return 0;
    std::string stored;
    // A password that cannot be sealed leaves the old value in place.
    if (!attrForFile(name, value, &stored))
        return 0;
    return m_doc->setAttribute(orEmpty(path), name, stored.c_str());
}

int CAccountHelp::setIntAttr(const char* path, const char* name, int number) {
    return setAttr(path, name, std::to_string(number).c_str());
}

int CAccountHelp::putAttr(const char* path, const char* name, const char* value) {
    return setAttr(path, name, value);
}

bool CAccountHelp::putAttribute(const char* path, const char* name, const char* value) {
    return setAttr(path, name, value) != 0;
}

bool CAccountHelp::hasAttr(const char* path, const char* name) {
    return isLoaded() && m_doc->hasAttribute(orEmpty(path), name) != 0;
}

int CAccountHelp::addAttr(const char* path, const char* name) {
    return isLoaded() ? m_doc->addAttribute(orEmpty(path), name) : 0;
}

bool CAccountHelp::exists(const char* path) {
    return isLoaded() && m_doc->exists(orEmpty(path)) != 0;
}

// Zero means either no match or a store that is not loaded.
int CAccountHelp::getNodeCount(const char* path) {
    return isLoaded() ? m_doc->getCount(orEmpty(path)) : 0;
}

bool CAccountHelp::visitElements(const char* path, vplat::xml::ElementVisitor& visitor) {
    return isLoaded() && m_doc->visitElements(orEmpty(path), visitor) != 0;
}

int CAccountHelp::removeNode(const char* path) {
    return isLoaded() ? m_doc->removeNode(orEmpty(path)) : 0;
}

int CAccountHelp::addChild(const char* path, const char* elementName, const char* text) {
    // The DOM drops blank text between elements on load, so indentation
    // would not last: none is added.
    return isLoaded() ? m_doc->addChild(orEmpty(path), elementName, text, "", "") : 0;
}

int CAccountHelp::appendSubChild(const char* elementName, const char* text) {
    return isLoaded() ? m_doc->appendSubChild(elementName, text, "", "") : 0;
}

// Seals like setAttr, so a record built with addChild never receives a plain password through this
// setter. It acts on the shared current element, so another thread's addChild in between would
// redirect the value.
int CAccountHelp::setCurrentAttribute(const char* name, const char* value) {
    if (!isLoaded())
        return 0;
    std::string stored;
    if (!attrForFile(name, value, &stored))
        return 0;
    return m_doc->setCurrentAttribute(name, stored.c_str());
}

int CAccountHelp::setCurrentIntAttribute(const char* name, int number) {
    return setCurrentAttribute(name, std::to_string(number).c_str());
}

int CAccountHelp::setSubAttribute(const char* name, const char* value) {
    if (!isLoaded())
        return 0;
    std::string stored;
    if (!attrForFile(name, value, &stored))
        return 0;
    return m_doc->setSubAttribute(name, stored.c_str());
}

bool CAccountHelp::setCurNode(const char* path) {
    if (!isLoaded())
        return false;
    // An XmlError from the lookup is turned into false, so callers handle it like a path that
    // finds nothing.
    try {
        return m_doc->selectNode(orEmpty(path)) != 0;
    } catch (const XmlError&) {
        return false;
    }
}

bool CAccountHelp::selectChild(int n) {
    return isLoaded() && m_doc->selectChild(n) != 0;
}

bool CAccountHelp::selectParent() {
    if (!isLoaded())
        return false;
    try {
        return m_doc->selectParent() != 0;
    } catch (const XmlError&) {
        return false;
    }
}

bool CAccountHelp::hasChild(const char* name) {
    return isLoaded() && m_doc->hasChild(name) != 0;
}

bool CAccountHelp::getCurAttr(const char* name, char* buffer, size_t size) {
    accounthelp::copyOut("", buffer, size);
    if (!isLoaded())
        return false;
    std::string value;
    const bool found = m_doc->getCursorAttribute(name, value) != 0;
    accounthelp::copyOut(attrForCaller(name, std::move(value)), buffer, size);
    return found;
}

bool CAccountHelp::getCurAttrCString(const char* name, std::string& value) {
    value.clear();
    if (!isLoaded())
        return false;
    m_doc->getCursorAttribute(name, value);
    // The old text is moved into the parameter before the result is assigned, so using the same
    // variable on both sides is well defined.
    value = attrForCaller(name, std::move(value));
    return true;
}

const char* CAccountHelp::getCurAttrText(const char* name) {
    if (!isLoaded())
        return "";
    std::string value;
    m_doc->getCursorAttribute(name, value);
    // Uses a different buffer from getAttr, so a cursor text and a path text can be held at the
    // same time.
    return keep(Buffer::Cursor, attrForCaller(name, std::move(value)));
}
