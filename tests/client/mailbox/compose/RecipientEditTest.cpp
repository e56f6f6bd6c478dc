/*
 * Checks how the recipients field rewrites itself while numbers are typed or pasted, and how the
 * counter follows. A table drives one test through the real window: the right and the other field
 * are set first, then the keys arrive, then the text and counter are compared. Two further tests
 * cover double-byte text and a long text in the other field.
 */
#include "client/mailbox/compose/RecipientEdit.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"

namespace composetest {
namespace {

struct EditCase {
    const char* name;
    int gjFlag;
    const char* copyTo;  // the other field, set first
    const char* typed;   // keystrokes into the recipients field
    const char* pasted;  // then pasted at once (nullptr: nothing)
    const char* field;   // what the field shows afterwards
    const char* counter;
};

// The counter covers both fields: "555" in the other and "111,222" here give 3. Typing "111,222,"
// with "222," in the other leaves "111," and counts 2. Full-width separators split nothing, so
// that row counts as one recipient.
const EditCase kCases[] = {
    {"FullWidthSeparatorsStayInTheField", 0, "", "0898，111－2；3", nullptr, "0898，111－2；3",
     "1"},
    {"SemicolonBecomesComma", 0, "", "0898111;", nullptr, "0898111,", "1"},
    {"OtherTypedSeparatorsBecomeCommas", 0, "", "111.222 333|", nullptr, "111,222,333,", "3"},
    {"FirstInternationalNumberEmptiesTheField", 0, "", "00861234,", nullptr, "", "0"},
    {"LaterInternationalNumberGoesWithItsComma", 0, "", "0898111,00861234,", nullptr, "0898111",
     "1"},
    {"InternationalNumberKeptWithTheRight", 1, "", "0898111,00861234,", nullptr,
     "0898111,00861234,", "2"},
    {"DuplicateOfThisFieldGoes", 0, "", "111,222,111,", nullptr, "111,222,", "2"},
    {"DuplicateIgnoresCase", 0, "", "a1,A1,", nullptr, "a1,", "1"},
    {"DuplicateOfTheOtherFieldGoes", 0, "222,", "111,222,", nullptr, "111,", "2"},
    {"DoubleCommaLosesOne", 0, "", "111,,", nullptr, "111,", "1"},
    {"PastedListLosesItsMiddleDuplicateWhereItStands", 0, "", "", "111,222,111,333,",
     "111,222,333,", "3"},
    {"CounterAddsTheOtherField", 0, "555", "111,222", nullptr, "111,222", "3"},
};

class RecipientEditTest : public ComposeFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(RecipientEditTest, FieldAndCounterAfterTheKeystrokes) {
    const EditCase& c = GetParam();
    theApp.setGjFlag(c.gjFlag);
    openWindow();
    bar().SetCopyTo(c.copyTo);
    ASSERT_TRUE(driver->typeMore(sendTo(), c.typed));
    if (c.pasted)
        bar().sendToField().ReplaceSel(c.pasted);
    driver->pump();
    EXPECT_EQ(shown(sendTo()), c.field);
    EXPECT_EQ(bar().GetSendTo(), c.field);
    EXPECT_EQ(counter(), c.counter);
    EXPECT_EQ(frame->isModified(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RecipientEditTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A search byte by byte for '|' would split the character and leave a lone 0x81 behind.
TEST(RecipientRules, ATrailByteThatLooksLikeABarIsNoSeparator) {
    // "乗" is 0x81 0x7C in GBK: its second byte is '|'.
    const std::string text = "111\x81\x7C";
    EXPECT_EQ(editRecipients(text, "", false).text, text);
}

// One character above the 1000 that a field shows in full. With a short text there, the second
// "111," would be removed as a duplicate.
TEST_F(ComposeFixture, RecipientFieldsAreLeftAloneWhileALongTextIsStored) {
    openWindow();
    bar().SetCopyTo(std::string(1001, '1').c_str());
    ASSERT_TRUE(driver->typeMore(sendTo(), "111,111,"));
    EXPECT_EQ(shown(sendTo()), "111,111,");
}

}  // namespace
}  // namespace composetest
