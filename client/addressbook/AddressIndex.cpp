/*
 * Keeps address cards in memory as a list that is searched from front to back by fax number.
 * load() parses the file into m_doc, then rebuild() walks books, folders and cards and appends to
 * m_items; later edits touch m_items alone. Numbers may repeat, and the order of entries decides
 * which one a lookup returns. Public operations take m_mutex, and the helpers ending in Locked
 * rely on the caller holding it. load() calls rebuild() with the lock held, so the mutex must let
 * its owner lock it again.
 */
#include "client/addressbook/AddressIndex.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "foundation/xml/XmlDocument.h"
#include "platform/win32/Gbk.h"

namespace {

// Texts read from the file keep at most 255 bytes, as the cards' fields did.
constexpr size_t kFieldBytes = 255;
// Names and companies handed out keep at most 48 bytes.
constexpr size_t kOutBytes = 48;

std::string cut(std::string_view text, size_t maxBytes) {
    return std::string(text.substr(0, vplat::gbkSafeCut(text, maxBytes)));
}

// The extra byte is for the terminating zero: 48 bytes of text need a buffer of 49.
void copyOut(char* out, const std::string& text) {
    vplat::gbkCopyCut(text, out, kOutBytes + 1);
}

// The whole number, ASCII letters without regard to case.
bool sameNumber(const std::string& stored, const char* given) {
    return vplat::gbkEqualsNoCase(stored, given);
}

// Builds one step of a document path, counting from 0: an empty parent gives "AddressBook[0]", and
// that as parent gives "AddressBook[0]/Folder[2]".
std::string indexed(const std::string& parent, const char* name, int i) {
    char step[64];
    std::snprintf(step, sizeof step, "%s[%d]", name, i);
    return parent.empty() ? std::string(step) : parent + "/" + step;
}

}  // namespace

// Null becomes an empty text, as a std::string must not be built from a null pointer. The number
// comes first here, whereas addItem and updateItem take the name first.
AddressItem::AddressItem(const char* faxNum, const char* name, const char* companyName)
    : FaxNum(faxNum ? faxNum : ""),
      Name(name ? name : ""),
      CompanyName(companyName ? companyName : "") {}

AddressItem::~AddressItem() = default;

AddressIndex* AddressIndex::getInstance() {
    static AddressIndex* const instance = new AddressIndex();
    return instance;
}

AddressIndex::AddressIndex() : m_doc(std::make_unique<XmlDocument>()) {}

AddressIndex::~AddressIndex() = default;

bool AddressIndex::load() {
    VLock lock(m_mutex);
    if (!m_doc->load("address.xml"))
        return false;
    return rebuild();
}

bool AddressIndex::rebuild() {
    VLock lock(m_mutex);
    // Entries already present are not cleared. New ones go behind them, so for a number in both,
    // lookups keep returning the older entry.
    if (!m_doc->isLoaded() || !m_doc->reload())
        return false;
    const int books = m_doc->getCount("AddressBook");
    for (int i = 0; i < books; ++i) {
        const std::string book = indexed("", "AddressBook", i);
        const int folders = m_doc->getCount((book + "/Folder").c_str());
        for (int j = 0; j < folders; ++j) {
            const std::string folder = indexed(book, "Folder", j);
            const int cards = m_doc->getCount((folder + "/Address").c_str());
            for (int k = 0; k < cards; ++k) {
                const std::string card = indexed(folder, "Address", k);
                std::string faxNum;
                // A card without the attribute is skipped, while a missing name or company does
                // not keep it out. The strings are declared inside the loop so that nothing
                // carries over from the previous card.
                if (!m_doc->getAttribute(card.c_str(), "FaxNum", faxNum))
                    continue;
                std::string name;
                std::string company;
                m_doc->getAttribute(card.c_str(), "Name", name);
                m_doc->getAttribute(card.c_str(), "CompanyName", company);
                m_items.push_back(std::make_unique<AddressItem>(cut(faxNum, kFieldBytes).c_str(),
                                                                cut(name, kFieldBytes).c_str(),
                                                                cut(company, kFieldBytes).c_str()));
            }
        }
    }
    return true;
}

// The pointer is good only while the lock is held, since removeItem destroys entries. A null
// number is looked up as an empty one.
AddressItem* AddressIndex::findLocked(const char* faxNum) {
    const char* number = faxNum ? faxNum : "";
    for (const auto& item : m_items) {
        if (sameNumber(item->FaxNum, number))
            return item.get();
    }
    return nullptr;
}

bool AddressIndex::findByFaxNum(const char* faxNum, char* name, char* company) {
    VLock lock(m_mutex);
    // Both buffers are emptied before the search, so faxNum must not point into either of them.
    copyOut(name, "");
    copyOut(company, "");
    const AddressItem* item = findLocked(faxNum);
    if (!item)
        return false;
    copyOut(name, item->Name);
    copyOut(company, item->CompanyName);
    return true;
}

bool AddressIndex::addItem(const char* name, const char* faxNum, const char* company) {
    VLock lock(m_mutex);
    m_items.push_back(std::make_unique<AddressItem>(faxNum, name, company));
    return true;
}

bool AddressIndex::updateItem(const char* name, const char* faxNum, const char* company) {
    VLock lock(m_mutex);
    AddressItem* item = findLocked(faxNum);
    if (!item)
        return false;
    item->Name = name ? name : "";
    item->CompanyName = company ? company : "";
    return true;
}

// Numbers ignore letter case but names must match byte for byte. With entries (123, A) and (123,
// B), name B gives the second, while an unknown name C falls back to the first.
std::vector<std::unique_ptr<AddressItem>>::iterator AddressIndex::findCardLocked(const char* faxNum,
                                                                                 const char* name) {
    const char* number = faxNum ? faxNum : "";
    auto first = m_items.end();
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (!sameNumber((*it)->FaxNum, number))
            continue;
        if ((*it)->Name == (name ? name : ""))
            return it;
        if (first == m_items.end())
            first = it;
    }
    return first;
}

bool AddressIndex::rekeyItem(const char* oldFaxNum, const char* oldName, const char* name,
                             const char* faxNum, const char* company) {
    VLock lock(m_mutex);
    // The entry is changed where it stands, so it keeps its rank among entries with the same
    // number.
    const auto it = findCardLocked(oldFaxNum, oldName);
    if (it == m_items.end()) {
        m_items.push_back(std::make_unique<AddressItem>(faxNum, name, company));
        return true;
    }
    (*it)->FaxNum = faxNum ? faxNum : "";
    (*it)->Name = name ? name : "";
    (*it)->CompanyName = company ? company : "";
    return true;
}

bool AddressIndex::removeItem(const char* name, const char* faxNum) {
    VLock lock(m_mutex);
    const auto it = findCardLocked(faxNum, name);
    if (it == m_items.end())
        return false;
    // If the number occurs again further on, the next such entry now answers lookups for it.
    m_items.erase(it);
    return true;
}
