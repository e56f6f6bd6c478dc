// The list part's text order and the keys that sort rows before they go in.
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/ListView.h"

namespace {

// std::string::compare fixes only the sign of its result, not its size, so both results are cut
// down to -1, 0 or 1 before they are compared.
int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(SortTextTest, KeysOrderAsTheTextComparison) {
    // "[", "_" and "`" lie between the upper and lower case letters in ASCII, where folding to one
    // case or the other changes the order.
    const std::string texts[] = {"",
                                 "a",
                                 "A",
                                 "ab",
                                 "aB",
                                 "b",
                                 "Z",
                                 "[",
                                 "_",
                                 "`",
                                 "2010-01-02 03:04:05",
                                 "2010-1-2",
                                 "2010-01-02",
                                 "名字",
                                 "名",
                                 "丄",
                                 "乤",
                                 "\x81z"};
    // Each text also meets itself and each pair is tried both ways round.
    for (const std::string& a : texts)
        for (const std::string& b : texts)
            EXPECT_EQ(sign(CXTSortClass::TextKey(a).compare(CXTSortClass::TextKey(b))),
                      sign(CXTSortClass::CompareText(a, b)))
                << a << " / " << b;
}

}  // namespace
