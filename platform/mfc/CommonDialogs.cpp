#include "platform/mfc/CommonDialogs.h"

#include <algorithm>
#include <cstdio>

#include "platform/mfc/DialogManager.h"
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
    return kSafe[std::min<UINT>(type & MB_TYPEMASK, 5)];
}

// The height of the frame's standard controls, above the template area.
constexpr int kFrameStandardHeight = 62;

std::vector<std::string> filterTypeNames(const std::string& filter) {
    std::vector<std::string> names;
    size_t start = 0;
    for (int part = 0; start < filter.size(); ++part) {
        const size_t bar = filter.find('|', start);
        const std::string piece =
            filter.substr(start, bar == std::string::npos ? bar : bar - start);
        if (piece.empty())
            break;
        if (part % 2 == 0)
            names.push_back(piece);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return names;
}

// The frame around a file dialog's template: the platform's standard
// controls, with room below them for the template.
vplat::mfc::DialogTemplate fileDialogFrame(const vplat::mfc::FileDialogRequest& req,
                                           const vplat::mfc::DialogTemplate& child) {
    vplat::mfc::DialogTemplate t;
    t.caption = !req.title.empty() ? req.title : req.open ? "打开" : "另存为";
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = std::max(280, child.cx);
    t.cy = kFrameStandardHeight + child.cy;
    t.items = {
        {"Static", -1, "文件名(&N):", SS_LEFT, 7, 9, 56, 10},
        {"Edit", edt1, req.fileName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 66, 7, 150, 13},
        {"Static", -1, req.open ? "文件类型(&T):" : "保存类型(&T):", SS_LEFT, 7, 27, 56, 10},
        {"ComboBox", cmb1, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 66, 25, 150, 100},
        {"Button", IDOK, req.open ? "打开(&O)" : "保存(&S)", BS_DEFPUSHBUTTON | WS_TABSTOP, 223, 7,
         50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 223, 25, 50, 14},
    };
    return t;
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
    m_ofn.nFilterIndex = 1;
}

int CFileDialog::DoModal() {
    auto hook = vplat::mfc::fileDialogHook();
    m_chosen.clear();
    if (!hook)
        return IDCANCEL;
    vplat::mfc::FileDialogRequest req;
    req.open = m_bOpenFileDialog != FALSE;
    req.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    req.filter = m_filter.str();
    req.defaultExt = m_defaultExt.str();
    req.initialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    req.fileName = m_fileName.str();
    req.flags = m_ofn.Flags;
    req.filterIndex = static_cast<int>(m_ofn.nFilterIndex);
    bool chose = false;
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName) {
        if (runTemplateDialog(req, &chose) < 0)
            return -1;
    } else {
        chose = hook(req);
    }
    if (!chose || req.chosen.empty())
        return IDCANCEL;
    for (std::string& path : req.chosen) {
        // A save dialog adds the default extension to a name without one.
        CString p(path);
        if (!m_bOpenFileDialog && !m_defaultExt.IsEmpty()) {
            const int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
            if (p.ReverseFind('.') <= slash)
                p += "." + m_defaultExt;
        }
        m_chosen.push_back(p);
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT))
            break;
    }
    m_ofn.nFilterIndex = static_cast<DWORD>(req.filterIndex);
    return IDOK;
}

int CFileDialog::runTemplateDialog(vplat::mfc::FileDialogRequest& req, bool* chose) {
    const auto* child = IS_INTRESOURCE(m_ofn.lpTemplateName)
                            ? vplat::mfc::findDialog(static_cast<UINT>(
                                  reinterpret_cast<uintptr_t>(m_ofn.lpTemplateName)))
                            : nullptr;
    if (!child)
        return -1;
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    CDialog frame;
    HWND frameWnd =
        vplat::mfc::createDialogWindow(&frame, fileDialogFrame(req, *child), owner, false);
    if (!frameWnd)
        return -1;
    for (const std::string& name : filterTypeNames(req.filter))
        ::SendMessageA(::GetDlgItem(frameWnd, cmb1), CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(name.c_str()));
    const int firstIndex = req.filterIndex;
    ::SendMessageA(::GetDlgItem(frameWnd, cmb1), CB_SETCURSEL, static_cast<WPARAM>(firstIndex - 1),
                   0);
    m_nIDTemplate = child->id;
    if (!vplat::mfc::createDialogWindow(this, *child, frameWnd, true)) {
        frame.DestroyWindow();
        return -1;
    }
    int baseX = 0, baseY = 0;
    vplat::mfc::dialogBaseUnits(vplat::mfc::dialogFont(frameWnd), &baseX, &baseY);
    ::SetWindowPos(m_hWnd, nullptr, 0, kFrameStandardHeight * baseY / 8, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    ::SendMessageA(m_hWnd, WM_INITDIALOG, 0, 0);
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_SHOW);
    ::ShowWindow(frameWnd, SW_SHOW);
    req.dialog = frameWnd;
    *chose = vplat::mfc::fileDialogHook()(req);
    if (*chose && m_hWnd) {
        if (!req.chosen.empty())
            ::SetWindowTextA(::GetDlgItem(frameWnd, edt1), req.chosen.front().c_str());
        if (req.filterIndex != firstIndex) {
            ::SendMessageA(::GetDlgItem(frameWnd, cmb1), CB_SETCURSEL,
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

CString CFileDialog::GetFolderPath() const {
    const CString p = GetPathName();
    const int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    return slash < 0 ? CString() : p.Left(slash);
}

POSITION CFileDialog::GetStartPosition() const {
    return m_chosen.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const auto i = reinterpret_cast<uintptr_t>(pos);
    if (i == 0 || i > m_chosen.size()) {
        pos = nullptr;
        return CString();
    }
    pos = i < m_chosen.size() ? reinterpret_cast<POSITION>(i + 1) : nullptr;
    return m_chosen[i - 1];
}
