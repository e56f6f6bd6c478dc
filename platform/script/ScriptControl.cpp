/*
 * Runs Tcl code in an interpreter owned by a control object and lets callers invoke the procedures
 * that code defined. create() records which procedures a bare interpreter has; addCode() swaps in
 * a new interpreter, evaluates the text and keeps the names absent from that record; run() accepts
 * just those names. Code, arguments and answers are converted between cp936 and Tcl's UTF-8 on the
 * way. A per-thread count of live controls decides when Tcl's thread data is released.
 */
#include "platform/script/ScriptControl.h"

#include <tcl.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/shell/Shell.h"
#include "platform/user/User.h"

namespace vplat {
namespace {

std::atomic<bool> g_unavailable{false};
// Controls alive on this thread: Tcl's data of the thread goes with the last
// one, so that a window thread that ends leaves none behind.
thread_local int t_controls = 0;

// Tcl finds its encodings once per process.
void initTcl() {
    static std::once_flag once;
    std::call_once(once, [] { Tcl_FindExecutable(nullptr); });
}

// Copies by length before freeing, because the value pointer belongs to the DString; both
// conversion directions leave their clean-up to this call.
std::string dstring(Tcl_DString* ds) {
    std::string out(Tcl_DStringValue(ds), static_cast<size_t>(Tcl_DStringLength(ds)));
    Tcl_DStringFree(ds);
    return out;
}

std::string utf8ToCp936(Tcl_Encoding encoding, std::string_view utf8) {
    Tcl_DString ds;
    Tcl_UtfToExternalDString(encoding, utf8.data(), static_cast<int>(utf8.size()), &ds);
    return dstring(&ds);
}

// printdoc path: the print verb on the file; its result code, or an error.
int printDocCommand(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "path");
        return TCL_ERROR;
    }
    int length = 0;
    const char* utf8 = Tcl_GetStringFromObj(objv[1], &length);
    const std::string path =
        utf8ToCp936(static_cast<Tcl_Encoding>(data), std::string_view(utf8, length));
    const auto code = static_cast<int>(reinterpret_cast<intptr_t>(
        ShellExecuteA(nullptr, "print", path.c_str(), nullptr, nullptr, SW_HIDE)));
    // The number is set before the text is appended, so a failing code of 2 gives the message "2 :
    // the file cannot be printed", while a code above 32 is returned alone.
    Tcl_SetObjResult(interp, Tcl_NewIntObj(code));
    if (code > 32)
        return TCL_OK;
    Tcl_AppendResult(interp, " : the file cannot be printed", nullptr);
    return TCL_ERROR;
}

// The names come back sorted, which the binary search in listProcedures() depends on; a failed
// query gives an empty list.
std::vector<std::string> globalProcedures(Tcl_Interp* interp) {
    std::vector<std::string> names;
    if (Tcl_Eval(interp, "info procs ::*") != TCL_OK)
        return names;
    // The list belongs to the interpreter and items points into it, so the names are copied out
    // before the result is reset.
    Tcl_Obj* list = Tcl_GetObjResult(interp);
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(interp, list, &count, &items) != TCL_OK)
        return names;
    for (int i = 0; i < count; ++i) {
        std::string name = Tcl_GetString(items[i]);
        if (name.rfind("::", 0) == 0)
            name.erase(0, 2);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    Tcl_ResetResult(interp);
    return names;
}

}  // namespace

std::unique_ptr<ScriptControl> ScriptControl::create() {
    if (g_unavailable.load())
        return nullptr;
    initTcl();
    Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "cp936");
    if (!encoding)
        return nullptr;
    // From here the control owns the encoding, so the early return below frees it through the
    // destructor, which skips the null interpreter.
    std::unique_ptr<ScriptControl> control(new ScriptControl(nullptr, encoding));
    control->m_interp = control->freshInterpreter();
    if (!control->m_interp)
        return nullptr;
    control->m_builtIn = globalProcedures(control->m_interp);
    return control;
}

ScriptControl::ScriptControl(Tcl_Interp* interp, Tcl_Encoding_* encoding)
    : m_interp(interp), m_encoding(encoding) {
    ++t_controls;
}

// The interpreter goes before the encoding, since its printdoc command holds the encoding as
// client data; the thread's Tcl data must go after both.
ScriptControl::~ScriptControl() {
    if (m_interp)
        Tcl_DeleteInterp(m_interp);
    Tcl_FreeEncoding(m_encoding);
    if (--t_controls == 0)
        Tcl_FinalizeThread();
}

Tcl_Interp* ScriptControl::freshInterpreter() {
    Tcl_Interp* interp = Tcl_CreateInterp();
    if (interp)
        Tcl_CreateObjCommand(interp, "printdoc", printDocCommand, m_encoding, nullptr);
    return interp;
}

bool ScriptControl::setLanguage(std::string_view language) {
    return language == "Tcl";
}

bool ScriptControl::addCode(std::string_view gbkCode) {
    Tcl_Interp* interp = freshInterpreter();
    if (!interp)
        return false;
    // The old interpreter is dropped once its successor exists, so a failed creation above leaves
    // the earlier code and its procedures usable.
    Tcl_DeleteInterp(m_interp);
    m_interp = interp;
    m_procedures.clear();
    const std::string code = toUtf8(gbkCode);
    if (Tcl_EvalEx(m_interp, code.data(), static_cast<int>(code.size()), TCL_EVAL_GLOBAL) !=
        TCL_OK) {
        // The message is copied out first, because Tcl's result string dies with the interpreter.
        m_error = toGbk(Tcl_GetStringResult(m_interp));
        // Whatever the code defined before its error goes with it.
        Tcl_DeleteInterp(m_interp);
        m_interp = freshInterpreter();
        return false;
    }
    m_error.clear();
    listProcedures();
    return true;
}

// Appends to a list that addCode() has emptied. A procedure redefined under a name in m_builtIn is
// not listed, so run() refuses it.
void ScriptControl::listProcedures() {
    for (const std::string& name : globalProcedures(m_interp))
        if (!std::binary_search(m_builtIn.begin(), m_builtIn.end(), name))
            m_procedures.push_back(name);
}

bool ScriptControl::run(const std::string& name, const std::vector<VARIANT>& args,
                        VARIANT* result) {
    if (!m_interp ||
        std::find(m_procedures.begin(), m_procedures.end(), name) == m_procedures.end()) {
        m_error = "no procedure " + name;
        return false;
    }
    // The procedure by its global name, so that no command of a namespace
    // or of another name is reached.
    std::vector<Tcl_Obj*> words;
    const std::string command = "::" + toUtf8(name);
    words.push_back(Tcl_NewStringObj(command.data(), static_cast<int>(command.size())));
    for (const VARIANT& arg : args) {
        if (arg.vt == VT_I4) {
            words.push_back(Tcl_NewIntObj(arg.lVal));
        } else {
            // VT_EMPTY and any type other than VT_I4 and VT_BSTR become an empty word, so the
            // argument count still matches.
            const std::string text = arg.vt == VT_BSTR ? toUtf8(arg.bstrVal) : std::string();
            words.push_back(Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
        }
    }
    // New Tcl objects start with no references; holding one on each keeps the words alive during
    // the call, and the matching decrement releases them.
    for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
    const int code =
        Tcl_EvalObjv(m_interp, static_cast<int>(words.size()), words.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
    // Copied before the reset clears it; the same text serves as the answer or, on failure, as the
    // error message.
    const std::string answer = toGbk(Tcl_GetStringResult(m_interp));
    Tcl_ResetResult(m_interp);
    if (code != TCL_OK && code != TCL_RETURN) {
        m_error = answer;
        return false;
    }
    m_error.clear();
    if (result) {
        *result = VARIANT{};
        result->vt = VT_BSTR;
        result->bstrVal = answer;
    }
    return true;
}

std::string ScriptControl::toGbk(std::string_view utf8) const {
    return utf8ToCp936(m_encoding, utf8);
}

std::string ScriptControl::toUtf8(std::string_view gbk) const {
    Tcl_DString ds;
    Tcl_ExternalToUtfDString(m_encoding, gbk.data(), static_cast<int>(gbk.size()), &ds);
    return dstring(&ds);
}

void ScriptControl::setUnavailableForTesting(bool unavailable) {
    g_unavailable.store(unavailable);
}

}  // namespace vplat
