/*
 * Builds a PDF by painting pictures on one cairo stream surface, whose output Append collects in
 * m_bytes. AddPage copies the pixels into an image cairo owns, paints it as one page and closes
 * that page. A failure stays in m_failed, so later pages are refused and Finish returns false. The
 * bytes make a whole PDF only after Finish.
 */
#include "platform/gdi/PdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(closure);
    bytes.insert(bytes.end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A copy that cairo owns: the PDF surface may read its sources only when the page ends.
// RGB24 is cairo's name for these 32-bit words with an unused top byte.
cairo_surface_t* ImageOf(const std::uint32_t* pixels, int width, int height)
{
    // On failure cairo returns an error surface, not null, and that too has to be released.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y)
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride, pixels + static_cast<std::ptrdiff_t>(y) * width,
                    static_cast<std::size_t>(width) * 4);
    cairo_surface_mark_dirty(image);
    return image;
}

} // namespace

// The first page sets the size again; the stream's initial size is only a placeholder.
GdiPdfWriter::GdiPdfWriter() : m_surface(cairo_pdf_surface_create_for_stream(Append, &m_bytes, 595.0, 842.0))
{
    m_failed = cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS;
}

// Destroying an unfinished surface ends it, which can still call Append; m_bytes outlives this
// body, so the closure stays valid.
GdiPdfWriter::~GdiPdfWriter() { cairo_surface_destroy(m_surface); }

bool GdiPdfWriter::AddPage(const std::uint32_t* pixels, int width, int height, double dpi, double pageWidth,
                           double pageHeight, double left, double top)
{
    if (m_failed || !pixels || width <= 0 || height <= 0)
        return false;
    // cairo takes a page's size only before anything is drawn on it.
    cairo_pdf_surface_set_size(m_surface, pageWidth, pageHeight);
    cairo_surface_t* image = ImageOf(pixels, width, height);
    if (!image) {
        m_failed = true;
        return false;
    }
    cairo_t* cr = cairo_create(m_surface);
    // Translating before scaling keeps left and top in points. At 300 dpi a pixel is then 0.24
    // points, so 2480 pixels span 595.2.
    cairo_translate(cr, left, top);
    cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
    m_failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    return !m_failed;
}

bool GdiPdfWriter::Finish()
{
    // Ending the surface writes the rest of the PDF through Append, so the status is read
    // afterwards.
    cairo_surface_finish(m_surface);
    m_failed = m_failed || cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS;
    return !m_failed;
}
