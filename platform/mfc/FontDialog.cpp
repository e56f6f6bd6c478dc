/*
 * Runs the font dialog through the hook: DoModal packs m_cf and m_lf into a request, and only an
 * accepted answer is written back to them, so the getters still return the earlier font after a
 * cancel.
 */
#include "platform/mfc/FontDialog.h"

#include <cstdlib>

#include "platform/mfc/Hooks.h"

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

CFontDialog::CFontDialog(const LOGFONTA* initial, DWORD flags, CDC*, CWnd* parent) {
    m_pParentWnd = parent;
    m_cf.lStructSize = sizeof m_cf;
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = flags;
    if (initial) {
        m_lf = *initial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

int CFontDialog::DoModal() {
    auto hook = vplat::mfc::fontDialogHook();
    if (!hook)
        return IDCANCEL;
    vplat::mfc::FontDialogRequest req;
    req.flags = m_cf.Flags;
    req.hasInitial = (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) != 0;
    if (req.hasInitial)
        req.initial = m_lf;
    if (!hook(req))
        return IDCANCEL;
    m_lf = req.chosen;
    // Heights are pixels at the screen's 96 per inch; the size is in tenths
    // of a point.
    m_cf.iPointSize = static_cast<INT>(std::labs(m_lf.lfHeight) * 720 / 96);
    return IDOK;
}

void CFontDialog::GetCurrentFont(LOGFONTA* font) const {
    if (font)
        *font = m_lf;
}
