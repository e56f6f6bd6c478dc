// For tests of the client's windows: the named folders and the registry in
// a temporary folder that is also the current folder (the program folder of
// start-up), the client's resources, an application object with the
// client's profile key, and the test driver.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "client/resources/Resources.h"
#include "platform/mfc/Mfc.h"
#include "platform/shell/Shell.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Registry.h"
#include "tests/support/TempFolder.h"

class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp.path().empty());
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        m_oldCwd = cwd;
        vplat::setFoldersForTesting(temp.path());
        vplat::reloadRegistryForTesting();
        ASSERT_EQ(::chdir(temp.path().c_str()), 0);
        resources::registerClientResources();
        app = std::make_unique<CWinApp>("Velmora");
        app->SetRegistryKey("VELMORA");
        driver = std::make_unique<vplat::TestDriver>();
    }
    void TearDown() override {
        driver.reset();
        app.reset();
        if (!m_oldCwd.empty())
            ::chdir(m_oldCwd.c_str());
        vplat::setFoldersForTesting("");
        vplat::reloadRegistryForTesting();
    }

    // The pixels of a window's client area that have the colour.
    static int countPixels(HWND hwnd, COLORREF colour) {
        ::UpdateWindow(hwnd);
        RECT rc{};
        ::GetClientRect(hwnd, &rc);
        HDC dc = ::GetDC(hwnd);
        int n = 0;
        for (int y = 0; y < rc.bottom; ++y)
            for (int x = 0; x < rc.right; ++x) n += ::GetPixel(dc, x, y) == colour;
        ::ReleaseDC(hwnd, dc);
        return n;
    }

    testsupport::TempFolder temp;
    std::unique_ptr<CWinApp> app;
    std::unique_ptr<vplat::TestDriver> driver;

  private:
    std::string m_oldCwd;
};
