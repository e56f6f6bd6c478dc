// The main window as start-up makes it in "soap" mode, for tests of the
// windows that live in it.
#pragma once

#include <gtest/gtest.h>

#include "client/resources/FrameIds.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/MainFrame.h"
#include "platform/mfc/Mfc.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace velmoratest {

// Writes config.xml ("soap" mode, the title FrameTitle) into the program
// folder and loads it, again when it was loaded before.
inline void loadSoapConfig(testsupport::TempFolder& programFolder) {
    programFolder.write("config.xml",
                        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Config><System>"
                        "<UIManager><Title>FrameTitle</Title></UIManager><LoginMode>soap"
                        "</LoginMode></System></Config>\n");
    SysConfig* config = SysConfig::getInstance();
    if (config->isLoaded())
        EXPECT_TRUE(config->reloadForTesting());
    else
        EXPECT_TRUE(config->loadFile(vplat::systemPath(programFolder.file("config.xml")).c_str()));
}

// The main frame loaded from its resources; nullptr when it does not load.
inline CMainFrame* loadMainFrame() {
    auto* frame = new CMainFrame;
    CCreateContext context;
    context.m_pCurrentFrame = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context))
        return nullptr;
    return frame;
}

}  // namespace velmoratest
