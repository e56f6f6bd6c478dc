// The process-wide index that gives the name and company of a local address
// card to a fax number. Read from address.xml once at start-up; the card list
// adds, updates, re-keys and drops entries as the user edits cards; it
// never writes the file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/VMutex.h"

class XmlDocument;

// One entry, named after the card attributes it comes from. Owned by the index.
class AddressItem {
  public:
    AddressItem(const char* faxNum, const char* name, const char* companyName);
    virtual ~AddressItem();

    std::string FaxNum;
    std::string Name;
    std::string CompanyName;
};

// Every operation holds the index's lock for its whole run. Any thread.
class AddressIndex {
  public:
    // The one index, created empty on the first call and never freed.
    static AddressIndex* getInstance();

    AddressIndex();
    ~AddressIndex();
    AddressIndex(const AddressIndex&) = delete;
    AddressIndex& operator=(const AddressIndex&) = delete;

    // Loads "address.xml" from the current directory and appends an entry for
    // every card with a fax number. False, with nothing added, when the file
    // does not load.
    bool load();
    // Reads the loaded file again and appends its cards (entries already in
    // the index stay). False when no file is loaded.
    bool rebuild();

    // Fills name and company, each a caller buffer of at least 49 bytes, with
    // the first 48 bytes (never half a double-byte character) of the first
    // entry whose number matches: the whole number, ASCII letters without
    // regard to case, nothing trimmed. False, both buffers empty, without a
    // match.
    bool findByFaxNum(const char* faxNum, char* name, char* company);
    // Appends an entry, also for a number already present. True.
    bool addItem(const char* name, const char* faxNum, const char* company);
    // Replaces name and company of the first matching entry; false when none
    // matches.
    bool updateItem(const char* name, const char* faxNum, const char* company);
    // A card changed: the entry of its old number and name (else the first
    // of the old number) takes the new number, name and company; without
    // such an entry one is added. True.
    bool rekeyItem(const char* oldFaxNum, const char* oldName, const char* name, const char* faxNum,
                   const char* company);
    // A card deleted: drops the entry of its number and name (else the first
    // of the number); false when no entry has the number.
    bool removeItem(const char* name, const char* faxNum);

  private:
    AddressItem* findLocked(const char* faxNum);
    // The first entry of the number with that name, else the first of the
    // number; end() when none.
    std::vector<std::unique_ptr<AddressItem>>::iterator findCardLocked(const char* faxNum,
                                                                       const char* name);

    std::vector<std::unique_ptr<AddressItem>> m_items;
    VMutex m_mutex;
    std::unique_ptr<XmlDocument> m_doc;
};
