// The page view's e-seal command.
#include <strings.h>

#include "client/mailbox/editor/FaxView.h"
#include "client/mailbox/editor/SealDialogs.h"
#include "client/mailbox/seals/LogFile.h"
#include "client/mailbox/seals/SealStore.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/App.h"
#include "platform/mfc/Resources.h"

namespace {

// String resource whose text names the interface language; OnSeal compares it with "cn" to pick
// the chooser's caption.
constexpr UINT kLanguageString = 61518;

}  // namespace

// Cancel, or a dialog that is missing, at either the gate or the chooser ends the command before
// the page is touched.
void CFaxView::OnSeal() {
    SealDialogs& dialogs = sealDialogs();
    if (!dialogs.PasswordAccepted(this))
        return;
    const char* language = vplat::mfc::findString(kLanguageString);
    const bool chinese = language && strcasecmp(language, "cn") == 0;
    const std::string seal = dialogs.ChooseSeal(this, chinese ? "选择" : "Select");
    if (seal.empty())
        return;
    // Read from a plain copy: the stored file keeps its scrambled head.
    DibHandle mark = nullptr;
    const bool read = readSealImage(seal, [&mark](const std::string& plain) {
        ImageFileInfo info{};
        return ZTUOpenImageFile(plain.c_str(), &info, &mark, 1) == 1;
    });
    if (!read) {
        // The open may have set a handle even though it did not return 1, so it is freed here.
        if (mark)
            GlobalFree(mark);
        AfxMessageBox(ZTUGetLastErrorInfo());
        return;
    }
    // Scroll first: the position read below must be that of the page's end.
    ScrollEnd();
    CRect client;
    GetClientRect(&client);
    // Dividing by the zoom turns the scroll offset into image rows: at.y 600 at zoom 0.5 gives
    // 1200, and the seal starts at row 1300.
    const CPoint at = GetDeviceScrollPosition();
    // The x value serves directly as an image coordinate.
    StartSeal(mark, client.right - 200, static_cast<int>(at.y / Zoom()) + 100);
    m_pages.SetModified(true);
    m_handTool = false;
    logSealUse(m_pages.Path(), seal);
}
