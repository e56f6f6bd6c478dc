/*
 * Runs procedures of a script file through a script control that may be absent: the constructor
 * tries to make one, and the later calls test the pointer and give false without it. LoadScript
 * copies the control's procedure names into a list, and RunProcedure looks a name up there before
 * calling the control, so a script has to be loaded first.
 */
#include "client/mailbox/compose/ScriptHost.h"

#include <algorithm>
#include <vector>

#include "foundation/core/Log.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Handles.h"

CScriptHost::CScriptHost() {
    CreateScriptControl();
}

CScriptHost::~CScriptHost() = default;

void CScriptHost::CreateScriptControl() {
    m_control = vplat::ScriptControl::create();
    // A control that refuses the language is dropped, so the other methods have only a null
    // pointer to test for.
    if (m_control && !m_control->setLanguage(m_language))
        m_control.reset();
    if (!m_control)
        cpLog(LOG_WARNING, "no script control");
}

bool CScriptHost::LoadScript(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool loaded = false;
    const DWORD size = GetFileSize(file, nullptr);
    if (size != INVALID_FILE_SIZE) {
        // The file's bytes as they are, with a terminating zero.
        std::vector<char> code(static_cast<size_t>(size) + 1, 0);
        DWORD read = 0;
        // A short read counts as a failure, and then the procedure list stays as it was.
        if (ReadFile(file, code.data(), size, &read, nullptr) && read == size && m_control) {
            loaded = m_control->addCode(std::string_view(code.data(), size));
            // Done even when addCode fails, so that no names from before the load remain listed
            // unless the control still reports them.
            RefreshProcedures();
        }
    }
    CloseHandle(file);
    return loaded;
}

void CScriptHost::RefreshProcedures() {
    m_procedures.clear();
    if (m_control)
        m_procedures = m_control->procedures();
}

bool CScriptHost::FindProcedure(const char* name) const {
    return name && std::find(m_procedures.begin(), m_procedures.end(), name) != m_procedures.end();
}

bool CScriptHost::RunProcedure(const char* name, SAFEARRAY** args, VARIANT* result) {
    if (!m_control || !FindProcedure(name))
        return false;
    std::vector<VARIANT> words;
    if (args && *args)
        words = (*args)->elements;
    VARIANT answer;
    if (!m_control->run(name, words, &answer))
        return false;
    // The caller's result is written only after a successful run; null means the answer is not
    // wanted.
    if (result)
        *result = answer;
    return true;
}

const char* CScriptHost::GetErrorString() {
    m_error[0] = 0;
    if (m_control)
        vplat::gbkCopyCut(m_control->error(), m_error, sizeof m_error);
    return m_error;
}
