/*
 * Follows a document from the attach command to its return as a fax page. The window makes
 * "Lorvane" the default and prints through the script's print_main or, failing that, the print
 * verb. The launcher set up here records the job and puts a page on the hand-over list, and
 * WM_ADDPRINTEDFILES then attaches the page and brings the old default back. The last tests run
 * the script host alone, without a window.
 */
#include "client/mailbox/compose/PrinterRoutines.h"
#include "client/mailbox/compose/SafeArrayWrapper.h"
#include "client/mailbox/compose/ScriptHost.h"
#include "client/shell/HandOver.h"
#include "client/shell/PrivateMessages.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"
#include "tests/client/mailbox/compose/SpoolPrinters.h"

namespace composetest {
namespace {

// Documents printed from the compose window on the print system of the
// test's folders. The print processor's start plays the printer tool: it
// hands a fax page of the job to the client as start-up does.
class PrintTest : public ComposeFixture {
  protected:
    // Starts with "A" as the default and no script file, so a test chooses between the shipped
    // script, one of its own and none.
    void SetUp() override {
        ComposeFixture::SetUp();
        printers = std::make_unique<SpoolPrinters>(std::vector<std::string>{"A", "Lorvane"}, "A");
        std::filesystem::remove(programFolder().file("printfile.tcl"));
        vplat::spool::setProcessorLauncherForTesting(
            [this](const std::string&, const std::string& argument, const std::string&) {
                jobs.push_back(argument);
                // Read at the moment the job starts, since the default may be switched back before
                // the test looks.
                defaultsDuringJobs.push_back(printers->defaultPrinter());
                // The job is already in the list here, so the first page is job1.tif and the
                // second job2.tif. Distinct names keep one page from overwriting another that
                // still waits to be attached.
                const std::string page = pageFile("job" + std::to_string(jobs.size()) + ".tif");
                returned.push_back(page);
                return handover::appendToList(dataDirectory(), page);
            });
    }
    // The printers go last, after the base has finished. Their destructor also clears the
    // launcher, which holds this fixture's pointer and must not be called once the fixture is
    // gone.
    void TearDown() override {
        std::filesystem::remove(programFolder().file("printfile.tcl"));
        ComposeFixture::TearDown();
        printers.reset();
    }
    // The script the program ships.
    void shippedScript() {
        std::filesystem::copy_file(vplat::osPath(GetModuleDirectory() + "printfile.tcl"),
                                   programFolder().file("printfile.tcl"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void script(const std::string& code) { programFolder().write("printfile.tcl", code); }
    // The dialog's answer is queued first, because the command opens the dialog.
    void attach(const std::string& path) {
        driver->answerFileDialog({path});
        command(ID_SENDFAX_ADD_ATTACH);
    }
    // SendMessage returns only when the window has handled the message. The pump then lets posted
    // follow-up messages run before the test looks at the bar.
    void handOver() {
        EXPECT_EQ(frame->SendMessage(WM_ADDPRINTEDFILES, 0, 0), 1);
        driver->pump();
    }

    std::unique_ptr<SpoolPrinters> printers;
    std::vector<std::string> jobs;
    std::vector<std::string> defaultsDuringJobs;
    std::vector<std::string> returned;
};

TEST_F(PrintTest, PrintedDocumentsComeBackAttachedAndTheFirstDefaultReturns) {
    shippedScript();
    openWindow();
    const std::string first = sourceFile("文件 夹/说明 一.txt", "第一行\r\n\t第二行\r\n");
    const std::string second = sourceFile("表 二.txt", "");
    attach(first);
    // The job carries the document's path byte for byte, on the virtual
    // printer made the default.
    ASSERT_EQ(jobs, std::vector<std::string>{"Lorvane*" + first});
    EXPECT_EQ(printers->defaultPrinter(), "Lorvane");
    // A second print before the first file returns keeps "A" to restore.
    attach(second);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1], "Lorvane*" + second);
    EXPECT_EQ(defaultsDuringJobs, (std::vector<std::string>{"Lorvane", "Lorvane"}));
    // Printing alone attaches nothing; the pages wait on the list until the window is told of
    // them.
    EXPECT_EQ(bar().getFileCount(), 0);
    handOver();
    const std::vector<AttachEntry> files = bar().GetAttachFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, returned[0]);
    EXPECT_EQ(files[1].path, returned[1]);
    EXPECT_EQ(printers->defaultPrinter(), "A");
    // The next print saves the default it finds again.
    attach(first);
    // After the restore the saved name is taken afresh, which a third print shows: it must find
    // "A" again, not "Lorvane".
    EXPECT_EQ(frame->savedDefaultPrinter(), "A");
    handOver();
    EXPECT_EQ(printers->defaultPrinter(), "A");
    // Two pages from the first hand-over and one from the second.
    EXPECT_EQ(bar().getFileCount(), 3);
}

// Each script fails in its own way: missing, procedure name in another case, wrong parameter
// count, unparsable, or raising an error. All must end in the same single job that a working
// script gives.
TEST_F(PrintTest, WithoutAWorkingPrintMainThePrintVerbPrints) {
    // An empty code: no script file at all.
    const std::vector<std::pair<const char*, std::string>> scripts = {
        {"no script", ""},
        {"other case", "proc Print_Main {path} { return 33 }"},
        {"no parameter", "proc print_main {} { return 33 }"},
        {"syntax error", "proc print_main {path} {\n"},
        {"run-time error", "proc print_main {path} { error {no printer} }"}};
    const std::string document = sourceFile("说明 书.txt", "text");
    for (const auto& [name, code] : scripts) {
        SCOPED_TRACE(name);
        if (!code.empty())
            script(code);
        // The whole list is compared below, so the jobs of the case before must go.
        jobs.clear();
        openWindow();
        attach(document);
        EXPECT_EQ(jobs, std::vector<std::string>{"Lorvane*" + document});
        handOver();
        EXPECT_EQ(bar().getFileCount(), 1);
        EXPECT_EQ(printers->defaultPrinter(), "A");
        // A new window for each case starts with no attachments, so the count of 1 holds every
        // time. Removing the script keeps one case's code from reaching the next.
        closeWindow();
        std::filesystem::remove(programFolder().file("printfile.tcl"));
    }
}

// With no job there is no page and so no hand-over to trigger the restore. The default must
// therefore be "A" again as soon as the attach command has failed.
TEST_F(PrintTest, ADocumentNeitherCanPrintRestoresTheDefault) {
    shippedScript();
    openWindow();
    for (const char* name : {"报告 一.doc", "坏.tiff"}) {
        SCOPED_TRACE(name);
        const std::string document = sourceFile(name, "not printable");
        // The expected text names the document by its full path.
        driver->answerMessageBox(IDOK, "打印失败，可能文件" + document + "不能打印!");
        attach(document);
        EXPECT_TRUE(jobs.empty());
        EXPECT_EQ(printers->defaultPrinter(), "A");
    }
}

TEST_F(PrintTest, WithTheVirtualPrinterDefaultNothingIsSwitchedOrRestored) {
    // Done before the window opens, so the print finds the virtual printer already in place.
    ASSERT_TRUE(SetDefaultPrinterA("Lorvane"));
    shippedScript();
    openWindow();
    attach(sourceFile("a.txt", "a"));
    ASSERT_EQ(jobs.size(), 1u);
    // The saved name is the virtual printer itself, so the default reads "Lorvane" before and
    // after the hand-over.
    EXPECT_EQ(frame->savedDefaultPrinter(), "Lorvane");
    handOver();
    EXPECT_EQ(printers->defaultPrinter(), "Lorvane");
    EXPECT_EQ(bar().getFileCount(), 1);
}

TEST(ScriptHostTest, RunsOnlyAListedProcedureWithTheArray) {
    testsupport::TempFolder folder;
    folder.write("ok.tcl", "proc print_main {path} { return \"got $path\" }\nproc none {} {}\n");
    folder.write("bad.tcl", "proc print_main {path} {\n");
    CScriptHost host;
    EXPECT_FALSE(host.LoadScript(vplat::systemPath(folder.file("missing.tcl")).c_str()));
    ASSERT_TRUE(host.LoadScript(vplat::systemPath(folder.file("ok.tcl")).c_str()));
    // "none" comes first although the script defines print_main before it, so the list does not
    // follow the order of definition.
    EXPECT_EQ(host.procedures(), (std::vector<std::string>{"none", "print_main"}));
    CSafeArrayWrapper args;
    // Lower bound 0 and one element: index 0 is accepted below and index 1 refused.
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
    // Procedure names are matched by case, as Tcl does.
    EXPECT_FALSE(host.RunProcedure("Print_Main", &array, &result));
    // The procedure is listed but takes no parameter, while the array passes one. Tcl's "wrong #
    // args" message must reach GetErrorString.
    EXPECT_FALSE(host.RunProcedure("none", &array, &result));
    EXPECT_NE(std::string(host.GetErrorString()).find("wrong # args"), std::string::npos);
    // A failed load also drops the procedures of the script before it, so print_main can no longer
    // be run.
    EXPECT_FALSE(host.LoadScript(vplat::systemPath(folder.file("bad.tcl")).c_str()));
    EXPECT_TRUE(host.procedures().empty());
    EXPECT_FALSE(host.RunProcedure("print_main", &array, &result));
}

TEST(ScriptHostTest, WithoutAControlEveryCallFails) {
    testsupport::TempFolder folder;
    folder.write("ok.tcl", "proc print_main {path} { return 1 }\n");
    // The control is unavailable only while the host is constructed. It is back before LoadScript,
    // so the failures below show that the host does not try again later.
    vplat::ScriptControl::setUnavailableForTesting(true);
    CScriptHost host;
    vplat::ScriptControl::setUnavailableForTesting(false);
    EXPECT_FALSE(host.LoadScript(vplat::systemPath(folder.file("ok.tcl")).c_str()));
    EXPECT_FALSE(host.RunProcedure("print_main", nullptr, nullptr));
    EXPECT_STREQ(host.GetErrorString(), "");
}

}  // namespace
}  // namespace composetest
