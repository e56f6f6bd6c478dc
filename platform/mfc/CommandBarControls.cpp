// The controls of the command bars, their collection and command images.
#include <algorithm>

#include "platform/mfc/CommandBars.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Resources.h"

// Keeps the state of single controls, the list that owns them and the pixel images of commands. A
// control learns its bar when CXTPControls::Add puts it into the list; until then its setters only
// store values. Afterwards a new caption, visibility or group start is reported to the bar as a
// change of its controls, while a new enabled or checked state only invalidates the control's own
// rectangle. Images are not kept in the controls but looked up by command id through the bar's
// CXTPCommandBars.
IMPLEMENT_DYNAMIC(CXTPControl, CCmdTarget)

void CXTPControl::changed() {
    if (m_parent)
        m_parent->controlsChanged();
}

void CXTPControl::SetCaption(LPCSTR caption) {
    const std::string next = caption ? caption : "";
    if (next == m_caption)
        return;
    m_caption = next;
    changed();
}

CString CXTPControl::GetShortcutText() const {
    // "Open\tCtrl+O" gives "Ctrl+O"; a caption without a tab gives an empty string.
    const size_t tab = m_caption.find('\t');
    return CString(tab == std::string::npos ? "" : m_caption.substr(tab + 1).c_str());
}

void CXTPControl::SetEnabled(BOOL enabled) {
    // Any nonzero value becomes TRUE first, so that passing 2 to an enabled control compares equal
    // and causes no repaint.
    enabled = enabled ? TRUE : FALSE;
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_parent && m_parent->m_hWnd)
        m_parent->InvalidateRect(&m_rect, FALSE);
}

void CXTPControl::SetChecked(BOOL checked) {
    checked = checked ? TRUE : FALSE;
    if (checked == m_checked)
        return;
    m_checked = checked;
    if (m_parent && m_parent->m_hWnd)
        m_parent->InvalidateRect(&m_rect, FALSE);
}

void CXTPControl::SetVisible(BOOL visible) {
    visible = visible ? TRUE : FALSE;
    if (visible == m_visible)
        return;
    m_visible = visible;
    changed();
}

void CXTPControl::SetBeginGroup(BOOL beginGroup) {
    m_beginGroup = beginGroup ? TRUE : FALSE;
    changed();
}

CXTPImageManagerIcon* CXTPControl::GetImage() const {
    CXTPCommandBars* bars = m_parent ? m_parent->GetCommandBars() : nullptr;
    return bars ? bars->GetImage(m_id) : nullptr;
}

void CXTPControl::SetCommandBar(CXTPCommandBar* bar) {
    // The control owns the bar from here on and the bar it held before is destroyed; nullptr just
    // drops the old one. Without a parent the new bar is linked later, in CXTPControls::Add.
    m_popupBar.reset(bar);
    if (bar && m_parent)
        bar->setCommandBars(m_parent->GetCommandBars());
}

BOOL CXTPControl::IsPopup() const {
    return m_type == xtpControlPopup || m_type == xtpControlButtonPopup ||
           m_type == xtpControlSplitButtonPopup;
}

void CXTPControl::SetLinesMinMax(int minimum, int maximum) {
    // The minimum is settled first because the maximum is raised to it: (0, 0) gives 1 and 1, (5,
    // 3) gives 5 and 5.
    m_linesMin = std::max(1, minimum);
    m_linesMax = std::max(m_linesMin, maximum);
}

// --- the collection -----------------------------------------------------

CXTPControl* CXTPControls::Add(XTPControlType type, UINT id, LPCSTR parameter, int before) {
    auto* control = new CXTPControl(type);
    if (const char* text = vplat::mfc::findString(id)) {
        // A command's string holds the prompt, then its short name after '\n'.
        std::string caption = text;
        const size_t nl = caption.find('\n');
        control->m_caption = nl == std::string::npos ? caption : caption.substr(nl + 1);
    }
    return Add(control, id, parameter, before);
}

CXTPControl* CXTPControls::Add(CXTPControl* control, UINT id, LPCSTR parameter, int before) {
    if (!control)
        return nullptr;
    control->m_id = id;
    if (parameter)
        control->m_parameter = parameter;
    control->m_parent = m_bar;
    // A pop-up bar set before the control had a parent gets its command bars object here.
    if (control->m_popupBar && m_bar)
        control->m_popupBar->setCommandBars(m_bar->GetCommandBars());
    // With three controls, 1 inserts before the second one, while -1 and 3 both append.
    const auto at =
        before < 0 || before >= GetCount() ? m_controls.end() : m_controls.begin() + before;
    m_controls.emplace(at, control);
    if (m_bar)
        m_bar->controlsChanged();
    return control;
}

CXTPControl* CXTPControls::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_controls[static_cast<size_t>(index)].get()
                                            : nullptr;
}

CXTPControl* CXTPControls::FindControl(UINT id) const {
    for (const auto& c : m_controls)
        if (c->GetID() == id)
            return c.get();
    return nullptr;
}

void CXTPControls::Remove(int index) {
    if (index < 0 || index >= GetCount())
        return;
    // Erasing destroys the control, so pointers to it from GetAt or FindControl end here, and
    // later controls move down by one index.
    m_controls.erase(m_controls.begin() + index);
    if (m_bar)
        m_bar->controlsChanged();
}

void CXTPControls::RemoveAll() {
    m_controls.clear();
    if (m_bar)
        m_bar->controlsChanged();
}

// --- images -------------------------------------------------------------

CXTPImageManagerIcon::CXTPImageManagerIcon(int width, int height, std::vector<uint32_t> pixels)
    : m_width(width), m_height(height), m_normal(std::move(pixels)) {
    // The disabled look: the image's shape in grey, lighter where it was light.
    m_disabled.resize(m_normal.size());
    for (size_t i = 0; i < m_normal.size(); ++i) {
        const uint32_t p = m_normal[i];
        // The weights add up to 100, so the grey stays within 0 to 255. Pure red gives 255 * 30 /
        // 100 = 76.
        const uint32_t grey =
            (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
        // Squeezes the grey into the upper half of the range: black becomes 128, pure red 128 + 38
        // = 166 and white 255. Alpha is kept, so the shape does not change.
        const uint32_t light = 128 + grey / 2;
        m_disabled[i] = (p & 0xFF000000u) | (light << 16) | (light << 8) | light;
    }
}

void CXTPImageManagerIcon::Draw(CDC* dc, CPoint point, Kind kind) const {
    if (!dc || !dc->m_hDC)
        return;
    const std::vector<uint32_t>& px = kind == disabled ? m_disabled : m_normal;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Pixels are stored row by row from the top, so the vector must hold at least width
            // times height entries.
            const uint32_t p = px[static_cast<size_t>(y) * m_width + x];
            // Alpha only decides whether a pixel is drawn; any nonzero alpha paints it at full
            // strength, without blending.
            if ((p >> 24) == 0)
                continue;
            ::SetPixel(dc->m_hDC, point.x + x, point.y + y,
                       RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
}
