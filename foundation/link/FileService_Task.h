// One upload or download of the server link, and the transfer block that
// every file-data frame and every transfer return carries.
#pragma once

#include <cstdint>
#include <string>

class FileService_Task {
  public:
    enum Type { Upload = 1, Download = 2 };
    // Lost: it was waiting when the link went; the worker tells its failure.
    enum State { Ready = 1, Waiting = 2, Lost = 3 };

    // Takes the next task id of the process.
    FileService_Task(int invokeId, int type, const char* user, const char* sourceName,
                     const char* localTarget);
    virtual ~FileService_Task() = default;

    // The process-wide counter: the first id is 1; ids are never reused.
    // Any thread.
    static int nextTaskId();

    int invokeId;
    int type;
    int state = Ready;
    int taskId;
    std::string sourceName;   // upload: the local path; download: the name on the server
    std::string localTarget;  // download only
    std::string user;
    int offset = 0;
    int fileLength;  // upload: the size when made; download: -1 until the server says
    // The operating system's path of the local file (the upload's source or
    // the download's target), made once rather than at every chunk.
    std::string localOsPath;
};

// The 2464-byte block, little-endian integers.
namespace TransferBlock {

constexpr int kSize = 2464;
constexpr int kOffUser = 8;
constexpr int kUserSize = 128;
constexpr int kOffFileName = 136;
constexpr int kFileNameSize = 256;
constexpr int kOffTaskId = 392;
constexpr int kOffOffset = 396;
constexpr int kOffLength = 400;
constexpr int kOffFileLength = 404;
constexpr int kOffData = 416;
constexpr int kMaxData = 2048;
constexpr int kRequestSize = kOffData + 1;  // a download request ends after the first data byte

// Fills a block (kSize bytes) from zero: texts cut to fit with their zero,
// never inside a double-byte character; data up to kMaxData bytes. The data
// may already stand in place (data == block + kOffData): it is kept, and only
// what follows it is zeroed.
void fill(uint8_t* block, const char* user, const char* fileName, int taskId, int offset,
          int length, int fileLength, const void* data = nullptr, int dataLen = 0);

// Readers of a received body of bodyLen bytes; a field the body does not
// reach reads as 0 (texts as empty).
int taskId(const uint8_t* body, int bodyLen);
int offset(const uint8_t* body, int bodyLen);
int length(const uint8_t* body, int bodyLen);
int fileLength(const uint8_t* body, int bodyLen);
std::string user(const uint8_t* body, int bodyLen);
std::string fileName(const uint8_t* body, int bodyLen);
// The data bytes that the body holds (0 when it ends before the data).
int dataAvailable(int bodyLen);

}  // namespace TransferBlock
