#pragma once

// A PDF document assembled in memory with cairo: one page per picture, each picture placed at
// its resolution on a page of the media's size.

#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

class GdiPdfWriter {
public:
    GdiPdfWriter();
    ~GdiPdfWriter();
    GdiPdfWriter(const GdiPdfWriter&) = delete;
    GdiPdfWriter& operator=(const GdiPdfWriter&) = delete;

    // pixels: width x height 0x00RRGGBB words, top row first, shown at dpi with its top left at
    // (left, top) points on a page of pageWidth x pageHeight points. False once cairo failed.
    bool AddPage(const std::uint32_t* pixels, int width, int height, double dpi, double pageWidth, double pageHeight,
                 double left, double top);
    // Ends the document; false when cairo failed on the way. The bytes stay readable.
    bool Finish();
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    cairo_surface_t* m_surface = nullptr;
    bool m_failed = false;
};
