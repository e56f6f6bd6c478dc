// The one document of address.xml that every address book window of the
// process shares. A window attaches when it opens: the first one loads the
// file (writing the built-in template when there is none) and each writes
// the loaded document to address-bak.xml. Every change is made under the
// file's lock and saved at once; after each save, failed or not, every
// attached window gets WM_ADDRESSBOOK_CHANGED and lists again what it shows.
// A failed save is told to the user and the document reads the file again,
// so what the windows show is what the file holds.
//
// Any thread: each operation takes the lock; callers that read several
// things at once hold lock() around them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/addressbook/book/AddressCard.h"
#include "foundation/core/VMutex.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/win32/Types.h"

// Posted to the attached windows after every save; no parameters.
#define WM_ADDRESSBOOK_CHANGED 14210

class AddressBookFile {
  public:
    using CardValues = addressbook::CardValues;
    using CardPos = addressbook::CardPos;

    // Created on first use, never freed.
    static AddressBookFile* getInstance();

    // The window joins the document; true when the document holds the file.
    bool attach(HWND window);
    void detach(HWND window);
    bool isLoaded() const { return m_doc->isLoaded() != 0; }

    VMutex& lock() { return m_lock; }
    // Valid while the lock is held.
    XmlDocument& document() { return *m_doc; }
    // "<program folder>\address.xml".
    static std::string filePath();
    static std::string backupPath();
    // The 624-byte template written when the file is missing.
    static const std::string& templateText();

    struct Book {
        std::string name;
        std::vector<std::string> folders;
        bool operator==(const Book&) const = default;
    };
    // Names of the books and their folders in file order.
    std::vector<Book> books();
    // The folder's cards; false when the folder is not there.
    bool folderCards(int book, int folder, std::vector<CardValues>* cards);
    // The folder element with its cards as they stand (for listing many).
    bool folderElement(int book, int folder, XmlElementCopy* out);
    // The folder element and its cards handed to the visitor under the lock.
    bool visitFolder(int book, int folder, vplat::xml::ElementVisitor& visitor);

    // Changes, each without a save.
    bool appendCard(int book, int folder, const CardValues& card);
    // Writes the values that differ from the card's; a value typed for an
    // attribute the card lacks is added. False when the card is gone.
    bool updateCard(const CardPos& pos, const CardValues& values);
    bool removeCard(const CardPos& pos);
    bool appendFolder(int book, const std::string& name);
    bool renameFolder(int book, int folder, const std::string& name);
    bool removeFolder(int book, int folder);

    // Saves the whole document. On failure the user is told (owner is the
    // box's owner) and the document reads the file again. Either way the
    // attached windows are told. True when saved.
    bool save(HWND owner);
    // Saves the document under another name (an export); true when written.
    bool saveCopy(const std::string& path);

    // The attached windows are told without a save.
    void notifyWindows();

    // Counts the changes of the held document (edits, loads, reloads): a
    // window that listed at this count has nothing new to list.
    uint64_t changeCount();

  private:
    AddressBookFile() = default;
    bool loadLocked();

    VMutex m_lock;
    std::unique_ptr<XmlDocument> m_doc = std::make_unique<XmlDocument>();
    std::vector<HWND> m_windows;
    uint64_t m_changes = 0;
};
