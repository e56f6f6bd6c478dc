// For the seal tests: seal images made by the tests, and the seal manager
// over the seal store of the program folder, played by the test driver.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "client/resources/SealIds.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {

// An uncompressed BMP of width x height, of 1 or 24 bits: black, except
// (for 1 bit) the pixels where white (x, y from the top) holds.
inline std::string bmp(int width, int height, int bits,
                       const std::function<bool(int, int)>& white = {}) {
    const int stride = ((width * bits + 31) / 32) * 4;
    const int palette = bits == 1 ? 8 : 0;
    const int offset = 14 + 40 + palette;
    const int size = offset + stride * height;
    std::string b(size, '\0');
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = char(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(34, stride * height, 4);
    if (bits == 1) {
        put(54 + 4, 0x00ffffff, 4);  // entry 1 white, entry 0 black
        for (int y = 0; white && y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (white(x, y))  // rows are stored bottom up
                    b[offset + (height - 1 - y) * stride + x / 8] |= char(0x80 >> (x % 8));
    }
    return b;
}

class SealManagerFixture : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        for (const char* name : {"seal.xml", "seal-bak.xml", "Seal"})
            std::filesystem::remove_all(programFile(name));
        std::filesystem::create_directories(programFile("in"));
    }
    void TearDown() override {
        std::filesystem::remove_all(programFile("in"));
        SettingsTest::TearDown();
    }
    static std::string input(const std::string& name, const std::string& bytes) {
        testsupport::writeBytes(programFile("in/" + name), bytes);
        return vplat::systemPath(programFile("in/" + name));
    }
    static std::string sealPath(const std::string& caption) {
        return vplat::systemPath(programFile("Seal")) + "\\" + caption;
    }
    static HWND item(CWnd* d, int id) { return ::GetDlgItem(d->m_hWnd, id); }
    static std::string text(CWnd* d, int id) { return vplat::TestDriver::info(item(d, id)).text; }
    // Adds a seal through the add dialog, browsing for path.
    void addSeal(CWnd* manager, const char* caption, const std::string& path) {
        driver->onModalDialog([&, caption](CWnd* add) {
            driver->type(item(add, IDC_SEAL_CAPTION), caption);
            driver->answerFileDialog({path});
            driver->click(item(add, IDC_SEAL_BROWSE));
            driver->click(item(add, IDOK));
        });
        driver->click(item(manager, IDC_SEAL_ADD));
    }
};

}  // namespace settingstest
