// The script control: code of the one script language here (Tcl) run in an
// interpreter of its own, the procedures it defined listed, and one of them
// run by its exact name with its arguments as separate words, never pasted
// into a script. Texts in and out are GBK; the interpreter takes them as
// cp936. Besides the language's own commands, scripts have "printdoc path":
// the shell's print verb on the file, whose result code it returns (an error
// when the verb fails). Used only on the thread that created it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Variant.h"

struct Tcl_Interp;
struct Tcl_Encoding_;

namespace vplat {

class ScriptControl {
  public:
    // nullptr when no interpreter can be made (the control is missing).
    static std::unique_ptr<ScriptControl> create();
    ~ScriptControl();
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    // "Tcl" is the only language; false for any other.
    bool setLanguage(std::string_view language);
    // The code runs in a fresh interpreter, which replaces the one before.
    // False when it raises an error: then no procedure is left.
    bool addCode(std::string_view gbkCode);
    // The global procedures the code defined, sorted by name.
    const std::vector<std::string>& procedures() const { return m_procedures; }
    // Runs the procedure of that exact name with one word per argument
    // (VT_BSTR texts, VT_I4 numbers, VT_EMPTY ""); *result gets its answer as
    // a text. False when there is no such procedure or the run raises an
    // error (also when the procedure takes other arguments).
    bool run(const std::string& name, const std::vector<VARIANT>& args, VARIANT* result);
    // The last error's message (GBK); "" after a success.
    const std::string& error() const { return m_error; }

    // While set, create() fails, as on a system without the control.
    static void setUnavailableForTesting(bool unavailable);

  private:
    ScriptControl(Tcl_Interp* interp, Tcl_Encoding_* encoding);
    Tcl_Interp* freshInterpreter();
    void listProcedures();
    std::string toGbk(std::string_view utf8) const;
    std::string toUtf8(std::string_view gbk) const;

    Tcl_Interp* m_interp;
    Tcl_Encoding_* m_encoding;
    std::vector<std::string> m_builtIn;  // procedures of a fresh interpreter
    std::vector<std::string> m_procedures;
    std::string m_error;
};

}  // namespace vplat
