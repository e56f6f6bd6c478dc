// The compose window's script host: one script control with a script file
// loaded, the names of the procedures it defines, and one of them run by
// name with an argument array. No operation shows a message: failures are
// false results. Window thread only (the control belongs to the thread that
// made the host).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/script/ScriptControl.h"

class CScriptHost {
  public:
    CScriptHost();
    ~CScriptHost();
    CScriptHost(const CScriptHost&) = delete;
    CScriptHost& operator=(const CScriptHost&) = delete;

    // True when the file was read and its code loaded; a file whose code
    // raises an error leaves no procedure.
    bool LoadScript(const char* path);
    // True when the procedure of exactly that name (case counts) ran with
    // the arguments; *result gets its answer.
    bool RunProcedure(const char* name, SAFEARRAY** args, VARIANT* result);
    // The control's last error, valid until the next call.
    const char* GetErrorString();
    const std::vector<std::string>& procedures() const { return m_procedures; }

  private:
    void CreateScriptControl();
    void RefreshProcedures();
    bool FindProcedure(const char* name) const;

    std::unique_ptr<vplat::ScriptControl> m_control;  // null: no control
    std::vector<std::string> m_procedures;
    char m_language[41] = "Tcl";
    char m_error[257] = {};
};
