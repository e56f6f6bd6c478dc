// A print system with the printer installed, Lorvane.ini in the Windows
// folder, and helpers that print jobs, run outside tools and read pixels.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/gdi/GdiPaths.h"
#include "platform/spool/PrinterDc.h"
#include "platform/win32/Profile.h"
#include "printer/convert/SpoolPages.h"
#include "tests/platform/spool/SpoolFixture.h"

namespace converttest {

// Runs a program with its arguments (no shell); its standard output, or
// "" with ok false when it failed.
inline std::string runTool(const std::vector<std::string>& argv, bool* ok = nullptr) {
    std::string line;
    for (const std::string& a : argv) line += "'" + a + "' ";
    FILE* p = ::popen((line + "2>/dev/null").c_str(), "r");
    std::string out;
    if (!p) {
        if (ok)
            *ok = false;
        return out;
    }
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    if (ok)
        *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

class ConvertFixture : public spooltest::SpoolFixture {
  protected:
    void SetUp() override {
        SpoolFixture::SetUp();
        ASSERT_TRUE(installPrinter());
        vplat::spool::setProcessorLauncherForTesting(
            [](const std::string&, const std::string&, const std::string&) { return true; });
    }

    void setting(const char* section, const char* key, const char* value) {
        ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, "Lorvane.ini"));
    }

    // Prints pages drawn by draw(dc, page) and gives the spool path.
    template <class Draw>
    std::string printJob(int pages, Draw draw, const std::vector<bool>& landscape = {}) {
        HDC dc = CreateDCA("WINSPOOL", "Lorvane", nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        DOCINFOA doc{sizeof(DOCINFOA), "Job", nullptr, nullptr, 0};
        EXPECT_GT(StartDocA(dc, &doc), 0);
        for (int p = 0; p < pages; ++p) {
            DEVMODEA dm{};
            dm.dmFields = DM_ORIENTATION;
            dm.dmOrientation =
                p < int(landscape.size()) && landscape[p] ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            ResetDCA(dc, &dm);
            EXPECT_GT(StartPage(dc), 0);
            draw(dc, p);
            EXPECT_GT(EndPage(dc), 0);
        }
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        ++m_jobs;
        char name[32];
        std::snprintf(name, sizeof name, "\\%05d.spl", m_jobs);
        return vplat::spool::spoolFolder("Lorvane") + name;
    }

    // A system path in the test's folder.
    std::string path(const std::string& name) { return vplat::systemPath(m_temp.file(name)); }

    int m_jobs = 0;
};

// Fills a rectangle of the page black.
inline void blackBox(HDC dc, int left, int top, int right, int bottom) {
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace converttest
