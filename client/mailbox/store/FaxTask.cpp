// The task records and the consumers' pops of their own kinds.
#include "client/mailbox/store/FaxTask.h"

#include <cstring>

#include "client/shell/Drelo1App.h"
#include "platform/win32/Gbk.h"

// Fills the fixed text fields of the task records and takes records out of the application's queue
// by kind. Each pop hands popTaskIf a test on the record's dynamic type, so several consumers can
// share one queue.
void TaskText::set(const char* text) {
    vplat::gbkCopyCut(text ? text : "", m_text, sizeof m_text);
}

void CFaxReplyTask::setFaxPath(const char* path) {
    if (path)
        m_faxPath.set(path);
}

void CFaxNewTask::setFilePath(const char* path) {
    if (path)
        m_filePath.set(path);
}

bool isComposeTask(const CTask* task) {
    return dynamic_cast<const CFaxNewTask*>(task) || dynamic_cast<const CFaxReplyTask*>(task) ||
           dynamic_cast<const CFaxTransferTask*>(task) || dynamic_cast<const CFaxEditTask*>(task);
}

CTask* popComposeTask(CDrelo1App& app) {
    return app.popTaskIf([](const CTask& task) { return isComposeTask(&task); });
}

CFaxRcvTask* popRcvTask(CDrelo1App& app) {
    // The cast needs no check of its own: the test admits only a CFaxRcvTask, and a null result
    // stays null.
    return static_cast<CFaxRcvTask*>(app.popTaskIf(
        [](const CTask& task) { return dynamic_cast<const CFaxRcvTask*>(&task) != nullptr; }));
}

CFaxMoveTask* popMoveTask(CDrelo1App& app, const char* targetType) {
    // A null type becomes empty text and so matches only records whose targetType is empty.
    const std::string_view wanted = targetType ? targetType : "";
    return static_cast<CFaxMoveTask*>(app.popTaskIf([wanted](const CTask& task) {
        const auto* move = dynamic_cast<const CFaxMoveTask*>(&task);
        return move && vplat::gbkEqualsNoCase(move->targetType, wanted);
    }));
}
