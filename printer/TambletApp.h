// The printer tool's application object: each start performs the one
// action its command line names and ends without a message loop.
#pragma once

#include <string>

#include "platform/mfc/Mfc.h"

class CTambletApp : public CWinApp {
  public:
    CTambletApp();
    // Runs the action; always FALSE, so that no message loop follows.
    BOOL InitInstance() override;

    // The command text: the program's first argument as given, bytes and
    // all (the print processor passes the print command as one argument).
    static std::string CommandText();
};
