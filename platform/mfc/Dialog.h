// Dialogs made from the program's templates. DoModal runs a modal loop that
// keeps dispatching every message of the thread (other windows of the
// thread get their timers and posted messages) until EndDialog; Create makes
// a modeless dialog. OK takes the values back (UpdateData) and ends with
// IDOK; a refused value keeps the dialog open.
#pragma once

#include "platform/mfc/Resources.h"
#include "platform/mfc/Wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
  public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // The value given to EndDialog (IDOK, IDCANCEL, ...); -1 when the
    // dialog cannot be made (no template, a control that cannot be made) or
    // the thread's loop was told to quit.
    virtual int DoModal();
    // A modeless dialog, shown when its template says WS_VISIBLE.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    BOOL IsModal() const { return m_bInModal; }

    UINT m_nIDTemplate = 0;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

  protected:
    // The template the window is made from; nullptr when there is none.
    virtual const vplat::mfc::DialogTemplate* GetTemplate() const;
    // Makes the window and sends WM_INITDIALOG; FALSE when it cannot be
    // made.
    BOOL CreateFromTemplate(HWND parent, bool child);
    int RunModalLoop();
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    void OnNcDestroy();

    int m_nModalResult = -1;
    bool m_bInModal = false;
    bool m_continueModal = false;
    UINT m_defId = 0;

    DECLARE_MESSAGE_MAP()
};
