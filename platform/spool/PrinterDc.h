// The printer device context: a 300-dpi page of the printer's paper (A4 or
// Letter, portrait or landscape, from its device mode) on which every
// drawing call of the drawing layer is recorded as a metafile page. A job
// runs from StartDoc to EndDoc, which lands it whole in the printer's spool
// folder as a spool file (a header record with the document name, one page
// record of the page's metafile a page) and hands it to the printer's print
// processor; AbortDoc, or deleting the context in the middle of a job,
// leaves nothing. One thread uses a context at a time.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/win32/Types.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#define DM_ORIENTATION 0x00000001u
#define DM_PAPERSIZE 0x00000002u
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9

// The printing part of the platform's device mode.
struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
};

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

#define SP_ERROR (-1)

// GetDeviceCaps of a printer's context beside GdiColour.h's.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

// device names an installed printer ("WINSPOOL" or NULL as the driver);
// devMode, when given, overrides the printer's orientation and paper (by
// its dmFields). NULL with ERROR_INVALID_PRINTER_NAME for an unknown
// printer. DeleteDC frees it.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* devMode);

// Changes the page of the pages started from now (between pages or
// before a job): orientation and paper as CreateDCA takes them. The context,
// or NULL while a page is open.
HDC ResetDCA(HDC hdc, const DEVMODEA* devMode);

// The job's number (> 0), or SP_ERROR with the last error: no printer
// context, a job already open, a stopped spooler (RPC_S_SERVER_UNAVAILABLE)
// or a spool file that cannot be made.
int StartDocA(HDC hdc, const DOCINFOA* info);
// > 0, or SP_ERROR: outside a job, a page already open (StartPage) or none
// (EndPage), or the page could not be written (the job is then aborted).
int StartPage(HDC hdc);
int EndPage(HDC hdc);
// Closes an open page, flushes and renames the spool file into the spool
// folder and starts the print processor for it. SP_ERROR when any step
// failed: nothing of the job is left and no processor is started.
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
