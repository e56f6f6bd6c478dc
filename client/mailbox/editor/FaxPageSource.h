// Where a page view takes its pages from: its own page list (the compose
// window's page view) or the fax image document (the preview pane).
#pragma once

#include "client/mailbox/editor/DibRoutines.h"

class FaxPageSource {
  public:
    virtual ~FaxPageSource() = default;
    // -1 when no file is open.
    virtual int PageCount() const = 0;
    virtual int CurrentPage() const = 0;
    // Ignored outside 0 .. page count - 1.
    virtual void SetCurrentPage(int page) = 0;
    // The page's handle, still owned by the source; none when absent.
    virtual DibHandle PageHandle(int page) const = 0;
    // Takes the handle; frees the old one and rebuilds the palette from it.
    virtual void ReplaceCurrentPage(DibHandle page) = 0;
    // May be none (24-bit pages).
    virtual CPalette* Palette() = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
};
