// The spool file of one job while it is written: beside its final name in
// the spool folder, a header record with the document name, then a page
// record for each page as it ends; landed whole by commit, gone after
// abort. Layer-internal.
#pragma once

#include <string>

#include "platform/win32/Types.h"

namespace vplat::spool {

// Record ids of the spool file.
inline constexpr DWORD kSpoolHeaderId = 0x00010000;
inline constexpr DWORD kSpoolPageId = 12;

// The header record of a document (id, size, the offsets of the document
// name and of the output name, the UTF-16 name, padded to 4 bytes).
std::string spoolHeaderRecord(const std::string& docName);
// A page record: id 12, the metafile's size, then the metafile.
std::string spoolPageRecord(const std::string& emf);

class SpoolJob {
  public:
    SpoolJob() = default;
    ~SpoolJob();
    SpoolJob(const SpoolJob&) = delete;
    SpoolJob& operator=(const SpoolJob&) = delete;

    // Creates "<folder>\<job>.tmp" with the header; false with the last
    // error set (nothing left behind).
    bool begin(const std::string& folder, DWORD job, const std::string& docName);
    bool addPage(const std::string& emf);
    // Flushes, closes and renames the file to "<folder>\<job>.spl", its
    // path into *path. On failure the file is removed.
    bool commit(std::string* path);
    void abort();
    bool open() const { return m_file != nullptr; }

  private:
    bool write(const std::string& bytes);

    HANDLE m_file = nullptr;
    std::string m_tempPath;
    std::string m_finalPath;
};

}  // namespace vplat::spool
