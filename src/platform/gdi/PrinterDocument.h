#pragma once

// What a printer device context holds: its destination and settings, the page being drawn and
// the document that collects the finished pages as a PDF. Internal to the GDI layer.

#include "platform/gdi/PrintSpooler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GdiPdfWriter;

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

    GdiPrinterDocument(std::string destination, const GdiPrintSettings& settings, const GdiDeviceInfo& info);
    ~GdiPrinterDocument();
    GdiPrinterDocument(const GdiPrinterDocument&) = delete;
    GdiPrinterDocument& operator=(const GdiPrinterDocument&) = delete;

    const Geometry& Page() const { return m_geometry; }
    bool Bitmaps() const { return m_bitmaps; }
    bool InDocument() const { return m_pdf != nullptr; }
    bool InPage() const { return m_inPage; }

    bool Start(const std::string& name);
    // A white page; the pixels stay valid until EndPage.
    std::uint32_t* StartPage();
    bool EndPage();
    // Hands the document to the installed spooler; false with error when it is refused.
    bool End(std::string& error);
    void Abort();

    // The page geometry of a device: the printable area at 300 dpi, A4 without margins when the
    // device reports no media or an absurd one, the sides swapped for landscape.
    static Geometry GeometryOf(const GdiDeviceInfo& info, bool landscape);

private:
    std::string m_destination;
    GdiPrintSettings m_settings;
    Geometry m_geometry;
    bool m_bitmaps = true;
    std::string m_name;
    std::unique_ptr<GdiPdfWriter> m_pdf;
    bool m_inPage = false;
    int m_pageCount = 0;
    std::vector<std::uint32_t> m_page;
    std::vector<GdiPageImage> m_images;
};
