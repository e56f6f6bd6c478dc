// File transfer on the link: one task step per worker turn, and the server's
// returns. Task state changes under the transfer lock; file reads, sends and
// the events happen after it is released.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentFrame.h"
#include "foundation/link/Client.h"
#include "foundation/link/FileService_Task.h"
#include "platform/win32/Paths.h"

namespace {

MCP::Event* transferEvent(const char* name, const FileService_Task& t, bool progress) {
    MCP::Event* e = new (std::nothrow) MCP::Event;
    if (!e)
        return nullptr;
    e->setString("event", name);
    e->setString("filename", t.sourceName.c_str());
    e->setInt("taskid", t.taskId);
    if (progress) {
        e->setInt("length", t.fileLength);
        e->setInt("offset", t.offset);
    }
    e->setInt("invokeid", t.invokeId);
    return e;
}

const char* failedName(const FileService_Task& t) {
    return t.type == FileService_Task::Upload ? "upload-failed" : "download-failed";
}

// Up to max bytes of the file at offset; 0 when nothing can be read.
int readChunk(const std::string& osPath, int offset, uint8_t* out, int max) {
    const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int got = 0;
    while (got < max) {
        const ssize_t n = ::pread(fd, out + got, static_cast<size_t>(max - got), offset + got);
        if (n <= 0)
            break;
        got += static_cast<int>(n);
    }
    ::close(fd);
    return got;
}

// Writes len bytes at offset; the bytes written. A write at offset 0 starts
// the file afresh, so a left-over longer file never keeps its tail.
int writeChunk(const std::string& osPath, int offset, const uint8_t* data, int len) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (offset == 0 ? O_TRUNC : 0);
    const int fd = ::open(osPath.c_str(), flags, 0644);
    if (fd < 0)
        return 0;
    int put = 0;
    while (put < len) {
        const ssize_t n = ::pwrite(fd, data + put, static_cast<size_t>(len - put), offset + put);
        if (n <= 0)
            break;
        put += static_cast<int>(n);
    }
    ::close(fd);
    return put;
}

}  // namespace

struct Client::Outgoing {
    MCP::Event* event;
    Fire how;
};

void Client::sendOutgoing(Outgoing& o) {
    if (!o.event)
        return;
    fireEvent(o.event, o.how);
    MCP::Event::destroy(o.event);
    o.event = nullptr;
}

void Client::sendOutgoing(std::vector<Outgoing>& events) {
    for (Outgoing& o : events) sendOutgoing(o);
    events.clear();
}

// --- Tasks

int Client::upLoadFile(int invokeId, const char* user, const char* localPath) {
    FileService_Task* task = new (std::nothrow)
        FileService_Task(invokeId, FileService_Task::Upload, user, localPath, nullptr);
    if (!task)
        return 0;
    cpLog(LOG_INFO, "FileName=<%s>", task->sourceName.c_str());
    const std::string& os = task->localOsPath;
    struct stat st {};
    if (::stat(os.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        cpLog(LOG_INFO, "FileName<%s> Not Found", task->sourceName.c_str());
        delete task;
        return 0;
    }
    const int fd = ::open(os.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        delete task;
        return 0;
    }
    ::close(fd);
    task->fileLength = static_cast<int>(std::min<off_t>(st.st_size, INT_MAX));
    const int id = task->taskId;
    VLock lock(m_taskMutex);
    m_tasks.push_back(task);
    return id;
}

int Client::downLoadFile(int invokeId, const char* user, const char* remoteName,
                         const char* localTarget) {
    FileService_Task* task = new (std::nothrow)
        FileService_Task(invokeId, FileService_Task::Download, user, remoteName, localTarget);
    if (!task)
        return 0;
    const int id = task->taskId;
    VLock lock(m_taskMutex);
    m_tasks.push_back(task);
    return id;
}

bool Client::removeTask(int taskId) {
    return deleteTask(taskId);
}

bool Client::deleteTask(int taskId) {
    VLock lock(m_taskMutex);
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if ((*it)->taskId == taskId) {
            delete *it;
            m_tasks.erase(it);
            return true;
        }
    }
    return false;
}

FileService_Task* Client::findTask(int taskId) {
    VLock lock(m_taskMutex);
    for (FileService_Task* t : m_tasks)
        if (t->taskId == taskId)
            return t;
    return nullptr;
}

void Client::setTransferIoHookForTesting(std::function<void()> hook) {
    VLock lock(m_taskMutex);
    m_transferIoHook = std::move(hook);
}

size_t Client::taskCountForTesting() {
    VLock lock(m_taskMutex);
    return m_tasks.size();
}

// --- The step of one turn

// A copy of what the step needs, so that the file read and the send run
// without the transfer lock: a slow disk or a peer that stops reading never
// holds up the threads that add or remove tasks.
struct Client::StepWork {
    int taskId;
    int type;
    int offset;
    int fileLength;
    std::string user, sourceName, localOsPath;
    std::function<void()> hook;
    Outgoing ending{nullptr, Fire::Receive};  // a task that ended at once
    bool sent = false;
    int length = 0;  // of the chunk sent
};

// Under the lock: the first task either ends (its success event is made),
// waits, or gives its step to do. True when there is a step to do.
bool Client::takeStep(StepWork& w) {
    VLock lock(m_taskMutex);
    if (m_tasks.empty())
        return false;
    // The task moves to the end of the list (its node is kept) or is dropped.
    FileService_Task* t = m_tasks.front();
    const auto toEnd = [this] { m_tasks.splice(m_tasks.end(), m_tasks, m_tasks.begin()); };
    if (t->state != FileService_Task::Ready) {
        toEnd();  // waits for its return
        return false;
    }
    const bool uploaded = t->type == FileService_Task::Upload && t->offset >= t->fileLength;
    const bool downloaded =
        t->type == FileService_Task::Download && t->fileLength != -1 && t->offset >= t->fileLength;
    if (uploaded || downloaded) {
        if (uploaded)
            cpLog(LOG_INFO, "fireFileUploadEnd");
        w.ending = {transferEvent(uploaded ? "upload-success" : "download-success", *t, false),
                    Fire::Receive};
        m_tasks.pop_front();
        delete t;
        return false;
    }
    toEnd();
    w.taskId = t->taskId;
    w.type = t->type;
    w.offset = t->offset;
    w.fileLength = t->fileLength;
    w.user = t->user;
    w.sourceName = t->sourceName;
    w.localOsPath = t->localOsPath;
    w.hook = m_transferIoHook;
    return true;
}

// Under the lock again: the task, when it is still listed, waits for the
// server's return; its progress event is made.
void Client::finishStep(StepWork& w, uint64_t generation) {
    VLock lock(m_taskMutex);
    const auto it = std::find_if(m_tasks.begin(), m_tasks.end(),
                                 [&](FileService_Task* t) { return t->taskId == w.taskId; });
    if (it == m_tasks.end())
        return;  // removed meanwhile: nothing more to tell
    FileService_Task* t = *it;
    if (t->type == FileService_Task::Upload) {
        t->offset = w.offset + w.length;
        cpLog(LOG_INFO, "handleUpload ,send Data Ok");
    }
    t->state = FileService_Task::Waiting;
    if (m_generation != generation) {
        // The link went between the send and now, after its waiting
        // transfers were ended: this one's return cannot come either.
        t->state = FileService_Task::Lost;
        m_lostTransfers = true;
    }
    const bool upload = t->type == FileService_Task::Upload;
    w.ending = {transferEvent(upload ? "upload-process" : "download-process", *t, true),
                Fire::Process};
}

void Client::transferStep() {
    StepWork w;
    if (!takeStep(w)) {
        sendOutgoing(w.ending);
        return;
    }
    if (w.hook)
        w.hook();
    // The block is built in the frame, and the chunk read into the block: no
    // copies on the way to the socket.
    Wire wire;
    uint8_t* block = wire.frame() + AgentFrame::kHeaderSize;
    const uint16_t sid = m_sessionId;
    int len = 0;
    if (w.type == FileService_Task::Upload) {
        uint8_t* data = block + TransferBlock::kOffData;
        w.length = readChunk(w.localOsPath, w.offset, data, TransferBlock::kMaxData);
        if (w.length <= 0)
            return;
        TransferBlock::fill(block, w.user.c_str(), w.sourceName.c_str(), w.taskId, w.offset,
                            w.length, w.fileLength, data, w.length);
        cpLog(LOG_INFO, "handleUpLoad FileName=<%s> Offset=<%d> Len=<%d> FileLen=<%d>",
              w.sourceName.c_str(), w.offset, w.length, w.fileLength);
        len = AgentFrame::build(wire.frame(), sid, sid, AgentFrame::TypeFile,
                                AgentFrame::FileUpload, 0, block, TransferBlock::kSize);
    } else {
        TransferBlock::fill(block, w.user.c_str(), w.sourceName.c_str(), w.taskId, w.offset,
                            TransferBlock::kMaxData, w.fileLength);
        cpLog(LOG_INFO, "handleDownLoad fileName=<%s> Offset=<%d> Len=<%d> FileLen=<%d>",
              w.sourceName.c_str(), w.offset, TransferBlock::kMaxData, w.fileLength);
        len = AgentFrame::build(wire.frame(), sid, sid, AgentFrame::TypeFile,
                                AgentFrame::FileDownload, 0, block, TransferBlock::kRequestSize);
    }
    uint64_t generation = 0;
    const SendResult r = trySend(wire, len, &generation);
    if (r == SendResult::Sent) {
        finishStep(w, generation);
        sendOutgoing(w.ending);
    } else if (r == SendResult::Broken) {
        connectionLost(generation);
    }
}

// --- Returns from the server

void Client::handleTransferReturn(const uint8_t* frame, int length) {
    const uint8_t* body = frame + AgentFrame::kHeaderSize;
    const int bodyLen = std::max(0, length - AgentFrame::kHeaderSize);
    const int subtype = AgentFrame::subtype(frame);
    const int retCode = AgentFrame::retCode(frame);
    const int id = TransferBlock::taskId(body, bodyLen);
    Outgoing event{nullptr, Fire::Receive};
    {
        VLock lock(m_taskMutex);
        int wanted;
        if (subtype == AgentFrame::FileUploadReturn) {
            cpLog(LOG_INFO, "upLoadFile Return  , RetCode=<%d>", retCode);
            wanted = FileService_Task::Upload;
        } else if (subtype == AgentFrame::FileDownloadReturn) {
            cpLog(LOG_INFO, "downLoadFile Return  , RetCode=<%d>", retCode);
            wanted = FileService_Task::Download;
        } else {
            return;
        }
        auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [&](FileService_Task* t) {
            return t->taskId == id && t->type == wanted;
        });
        if (it == m_tasks.end())
            return;  // not ours (or no longer): ignored
        FileService_Task* t = *it;
        bool failed = retCode == 0;
        if (!failed && wanted == FileService_Task::Upload) {
            // The server's count of bytes received, within the file.
            t->offset = std::clamp(TransferBlock::offset(body, bodyLen), 0, t->fileLength);
            t->state = FileService_Task::Ready;
        } else if (!failed) {
            const int len = TransferBlock::length(body, bodyLen);
            const int fileLength = TransferBlock::fileLength(body, bodyLen);
            if (len < 0 || fileLength < -1) {
                cpLog(LOG_ERR, "downLoadFile Return TaskId=<%d>, bad Len=<%d> FileLen=<%d>", id,
                      len, fileLength);
                failed = true;
            } else {
                t->fileLength = fileLength;
                // No more than the frame carries and the file still lacks.
                int n = std::min(len, TransferBlock::dataAvailable(bodyLen));
                if (fileLength >= 0)
                    n = std::min(n, std::max(0, fileLength - t->offset));
                const int written =
                    writeChunk(t->localOsPath, t->offset, body + TransferBlock::kOffData, n);
                t->offset += written;
                t->state = FileService_Task::Ready;
            }
        }
        if (failed) {
            event = {transferEvent(failedName(*t), *t, false), Fire::Receive};
            m_tasks.erase(it);
            delete t;
        }
    }
    sendOutgoing(event);
}

void Client::endWaitingTransfers() {
    bool workerTells;
    {
        VLock lock(m_taskMutex);
        for (FileService_Task* t : m_tasks) {
            if (t->state == FileService_Task::Waiting)
                t->state = FileService_Task::Lost;
        }
        workerTells = m_workerReports && threadId() != VThread::selfId();
        m_lostTransfers = true;
    }
    if (!workerTells)
        reportLostTransfers();
}

void Client::reportLostTransfers() {
    if (!m_lostTransfers.exchange(false))
        return;
    std::vector<Outgoing> events;
    {
        VLock lock(m_taskMutex);
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            FileService_Task* t = *it;
            if (t->state != FileService_Task::Lost) {
                ++it;
                continue;
            }
            // Its return can no longer come: the dialog waiting for it hears
            // the failure instead of waiting for ever.
            cpLog(LOG_INFO, "TaskId=<%d> ended, the link is lost", t->taskId);
            events.push_back({transferEvent(failedName(*t), *t, false), Fire::Receive});
            it = m_tasks.erase(it);
            delete t;
        }
    }
    sendOutgoing(events);
}
