/*
 * Pins down the text form of an event, a list of key=value pairs each closed by a bar, and the
 * rules for reading and changing it. Tests fill events by parsing or by setters and then compare
 * toString, which shows order, duplicates and key spelling at once. The later ones cover length
 * limits, bounded serializing, copying between events and setters racing on one event.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/Event.h"

namespace {

// The result is copied into a std::string before the event that produced the text is destroyed.
std::string parsed(const std::string& text) {
    MCP::Event e;
    EXPECT_TRUE(e.parse(text.c_str()));
    return e.toString();
}

TEST(EventTest, ParsesPairTextAsWritten) {
    struct Case {
        const char* text;
        const char* pairs;  // the parsed event written back
    };
    // A bar closes a pair whatever it holds, so "b=|" stays and a lone "|" becomes an empty key
    // with an empty value. Text that ends without a bar makes a pair only if both key and value
    // are non-empty, so "b=", "b" and "=2" are dropped. The first equals sign splits the pair:
    // "k=x=y|" has the value x=y.
    const Case cases[] = {
        {"a=1|b=2|", "a=1|b=2|"},
        {"a=1|b=2", "a=1|b=2|"},  // a trailing pair with key and value is kept
        {"a=1|b=", "a=1|"},
        {"a=1|b", "a=1|"},
        {"a=1|=2", "a=1|"},
        {"a=1|b=|", "a=1|b=|"},  // an empty value closed by a bar is kept
        {"|", "=|"},
        {"", ""},
        {"k=x=y|", "k=x=y|"},
        {"=v|", "=v|"},
        {"noequals|", "noequals=|"},
        {" a = 1 |", " a = 1 |"},  // nothing is trimmed
        {"\xB8\xFC\xD0\xC2=\xCA\xA7\xB0\xDC|", "\xB8\xFC\xD0\xC2=\xCA\xA7\xB0\xDC|"},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.pairs) << "text: " << c.text;
}

TEST(EventTest, NullTextFailsAndParseAppends) {
    MCP::Event e;
    EXPECT_FALSE(e.parse(nullptr));
    EXPECT_TRUE(e.setString("x", "0"));
    EXPECT_TRUE(e.parse("y=1|"));
    EXPECT_STREQ(e.toString(), "x=0|y=1|");
}

TEST(EventTest, ValueWithBarDoesNotSurviveTheTrip) {
    MCP::Event out;
    out.setString("k", "a|b");
    EXPECT_STREQ(out.toString(), "k=a|b|");
    // Bars are written unescaped, so the reader ends the first value at a and takes b as a key
    // without a value.
    EXPECT_EQ(parsed(out.toString()), "k=a|b=|");
}

TEST(EventTest, DuplicatesAreKeptAndLookupsSeeTheFirst) {
    MCP::Event e;
    e.parse("A=1|");
    e.parse("A=1|");
    EXPECT_STREQ(e.toString(), "A=1|A=1|");
    // Keys match without regard to case. Setting through "a" changes the value of the first match
    // and keeps its spelling "A"; the second pair stays as it was.
    EXPECT_STREQ(e.getString("a"), "1");
    EXPECT_TRUE(e.setString("a", "2"));
    EXPECT_STREQ(e.toString(), "A=2|A=1|");
    EXPECT_TRUE(e.hasKey("a"));
    EXPECT_FALSE(e.hasKey("b"));
}

TEST(EventTest, AbsentKeyGivesEmptyTextAndZero) {
    MCP::Event e;
    EXPECT_STREQ(e.getString("none"), "");
    EXPECT_EQ(e.getInt("none"), 0);
    EXPECT_EQ(e.getLong("none"), 0);
}

TEST(EventTest, IntegersAreDecimalText) {
    MCP::Event e;
    e.setInt("n", -5);
    EXPECT_STREQ(e.getString("n"), "-5");
    EXPECT_EQ(e.getInt("N"), -5);
    e.updateInt("n", 12);
    e.setLong("big", 2147483647L);
    // An absent key is appended by the update call too, after the pairs already there.
    e.updateInt("fresh", 3);
    EXPECT_STREQ(e.toString(), "n=12|big=2147483647|fresh=3|");

    struct Case {
        const char* text;
        int value;
    };
    // Leading blanks and one sign are accepted, then digits up to the first other character. "- 3"
    // has no digit right after its sign and "0x10" stops at the x, so both give 0.
    const Case cases[] = {
        {"42", 42}, {"  42abc", 42}, {"+7", 7},  {"-0", 0},   {"abc", 0},
        {"", 0},    {"- 3", 0},      {"\t9", 9}, {"0x10", 0},
    };
    for (const Case& c : cases) {
        e.setString("t", c.text);
        EXPECT_EQ(e.getInt("t"), c.value) << c.text;
        EXPECT_EQ(e.getLong("t"), c.value) << c.text;
    }
}

TEST(EventTest, SetFamilyReplacesFirstOrAppends) {
    MCP::Event e;
    EXPECT_TRUE(e.replaceString("a", "1"));
    EXPECT_TRUE(e.setString("B", ""));
    EXPECT_TRUE(e.replaceString("A", "x"));
    EXPECT_STREQ(e.toString(), "a=x|B=|");
    auto* pair = new MCP::KV;
    pair->setKey("c");
    pair->setValue("3");
    EXPECT_TRUE(e.add(pair));
    EXPECT_STREQ(e.getString("C"), "3");
    EXPECT_TRUE(e.clear());
    EXPECT_STREQ(e.toString(), "");
}

TEST(EventTest, LongKeysAndValuesAreCutWhenParsed) {
    const std::string key(2000, 'k');
    const std::string value(5000, 'v');
    MCP::Event e;
    e.parse((key + "=" + value + "|").c_str());
    const std::string text = e.toString();
    // Parsing cuts a key to 1023 bytes and a value to 4095, and the pair that follows the cut is
    // still well formed.
    EXPECT_EQ(text, std::string(1023, 'k') + "=" + std::string(4095, 'v') + "|");

    // A cut never leaves half of a double-byte character.
    MCP::Event g;
    // The two-byte character would occupy bytes 1023 and 1024. Just its first byte fits the limit,
    // so both are dropped and the key ends at 1022.
    g.parse((std::string(1022, 'k') + "\xB0\xA1" + "=1|").c_str());
    EXPECT_EQ(std::string(g.toString()), std::string(1022, 'k') + "=1|");
}

TEST(EventTest, SerializeIsBoundedByTheBuffer) {
    MCP::Event e;
    e.setInt("a", 987654321);
    char small[10];
    std::memset(small, 'X', sizeof small);
    EXPECT_TRUE(e.serialize(small, sizeof small));
    // Ten bytes hold nine characters and the zero. Cut output still counts as success, so the
    // return value does not tell a caller that text was lost.
    EXPECT_STREQ(small, "a=9876543");
    EXPECT_FALSE(e.serialize(nullptr, 10));

    char whole[64];
    e.setString("b", "");
    EXPECT_TRUE(e.serialize(whole, sizeof whole));
    EXPECT_STREQ(whole, "a=987654321|b=|");

    MCP::Event empty;
    whole[0] = 'X';
    EXPECT_TRUE(empty.serialize(whole, sizeof whole));
    EXPECT_STREQ(whole, "");
}

TEST(EventTest, SerializeCutsEachPairAt5120) {
    MCP::Event e;
    e.setString("k", std::string(6000, 'v').c_str());
    e.setString("z", "1");
    std::vector<char> buffer(20000);
    ASSERT_TRUE(e.serialize(buffer.data(), buffer.size()));
    // The limit of 5120 covers the whole pair: 2 bytes for "k=" and 5118 of the value. The closing
    // bar is lost, so the next pair follows without a separator.
    EXPECT_EQ(std::string(buffer.data()), "k=" + std::string(5118, 'v') + "z=1|");
    // toString keeps the whole pair.
    EXPECT_EQ(std::string(e.toString()).size(), 6000u + 3 + 4);
}

TEST(EventTest, CopyAppendsEveryPairInOrder) {
    MCP::Event src;
    src.parse("a=1|a=2|b=|");
    MCP::Event dst;
    dst.setString("x", "9");
    // Copying adds to the target and does not clear it; duplicates are carried over as separate
    // pairs.
    EXPECT_TRUE(src.copyTo(&dst));
    EXPECT_STREQ(dst.toString(), "x=9|a=1|a=2|b=|");
    EXPECT_FALSE(src.copyTo(nullptr));
    EXPECT_FALSE(dst.copyFrom(nullptr));

    MCP::Event again;
    EXPECT_TRUE(again.copyFrom(&src));
    EXPECT_STREQ(again.toString(), "a=1|a=2|b=|");
    // Copying an event to itself must stop at the pairs it had at the start: 3 become 6.
    EXPECT_TRUE(src.copyTo(&src));
    EXPECT_STREQ(src.toString(), "a=1|a=2|b=|a=1|a=2|b=|");
}

TEST(EventTest, TypeAndDestroy) {
    auto* e = new MCP::Event;
    EXPECT_TRUE(e->isType("EvEnT"));
    EXPECT_FALSE(e->isType("events"));
    EXPECT_FALSE(e->isType(nullptr));
    EXPECT_STREQ(e->typeName(), "event");
    EXPECT_EQ(e->reservedQuery1(), 0);
    EXPECT_EQ(e->reservedQuery2(), 0);
    MCP::Event::destroy(e);
    // A null pointer is accepted.
    MCP::Event::destroy(nullptr);
}

TEST(EventTest, ConcurrentSettersOfANewKeyAddOnePair) {
    for (int round = 0; round < 50; ++round) {
        MCP::Event e;
        std::vector<std::thread> threads;
        // Looking for the key and appending it must be one step under a lock. Otherwise two
        // threads could both find no "k" and each add a pair; repeated rounds give that overlap
        // more chances.
        for (int t = 0; t < 4; ++t) threads.emplace_back([&e, t] { e.setInt("k", t); });
        for (auto& th : threads) th.join();
        const std::string text = e.toString();
        // The first and last bar coincide when a single pair is present.
        ASSERT_EQ(text.find('|'), text.rfind('|')) << text;
    }
}

}  // namespace
