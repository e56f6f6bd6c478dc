// The compose window's header bar: recipients, cc and subject fields, the
// picker's buttons and counter, the attachment list, the timed-send date and
// time and the page view's picture tool bar. It keeps the whole recipients
// and cc texts apart from what the fields show, and the attachment list;
// the compose window reads it to write the fax record. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/CommandBars.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/DialogBar.h"
#include "platform/mfc/ImageList.h"

struct AttachEntry {
    std::string path;
    int headFlag = 0;
};

class CFaxSubjectBar : public CDialogBar {
    DECLARE_DYNAMIC(CFaxSubjectBar)
  public:
    static constexpr int kMaxAttachFiles = 100;
    // The fields show at most this many bytes of their stored texts.
    static constexpr size_t kShownChars = 1000;

    CFaxSubjectBar();
    BOOL Create(CFrameWnd* parent);

    void SetSendTo(const char* text);
    void SetCopyTo(const char* text);
    const std::string& GetSendTo() const { return m_sendTo; }
    const std::string& GetCopyTo() const { return m_copyTo; }
    // The change handlers store what a field shows after each accepted edit.
    void StoreSendTo(const std::string& text) { m_sendTo = text; }
    void StoreCopyTo(const std::string& text) { m_copyTo = text; }

    int getFileCount() const;
    // Inserts at the insert position, which then moves on. A null path adds
    // nothing; a 101st attachment is refused with a message. TRUE when added.
    BOOL AddAttachFile(const char* path, int headFlag);
    // Every attachment in list order.
    std::vector<AttachEntry> GetAttachFiles() const;
    // 1 with the first selected attachment's path, 0 (path untouched) when
    // none is selected.
    int GetSelectedAttachFile(std::string* path) const;
    void DeleteSelectedAttachFiles();

    void GetSendTime(SYSTEMTIME* time) const;
    // "%04d-%02d-%02d %02d:%02d:%02d"; valid until the next call.
    const char* GetSendTimer();
    // Sets both fields when the text holds all six numbers; else nothing.
    void SetSendTimer(const char* text);
    int ToggleTimerFlag();
    int GetTimerFlag() const { return m_timerFlag; }
    void SetTimerFlag(int flag);
    void EnableTimeFields(BOOL enable);
    void SetCounter(int count);

    CEdit& sendToField() { return m_sendToField; }
    CEdit& copyToField() { return m_copyToField; }
    CEdit& subjectField() { return m_subjectField; }
    CListCtrl& attachList() { return m_attachList; }
    CButton& counter() { return m_counter; }
    CXTPToolBar& pictureBar() { return m_pictureBar; }
    // The picture tool bar's buttons show the state the frame's handlers give.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  protected:
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

  private:
    BOOL CreateControls(CFrameWnd* parent);
    BOOL CreatePictureBar(CFrameWnd* parent);
    void ShowStored(CEdit& field, const std::string& text);

    CXTPToolBar m_pictureBar;
    CButton m_buttons[7];
    CButton& m_counter = m_buttons[5];
    CEdit m_sendToField;
    CEdit m_copyToField;
    CEdit m_subjectField;
    CImageList m_images;
    CListCtrl m_attachList;
    int m_insertPos = 0;
    CDateTimeCtrl m_dateField;
    CDateTimeCtrl m_timeField;
    std::string m_sendTo;
    std::string m_copyTo;
    int m_timerFlag = 0;
    char m_sendTimer[64] = {};
};
