// The toolkit's resizable dialog and page: controls keep their place
// relative to the corners they are tied to as the dialog changes size, and
// the dialog's size and position can be kept in the application's profile
// under a name and brought back the next time. Unless its flags say
// otherwise the dialog does not get smaller than it was made and shows a
// size grip in its bottom right corner.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/PropertySheet.h"

// Where a control's corner is tied: a fraction of the dialog's growth.
struct XT_RESIZEPOINT {
    float x;
    float y;
};
inline constexpr XT_RESIZEPOINT SZ_TOP_LEFT{0, 0};
inline constexpr XT_RESIZEPOINT SZ_TOP_CENTER{0.5f, 0};
inline constexpr XT_RESIZEPOINT SZ_TOP_RIGHT{1, 0};
inline constexpr XT_RESIZEPOINT SZ_MIDDLE_LEFT{0, 0.5f};
inline constexpr XT_RESIZEPOINT SZ_MIDDLE_CENTER{0.5f, 0.5f};
inline constexpr XT_RESIZEPOINT SZ_MIDDLE_RIGHT{1, 0.5f};
inline constexpr XT_RESIZEPOINT SZ_BOTTOM_LEFT{0, 1};
inline constexpr XT_RESIZEPOINT SZ_BOTTOM_CENTER{0.5f, 1};
inline constexpr XT_RESIZEPOINT SZ_BOTTOM_RIGHT{1, 1};

// Options of the resizable dialog (SetFlag).
#define xtResizeNoHorizontal 0x01
#define xtResizeNoVertical 0x02
#define xtResizeNoSizeIcon 0x04
#define xtResizeNoMinsize 0x08

namespace vplat::mfc {

// The layout part shared by the dialog and the page.
class ResizeLayout {
  public:
    void SetResize(HWND dialog, int id, XT_RESIZEPOINT topLeft, XT_RESIZEPOINT bottomRight);
    // Notes the dialog's size as the one the ties start from.
    void Start(HWND dialog);
    void Apply(HWND dialog);

  private:
    struct Tie {
        int id;
        XT_RESIZEPOINT topLeft;
        XT_RESIZEPOINT bottomRight;
        RECT start;
    };
    std::vector<Tie> m_ties;
    SIZE m_startSize{0, 0};
    bool m_started = false;
};

}  // namespace vplat::mfc

class CXTResizeDialog : public CDialog {
    DECLARE_DYNAMIC(CXTResizeDialog)
  public:
    explicit CXTResizeDialog(UINT templateId = 0, CWnd* parent = nullptr, UINT flags = 0);

    void SetFlag(UINT flags) { m_nFlags = flags; }
    UINT GetFlags() const { return m_nFlags; }
    // Width and height of the size grip's square.
    static constexpr int kGripSize = 12;
    void SetResize(int id, XT_RESIZEPOINT topLeft, XT_RESIZEPOINT bottomRight);
    // The window rectangle kept under the name in the profile section of the
    // name, "left,top,right,bottom" (screen coordinates); FALSE when none.
    BOOL LoadPlacement(LPCSTR name);
    void SavePlacement(LPCSTR name);
    // Loads now and saves when the dialog is destroyed.
    void AutoLoadPlacement(LPCSTR name);

  protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnPaint();
    void DrawSizeGrip(CDC& dc);

    UINT m_nFlags = 0;
    vplat::mfc::ResizeLayout m_layout;
    std::string m_autoName;
    SIZE m_initialSize{0, 0};  // the window's size when it was made

    DECLARE_MESSAGE_MAP()
};

class CXTResizePropertyPage : public CPropertyPage {
    DECLARE_DYNAMIC(CXTResizePropertyPage)
  public:
    explicit CXTResizePropertyPage(UINT templateId, UINT captionId = 0, UINT flags = 0);
    void SetResize(int id, XT_RESIZEPOINT topLeft, XT_RESIZEPOINT bottomRight);

  protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy);

    UINT m_nFlags = 0;
    vplat::mfc::ResizeLayout m_layout;

    DECLARE_MESSAGE_MAP()
};

namespace vplat::mfc {

// The profile section and entry a placement is kept under.
inline constexpr const char* kPlacementEntry = "WindowPlacement";

}  // namespace vplat::mfc
