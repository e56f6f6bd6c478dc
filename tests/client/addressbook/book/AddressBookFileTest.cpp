/*
 * Checks that the built-in address book template is exactly 624 bytes long.
 */
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

using AddressBookFileTest = BookFixture;

TEST_F(AddressBookFileTest, TemplateIs624Bytes) {
    EXPECT_EQ(AddressBookFile::templateText().size(), 624u);
}

}  // namespace
}  // namespace booktest
