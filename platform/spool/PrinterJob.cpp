// Printer contexts and their jobs: StartDoc to EndDoc, pages as metafiles.
#include <memory>
#include <utility>

#include "platform/gdi/GdiMapping.h"
#include "platform/spool/PrintProcessor.h"
#include "platform/spool/PrintStore.h"
#include "platform/spool/PrinterContext.h"
#include "platform/spool/Spool.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"

namespace vplat::spool {

// Carries a printer context from its creation to its deletion and runs its print jobs. CreateDCA
// attaches a PrinterContext to a drawing context as its recorder, and the exported calls find it
// again through contextOf. A job then goes startDoc, startPage and endPage for each page, and
// endDoc or abortDoc; m_job and m_page say which of these steps is allowed. A finished page passes
// from m_page into m_job, and a committed job passes by its path to the print processor. Job
// numbers come from the shared print state, and a number stays used when the spool file cannot be
// begun.
int PrinterContext::startDoc(const std::string& docName) {
    if (m_job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    DWORD job = 0;
    const DWORD err = changePrintState([&](PrintState& st) -> DWORD {
        if (!st.spoolerRunning)
            return RPC_S_SERVER_UNAVAILABLE;
        if (!st.printer(m_printer))
            return ERROR_INVALID_PRINTER_NAME;
        job = st.nextJob++;
        return ERROR_SUCCESS;
    });
    if (err != ERROR_SUCCESS)
        return SP_ERROR;
    auto spool = std::make_unique<SpoolJob>();
    if (!spool->begin(spoolFolder(m_printer), job, docName))
        return SP_ERROR;
    m_job = std::move(spool);
    m_docName = docName;
    m_jobId = job;
    return int(job);
}

// The page takes its size from m_geometry here. m_page has to be set before recordState, because
// recording() is true only while a page exists.
int PrinterContext::startPage() {
    if (!m_job || m_page) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    m_page = std::make_unique<EmfWriter>(m_geometry.pixels, m_geometry.millimetres);
    recordState();
    return 1;
}

int PrinterContext::endPage() {
    if (!m_job || !m_page) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // The exchange empties m_page before the metafile is finished, so the context no longer counts
    // as recording. Handles and saved selections belong to that one metafile and are dropped with
    // it.
    const std::string emf = std::exchange(m_page, nullptr)->finish();
    m_handles.clear();
    m_saved.clear();
    if (!m_job->addPage(emf)) {
        // The write's error is kept aside, since ending the job may overwrite the last error.
        const DWORD e = GetLastError();
        endJob();
        SetLastError(e);
        return SP_ERROR;
    }
    return 1;
}

int PrinterContext::endDoc() {
    if (!m_job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // A page left open is closed first. When that fails, endPage has already ended the job, so
    // nothing remains to clean up here.
    if (m_page && endPage() == SP_ERROR)
        return SP_ERROR;
    std::string path;
    const bool landed = m_job->commit(&path);
    const DWORD e = GetLastError();
    // Runs after success as well, so abort() is also called on a committed job. m_docName is not
    // cleared by it and is still good for the processor below.
    endJob();
    if (!landed) {
        SetLastError(e);
        return SP_ERROR;
    }
    // The job is complete in the spool folder: its processor takes over. A
    // processor that cannot be started leaves the job waiting there.
    startPrintProcessor(m_printer, m_docName, path);
    return 1;
}

int PrinterContext::abortDoc() {
    if (!m_job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    endJob();
    return 1;
}

// Works in any state, with or without a job or an open page, which lets contextDeleted call it
// unconditionally.
void PrinterContext::endJob() {
    if (m_job)
        m_job->abort();
    m_job.reset();
    m_page.reset();
    m_handles.clear();
    m_saved.clear();
    m_jobId = 0;
}

void PrinterContext::contextDeleted(gdi::Dc& dc) {
    endJob();
    HDC hdc = reinterpret_cast<HDC>(&dc);
    // The recorder is detached first so that the selection below is not reported to it. The
    // default bitmap then replaces the colour one, which must not be selected when it is deleted.
    // Nothing may touch a member after the final delete.
    dc.recorder = nullptr;
    SelectObject(hdc, dc.defaultBitmap);
    DeleteObject(m_colourBitmap);
    delete this;
}

}  // namespace vplat::spool

using vplat::spool::PrinterContext;

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA* devMode) {
    if (!device || (driver && !vplat::gbkEqualsNoCase(driver, "WINSPOOL"))) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    vplat::spool::PrinterRecord printer;
    bool found = false;
    if (!vplat::spool::readPrintState([&](const vplat::spool::PrintState& st) {
            for (const auto& p : st.printers)
                if (vplat::gbkEqualsNoCase(p.name, device)) {
                    // Names match without regard to case, and the copied record carries the stored
                    // spelling into the context.
                    printer = p;
                    found = true;
                }
        }))
        return nullptr;
    if (!found) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    HDC hdc = CreateCompatibleDC(nullptr);
    // A colour page: bitmaps made compatible with the context are colour.
    HBITMAP colour = CreateBitmap(1, 1, 1, 24, nullptr);
    if (!hdc || !colour || !SelectObject(hdc, colour)) {
        // The context goes before the bitmap, which may be selected in it. No recorder is attached
        // yet, so both are released here by hand.
        if (hdc)
            DeleteDC(hdc);
        if (colour)
            DeleteObject(colour);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    vplat::gdi::setLogPixels(hdc, vplat::spool::kPrinterDpi, vplat::spool::kPrinterDpi);
    vplat::gdi::Dc* dc = vplat::gdi::dcFrom(hdc);
    auto* context =
        new PrinterContext(*dc, printer.name, printer.paperSize, printer.orientation, colour);
    context->reset(devMode);
    // Attached last, once the page is set up. From here the context lives until contextDeleted
    // deletes it.
    dc->recorder = context;
    return hdc;
}

namespace {

PrinterContext* contextOf(HDC hdc) {
    PrinterContext* c = PrinterContext::of(hdc);
    if (!c)
        SetLastError(ERROR_INVALID_HANDLE);
    return c;
}

}  // namespace

HDC ResetDCA(HDC hdc, const DEVMODEA* devMode) {
    PrinterContext* c = contextOf(hdc);
    return c && c->reset(devMode) ? hdc : nullptr;
}

int StartDocA(HDC hdc, const DOCINFOA* info) {
    PrinterContext* c = contextOf(hdc);
    if (!c)
        return SP_ERROR;
    // Only the document name is read from the info; a null info or name gives an empty one.
    return c->startDoc(info && info->lpszDocName ? info->lpszDocName : "");
}

int StartPage(HDC hdc) {
    PrinterContext* c = contextOf(hdc);
    return c ? c->startPage() : SP_ERROR;
}

int EndPage(HDC hdc) {
    PrinterContext* c = contextOf(hdc);
    return c ? c->endPage() : SP_ERROR;
}

int EndDoc(HDC hdc) {
    PrinterContext* c = contextOf(hdc);
    return c ? c->endDoc() : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    PrinterContext* c = contextOf(hdc);
    return c ? c->abortDoc() : SP_ERROR;
}
