#pragma once

// What a printer device context holds: its destination and settings, the page being drawn and
// the document on the layer's print thread that collects the finished pages as a PDF. Internal
// to the GDI layer.

#include "platform/gdi/PrintSpooler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GdiPrintWorker;

class GdiPrinterDocument {
public:
    // The page in pixels at 300 dpi and where it stands on the media.
    struct Geometry {
        int width = 0;
        int height = 0;
        double mediaWidthPoints = 0;
        double mediaHeightPoints = 0;
        double leftPoints = 0;
        double topPoints = 0;
    };

    static constexpr int Dpi = 300;

    // worker assembles and hands over its pages; the document keeps it alive.
    GdiPrinterDocument(std::string destination, const GdiPrintSettings& settings, const GdiDeviceInfo& info,
                       std::shared_ptr<GdiPrintWorker> worker);
    ~GdiPrinterDocument();
    GdiPrinterDocument(const GdiPrinterDocument&) = delete;
    GdiPrinterDocument& operator=(const GdiPrinterDocument&) = delete;

    const Geometry& Page() const { return m_geometry; }
    bool Bitmaps() const { return m_bitmaps; }
    bool InDocument() const { return m_document != 0; }
    bool InPage() const { return m_inPage; }

    bool Start(const std::string& name);
    // A white page; the pixels stay valid until EndPage.
    std::uint32_t* StartPage();
    // Hands the page to the print thread.
    bool EndPage();
    // Has the print thread hand the document to the installed spooler once its pages are in;
    // false with error for a document without pages.
    bool End(std::string& error);
    void Abort();

    // The page geometry of a device: the printable area at 300 dpi, A4 without margins when the
    // device reports no media or an absurd one, the sides swapped for landscape.
    static Geometry GeometryOf(const GdiDeviceInfo& info, bool landscape);

private:
    std::shared_ptr<GdiPrintWorker> m_worker;
    std::string m_destination;
    GdiPrintSettings m_settings;
    Geometry m_geometry;
    bool m_bitmaps = true;
    std::uint64_t m_document = 0; // the print thread's number of the open document
    bool m_inPage = false;
    int m_pageCount = 0;
    std::vector<std::uint32_t> m_page;
};
