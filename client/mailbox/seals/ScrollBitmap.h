// The seal manager's preview: a child window showing one BMP file stretched
// into its client area, inside a grey border of 3 pixels. It keeps the last
// bitmap that loaded until another loads or the window goes.
#pragma once

#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Mfc.h"

class CScrollBitmap : public CWnd {
    DECLARE_DYNAMIC(CScrollBitmap)
  public:
    CScrollBitmap() = default;
    ~CScrollBitmap() override;

    // After the window was created: the memory context and the two scroll
    // bars (100 horizontal, 101 vertical), made hidden and never shown.
    void CreateScrollBars();
    // 1 when the file loaded as a bitmap, 0 when not (the size stays).
    int SetBitmapFile(const char* path);
    int GetBitmapWidth() const { return m_width; }
    int GetBitmapHeight() const { return m_height; }
    bool IsLoaded() const { return m_loaded; }
    // The source origin of the picture, as the scroll steps left it.
    CPoint ScrollOrigin() const { return CPoint(m_hPos, m_vPos); }
    CScrollBar& HorizontalBar() { return m_hBar; }
    CScrollBar& VerticalBar() { return m_vBar; }

  protected:
    void OnPaint();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnDestroy();
    void releaseBitmap();
    static int scrolledPosition(UINT code, UINT pos, int current);

    CDC m_memDC;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    bool m_loaded = false;
    int m_width = 0;
    int m_height = 0;
    CRect m_client;
    CScrollBar m_hBar;
    CScrollBar m_vBar;
    int m_hPos = 0;
    int m_vPos = 0;
    bool m_skipErase = false;

    DECLARE_MESSAGE_MAP()
};
