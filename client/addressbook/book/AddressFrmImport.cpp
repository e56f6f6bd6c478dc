// The address book window's text and address XML imports and its address
// XML export.
#include "client/addressbook/book/AddrLeftView.h"
#include "client/addressbook/book/AddrListView.h"
#include "client/addressbook/book/AddressFrm.h"
#include "client/addressbook/book/TextImport.h"
#include "foundation/core/Log.h"

namespace {

constexpr const char* kTextFilter = "All Files (*.*)|*.*|Text Files(*.txt)|*.txt||";
constexpr const char* kXmlOpenFilter = "All Files (*.*)|*.*|XML Files(*.xml)|*.xml||";
constexpr const char* kXmlSaveFilter = "XML File(*.xml)|*.xml||";

}  // namespace

// The pane tests run first, so the list is not touched while either pane is missing. The folder is
// asked for on each call, so a card goes where the tree stands at that moment.
bool CAddressFrm::importCard(const char* number, const char* name) {
    CAddrLeftView* tree = getLeftView();
    CAddrListView* list = getListView();
    return tree && list && list->importCard(tree->getCurrentFolderPath(), number, name);
}

// Works as importCard does, but hands the token over whole and leaves its reading to the list.
bool CAddressFrm::importNumber(const char* token) {
    CAddrLeftView* tree = getLeftView();
    CAddrListView* list = getListView();
    return tree && list && list->importNumber(tree->getCurrentFolderPath(), token);
}

void CAddressFrm::OnImportText() {
    const std::string path = chooseFile(true, kTextFilter);
    if (path.empty())
        return;
    std::string bytes;
    if (!addressbook::readTextFile(path, &bytes)) {
        cpLog(LOG_WARNING, "startTask open File<%s> failed", path.c_str());
        return;
    }
    // The converted text is a temporary that is gone once the loop starts. That works because the
    // tokens are strings with their own bytes; views into the text would dangle here. A refused
    // token is logged and the loop goes on with the next.
    for (const std::string& token : addressbook::freeTextTokens(addressbook::textAsGbk(bytes)))
        if (!importNumber(token.c_str()))
            cpLog(LOG_WARNING, "addTaskDetial Failed");
    // Runs even when some or all tokens were refused, so the cards that did go in are still
    // finished.
    if (CAddrListView* list = getListView())
        list->finishImport();
    refillCurrentFolder();
}

void CAddressFrm::OnImportNumberName() {
    const std::string path = chooseFile(true, kTextFilter);
    if (path.empty())
        return;
    std::string bytes;
    if (!addressbook::readTextFile(path, &bytes)) {
        cpLog(LOG_WARNING, "打开文件<%s> 失败!", path.c_str());
        return;
    }
    // A line "12345678, Li" arrives as number "12345678" and name "Li". The cards own their
    // strings too, so they outlive the converted text.
    for (const auto& card : addressbook::fixedFormatCards(addressbook::textAsGbk(bytes)))
        if (!importCard(card.number.c_str(), card.name.c_str()))
            cpLog(LOG_WARNING, "addTaskDetial Failed");
    if (CAddrListView* list = getListView())
        list->finishImport();
    refillCurrentFolder();
}

void CAddressFrm::OnImportAddressXml() {
    const std::string path = chooseFile(true, kXmlOpenFilter);
    CAddrLeftView* tree = getLeftView();
    CAddrListView* list = getListView();
    if (path.empty() || !tree || !list)
        return;
    // The list gets the path and reads the file itself, so no card passes through importCard of
    // the frame.
    list->importXml(tree->getCurrentFolderPath(), path.c_str());
    refillCurrentFolder();
}

void CAddressFrm::OnExportAddressXml() {
    const std::string path = chooseFile(false, kXmlSaveFilter);
    CAddrLeftView* tree = getLeftView();
    if (path.empty() || !tree)
        return;
    // The export goes through the tree, so only that pane has to exist.
    tree->exportTo(path.c_str());
}
