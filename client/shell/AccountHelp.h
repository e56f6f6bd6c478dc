// The store of the user's accounts over account.xml in the program folder:
// accounts and their settings, mailbox folders, fax records with their files,
// and the filing of received faxes and send results. One store for the
// process (getInstance); every window and thread reads and changes accounts
// through it.
//
// Texts: the buffer forms (const char*) return a text that stays valid until
// the next call on the same thread that fills the same buffer; buffers are
// per thread, so another thread's call never replaces a text being copied.
// The std::string forms return copies.
//
// Passwords (FaxPassword, AccessPassword, SmtpPassword, Pop3Password): the
// store speaks the Base64 text of the clear password, as its callers expect,
// while the file holds them sealed for the user (platform/crypt). Values in
// the older plain Base64 form are still read, and the store seals them when
// it loads the file.
//
// Locking: each operation on the document holds the document's own lock. The
// store's lock (lock()) is taken by save, saveAs, reload, isExternType,
// isMobileUser, setExternType, setUserType, hasFax, hasResultInfo and addInBox
// for their whole run, so a reload or save never meets half a filing.
// Writers that build a record with addChild and the current-element setters
// hold it around the whole sequence, as the current element is shared.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/VMutex.h"

class XmlDocument;
struct XmlElementCopy;
namespace vplat::xml {
class ElementVisitor;
}
namespace MCP {
class Event;
}

class CAccountHelp {
  public:
    // The one store, created (and its file loaded) on the first call, which
    // start-up makes on the window thread before other threads run; never
    // freed.
    static CAccountHelp* getInstance();

    // Loads account.xml of the program folder (CDrelo1App::getAppDirectory),
    // else account-bak.xml of the current directory, and writes what loaded
    // to account-bak.xml. When neither loads, shows the message
    // "系统异常－配置文件丢失" and stays empty.
    CAccountHelp();
    virtual ~CAccountHelp();
    CAccountHelp(const CAccountHelp&) = delete;
    CAccountHelp& operator=(const CAccountHelp&) = delete;

    // --- the file ---
    bool isLoaded();
    // Writes the whole document to account.xml of the program folder (also
    // after a start from the backup copy) and tells the main window
    // (WM_REFRESHBOXVIEWS, wParam 2). 0 when not loaded or when the file
    // could not be written (logged; the change stays in memory).
    int save();
    int saveAs(const char* name);
    // Loads the file the document came from again; 0 when not loaded or the
    // load fails, which keeps what the store held.
    int reload();

    // --- element paths (XmlDocument syntax, relative to the root) ---
    // Each gives 0, false or "" when not loaded.
    const char* getAttr(const char* path, const char* name);
    // 0 when missing or not a number; -1 when not loaded.
    int getIntAttr(const char* path, const char* name);
    // Copies the attribute into the caller's buffer, cut to its size.
    bool readAttr(const char* path, const char* name, char* buffer, size_t size);
    template <size_t N>
    bool readAttr(const char* path, const char* name, char (&buffer)[N]) {
        return readAttr(path, name, buffer, N);
    }
    bool readAttrString(const char* path, const char* name, std::string& value);
    // Set an attribute that exists; none is created.
    int setAttr(const char* path, const char* name, const char* value);
    int setIntAttr(const char* path, const char* name, int number);
    int putAttr(const char* path, const char* name, const char* value);
    bool putAttribute(const char* path, const char* name, const char* value);
    bool hasAttr(const char* path, const char* name);
    // An empty attribute; an existing one of exactly this name is emptied.
    int addAttr(const char* path, const char* name);
    bool exists(const char* path);
    int getNodeCount(const char* path);
    // The element at the path and everything below it handed to the visitor
    // in one walk, without copies; false when none.
    bool visitElements(const char* path, vplat::xml::ElementVisitor& visitor);
    int removeNode(const char* path);
    // Appends an element under the node at path; it becomes the current
    // element. appendSubChild appends under the current element; the new one
    // becomes the sub-current element. The setters create what is missing.
    int addChild(const char* path, const char* elementName, const char* text);
    int appendSubChild(const char* elementName, const char* text);
    int setCurrentAttribute(const char* name, const char* value);
    int setCurrentIntAttribute(const char* name, int number);
    int setSubAttribute(const char* name, const char* value);

    // --- the node cursor (one for the process, shared by all threads) ---
    bool setCurNode(const char* path);
    bool selectChild(int n);
    bool selectParent();
    bool hasChild(const char* name);
    bool getCurAttr(const char* name, char* buffer, size_t size);
    template <size_t N>
    bool getCurAttr(const char* name, char (&buffer)[N]) {
        return getCurAttr(name, buffer, N);
    }
    bool getCurAttrCString(const char* name, std::string& value);
    const char* getCurAttrText(const char* name);

    // --- the default account: the first Account whose Default is "yes" ---
    // "Account[%d]", "" when there is none.
    const char* getDefaultAccountPath();
    bool getDefaultAccountPath(std::string& path);
    const char* getFaxUser();
    bool getFaxUser(std::string& user);
    // The Base64 text of the clear password.
    const char* getFaxPassword();
    bool getFaxPassword(std::string& base64Text);
    // FaxUser in a buffer not shared with the other getters (the link's file
    // transfers use it).
    const char* getCurrentFaxUser();
    bool getCurrentFaxUser(std::string& user);
    // Directory made absolute: used as it is when it holds ':', else after
    // the program folder and a backslash.
    const char* getAccountDirectory();
    bool getAccountDirectory(std::string& directory);

    bool needUpdate();
    bool getProxyFlag();
    bool isExternType();
    int isMobileUser();
    int getEnableAccess();
    // 9000 without a default account or attribute.
    long getProxyPort();
    const char* getUpdateData();
    const char* getProxyServer();
    // The Base64 text of the clear access password.
    const char* getAccessPassword();
    bool getAccessPassword(std::string& base64Text);
    const char* getRcvFaxNotifyFile();
    const char* getFaxReplyNotifyFile();

    // Each creates the attribute when missing and sets it; 0 without a
    // default account. None saves.
    int setUpdateFlag(int flag);
    int setUpdateData(const char* data);
    int setProxyFlag(int flag);
    int setProxyPort(long port);
    int setProxyServer(const char* server);
    int setExternType(int type);
    int setUserType(int type);
    int setEnableAccess(int enable);
    // base64Text: the Base64 text of the clear password.
    int setAccessPassword(const char* base64Text);
    int setAccessKey(const char* digestText);
    int setRcvFaxNotifyFile(const char* path);
    int setFaxReplyNotifyFile(const char* path);

    // --- folders (default account unless an account path is given) ---
    const char* getBoxPath(const char* type);
    bool getBoxPath(const char* type, std::string& path);
    const char* getBoxDirectory(const char* type);
    bool getBoxDirectory(const char* type, std::string& directory);
    const char* getInBoxPath();
    const char* getOutBoxPath();
    const char* getOverBoxPath();
    const char* getFaxBoxDirectory();
    const char* getOverBoxDirectory();
    const char* getFolderPath(const char* accountPath, const char* type);
    bool getFolderPath(const char* accountPath, const char* type, std::string& path);
    const char* getFolderDirectory(const char* accountPath, const char* type);
    bool getFolderDirectory(const char* accountPath, const char* type, std::string& directory);
    // The node's Directory; after the program folder and a backslash when it
    // holds no ':'.
    const char* getAbsoluteDirectory(const char* nodePath);
    bool getAbsoluteDirectory(const char* nodePath, std::string& directory);
    bool hasFolderType(const char* type);
    int getFaxCount(const char* accountPath, const char* type);
    int getOutBoxFaxCount();
    // The part after the last backslash; false and "" when the path is empty
    // or ends with a backslash.
    static bool getFileName(const char* path, char* buffer, size_t size);
    template <size_t N>
    static bool getFileName(const char* path, char (&buffer)[N]) {
        return getFileName(path, buffer, N);
    }
    static bool getFileName(const char* path, std::string& name);

    // --- start-up, in this order ---
    // Adds the folders that older files lack; false without a default
    // account. language: string 61518 ("cn" selects the Chinese names).
    bool ensureFolders(const char* language);
    // Makes the default account's Directory the folder data under the
    // program folder. Without a default account shows "配置文件错误" and
    // ends the process with exit code 0.
    void checkAccountDirectory(const char* programFolder);

    // --- folders and records ---
    // Appends a Folder and writes the file; false when it cannot be added.
    bool addFolder(const char* accountPath, const char* name, const char* type,
                   const char* directory);
    // Record index of the outbox: batch flag, recipients and the paths of its
    // stored attachment files (at most maxPaths entries of 1024 bytes, each
    // cut to fit); *count is the number of paths written. True.
    bool getOutBoxFax(int index, int* batchFlag, std::string* recipients, char (*paths)[1024],
                      int maxPaths, int* count);
    bool getOutBoxFax(int index, int* batchFlag, std::string* recipients,
                      std::vector<std::string>* paths);
    // Removes the outbox record, writes the file, tells the main window. True.
    bool deleteOutBoxFax(int index);
    // A Fax / a resultinfo with that faxid exists anywhere in the document.
    bool hasFax(const char* faxId);
    bool hasResultInfo(const char* faxId);
    // A Fax of the folder has that CreateTime (ignoring case); the cursor
    // then stays on it. True also when the folder cannot be selected.
    bool hasFaxWithCreateTime(const char* folderPath, const char* createTime);
    // Writes the record's result rows as an HTML page; false when the file
    // path is empty or the file cannot be written.
    bool exportResultInfo(const char* faxPath, const char* filePath);

    // What a filing did. Filed and Duplicate both mean that the item is in
    // the file on disk; Failed means it is not (no default account, no
    // folder for it, a save that failed), so the server must not be told it
    // arrived.
    enum class Filing { Filed, Duplicate, Failed };

    // Files a received fax, voice message or file, or a send result, from a
    // server event whose attachment files lie in the received folder under
    // their bare names. 1 when a record was written or extended, 0 otherwise;
    // *outcome (when given) tells the three cases apart. A duplicate found
    // while an earlier save had failed is saved again first. Any thread.
    int addInBox(MCP::Event* event, Filing* outcome = nullptr);

    // Told of every send result given to addInBox, filed or not, after the
    // filing and outside the store's lock: the outbox sender settles the fax
    // whose "sendfax" answer it never got. Set at start-up; any thread.
    using SendResultFn = std::function<void(MCP::Event* event)>;
    static void setSendResultListener(SendResultFn listener);

    // The store's lock (recursive).
    VMutex& lock() { return m_lock; }

    // How the store's two messages are shown. The window layer brings the
    // message box; until one is set the text goes to the log.
    using MessageBoxFn = std::function<void(const char* text)>;
    static void setMessageBox(MessageBoxFn show);

  private:
    struct Folders;

    void showMessage(const char* text);
    bool saveToLoadedFile();
    void sealLegacyPasswords();
    std::string defaultAccountPath();
    std::string defaultAccountAttr(const char* name);
    int setDefaultAccountAttr(const char* name, const char* value);
    std::string folderPath(const std::string& accountPath, const char* type);
    std::string storedAttr(const char* path, const char* name);
    std::string attrForCaller(const char* name, std::string stored);
    bool attrForFile(const char* name, const char* value, std::string* stored);
    std::string accountDirectory();
    std::string createTimeFor(const std::string& folder);
    Filing fileEvent(MCP::Event* event);
    Filing fileRecord(MCP::Event* event, const Folders& folders);
    Filing duplicate();
    int writeFile(const char* name);

    std::unique_ptr<XmlDocument> m_doc;
    VMutex m_lock;
    std::string m_configName;
    // A save failed since the file was last written or read: the document
    // holds records that are not on disk. Under m_lock.
    bool m_unsaved = false;
    bool m_toldPasswordLost = false;
};
