// The card list's side of the imports: cards added to a folder, one save at
// the end of each import.
#include <string>
#include <utility>

#include "client/addressbook/AddressIndex.h"
#include "client/addressbook/book/AddrListView.h"

// Appends one card and queues it in m_imported without saving; finishImport saves and then indexes
// the queue. Null texts become empty ones, and an empty path goes through the same parse check.
bool CAddrListView::importCard(const char* folderPath, const char* number, const char* name) {
    int book = -1, folder = -1;
    AddressBookFile* file = AddressBookFile::getInstance();
    if (!file->isLoaded() ||
        !addressbook::parseFolderPath(folderPath ? folderPath : "", &book, &folder))
        return false;
    CardValues card;
    card.value[addressbook::kFieldName] = name ? name : "";
    card.value[addressbook::kFieldFaxNum] = number ? number : "";
    if (!file->appendCard(book, folder, card))
        return false;
    // Queued only after the append succeeded, so the index never learns a refused card. The texts
    // are moved out here because the card is not used again.
    m_imported.push_back(Imported{std::move(card.value[addressbook::kFieldName]),
                                  std::move(card.value[addressbook::kFieldFaxNum]), std::string()});
    return true;
}

// A bare number has no name, so the token fills both fields: 8001 becomes a card named 8001 with
// number 8001.
bool CAddrListView::importNumber(const char* folderPath, const char* token) {
    return importCard(folderPath, token, token);
}

// Returns -1, with nothing added or saved, for a bad folder path or an unreadable source;
// otherwise the number of cards appended, which may be 0.
int CAddrListView::importXml(const char* folderPath, const char* fileName) {
    int book = -1, folder = -1;
    AddressBookFile* file = AddressBookFile::getInstance();
    if (!addressbook::parseFolderPath(folderPath ? folderPath : "", &book, &folder))
        return -1;
    XmlDocument source;
    XmlElementCopy root;
    if (!source.load(fileName) || !source.copyElement(".", &root))
        return -1;
    int added = 0;
    // The source's own books and folders are flattened into the one target folder: two folders of
    // 3 and 4 cards give up to 7 new cards there.
    for (const XmlElementCopy& b : root.children) {
        if (b.name != "AddressBook")
            continue;
        for (const XmlElementCopy& f : b.children) {
            if (f.name != "Folder")
                continue;
            for (const XmlElementCopy& c : f.children) {
                if (c.name != "Address" || !file->isLoaded())
                    continue;
                const CardValues card = addressbook::cardValuesOf(c);
                if (!file->appendCard(book, folder, card))
                    continue;
                ++added;
                m_imported.push_back({card[addressbook::kFieldName],
                                      card[addressbook::kFieldFaxNum],
                                      card[addressbook::kFieldCompanyName]});
            }
        }
    }
    finishImport();
    return added;
}

// The index learns the imported cards once they are in the file.
bool CAddrListView::finishImport() {
    const bool saved = AddressBookFile::getInstance()->save(owner());
    if (saved)
        for (const Imported& c : m_imported)
            AddressIndex::getInstance()->addItem(c.name.c_str(), c.number.c_str(),
                                                 c.company.c_str());
    // Cleared after a failed save too, so these cards are not indexed by the next import.
    m_imported.clear();
    return saved;
}
