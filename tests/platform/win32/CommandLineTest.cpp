/*
 * Tests how a command line is split into arguments, how arguments are joined into a line, and how
 * the process's own line can be replaced. Joining is checked through splitting, since the two must
 * be inverse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/CommandLine.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, SplitsAsThePlatformsLibrary) {
    struct Case {
        const char* line;
        Args args;
    };
    // Backslashes count as escapes just before a quote: three and a quote give one backslash and a
    // literal quote, four and a quote give two backslashes and open a quoted part. Elsewhere they
    // stay as written.
    const Case cases[] = {
        {R"(prog "abc" d e)", {"prog", "abc", "d", "e"}},
        {R"(prog a\\\b d"e f"g h)", {"prog", R"(a\\\b)", "de fg", "h"}},
        {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
        {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
        {R"("C:\Program Files\velmora.exe" "=C:\my docs\fax.tif")",
         {R"(C:\Program Files\velmora.exe)", R"(=C:\my docs\fax.tif)"}},
        {R"(prog "a ""quoted"" word")", {"prog", R"(a "quoted" word)"}},
        {"prog  \t x  ", {"prog", "x"}},
        {R"(prog "")", {"prog", ""}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(vplat::splitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLineTest, JoinSplitsBackUnchanged) {
    const Args args = {"Z:\\bin\\my prog", "plain", "two words", "", "say \"hi\"", "ends\\",
                       "ends with space\\", "\\\\\"", "传真 文件",
                       // 0x5C as a trail byte is no backslash: it must not
                       // escape the quote after it.
                       "\xB1\x5C\"", "\xB1\x5C x"};
    const std::string line = vplat::joinCommandLine(args);
    EXPECT_EQ(vplat::splitCommandLine(line), args) << line;
    // The argument with a space gets quotes, the plain one stays bare.
    EXPECT_EQ(vplat::joinCommandLine({"velmora", "=C:\\a b\\x.tif"}),
              "velmora \"=C:\\a b\\x.tif\"");
}

TEST(CommandLineTest, ArgumentsOfTheProcess) {
    const Args real = vplat::commandLineArgs();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real[0].substr(real[0].rfind('\\') + 1), "win32_tests");

    vplat::setCommandLineForTesting({"Z:\\bin\\velmora", "=C:\\a b\\传真.tif"});
    EXPECT_STREQ(GetCommandLineA(), "Z:\\bin\\velmora \"=C:\\a b\\传真.tif\"");
    EXPECT_EQ(vplat::commandLineArgs().size(), 2u);
    // An empty list brings back the real arguments, so that later tests see them.
    vplat::setCommandLineForTesting({});
    EXPECT_EQ(vplat::commandLineArgs(), real);
}

}  // namespace
