#include "client/mailbox/compose/SafeArrayWrapper.h"
#include "client/mailbox/compose/ScriptHost.h"
#include "client/shell/HandOver.h"
#include "client/shell/PrivateMessages.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"
#include "tests/client/mailbox/compose/FakePrintSystem.h"

namespace composetest {
namespace {

// Documents printed through the script in the program folder.
class PrintTest : public ComposeFixture {
  protected:
    void SetUp() override {
        ComposeFixture::SetUp();
        std::filesystem::remove(printed());
    }
    void TearDown() override {
        std::filesystem::remove(programFolder().file("printfile.tcl"));
        std::filesystem::remove(printed());
        ComposeFixture::TearDown();
    }
    std::string printed() { return programFolder().file("printed.txt"); }
    void script(const std::string& code) { programFolder().write("printfile.tcl", code); }
    // A print_main that writes the path it got, in GBK, and reports success.
    void recordingScript() {
        script("proc print_main {path} {\n set f [open {" + printed() +
               "} a]\n fconfigure $f -translation lf -encoding cp936\n"
               " puts $f $path\n close $f\n return 33\n}\n");
    }
    void attach(const std::string& path) {
        driver->answerFileDialog({path});
        command(ID_SENDFAX_ADD_ATTACH);
    }
};

TEST_F(PrintTest, ScriptPrintsAndTheReturnedFileRestoresTheFirstDefault) {
    FakePrintSystem printers({"A", "Lorvane"}, "A");
    recordingScript();
    openWindow();
    const std::string first = sourceFile("文件 夹/报告 一.doc", "d");
    const std::string second = sourceFile("表 二.xls", "x");
    attach(first);
    EXPECT_EQ(printers.defaultPrinter(), "Lorvane");
    // A second print before the first file returns keeps "A" as the one to
    // restore.
    attach(second);
    EXPECT_EQ(programFolder().read("printed.txt"), first + "\n" + second + "\n");
    EXPECT_EQ(frame->savedDefaultPrinter(), "A");
    EXPECT_EQ(printers.defaultPrinter(), "Lorvane");
    const std::string page = pageFile("报告 一.tif");
    ASSERT_TRUE(handover::appendToList(dataDirectory(), page));
    EXPECT_EQ(frame->SendMessage(WM_ADDPRINTEDFILES, 0, 0), 1);
    ASSERT_EQ(bar().getFileCount(), 1);
    EXPECT_EQ(bar().GetAttachFiles()[0].path, page);
    EXPECT_EQ(printers.defaultPrinter(), "A");
    // The next print saves what it finds again.
    attach(first);
    EXPECT_EQ(frame->savedDefaultPrinter(), "A");
    EXPECT_EQ(printers.defaultPrinter(), "Lorvane");
}

TEST_F(PrintTest, WithoutAWorkingPrintMainThePrintVerbIsTried) {
    FakePrintSystem printers({"A", "Lorvane"}, "A");
    // An empty code: no script file at all.
    const std::vector<std::pair<const char*, std::string>> scripts = {
        {"no script", ""},
        {"other case", "proc Print_Main {path} { return 33 }"},
        {"no parameter", "proc print_main {} { return 33 }"},
        {"syntax error", "proc print_main {path} {\n"},
        {"run-time error", "proc print_main {path} { error {no printer} }"},
        {"print verb fails", "proc print_main {path} { printdoc $path }"}};
    const std::string document = sourceFile("说明 书.txt", "t");
    for (const auto& [name, code] : scripts) {
        SCOPED_TRACE(name);
        std::filesystem::remove(programFolder().file("printfile.tcl"));
        if (!code.empty())
            script(code);
        openWindow();
        driver->answerMessageBox(IDOK, "打印失败，可能文件" + document + "不能打印!");
        attach(document);
        EXPECT_EQ(printers.defaultPrinter(), "A");
        closeWindow();
    }
}

TEST_F(PrintTest, WithTheVirtualPrinterDefaultNothingIsSwitchedOrRestored) {
    FakePrintSystem printers({"A", "Lorvane"}, "Lorvane");
    recordingScript();
    openWindow();
    attach(sourceFile("a.doc", "d"));
    EXPECT_EQ(printers.sets, 0);
    ASSERT_TRUE(handover::appendToList(dataDirectory(), pageFile("a.tif")));
    frame->SendMessage(WM_ADDPRINTEDFILES, 0, 0);
    EXPECT_EQ(printers.sets, 0);
    EXPECT_EQ(printers.defaultPrinter(), "Lorvane");
}

TEST(ScriptHostTest, RunsOnlyAListedProcedureWithTheArray) {
    testsupport::TempFolder folder;
    folder.write("ok.tcl", "proc print_main {path} { return \"got $path\" }\nproc none {} {}\n");
    folder.write("bad.tcl", "proc print_main {path} {\n");
    CScriptHost host;
    EXPECT_FALSE(host.LoadScript(vplat::systemPath(folder.file("missing.tcl")).c_str()));
    ASSERT_TRUE(host.LoadScript(vplat::systemPath(folder.file("ok.tcl")).c_str()));
    EXPECT_EQ(host.procedures(), (std::vector<std::string>{"none", "print_main"}));
    CSafeArrayWrapper args;
    ASSERT_TRUE(args.Create(VT_VARIANT, 0, 1));
    VARIANT path;
    path.vt = VT_BSTR;
    path.bstrVal = "Z:\\报 告.doc";
    ASSERT_TRUE(args.PutElement(0, &path));
    EXPECT_FALSE(args.PutElement(1, &path));
    SAFEARRAY* array = args.GetArray();
    VARIANT result;
    ASSERT_TRUE(host.RunProcedure("print_main", &array, &result));
    EXPECT_EQ(result.bstrVal, "got Z:\\报 告.doc");
    EXPECT_FALSE(host.RunProcedure("Print_Main", &array, &result));
    EXPECT_FALSE(host.RunProcedure("none", &array, &result));
    EXPECT_NE(std::string(host.GetErrorString()).find("wrong # args"), std::string::npos);
    EXPECT_FALSE(host.LoadScript(vplat::systemPath(folder.file("bad.tcl")).c_str()));
    EXPECT_TRUE(host.procedures().empty());
    EXPECT_FALSE(host.RunProcedure("print_main", &array, &result));
}

TEST(ScriptHostTest, WithoutAControlEveryCallFails) {
    testsupport::TempFolder folder;
    folder.write("ok.tcl", "proc print_main {path} { return 1 }\n");
    vplat::ScriptControl::setUnavailableForTesting(true);
    CScriptHost host;
    vplat::ScriptControl::setUnavailableForTesting(false);
    EXPECT_FALSE(host.LoadScript(vplat::systemPath(folder.file("ok.tcl")).c_str()));
    EXPECT_FALSE(host.RunProcedure("print_main", nullptr, nullptr));
    EXPECT_STREQ(host.GetErrorString(), "");
}

}  // namespace
}  // namespace composetest
