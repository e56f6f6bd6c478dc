// The login id through the sheet, one row per edition rule: what the User
// page shows of the stored id, the id OK stores and whether the session is
// restarted.
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

// One id and what the sheet makes of it. An ordinary stored id is four digits of area, ten of
// enterprise and then the user: 05710000000012u shows as 0571, 12 and u. The area 025 is stored as
// 0025, and the enterprise loses its leading zeros on the page.
struct LoginRow {
    const char* name;
    const char* edition;
    std::string stored;
    const char* externType;
    const char* userType;
    const char* area;
    const char* enterprise;
    const char* user;
    const char* typedUser;  // nullptr: left as shown
    std::string saved;      // "" : refused, nothing stored
    bool restart;
};

class LoginIdTable : public SettingsTest, public ::testing::WithParamInterface<LoginRow> {};

// Opens the sheet on the row's account, compares the three shown parts, types a new user where the
// row has one and presses OK. A row with an empty saved id takes the refusal path, where the file
// must stay byte for byte as it was.
TEST_P(LoginIdTable, ShowsSplitsAndComposesTheId) {
    const LoginRow& row = GetParam();
    useEdition(row.edition);
    writeAccount(accountWith(
        {{"FaxUser", row.stored}, {"ExternType", row.externType}, {"UserType", row.userType}}));
    const std::string before = onDisk("account.xml");
    // The answer is set up before the click that raises the message.
    if (row.saved.empty())
        driver->answerMessageBox(IDOK, "登录帐号过长");
    runSheet([&](CAccountAttrSheet& sheet) {
        CAccountAttrPage& page = sheet.m_userPage;
        EXPECT_EQ(info(page, IDC_AREA).text, row.area);
        EXPECT_EQ(info(page, IDC_ENTERPRISE).text, row.enterprise);
        EXPECT_EQ(info(page, IDC_USER).text, row.user);
        if (row.typedUser)
            driver->type(item(page, IDC_USER), row.typedUser);
        driver->click(button(sheet, IDOK));
        if (row.saved.empty()) {
            // Refused: the sheet stays open on the page.
            EXPECT_TRUE(::IsWindowVisible(sheet.m_hWnd));
            // A refused OK leaves the sheet open, so the steps have to close it themselves.
            driver->click(button(sheet, IDCANCEL));
        }
    });
    if (row.saved.empty()) {
        EXPECT_EQ(onDisk("account.xml"), before);
        return;
    }
    EXPECT_EQ(accountAttr("FaxUser"), row.saved);
    // A restart shows as a SendLogout call on the fake frame, and the frame then no longer counts
    // as logged in.
    const bool restarted =
        std::find(frame.calls.begin(), frame.calls.end(), "SendLogout") != frame.calls.end();
    EXPECT_EQ(restarted, row.restart);
    EXPECT_EQ(frame.loggedIn, !row.restart);
}

// The last row keeps a pointer into this string, so it has to live as long as the rows do; a
// temporary would leave the pointer dangling.
const std::string kLong(250, 'x');

// Rows worth knowing when a rule changes: with "@" the enterprise shown is the text behind it, not
// the ten digits. MornikFixedParts and JalmorFixedArea show parts that differ from the stored
// ones, so an untouched OK already changes the id and restarts. ShortStoredId has too few digits:
// 0025123 is read as area 025, enterprise 123 and no user, and is saved padded as 00250000000123.
// CaseOnlyChange stores the new spelling but keeps the session, so the comparison that decides on
// a restart ignores case.
INSTANTIATE_TEST_SUITE_P(
    Editions, LoginIdTable,
    ::testing::Values(LoginRow{"LurvanNumber", "lurvan", "05710000000012u", "0", "0", "0571", "12",
                               "u", nullptr, "05710000000012u", false},
                      LoginRow{"LurvanLongEnterprise", "lurvan", "05710000000000u@12345678901", "0",
                               "0", "0571", "12345678901", "u", nullptr,
                               "05710000000000u@12345678901", false},
                      LoginRow{"FostarAtForm", "Fostar", "00200000000020u@ab", "0", "0", "020",
                               "ab", "u", nullptr, "00200000000020u@ab", false},
                      LoginRow{"CorvelPlain", "corvel", "00250000000000u", "0", "0", "025", "", "u",
                               nullptr, "00250000000000u", false},
                      LoginRow{"CorvelExtension", "corvel", "00250000000025u@77", "1", "0", "025",
                               "77", "u", nullptr, "00250000000025u@77", false},
                      LoginRow{"MornikFixedParts", "mornik", "00250000000001x", "0", "0", "0571",
                               "105", "x", nullptr, "05710000000105x", true},
                      LoginRow{"JalmorFixedArea", "jalmor", "05710000000033y", "0", "0", "0898",
                               "33", "y", nullptr, "08980000000033y", true},
                      LoginRow{"DantryMobile", "dantry", "0000000000000013912345678", "0", "1",
                               "000", "0", "13912345678", nullptr, "0000000000000013912345678",
                               false},
                      LoginRow{"TenDigitEnterprise", "vesk", "00259876543210abc", "0", "0", "025",
                               "9876543210", "abc", nullptr, "00259876543210abc", false},
                      LoginRow{"CaseOnlyChange", "dantry", "00250000000012abc", "0", "0", "025",
                               "12", "abc", "ABC", "00250000000012ABC", false},
                      LoginRow{"ChangedUser", "dantry", "0025000000001288886666", "0", "0", "025",
                               "12", "88886666", "77", "0025000000001277", true},
                      LoginRow{"ShortStoredId", "dantry", "0025123", "0", "0", "025", "123", "",
                               nullptr, "00250000000123", true},
                      LoginRow{"OverLongRefused", "dantry", "0025000000001288886666", "0", "0",
                               "025", "12", "88886666", kLong.c_str(), "", false}),
    [](const ::testing::TestParamInfo<LoginRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace settingstest
