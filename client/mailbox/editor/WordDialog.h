// The text annotation dialog (153): the text of a stamp, the font to draw it
// with and the two measures of that font from which the page editor sizes
// the stamp's canvas.
#pragma once

#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/ResizeDialog.h"
#include "platform/mfc/String.h"

class CWordDialog : public CXTResizeDialog {
    DECLARE_DYNAMIC(CWordDialog)
  public:
    explicit CWordDialog(CWnd* parent = nullptr);
    ~CWordDialog() override;

    // Bytes of the text, set when the dialog closes with OK.
    int GetTextLength() const { return m_textLength; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetCharWidth() const { return m_charWidth; }

    CString m_text;
    CFont m_font;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    void OnFont();
    void OnDate() { appendLocalTime("%04d-%02d-%02d", true); }
    void OnTime() { appendLocalTime("%02d:%02d:%02d", false); }
    void OnHeader() {}

    DECLARE_MESSAGE_MAP()

  private:
    void appendLocalTime(const char* format, bool date);

    int m_lineHeight = 30;
    int m_charWidth = 26;
    int m_textLength = 0;
};
