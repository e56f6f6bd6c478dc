// The spool file a print job works on, held alone: a second job, in this
// process or another, cannot take it while it is held.
#pragma once

#include <string>

class SpoolFileClaim {
  public:
    SpoolFileClaim() = default;
    ~SpoolFileClaim() { Release(); }
    SpoolFileClaim(const SpoolFileClaim&) = delete;
    SpoolFileClaim& operator=(const SpoolFileClaim&) = delete;

    // Takes the file (a system path) unless another claim holds it; false
    // also when it is no regular file.
    bool Take(const std::string& path);
    void Release();
    const std::string& path() const { return m_path; }

  private:
    int m_fd = -1;
    std::string m_path;
};

// The spool file of the job into *outPath, claimed: the one the print
// processor handed over (SPOOL_FILE, which must be a .spl file right in the
// printer's spool folder), else the first .spl file of the Windows folder
// that no other job holds. False when there is none.
bool FindSpoolFile(std::string* outPath, SpoolFileClaim* claim);
