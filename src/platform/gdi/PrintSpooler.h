#pragma once

// The spooler behind WinSpool.h as a C++ interface: CUPS in the program, a recording one in
// tests. The layer never reaches a printer other than through the installed spooler.

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// The settings a destination offers and the values it uses now.
struct GdiPrintSettings {
    bool hasColor = true;
    bool hasOrientation = true;
    bool hasQuality = true;
    bool color = true;
    bool landscape = false;
    int quality = -3; // DMRES_ values
};

// What a device context of a destination needs: its default media and the margins around the
// printable area, in hundredths of a millimetre (a width of 0 when it reports none), and
// whether it prints images.
struct GdiDeviceInfo {
    int mediaWidth = 0;
    int mediaLength = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool bitmaps = true;
};

// One page as drawn: 0x00RRGGBB words, rows of width words, top row first.
struct GdiPageImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// A finished document: its name (the job title), its destination, the settings it was made
// with, its pages and the PDF that holds them.
struct GdiPrintDocument {
    std::string name;
    std::string destination;
    GdiPrintSettings settings;
    std::vector<GdiPageImage> pages;
    std::vector<std::uint8_t> pdf;
};

class GdiPrintSpooler {
public:
    virtual ~GdiPrintSpooler() = default;
    // Empty when there is no default destination (or no spooler at all).
    virtual std::string DefaultDestination() = 0;
    virtual bool HasDestination(const std::string& name) = 0;
    // False when the destination's settings cannot be read.
    virtual bool ReadSettings(const std::string& name, GdiPrintSettings& settings) = 0;
    // False when the destination refuses the changed settings.
    virtual bool AcceptSettings(const std::string& name, const GdiPrintSettings& settings) = 0;
    // False when no device context can be made for the destination.
    virtual bool DeviceInfo(const std::string& name, GdiDeviceInfo& info) = 0;
    // Queues the whole document or nothing; false, with error set, when it is refused. Called on
    // the layer's print thread.
    virtual bool Submit(const GdiPrintDocument& document, std::string& error) = 0;
    // Whether the documents handed over carry their page images besides the PDF.
    virtual bool WantsPageImages() const { return false; }
};

// Installs the spooler the layer uses from now on (the caller keeps it alive); null brings back
// CUPS. Also answers the win32 layer's default-printer query. Returns the one installed before
// (null for CUPS).
GdiPrintSpooler* GdiSetPrintSpooler(GdiPrintSpooler* spooler);
GdiPrintSpooler& GdiCurrentPrintSpooler();
// Why the last EndDoc failed, empty after one that succeeded.
const std::string& GdiPrintError();

// A document ended with EndDoc is assembled and handed to the spooler on the layer's own thread;
// this hears, on that thread, each one that failed there: its name and the reason.
using GdiPrintReport = void (*)(const std::string& document, const std::string& error);
// Installs the report (null: none); returns the one installed before. Once it returns, the one
// replaced is no longer running.
GdiPrintReport GdiSetPrintReport(GdiPrintReport report);
// Returns once every document ended so far has been handed to its spooler or refused.
void GdiWaitForPrintJobs();

// Calls of a device context as the tests read them.
struct GdiRecordedCall {
    enum class Kind { DrawText, FillRect, FrameRect, StretchBlt, StretchDIBits };
    Kind kind = Kind::DrawText;
    long left = 0, top = 0, right = 0, bottom = 0;
    unsigned format = 0;
    int fontHeight = 0;
    std::string text;
};
// Appends every drawing call of the context to calls (null stops); they still draw.
bool GdiRecordCalls(HDC dc, std::vector<GdiRecordedCall>* calls);
// The same for every printer device context made from now on (null stops).
void GdiRecordPrinterCalls(std::vector<GdiRecordedCall>* calls);
