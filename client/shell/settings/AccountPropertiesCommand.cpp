// The account properties command of the main window: no settings sheet yet.
#include "client/shell/frame/MainFrame.h"

void CMainFrame::OnAccountProperties() {}
