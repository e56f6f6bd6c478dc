// The recorder behind a printer's device context: the page geometry, the
// job in progress and the metafile of the open page, with the object table
// that maps the drawing layer's pens, brushes and fonts to metafile
// handles. Layer-internal.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/GdiRecorder.h"
#include "platform/spool/EmfWriter.h"
#include "platform/spool/PrinterDc.h"
#include "platform/spool/SpoolJob.h"

namespace vplat::spool {

struct PageGeometry {
    SIZE pixels{2480, 3508};
    SIZE millimetres{210, 297};
};
inline constexpr int kPrinterDpi = 300;
PageGeometry pageGeometry(short paperSize, short orientation);

class PrinterContext : public gdi::DcRecorder {
  public:
    // paper and orientation: the printer's device mode.
    PrinterContext(gdi::Dc& dc, std::string printer, short paper, short orientation,
                   HBITMAP colourBitmap);

    static PrinterContext* of(HDC hdc);

    // The page from the device mode's fields over the printer's own.
    bool reset(const DEVMODEA* devMode);
    int startDoc(const std::string& docName);
    int startPage();
    int endPage();
    int endDoc();
    int abortDoc();

    void contextDeleted(gdi::Dc& dc) override;
    bool deviceCaps(int index, int* value) override;
    void selected(gdi::Dc& dc, gdi::Object& obj) override;
    void setting(unsigned emrType, DWORD value) override;
    void shape(unsigned emrType, const RECT& box, SIZE corner) override;
    void moveTo(POINT p) override;
    void lineTo(POINT p) override;
    void points(unsigned emrType, const std::vector<POINT>& pts,
                const std::vector<DWORD>& counts) override;
    void text(gdi::Dc& dc, int x, int y, const char* gbk, int count) override;
    void fill(gdi::Dc& dc, const RECT& r, gdi::Brush* brush, DWORD rop) override;
    void picture(const RECT& dest, const RECT& src, const std::vector<BYTE>& packedDib,
                 DWORD rop) override;
    void saveDc() override;
    void restoreDc(int which) override;
    void clipRegion(const std::vector<RECT>* rects, int mode) override;
    void offsetClip(POINT by) override;
    void origin(bool viewport, POINT p) override;
    void extent(bool viewport, SIZE s) override;
    void transform(const float m[6], DWORD mode) override;
    void path(unsigned emrType, DWORD value) override;

  private:
    using Selection = std::array<gdi::Object*, 3>;  // pen, brush, font

    bool recording() const { return m_page != nullptr; }
    void add(char* record);
    // The metafile handle of an object, created (and recorded) on first use.
    uint32_t handleOf(gdi::Object& obj);
    void select(gdi::Object& obj);
    // Deletes the handles no selection, current or saved, refers to.
    void dropUnused();
    Selection current() const;
    // The context's state recorded at the top of a new page.
    void recordState();
    void endJob();

    gdi::Dc& m_dc;
    std::string m_printer;
    short m_paper;
    short m_orientation;
    PageGeometry m_geometry;
    HBITMAP m_colourBitmap;
    std::string m_docName;
    std::unique_ptr<SpoolJob> m_job;
    std::unique_ptr<EmfWriter> m_page;
    DWORD m_jobId = 0;
    std::map<gdi::Object*, uint32_t> m_handles;
    std::vector<Selection> m_saved;
};

}  // namespace vplat::spool
