// A view of the test's own class in a frame, over the test print system
// whose processor never runs anything.
#pragma once

#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/spool/PrintProcessor.h"
#include "tests/platform/spool/SpoolFixture.h"

namespace mfctest {

template <class View>
class PrintViewFixture : public spooltest::SpoolFixture {
  protected:
    void SetUp() override {
        SpoolFixture::SetUp();
        vplat::spool::setProcessorLauncherForTesting(
            [](const std::string&, const std::string&, const std::string&) { return true; });
        // Frame and view free themselves when destroyed.
        frame = new CFrameWnd;
        frame->Create(nullptr, "print");
        view = new View;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, 1,
                     nullptr);
    }
    void TearDown() override {
        frame->DestroyWindow();
        SpoolFixture::TearDown();
    }
    void command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }

    CFrameWnd* frame = nullptr;
    View* view = nullptr;
};

}  // namespace mfctest
