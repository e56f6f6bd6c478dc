// Spool files written through the kernel layer's file calls, so that each
// write, flush and the rename is a file step a test can fail.
#include "platform/spool/SpoolJob.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/spool/Utf16.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/FileUtil.h"
#include "platform/win32/Files.h"
#include "platform/win32/LastError.h"

namespace vplat::spool {

namespace {

// Overwrites four bytes in place and does not grow the string, so the caller must have sized it to
// at least at + 4.
void putDword(std::string& s, size_t at, DWORD v) {
    std::memcpy(s.data() + at, &v, 4);
}

}  // namespace

std::string spoolHeaderRecord(const std::string& docName) {
    const std::u16string name = gbkToUtf16(docName);
    const size_t nameBytes = (name.size() + 1) * 2;
    // The name with its zero is rounded up to a multiple of 4 after 16 fixed bytes. "ab" takes 3
    // units or 6 bytes, rounded to 8, so the record has 24 bytes.
    std::string rec(16 + ((nameBytes + 3) & ~size_t{3}), '\0');
    putDword(rec, 0, kSpoolHeaderId);
    putDword(rec, 4, static_cast<DWORD>(rec.size()));
    // The name starts right after the four fixed fields; the 0 that follows is the output name's
    // offset, as none is stored.
    putDword(rec, 8, 16);
    putDword(rec, 12, 0);
    // Copies the name without its zero; the zero fill of the string supplies that and the padding.
    std::memcpy(rec.data() + 16, name.data(), name.size() * 2);
    return rec;
}

std::string spoolPageRecord(const std::string& emf) {
    std::string rec(8, '\0');
    putDword(rec, 0, kSpoolPageId);
    // Counts the metafile alone, without these 8 bytes, whereas the header record's size covers
    // the whole record.
    putDword(rec, 4, static_cast<DWORD>(emf.size()));
    return rec + emf;
}

SpoolJob::~SpoolJob() {
    // Does nothing after a commit, because m_file is null by then.
    abort();
}

bool SpoolJob::begin(const std::string& folder, DWORD job, const std::string& docName) {
    char base[16];
    // Five digits are the least, not the most: job 7 gives "00007" and job 123456 keeps all six.
    std::snprintf(base, sizeof base, "%05u", static_cast<unsigned>(job));
    m_tempPath = folder + "\\" + base + ".tmp";
    m_finalPath = folder + "\\" + base + ".spl";
    // CREATE_NEW fails when the temporary file exists already, so two writers cannot share one.
    HANDLE h = CreateFileA(m_tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // Stored only once it is valid, because a null m_file is how the other methods tell that no
    // file is open.
    m_file = h;
    if (!write(spoolHeaderRecord(docName))) {
        // Closing and deleting in abort may change the last error, so the write's own error is put
        // back.
        const DWORD err = GetLastError();
        abort();
        SetLastError(err);
        return false;
    }
    return true;
}

bool SpoolJob::write(const std::string& bytes) {
    DWORD written = 0;
    return m_file &&
           WriteFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool SpoolJob::addPage(const std::string& emf) {
    return write(spoolPageRecord(emf));
}

bool SpoolJob::commit(std::string* path) {
    // Flushed before the rename, so the final name does not appear ahead of its data. The file is
    // then closed whether or not the flush worked, as it was opened without sharing and could not
    // be renamed while open.
    bool ok = m_file && FlushFileBuffers(m_file);
    if (m_file)
        CloseHandle(std::exchange(m_file, nullptr));
    // The rename counts as a file step of its own.
    if (ok && detail::fileStepFails()) {
        SetLastError(ERROR_DISK_FULL);
        ok = false;
    }
    ok = ok && MoveFileExA(m_tempPath.c_str(), m_finalPath.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        const DWORD err = GetLastError();
        DeleteFileA(m_tempPath.c_str());
        SetLastError(err);
        return false;
    }
    if (path)
        *path = m_finalPath;
    return true;
}

void SpoolJob::abort() {
    if (!m_file)
        return;
    // The member is cleared as the handle is closed, so a second abort or the destructor cannot
    // close it again.
    CloseHandle(std::exchange(m_file, nullptr));
    DeleteFileA(m_tempPath.c_str());
}

}  // namespace vplat::spool
