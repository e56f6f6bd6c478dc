// What an OK of the sheet may change in account.xml: exactly the attributes
// the command writes back; every other attribute and element stays.
#include <regex>
#include <set>

#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

using Attributes = std::map<std::string, std::string>;

// Cuts the text from "<Account " up to the next '>' and reads the name="value" pairs in it, so
// both versions of the file can be compared as maps whatever the order of the attributes. The
// space in the search text keeps out elements whose names merely begin with Account. A text
// without the element makes substr throw, which fails the test.
Attributes accountElementOf(const std::string& xml) {
    const size_t start = xml.find("<Account ");
    const std::string element = xml.substr(start, xml.find('>', start) - start);
    Attributes attrs;
    // The value part may be empty, so an attribute written as Tag="" still counts as present.
    const std::regex pair("([A-Za-z0-9]+)=\"([^\"]*)\"");
    for (std::sregex_iterator it(element.begin(), element.end(), pair), end; it != end; ++it)
        attrs[(*it)[1]] = (*it)[2];
    return attrs;
}

TEST_F(SettingsTest, OkChangesOnlyTheAttributesTheCommandWrites) {
    const std::set<std::string> written = {
        "FaxUser",   "FaxPassword", "Tag",       "TagContent",   "Directory",
        "FromName",  "FromFaxNum",  "IsToName",  "IsToFaxNum",   "IsUse",
        "ProxyFlag", "ProxyServer", "ProxyPort", "EnableAccess", "AccessPassword",
        "AccessKey", "ExternType",  "UserType"};
    const std::string before = onDisk("account.xml");
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->type(item(sheet.m_userPage, IDC_USER), "55");
        // The mail fields hold the account's values but show nowhere.
        EXPECT_EQ(info(sheet.m_userPage, IDC_MAIL_SMTPHOST).text, "smtp.example");
        EXPECT_FALSE(info(sheet.m_userPage, IDC_MAIL_SMTPHOST).visible);
        driver->switchTab(sheet.m_hWnd, 2);
        EXPECT_EQ(info(sheet.m_replyPage, IDC_RPL_POP3_HOST).text, "pop.example");
        EXPECT_FALSE(info(sheet.m_replyPage, IDC_RPL_POP3_HOST).visible);
        driver->switchTab(sheet.m_hWnd, 1);
        driver->type(item(sheet.m_headerPage, IDC_HDR_FROMFAXNUM), "01011112222");
        driver->click(button(sheet, IDOK));
    });
    const std::string after = onDisk("account.xml");
    const Attributes old = accountElementOf(before);
    const Attributes now = accountElementOf(after);
    // Names in the written set are skipped; each remaining one must have been there before with
    // the same value. The loop after this one looks the other way and catches attributes that were
    // dropped.
    for (const auto& [name, value] : now) {
        if (written.count(name))
            continue;
        // Has to be an ASSERT: at() in the next check would throw for a name the old element
        // lacks.
        ASSERT_TRUE(old.count(name)) << name << " was added";
        EXPECT_EQ(value, old.at(name)) << name;
    }
    for (const auto& [name, value] : old) EXPECT_TRUE(now.count(name)) << name << " was removed";
    EXPECT_EQ(now.at("FromFaxNum"), "01011112222");
    // Only the user part was typed, yet the whole id is composed again: area 0025, enterprise
    // 0000000012, then 55.
    EXPECT_EQ(now.at("FaxUser"), "0025000000001255");
    // The folders are as they were (the document keeps no blank text).
    const auto folders = [](const std::string& xml) {
        // Compares everything from the first folder to the end of the document, with line breaks
        // taken out, so a different layout of lines alone does not fail the test.
        std::string text = xml.substr(xml.find("<Folder"));
        std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
        return text;
    };
    EXPECT_EQ(folders(after), folders(before));
}

}  // namespace
}  // namespace settingstest
