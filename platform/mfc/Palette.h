// The class library's logical palette object.
#pragma once

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/GdiClasses.h"

class CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
  public:
    BOOL CreatePalette(const LOGPALETTE* palette);
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }  // NOLINT
    UINT GetEntryCount() const;
};
