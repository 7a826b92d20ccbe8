/*
 * Implements the Win32 printer calls over the installed spooler. Printer handles carry just a
 * name, used to read and change settings; CreateDCA makes a context that owns a
 * GdiPrinterDocument, which the StartDocA to EndDoc calls then drive. While a page is open, the
 * context's bits point into that document's page buffer, so ordinary drawing calls land there. The
 * shared state (spooler, worker, last error, call list) lives in statics inside functions, made at
 * first use.
 */
#include "platform/gdi/WinSpool.h"

#include "platform/gdi/CupsSpooler.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintWorker.h"
#include "platform/gdi/PrinterDocument.h"
#include "platform/win32/ProfileStrings.h"

#include <cstring>
#include <set>
#include <utility>

// The spooler functions and printer device contexts over the installed GdiPrintSpooler.

namespace {

struct PrinterHandle {
    std::string name;
};

// A handle is looked up here by address before it is dereferenced, so null, closed or foreign
// handles are refused.
std::set<PrinterHandle*>& LivePrinters()
{
    static std::set<PrinterHandle*> printers;
    return printers;
}

GdiCupsSpooler& Cups()
{
    static GdiCupsSpooler cups;
    return cups;
}

// Made after CUPS's spooler, so that it stops first: documents still going to CUPS at the
// program's end reach it whole. A printer context left open past then keeps it to its own end.
const std::shared_ptr<GdiPrintWorker>& Worker()
{
    Cups();
    static const auto worker = std::make_shared<GdiPrintWorker>();
    return worker;
}

// Null stands for CUPS. The reference lets GdiSetPrintSpooler exchange the pointer in place.
GdiPrintSpooler*& Installed()
{
    static GdiPrintSpooler* spooler = nullptr;
    return spooler;
}

std::string& LastError()
{
    static std::string error;
    return error;
}

std::vector<GdiRecordedCall>*& PrinterCalls()
{
    static std::vector<GdiRecordedCall>* calls = nullptr;
    return calls;
}

PrinterHandle* PrinterOf(HANDLE handle)
{
    auto* printer = static_cast<PrinterHandle*>(handle);
    return LivePrinters().count(printer) ? printer : nullptr;
}

// The default destination as the win32 profile reads it.
std::string DefaultPrinterEntry() { return GdiCurrentPrintSpooler().DefaultDestination(); }

// The variable exists so that the query is installed during static initialisation. The query asks
// the current spooler on each call, so a spooler installed later is used too.
const bool g_queryInstalled = (SetDefaultPrinterQuery(DefaultPrinterEntry), true);

void WriteSettings(const std::string& name, const GdiPrintSettings& settings, DEVMODEA& mode)
{
    // Zeroing first also ends the name: strncpy leaves the last byte alone, so a long name is cut
    // but terminated.
    std::memset(&mode, 0, sizeof mode);
    std::strncpy(mode.dmDeviceName, name.c_str(), sizeof mode.dmDeviceName - 1);
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmSpecVersion = 0x0401;
    mode.dmFields = (settings.hasColor ? DM_COLOR : 0) | (settings.hasOrientation ? DM_ORIENTATION : 0) |
                    (settings.hasQuality ? DM_PRINTQUALITY : 0);
    mode.dmColor = settings.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    mode.dmOrientation = settings.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    mode.dmPrintQuality = static_cast<short>(settings.quality);
}

// The caller's changes, for the fields the destination has.
void MergeSettings(const DEVMODEA& mode, GdiPrintSettings& settings)
{
    // A field changes only if the destination has it and dmFields marks it. With just
    // DM_ORIENTATION set, colour and quality stay as read.
    if (settings.hasColor && (mode.dmFields & DM_COLOR))
        settings.color = mode.dmColor != DMCOLOR_MONOCHROME;
    if (settings.hasOrientation && (mode.dmFields & DM_ORIENTATION))
        settings.landscape = mode.dmOrientation == DMORIENT_LANDSCAPE;
    if (settings.hasQuality && (mode.dmFields & DM_PRINTQUALITY))
        settings.quality = mode.dmPrintQuality;
}

GdiPrinterDocument* DocumentOf(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    return dc ? dc->printer.get() : nullptr;
}

} // namespace

// Documents already ended keep a pointer to the spooler they were ended with. Call
// GdiWaitForPrintJobs before destroying the one returned here.
GdiPrintSpooler* GdiSetPrintSpooler(GdiPrintSpooler* spooler) { return std::exchange(Installed(), spooler); }

GdiPrintSpooler& GdiCurrentPrintSpooler() { return Installed() ? *Installed() : Cups(); }

const std::string& GdiPrintError() { return LastError(); }

void GdiRecordPrinterCalls(std::vector<GdiRecordedCall>* calls) { PrinterCalls() = calls; }

GdiPrintReport GdiSetPrintReport(GdiPrintReport report) { return Worker()->SetReport(report); }

// Starts the print thread if nothing has used it yet; the wait then has nothing to wait for.
void GdiWaitForPrintJobs() { Worker()->Wait(); }

BOOL OpenPrinterA(LPSTR name, HANDLE* printer, void*)
{
    if (!printer)
        return FALSE;
    *printer = nullptr;
    if (!name || !GdiCurrentPrintSpooler().HasDestination(name))
        return FALSE;
    // Owned by the caller through the handle until ClosePrinter deletes it.
    auto* handle = new PrinterHandle{name};
    LivePrinters().insert(handle);
    *printer = handle;
    return TRUE;
}

BOOL ClosePrinter(HANDLE handle)
{
    PrinterHandle* printer = PrinterOf(handle);
    if (!printer)
        return FALSE;
    // Removed from the set before it is deleted, so closing the same handle again returns FALSE.
    LivePrinters().erase(printer);
    delete printer;
    return TRUE;
}

LONG DocumentPropertiesA(HWND, HANDLE handle, LPSTR, DEVMODEA* output, const DEVMODEA* input, DWORD mode)
{
    PrinterHandle* printer = PrinterOf(handle);
    if (!printer)
        return -1;
    // Mode 0 asks how large a buffer the caller must provide.
    if (mode == 0)
        return sizeof(DEVMODEA);
    GdiPrintSettings settings;
    if (!GdiCurrentPrintSpooler().ReadSettings(printer->name, settings))
        return -1;
    // Input is merged into a local copy before output is written, so both may be the same
    // structure. If the destination refuses the changes, output is left untouched.
    if ((mode & DM_IN_BUFFER) && input) {
        MergeSettings(*input, settings);
        if (!GdiCurrentPrintSpooler().AcceptSettings(printer->name, settings))
            return -1;
    }
    if ((mode & DM_OUT_BUFFER) && output)
        WriteSettings(printer->name, settings, *output);
    return IDOK;
}

HDC CreateDCA(LPCSTR, LPCSTR device, LPCSTR, const DEVMODEA* mode)
{
    if (!device)
        return nullptr;
    GdiPrintSpooler& spooler = GdiCurrentPrintSpooler();
    GdiPrintSettings settings;
    GdiDeviceInfo info;
    if (!spooler.HasDestination(device) || !spooler.ReadSettings(device, settings) || !spooler.DeviceInfo(device, info))
        return nullptr;
    if (mode)
        MergeSettings(*mode, settings);
    auto dc = std::make_unique<GdiDC>();
    dc->printer.reset(new GdiPrinterDocument(device, settings, info, Worker()));
    // The size comes from the finished geometry, with landscape already applied: A4 without
    // margins is 2480 x 3507, or 3507 x 2480 when turned.
    dc->width = dc->printer->Page().width;
    dc->height = dc->printer->Page().height;
    dc->record = PrinterCalls();
    return GdiNewDC(std::move(dc));
}

int GetDeviceCaps(HDC handle, int index)
{
    GdiDC* dc = GdiDCOf(handle);
    if (!dc)
        return 0;
    switch (index) {
    case HORZRES:
        return dc->width;
    case VERTRES:
        return dc->height;
    case LOGPIXELSX:
    case LOGPIXELSY:
        // The same 300 dpi at which the worker places the pages in the PDF, so sizes computed from
        // this value print true.
        return dc->printer ? GdiPrinterDocument::Dpi : 96;
    case RASTERCAPS:
        // A destination that prints no images reports no raster abilities; a context without a
        // printer always reports them.
        return !dc->printer || dc->printer->Bitmaps() ? RC_BITBLT | RC_STRETCHBLT | RC_DIBTODEV : 0;
    default:
        return 0;
    }
}

int StartDocA(HDC handle, const DOCINFOA* info)
{
    GdiPrinterDocument* document = DocumentOf(handle);
    // Two structure sizes are accepted, and lpszDocName is the only other field read.
    if (!document || !info || (info->cbSize != 20 && info->cbSize != static_cast<int>(sizeof(DOCINFOA))))
        return SP_ERROR;
    return document->Start(info->lpszDocName ? info->lpszDocName : "") ? 1 : SP_ERROR;
}

int StartPage(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    GdiPrinterDocument* document = DocumentOf(handle);
    std::uint32_t* page = document ? document->StartPage() : nullptr;
    if (!page)
        return SP_ERROR;
    // The pointer is good until EndPage, EndDoc or AbortDoc. Rows have no padding: at a width of
    // 2480 the pitch is 9920 bytes.
    dc->bits = reinterpret_cast<std::uint8_t*>(page);
    dc->pitch = dc->width * 4;
    dc->pixels = GdiSurfacePixels::Xrgb8888;
    return 1;
}

int EndPage(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    GdiPrinterDocument* document = DocumentOf(handle);
    if (!document || !document->InPage())
        return SP_ERROR;
    // Cleared before the buffer moves to the print thread; drawing through the old pointer would
    // touch pixels that thread is reading or has freed.
    dc->bits = nullptr;
    return document->EndPage() ? 1 : SP_ERROR;
}

int EndDoc(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    GdiPrinterDocument* document = DocumentOf(handle);
    if (!document)
        return SP_ERROR;
    dc->bits = nullptr;
    // Cleared first, so the text is empty after success. It covers failures found here, such as a
    // document without pages; those on the print thread go to the report.
    LastError().clear();
    std::string error;
    if (document->End(error))
        return 1;
    LastError() = error.empty() ? "the spooler refused the document" : error;
    return SP_ERROR;
}

int AbortDoc(HDC handle)
{
    GdiDC* dc = GdiDCOf(handle);
    GdiPrinterDocument* document = DocumentOf(handle);
    if (!document)
        return SP_ERROR;
    // Abort frees the page buffer, so the context lets go of it first. The call returns 1 even
    // when no document was started.
    dc->bits = nullptr;
    document->Abort();
    return 1;
}
