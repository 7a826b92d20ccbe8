#pragma once

// The spooler and the printer device contexts: the default destination opened by name, its
// device mode, and documents of pages drawn with this layer's GDI calls. Values and record
// layouts follow the documented Win32 ones; behind them each page is a surface of ours, the
// document a PDF and the spooler CUPS (PrintSpooler.h).

#include "platform/win32/Types.h"

// DocumentPropertiesA modes and answers.
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_BUFFER = 8;
constexpr LONG IDOK = 1;

// DEVMODE fields and their values.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
constexpr short DMRES_DRAFT = -1;
constexpr short DMRES_LOW = -2;
constexpr short DMRES_MEDIUM = -3;
constexpr short DMRES_HIGH = -4;

// GetDeviceCaps indices and raster capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_DIBTODEV = 0x0200;

constexpr int SP_ERROR = -1;

// The device mode of printers and displays; dmSize tells the caller's size.
struct DEVMODEA {
    char dmDeviceName[32];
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
    char dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
};
static_assert(sizeof(DEVMODEA) == 148);

// cbSize is 20 in the 32-bit layout the engine fills; the native size is accepted as well.
struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

// Opens a destination of the spooler by name; defaults are ignored. FALSE for an unknown one.
BOOL OpenPrinterA(LPSTR name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
// Mode 0: the size of DEVMODEA. DM_OUT_BUFFER: fills output with the destination's fields and
// values (input, with DM_IN_BUFFER, first merges the caller's changes). IDOK, or a negative
// value when the destination refuses.
LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR device, DEVMODEA* output, const DEVMODEA* input,
                         DWORD mode);

// A printer device context of a destination; the device mode sets colour, orientation and
// quality of its documents. Pages are of the destination's printable area at 300 dpi.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* mode);
int GetDeviceCaps(HDC dc, int index);
// A positive job id, or SP_ERROR. One document at a time; its pages are blank until drawn.
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
// Adds the page to the document.
int EndPage(HDC dc);
// Hands the document to the spooler; SP_ERROR for a document without pages, or when the
// spooler refuses it or goes away, and then no part of the document stays queued (GdiPrintError tells why).
int EndDoc(HDC dc);
// Drops the document without handing it over.
int AbortDoc(HDC dc);
