// The logical palette object over the drawing layer's palettes.
#include "platform/mfc/Palette.h"

IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

BOOL CPalette::CreatePalette(const LOGPALETTE* palette) {
    return Attach(::CreatePalette(palette));
}

UINT CPalette::GetEntryCount() const {
    return m_hObject ? ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), 0, 0, nullptr) : 0;
}
