// The card list's card commands: new card, properties and delete.
#include <algorithm>

#include "client/addressbook/AddressIndex.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/addressbook/book/AddrNewSheet.h"
#include "client/resources/AddressBookIds.h"

namespace {

using addressbook::kFieldCompanyName;
using addressbook::kFieldFaxNum;
using addressbook::kFieldName;

bool ask(HWND owner, UINT text) {
    return ::MessageBoxA(owner, vplat::mfc::findString(text), "地址薄",
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool folderOf(const char* folderPath, int* book, int* folder) {
    return addressbook::parseFolderPath(folderPath ? folderPath : "", book, folder);
}

}  // namespace

// card is both the sheet's starting values and its result, and stays as it was when the user
// cancels.
bool CAddrListView::runSheet(const char* caption, CardValues* card) {
    CAddrNewSheet sheet(caption, this, 0);
    sheet.setCard(*card);
    if (sheet.DoModal() != IDOK)
        return false;
    *card = sheet.card();
    return true;
}

void CAddrListView::newCard(const char* folderPath) {
    int book = -1, folder = -1;
    if (!folderOf(folderPath, &book, &folder))
        return;
    CardValues card;
    // Cancelling and an empty name both end here without a message.
    if (!runSheet(vplat::mfc::findString(IDS_ADDR_NEW_CAPTION), &card) || card[kFieldName].empty())
        return;
    if (card[kFieldFaxNum].empty() && !ask(owner(), IDS_ADDR_NO_NUMBER))
        return;
    if (!isNetFaxNumber(card[kFieldFaxNum].c_str()) && !ask(owner(), IDS_ADDR_BAD_NUMBER))
        return;
    AddressBookFile* file = AddressBookFile::getInstance();
    // The index is told only after the save, so a failed save adds nothing to it.
    if (!file->appendCard(book, folder, card) || !file->save(owner()))
        return;
    AddressIndex::getInstance()->addItem(card[kFieldName].c_str(), card[kFieldFaxNum].c_str(),
                                         card[kFieldCompanyName].c_str());
}

// Returns true for a network row as well, with *network set, so the caller has to test the flag.
// Item data outside m_rows counts as no selection.
bool CAddrListView::firstSelectedCard(CardPos* pos, bool* network) const {
    POSITION p = m_list.GetFirstSelectedItemPosition();
    if (!p)
        return false;
    const auto i = static_cast<size_t>(m_list.GetItemData(m_list.GetNextSelectedItem(p)));
    if (i >= m_rows.size())
        return false;
    *pos = m_rows[i].pos;
    *network = m_rows[i].network;
    return true;
}

// The path must name a local folder, but the card edited is the one at the selected row's own
// position, which in a search may lie in another folder.
void CAddrListView::editCard(const char* folderPath) {
    AddressBookFile* file = AddressBookFile::getInstance();
    int book = -1, folder = -1;
    CardPos pos;
    bool network = false;
    if (!file->isLoaded() || !folderOf(folderPath, &book, &folder) ||
        !firstSelectedCard(&pos, &network) || network)
        return;
    // Copied under the lock, so that the sheet can then run with the lock released.
    XmlElementCopy copy;
    {
        VLock lock(file->lock());
        const std::string path = addressbook::cardPath(pos.book, pos.folder, pos.card);
        if (!file->document().copyElement(path.c_str(), &copy))
            return;
    }
    // Kept unedited, because rekeyItem needs the old number and name beside the new values.
    const CardValues old = addressbook::cardValuesOf(copy);
    CardValues card = old;
    if (!runSheet(vplat::mfc::findString(IDS_ADDR_INFO_CAPTION), &card))
        return;
    if (!isNetFaxNumber(card[kFieldFaxNum].c_str()) && !ask(owner(), IDS_ADDR_BAD_NUMBER))
        return;
    if (!file->updateCard(pos, card) || !file->save(owner()))
        return;
    AddressIndex::getInstance()->rekeyItem(old[kFieldFaxNum].c_str(), old[kFieldName].c_str(),
                                           card[kFieldName].c_str(), card[kFieldFaxNum].c_str(),
                                           card[kFieldCompanyName].c_str());
}

// Takes the cards from the selected rows and ignores the folder path, so search hits in several
// folders go in one save. A network row ends the collecting: local rows selected above it are
// still deleted, and the message follows.
void CAddrListView::deleteCards(const char*) {
    AddressBookFile* file = AddressBookFile::getInstance();
    if (!file->isLoaded())
        return;
    std::vector<CardPos> doomed;
    bool networkHit = false;
    for (POSITION p = m_list.GetFirstSelectedItemPosition(); p;) {
        const auto i = static_cast<size_t>(m_list.GetItemData(m_list.GetNextSelectedItem(p)));
        if (i >= m_rows.size())
            continue;
        if (m_rows[i].network) {
            networkHit = true;
            break;
        }
        doomed.push_back(m_rows[i].pos);
    }
    // Later cards first, so that the positions of the others still hold.
    std::sort(doomed.begin(), doomed.end(), [](const CardPos& a, const CardPos& b) {
        // With cards 2 and 5 of one folder, 5 goes first and 2 is still at 2; the other way round,
        // 5 would have moved to 4.
        return std::tie(a.book, a.folder, a.card) > std::tie(b.book, b.folder, b.card);
    });
    // Sorting puts equal positions side by side, as unique needs; a position listed twice would
    // otherwise remove a second card.
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    std::vector<std::pair<std::string, std::string>> dropped;  // name, number
    {
        VLock lock(file->lock());
        for (const CardPos& pos : doomed) {
            // Copied before the removal, since the index needs the name and number afterwards. A
            // card that fails either step is skipped and keeps its index entry.
            XmlElementCopy copy;
            const std::string path = addressbook::cardPath(pos.book, pos.folder, pos.card);
            if (!file->document().copyElement(path.c_str(), &copy) || !file->removeCard(pos))
                continue;
            const CardValues card = addressbook::cardValuesOf(copy);
            dropped.emplace_back(card[kFieldName], card[kFieldFaxNum]);
        }
    }
    // Shown outside the lock, which would otherwise be held for as long as the message box stays
    // open.
    if (networkHit)
        ::MessageBoxA(owner(), "不能删除网络地址", "地址薄", MB_OK | MB_ICONWARNING);
    if (dropped.empty() || !file->save(owner()))
        return;
    for (const auto& [name, number] : dropped)
        AddressIndex::getInstance()->removeItem(name.c_str(), number.c_str());
}
