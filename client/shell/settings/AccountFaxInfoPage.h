// The Header page of the account settings sheet: the page header the client
// puts on the faxes it sends (used or not, sender name and number, recipient
// name and number shown), and the voice prompt the server plays when it
// sends a fax (none, standard, custom with its text). The account properties
// command sets the values before the sheet opens and stores them after OK;
// the page reads and writes no store and sends nothing.
#pragma once

#include <functional>

#include "client/resources/SettingsIds.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class CAccountFaxInfoPage : public CXTResizePropertyPage {
    DECLARE_DYNCREATE(CAccountFaxInfoPage)
  public:
    CAccountFaxInfoPage();
    ~CAccountFaxInfoPage() override;
    enum { IDD = IDD_ACCOUNT_HEADER_PAGE };
    // The longest custom prompt text, in bytes.
    static constexpr int kMaxPromptText = 100;

    int getPromptMode() const { return m_nPromptMode; }
    // Touches no control; the command calls it before the sheet opens.
    void setPromptMode(int mode) { m_nPromptMode = mode; }

    // The voice prompt dialog that the prompt button runs modally; the
    // voice part of the client installs it. Without one the button does
    // nothing.
    using PromptRecorder = std::function<void()>;
    static void setPromptRecorder(PromptRecorder recorder);

    // TagContent, held for the command; replaced by the text field's
    // content when the page applies in mode 3.
    CString m_strPromptText;

    CButton m_grpHeader;
    CEdit m_editFromName;
    CEdit m_editFromFaxNum;
    CButton m_grpPrompt;
    CButton m_btnRecord;
    CEdit m_editPromptText;
    CButton m_chkUseHeader;
    CButton m_chkToName;
    CButton m_chkToFaxNum;
    CButton m_grpRecipient;
    CButton m_grpSender;

    int m_bUseHeader = 0;
    int m_bToFaxNum = 0;
    int m_bToName = 0;
    CString m_strFromFaxNum;
    CString m_strFromName;
    CString m_strFromNameLabel = "传真来自：";
    CString m_strFromFaxNumLabel = "来自传真号码：";
    CString m_strPromptField;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnNoPrompt();
    void OnStandardPrompt();
    void OnCustomPrompt();
    void OnPromptTextChange();
    void OnRecordPrompt();
    void OnUseHeader();
    void EnablePromptText(BOOL enable);
    void EnableSender(BOOL enable);

    // 1 no prompt, 2 standard prompt, 3 custom prompt.
    int m_nPromptMode = 0;

    DECLARE_MESSAGE_MAP()
};
