// The main window's account properties command: the frame and its session
// as the command sees them.
#include "client/shell/frame/MainFrame.h"
#include "client/shell/frame/PaneInterfaces.h"
#include "client/shell/settings/AccountPropertiesCommand.h"

// The whole command runs inside runAccountProperties(), which reaches the frame through this
// adapter alone. The adapter lives on this call's stack and holds a plain reference to the frame,
// so nothing may keep the host once the call has returned.
void CMainFrame::OnAccountProperties() {
    // Local to the member function, so it reaches what the frame keeps.
    class FrameHost : public AccountPropertiesHost {
      public:
        explicit FrameHost(CMainFrame& frame) : m_frame(frame) {}
        CWnd* window() override { return &m_frame; }
        bool hasFolderTree() override { return m_frame.GetLeftView() != nullptr; }
        std::string folderTreeAccountPath() override {
            // GetLeftView() is dereferenced without a test, so a caller has to ask hasFolderTree()
            // first. A null path becomes "", because a std::string must not be built from null.
            const char* path = m_frame.GetLeftView()->GetCurAccountPath();
            return path ? path : "";
        }
        void RefreshBoxViews() override { m_frame.RefreshBoxViews(); }
        void SetAddressPaneText(const char* text) override { m_frame.SetAddressPaneText(text); }
        void SetAccountPaneText(const char* text) override { m_frame.SetAccountPaneText(text); }
        void SetOnlineState(int state) override { m_frame.SetOnlineState(state); }
        void keepAccountPropertiesEnabled() override { m_frame.SetAccountCommandFlag(); }
        bool isConnected() override { return m_frame.m_linkOpened != 0; }
        // The frame keeps this state as an integer: true is stored as 1, and isConnected() takes
        // any nonzero value as connected.
        void setConnected(bool connected) override { m_frame.m_linkOpened = connected ? 1 : 0; }
        void setLoggedIn(bool loggedIn) override { m_frame.m_loggedIn = loggedIn ? 1 : 0; }
        void SendLogout() override { m_frame.SendLogout(); }
        void closeFaxServer() override { m_frame.closeFaxServer(); }

      private:
        CMainFrame& m_frame;
    };
    FrameHost host(*this);
    settings::runAccountProperties(host);
}
