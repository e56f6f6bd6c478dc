/*
 * Drives a Tcl script control through its public calls: addCode takes the code, procedures lists
 * what that code defined, and run calls one of those by name with VARIANT arguments. Tests that
 * need working code start from loaded, while those about refused code or creation call create
 * themselves. A failed call returns false and leaves its reason in error(), so the tests look at
 * both.
 */
#include <gtest/gtest.h>

#include "platform/script/ScriptControl.h"

namespace vplat {
namespace {

VARIANT text(const std::string& gbk) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = gbk;
    return v;
}

// Uses EXPECT because ASSERT needs a void function; a control that could not be made comes back
// null, with the failure already recorded.
std::unique_ptr<ScriptControl> loaded(const std::string& code) {
    std::unique_ptr<ScriptControl> control = ScriptControl::create();
    EXPECT_TRUE(control);
    if (control) {
        EXPECT_TRUE(control->addCode(code)) << control->error();
    }
    return control;
}

TEST(ScriptControlTest, ListsOnlyTheProceduresTheCodeDefined) {
    auto control = loaded("proc zeta {} {}\nproc alpha {a b} {}\nset x 1\n");
    // The names come back sorted, although zeta is defined first, and the variable x is not among
    // them.
    EXPECT_EQ(control->procedures(), (std::vector<std::string>{"alpha", "zeta"}));
    // New code replaces the old in a fresh interpreter.
    ASSERT_TRUE(control->addCode("proc beta {} {}"));
    EXPECT_EQ(control->procedures(), std::vector<std::string>{"beta"});
}

TEST(ScriptControlTest, ArgumentsArriveAsWordsByteExactInGbk) {
    auto control = loaded("proc echo {p} { return $p }\nproc chars {p} { string length $p }");
    // Pasted into script text, the second value would run a command and the third would end the
    // process. The empty one must still count as an argument, or echo would fail for want of p.
    const std::vector<std::string> cases = {"Z:\\tmp\\文件 夹\\照片 一.doc",
                                            "[error boom] $x {unbalanced", "a; exit 3", ""};
    for (const std::string& arg : cases) {
        SCOPED_TRACE(arg);
        VARIANT result;
        ASSERT_TRUE(control->run("echo", {text(arg)}, &result)) << control->error();
        EXPECT_EQ(result.vt, VT_BSTR);
        EXPECT_EQ(result.bstrVal, arg);
    }
    // The interpreter reads GBK as characters, not bytes.
    VARIANT length;
    // Three Chinese characters and a space make 4 characters but 7 bytes in GBK.
    ASSERT_TRUE(control->run("chars", {text("照片 一")}, &length));
    EXPECT_EQ(length.bstrVal, "4");
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = -17;
    ASSERT_TRUE(control->run("echo", {number}, &length));
    EXPECT_EQ(length.bstrVal, "-17");
}

TEST(ScriptControlTest, RunFailsForUnknownNamesWrongArgumentsAndErrors) {
    auto control =
        loaded("proc print_main {p} { return ok }\nproc none {} {}\nproc bad {p} { error 失败 }");
    struct Case {
        const char* name;
        std::vector<VARIANT> args;
    };
    // Only procedures from the loaded code can be run, by their exact name and argument count: set
    // is a valid Tcl command with valid arguments here, yet it is refused.
    const std::vector<Case> cases = {{"Print_Main", {text("a")}},
                                     {"none", {text("a")}},
                                     {"print_main", {}},
                                     {"bad", {text("a")}},
                                     {"set", {text("x"), text("1")}},
                                     {"::print_main", {text("a")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed run must leave the caller's result as it was.
        VARIANT result = text("kept");
        EXPECT_FALSE(control->run(c.name, c.args, &result));
        EXPECT_FALSE(control->error().empty());
        EXPECT_EQ(result.bstrVal, "kept");
    }
    VARIANT result;
    EXPECT_FALSE(control->run("bad", {text("a")}, &result));
    EXPECT_EQ(control->error(), "失败");
    EXPECT_TRUE(control->run("print_main", {text("a")}, &result));
    EXPECT_EQ(result.bstrVal, "ok");
}

TEST(ScriptControlTest, CodeWithAnErrorLeavesNoProcedure) {
    auto control = ScriptControl::create();
    ASSERT_TRUE(control);
    // early is complete, but the brace opened by late never closes.
    EXPECT_FALSE(control->addCode("proc early {} {}\nproc late {p} {\n"));
    EXPECT_TRUE(control->procedures().empty());
    EXPECT_FALSE(control->run("early", {}, nullptr));
    // Here early is defined before the unknown command fails, so the failed load has to take it
    // back.
    EXPECT_FALSE(control->addCode("proc early {} {}\nnosuchcommand\n"));
    EXPECT_TRUE(control->procedures().empty());
}

TEST(ScriptControlTest, PrintdocFailsWhereThePrintVerbFails) {
    auto control = loaded("proc print_main {p} { printdoc $p }\nproc twice {} { printdoc }");
    VARIANT result;
    EXPECT_FALSE(control->run("print_main", {text("Z:\\no such folder\\x.doc")}, &result));
    EXPECT_NE(control->error().find("cannot be printed"), std::string::npos);
    EXPECT_FALSE(control->run("twice", {}, &result));
    EXPECT_NE(control->error().find("wrong # args"), std::string::npos);
}

TEST(ScriptControlTest, OnlyTclIsSpokenAndAMissingControlIsNotMade) {
    auto control = ScriptControl::create();
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->setLanguage("Tcl"));
    EXPECT_FALSE(control->setLanguage("VBScript"));
    // The switch outlives this test, so it must be turned off again for later tests in the
    // process; EXPECT lets that line run even if the check fails.
    ScriptControl::setUnavailableForTesting(true);
    EXPECT_FALSE(ScriptControl::create());
    ScriptControl::setUnavailableForTesting(false);
}

}  // namespace
}  // namespace vplat
