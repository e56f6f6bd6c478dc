/*
 * Answers message boxes and runs the file dialog, with a hook standing in for the user where one
 * is installed. Without a hook a message box takes a harmless default, and a file dialog is either
 * shown as a frame or cancelled. DoModal gathers a request, has it answered directly or through
 * runFrame, and keeps the resulting paths in m_chosen. The path getters read that list, so they
 * return empty strings until a DoModal has ended with IDOK.
 */
#include "platform/mfc/CommonDialogs.h"

#include <algorithm>
#include <cstdio>

#include "platform/mfc/DialogManager.h"
#include "platform/mfc/FileDialogFrame.h"
#include "platform/mfc/Hooks.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Without a user the box takes the choice that changes nothing: No or
// Cancel where it offers one, never Yes to a delete or an overwrite.
int safeButton(UINT type) {
    static const int kSafe[] = {
        IDOK,      // MB_OK
        IDCANCEL,  // MB_OKCANCEL
        IDABORT,   // MB_ABORTRETRYIGNORE
        IDCANCEL,  // MB_YESNOCANCEL
        IDNO,      // MB_YESNO
        IDCANCEL,  // MB_RETRYCANCEL
    };
    // The button type is the index: MB_YESNO (4) gives IDNO. Types above 5 share the last entry,
    // IDCANCEL, instead of reading past the table.
    return kSafe[std::min<UINT>(type & MB_TYPEMASK, 5)];
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    auto hook = vplat::mfc::messageBoxHook();
    if (!hook) {
        const int answer = safeButton(type);
        std::fprintf(stderr, "message box without a user: %s: %s (answered %d)\n",
                     vplat::gbkToUtf8(caption ? caption : "").c_str(),
                     vplat::gbkToUtf8(text ? text : "").c_str(), answer);
        return answer;
    }
    // The box is modal: its owner takes no input while it is up.
    const bool reenable = owner && ::IsWindowEnabled(owner);
    if (reenable)
        ::EnableWindow(owner, FALSE);
    const int answer = hook(
        vplat::mfc::MessageBoxRequest{owner, text ? text : "", caption ? caption : "错误", type});
    // The hook may have destroyed the owner, hence the second check. An owner that was disabled
    // beforehand stays so, which keeps nested modal windows from unlocking it early.
    if (reenable && ::IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    return answer;
}

void vplat::mfc::setKeyDownForTesting(int virtualKey, bool down) {
    vplat::setKeyDown(virtualKey, down);
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog),
      m_defaultExt(defaultExt ? defaultExt : ""),
      m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : "") {
    m_pParentWnd = parent;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags;
    // Filter indices are one-based, so this selects the first filter.
    m_ofn.nFilterIndex = 1;
}

int CFileDialog::DoModal() {
    auto hook = vplat::mfc::fileDialogHook();
    // Cleared before anything can fail, so that a cancelled second run does not leave the paths of
    // the first one behind.
    m_chosen.clear();
    vplat::mfc::FileDialogRequest req;
    req.open = m_bOpenFileDialog != FALSE;
    req.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    req.filter = m_filter.str();
    req.defaultExt = m_defaultExt.str();
    req.initialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    req.fileName = m_fileName.str();
    req.flags = m_ofn.Flags;
    req.filterIndex = static_cast<int>(m_ofn.nFilterIndex);
    if (!hook && !vplat::mfc::fileDialogsShown()) {
        std::fprintf(stderr, "file dialog without a user: %s (cancelled)\n",
                     vplat::gbkToUtf8(req.fileName).c_str());
        return IDCANCEL;
    }
    bool chose = false;
    const bool withTemplate = (m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName;
    // A plain dialog is answered by the hook without any window. A template needs real controls
    // for its handlers, so it goes through the frame even when a hook answers.
    if (hook && !withTemplate)
        chose = hook(req);
    else if (runFrame(req, hook, &chose) < 0)
        return -1;
    if (!chose || req.chosen.empty())
        return IDCANCEL;
    for (std::string& path : req.chosen) {
        // A save dialog adds the default extension to a name without one.
        CString p(path);
        // A dot counts as an extension only after the last slash. In "C:\a.b\name" the dot is at 4
        // and the slash at 6, so the extension is added. With neither present both are -1, and it
        // is added too.
        if (!m_bOpenFileDialog && !m_defaultExt.IsEmpty()) {
            const int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
            if (p.ReverseFind('.') <= slash)
                p += "." + m_defaultExt;
        }
        m_chosen.push_back(p);
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT))
            break;
    }
    // Written back on success alone; after a cancel the caller still finds the index it set.
    m_ofn.nFilterIndex = static_cast<DWORD>(req.filterIndex);
    return IDOK;
}

// Turns this dialog object into the template's child window inside the frame. It is placed before
// WM_INITDIALOG goes out, so OnInitDialog already sees its position.
bool CFileDialog::AttachTemplate(const vplat::mfc::DialogTemplate& child, HWND frame) {
    m_nIDTemplate = child.id;
    if (!vplat::mfc::createDialogWindow(this, child, frame, true))
        return false;
    // Vertical dialog units are eighths of the font's base height, so the standard controls'
    // height is scaled by baseY / 8 to put the child right below them.
    int baseX = 0, baseY = 0;
    vplat::mfc::dialogBaseUnits(vplat::mfc::dialogFont(frame), &baseX, &baseY);
    ::SetWindowPos(m_hWnd, nullptr, 0, CFileDialogFrame::kStandardHeight * baseY / 8, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    ::SendMessageA(m_hWnd, WM_INITDIALOG, 0, 0);
    // Handlers of WM_INITDIALOG may have destroyed the window, so the handle is tested again.
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

// Returns 0 once the frame has been answered, with the answer in *chose, and -1 when the template
// or a window could not be made.
int CFileDialog::runFrame(vplat::mfc::FileDialogRequest& req,
                          const vplat::mfc::FileDialogHook& hook, bool* chose) {
    const vplat::mfc::DialogTemplate* child = nullptr;
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName) {
        // Templates are found by number; a name given as a string leaves child null and ends in
        // -1.
        if (IS_INTRESOURCE(m_ofn.lpTemplateName))
            child = vplat::mfc::findDialog(
                static_cast<UINT>(reinterpret_cast<uintptr_t>(m_ofn.lpTemplateName)));
        if (!child)
            return -1;
    }
    // The callback captures this pointer by reference because the frame is built from the
    // callbacks and does not exist yet. It must be set before the frame creates its window.
    CFileDialogFrame* framePtr = nullptr;
    bool childMade = true;
    CFileDialogFrame::Callbacks callbacks;
    if (child)
        callbacks.addTemplate = [this, child, &childMade, &framePtr](HWND frame) {
            childMade = AttachTemplate(*child, frame);
            if (!childMade)
                framePtr->EndDialog(-1);
        };
    callbacks.typeChanged = [this] {
        if (m_hWnd)
            OnTypeChange();
    };
    CFileDialogFrame frame(req, child ? child->cx : 0, child ? child->cy : 0, callbacks);
    framePtr = &frame;
    frame.m_pParentWnd = m_pParentWnd;
    if (!hook) {
        const int result = frame.DoModal();
        if (result < 0 || !childMade)
            return -1;
        *chose = result == IDOK;
        req.chosen = frame.Chosen();
        req.filterIndex = frame.FilterIndex();
        return 0;
    }
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    // The parent may be a control inside a window; the frame is to be owned by the top-level one.
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    if (!frame.CreateShown(owner) || !childMade) {
        if (m_hWnd)
            DestroyWindow();
        frame.DestroyWindow();
        return -1;
    }
    // Remembered before the hook runs, so that OnTypeChange is called for a real change of type
    // only.
    const int firstIndex = frame.FilterIndex();
    req.dialog = frame.m_hWnd;
    *chose = hook(req);
    // Copies the hook's answer into the frame's controls while the child still exists, so its
    // handlers see what a user's choice would have left there.
    if (*chose && m_hWnd) {
        if (!req.chosen.empty())
            ::SetWindowTextA(::GetDlgItem(frame.m_hWnd, edt1), req.chosen.front().c_str());
        // The combo box counts from 0 and the request from 1, so index 2 selects row 1.
        // CB_SETCURSEL sends the parent no notification, which is why OnTypeChange is called by
        // hand.
        if (req.filterIndex != firstIndex) {
            ::SendMessageA(::GetDlgItem(frame.m_hWnd, cmb1), CB_SETCURSEL,
                           static_cast<WPARAM>(req.filterIndex - 1), 0);
            OnTypeChange();
        }
    }
    if (m_hWnd)
        DestroyWindow();
    frame.DestroyWindow();
    return 0;
}

CString CFileDialog::GetPathName() const {
    return m_chosen.empty() ? CString() : m_chosen.front();
}

CString CFileDialog::GetFileName() const {
    const CString p = GetPathName();
    const int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    // Without a slash the start is -1 + 1 = 0, which gives the whole string.
    return p.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

// Leaves off the closing slash: "C:\a.txt" gives "C:".
CString CFileDialog::GetFolderPath() const {
    const CString p = GetPathName();
    const int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    return slash < 0 ? CString() : p.Left(slash);
}

POSITION CFileDialog::GetStartPosition() const {
    return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// A position is the index plus one, leaving null to mean the end. With two files, 1 returns the
// first and moves to 2, and 2 returns the second and sets null. A position out of range gives an
// empty string.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const auto i = reinterpret_cast<uintptr_t>(pos);
    if (i == 0 || i > m_chosen.size()) {
        pos = nullptr;
        return CString();
    }
    pos = i < m_chosen.size() ? reinterpret_cast<POSITION>(i + 1) : nullptr;
    return m_chosen[i - 1];
}
