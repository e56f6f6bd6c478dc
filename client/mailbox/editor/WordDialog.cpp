/*
 * Collects a stamp's text and font, and measures the font for the caller. The date and time
 * buttons append to the text in the edit control, and the font button replaces m_font and both
 * measures together. OK fixes the text and its length before the dialog closes, so callers read
 * the results after DoModal.
 */
#include "client/mailbox/editor/WordDialog.h"

#include <cstdio>

#include "client/resources/EditorIds.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/FontDialog.h"
#include "platform/win32/Clock.h"

IMPLEMENT_DYNAMIC(CWordDialog, CXTResizeDialog)

BEGIN_MESSAGE_MAP(CWordDialog, CXTResizeDialog)
ON_BN_CLICKED(IDC_WORD_FONT, OnFont)
ON_BN_CLICKED(IDC_WORD_DATE, OnDate)
ON_BN_CLICKED(IDC_WORD_TIME, OnTime)
ON_BN_CLICKED(IDC_WORD_HEADER, OnHeader)
END_MESSAGE_MAP()

CWordDialog::CWordDialog(CWnd* parent) : CXTResizeDialog(IDD_WORD_DIALOG, parent) {
    m_font.CreateFont(20, 18, 0, 0, 400, FALSE, FALSE, FALSE, 0, 3, 2, 1, 0x22, "宋体");
}

CWordDialog::~CWordDialog() = default;

void CWordDialog::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_WORD_TEXT, m_text);
}

void CWordDialog::OnFont() {
    CFontDialog dialog(nullptr, CF_EFFECTS | CF_SCREENFONTS, nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONTA chosen{};
    dialog.GetCurrentFont(&chosen);
    // The CFont must let go of its old handle before it can take a new one.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&chosen);
    if (CWnd* edit = GetDlgItem(IDC_WORD_TEXT))
        edit->SetFont(&m_font, TRUE);
    CClientDC dc(this);
    CFont* previous = dc.SelectObject(&m_font);
    TEXTMETRICA metrics{};
    if (dc.GetTextMetrics(&metrics)) {
        // Row height includes the gap between lines: a height of 16 with external leading of 2
        // gives 18. Until a font is chosen, the header's defaults apply.
        m_lineHeight = static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading);
        m_charWidth = static_cast<int>(metrics.tmAveCharWidth);
    }
    // The DC gets its own font back, since m_font outlives it.
    dc.SelectObject(previous);
}

void CWordDialog::appendLocalTime(const char* format, bool date) {
    // Fetch what the user has typed first; otherwise writing m_text back would discard it.
    UpdateData(TRUE);
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // Room for the longer form: "2024-03-05" takes 10 bytes and the terminator.
    char text[16];
    if (date)
        std::snprintf(text, sizeof text, format, now.wYear, now.wMonth, now.wDay);
    else
        std::snprintf(text, sizeof text, format, now.wHour, now.wMinute, now.wSecond);
    m_text += text;
    UpdateData(FALSE);
}

void CWordDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // An empty text is replaced by a prompt, so the length is never 0 after OK.
    if (m_text.IsEmpty())
        m_text = "请输入文本";
    m_textLength = m_text.GetLength();
    EndDialog(IDOK);
}
