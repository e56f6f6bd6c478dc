// The platform's common dialogs as the class library offers them: the file
// open and save dialog. Message boxes are MessageBox (DialogMessages.h) and
// AfxMessageBox (App.h). The user's answers come through Hooks.h.
#pragma once

#include <vector>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/Hooks.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCSTR lpstrFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    LPCSTR lpstrDefExt;
    // With OFN_ENABLETEMPLATE, the child dialog added below the standard
    // controls (MAKEINTRESOURCE of a template id).
    HINSTANCE hInstance;
    LPCSTR lpTemplateName;
};

// The standard controls of a file dialog's frame, as the platform numbers
// them: the file-type box and the file-name field.
#define cmb1 0x0470
#define edt1 0x0480

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
  public:
    // filter in the class library's form: "Name|*.ext;*.ext2|...||".
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                CWnd* parent = nullptr);
    // IDOK with the chosen file(s), IDCANCEL. A hook answers when there is
    // one; else, when file dialogs are shown (Hooks.h), the user answers in
    // the layer's dialog (FileDialogFrame.h); else it is cancelled. With
    // OFN_ENABLETEMPLATE the dialog is a window while the user answers: a
    // frame with the standard controls (IDOK, IDCANCEL, edt1, cmb1, ...)
    // and, below them, this object as the template's child dialog,
    // initialised by OnInitDialog; OnTypeChange hears each change of type.
    int DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    // The chosen files one by one (several with OFN_ALLOWMULTISELECT).
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAMEA m_ofn{};

  protected:
    // The user picked another file type (cmb1 shows it).
    virtual void OnTypeChange() {}

  private:
    // The frame, answered by the hook or, without one, by the user in its
    // modal loop; -1 when it cannot be made.
    int runFrame(vplat::mfc::FileDialogRequest& req, const vplat::mfc::FileDialogHook& hook,
                 bool* chose);
    bool AttachTemplate(const vplat::mfc::DialogTemplate& child, HWND frame);
    BOOL m_bOpenFileDialog;
    CString m_defaultExt;
    CString m_fileName;
    CString m_filter;
    CString m_title;
    std::vector<CString> m_chosen;
};
