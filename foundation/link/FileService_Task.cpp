/*
 * Makes transfer tasks and packs or reads the fixed block that carries them over the link. A task
 * gets its id and resolves its local path once, at construction. Going out, fill zeroes the block
 * around the data, then writes texts and integers at their offsets. Coming in, the readers check
 * each field against the body's real length, so a short body yields zeros or empty texts.
 */
#include "foundation/link/FileService_Task.h"

#include <algorithm>
#include <cstring>

#include "foundation/core/VMutex.h"
#include "foundation/link/AgentFrame.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace {

VMutex g_taskIdMutex;
int g_lastTaskId = 0;

void putText(uint8_t* field, int size, const char* text) {
    if (!text)
        return;
    // One byte less than the field, so that the zero fill left there ends the text: of a 200-byte
    // user name at most 127 bytes go into the 128-byte field.
    const size_t n = vplat::gbkSafeCut(text, static_cast<size_t>(size - 1));
    std::memcpy(field, text, n);
}

// All four bytes must be there: the task id at 392 is read from a body of 396 bytes, but is 0 for
// one of 395.
int readInt(const uint8_t* body, int bodyLen, int off) {
    return bodyLen >= off + 4 ? AgentFrame::readI32(body + off) : 0;
}

std::string readText(const uint8_t* body, int bodyLen, int off, int size) {
    if (bodyLen <= off)
        return {};
    const int room = std::min(size, bodyLen - off);
    const char* p = reinterpret_cast<const char*>(body + off);
    return std::string(p, strnlen(p, static_cast<size_t>(room)));
}

}  // namespace

// Members are initialised in the order the class declares them: localOsPath must stay declared
// after type, sourceName and localTarget, which it is made from.
FileService_Task::FileService_Task(int invokeId_, int type_, const char* user_,
                                   const char* sourceName_, const char* localTarget_)
    : invokeId(invokeId_),
      type(type_),
      taskId(nextTaskId()),
      sourceName(sourceName_ ? sourceName_ : ""),
      localTarget(localTarget_ ? localTarget_ : ""),
      user(user_ ? user_ : ""),
      fileLength(-1),
      localOsPath(vplat::osPath(type == Upload ? sourceName : localTarget)) {}

int FileService_Task::nextTaskId() {
    VLock lock(g_taskIdMutex);
    return ++g_lastTaskId;
}

namespace TransferBlock {

void fill(uint8_t* block, const char* user, const char* fileName, int taskId_, int offset_,
          int length_, int fileLength_, const void* data, int dataLen) {
    if (!data || dataLen < 0)
        dataLen = 0;
    dataLen = std::min(dataLen, kMaxData);
    std::memset(block, 0, kOffData);
    std::memset(block + kOffData + dataLen, 0, static_cast<size_t>(kSize - kOffData - dataLen));
    putText(block + kOffUser, kUserSize, user);
    putText(block + kOffFileName, kFileNameSize, fileName);
    AgentFrame::writeI32(block + kOffTaskId, taskId_);
    AgentFrame::writeI32(block + kOffOffset, offset_);
    AgentFrame::writeI32(block + kOffLength, length_);
    AgentFrame::writeI32(block + kOffFileLength, fileLength_);
    // memcpy must not get overlapping ranges, so data already in place is left alone.
    if (dataLen > 0 && data != block + kOffData)
        std::memcpy(block + kOffData, data, static_cast<size_t>(dataLen));
}

int taskId(const uint8_t* body, int bodyLen) {
    return readInt(body, bodyLen, kOffTaskId);
}

int offset(const uint8_t* body, int bodyLen) {
    return readInt(body, bodyLen, kOffOffset);
}

int length(const uint8_t* body, int bodyLen) {
    return readInt(body, bodyLen, kOffLength);
}

int fileLength(const uint8_t* body, int bodyLen) {
    return readInt(body, bodyLen, kOffFileLength);
}

std::string user(const uint8_t* body, int bodyLen) {
    return readText(body, bodyLen, kOffUser, kUserSize);
}

std::string fileName(const uint8_t* body, int bodyLen) {
    return readText(body, bodyLen, kOffFileName, kFileNameSize);
}

int dataAvailable(int bodyLen) {
    // A body of 417 bytes holds 1 data byte; one longer than the block still counts as 2048.
    return std::clamp(bodyLen - kOffData, 0, kMaxData);
}

}  // namespace TransferBlock
