#include "platform/gdi/PrinterDocument.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PdfWriter.h"

#include <utility>

namespace {

constexpr int A4Width = 21000; // hundredths of a millimetre
constexpr int A4Length = 29700;
// Media outside these bounds (1 cm to 2 m a side) is taken for a fault of the destination.
constexpr int SmallestSide = 1000;
constexpr int LargestSide = 200000;

bool Absurd(const GdiDeviceInfo& info)
{
    const int width = info.mediaWidth - info.left - info.right;
    const int length = info.mediaLength - info.top - info.bottom;
    return info.mediaWidth > LargestSide || info.mediaLength > LargestSide || width < SmallestSide ||
           length < SmallestSide || info.left < 0 || info.right < 0 || info.top < 0 || info.bottom < 0;
}

int PixelsOf(int hundredthsMm) { return static_cast<int>(static_cast<long long>(hundredthsMm) * 300 / 2540); }
double PointsOf(int hundredthsMm) { return hundredthsMm * 72.0 / 2540.0; }

} // namespace

void GdiPrinterDocumentDeleter::operator()(GdiPrinterDocument* document) const { delete document; }

GdiPrinterDocument::Geometry GdiPrinterDocument::GeometryOf(const GdiDeviceInfo& reported, bool landscape)
{
    GdiDeviceInfo info = reported;
    if (Absurd(info))
        info = GdiDeviceInfo{A4Width, A4Length, 0, 0, 0, 0, reported.bitmaps};
    Geometry g;
    g.width = PixelsOf(info.mediaWidth - info.left - info.right);
    g.height = PixelsOf(info.mediaLength - info.top - info.bottom);
    g.mediaWidthPoints = PointsOf(info.mediaWidth);
    g.mediaHeightPoints = PointsOf(info.mediaLength);
    g.leftPoints = PointsOf(info.left);
    g.topPoints = PointsOf(info.top);
    if (landscape) {
        std::swap(g.width, g.height);
        std::swap(g.mediaWidthPoints, g.mediaHeightPoints);
        g.leftPoints = PointsOf(info.bottom);
        g.topPoints = PointsOf(info.left);
    }
    return g;
}

GdiPrinterDocument::GdiPrinterDocument(std::string destination, const GdiPrintSettings& settings,
                                       const GdiDeviceInfo& info)
    : m_destination(std::move(destination)), m_settings(settings),
      m_geometry(GeometryOf(info, settings.hasOrientation && settings.landscape)), m_bitmaps(info.bitmaps)
{
}

GdiPrinterDocument::~GdiPrinterDocument() = default;

bool GdiPrinterDocument::Start(const std::string& name)
{
    if (m_pdf)
        return false;
    m_name = name;
    m_pdf = std::make_unique<GdiPdfWriter>();
    m_images.clear();
    m_inPage = false;
    m_pageCount = 0;
    return true;
}

std::uint32_t* GdiPrinterDocument::StartPage()
{
    if (!m_pdf || m_inPage)
        return nullptr;
    m_page.assign(static_cast<std::size_t>(m_geometry.width) * m_geometry.height, 0x00FFFFFFu);
    m_inPage = true;
    return m_page.data();
}

bool GdiPrinterDocument::EndPage()
{
    if (!m_inPage)
        return false;
    m_inPage = false;
    const Geometry& g = m_geometry;
    const bool added = m_pdf->AddPage(m_page.data(), g.width, g.height, Dpi, g.mediaWidthPoints, g.mediaHeightPoints,
                                      g.leftPoints, g.topPoints);
    ++m_pageCount;
    if (GdiCurrentPrintSpooler().WantsPageImages())
        m_images.push_back({g.width, g.height, m_page});
    return added;
}

bool GdiPrinterDocument::End(std::string& error)
{
    if (!m_pdf) {
        error = "no document";
        return false;
    }
    if (m_inPage)
        EndPage();
    std::unique_ptr<GdiPdfWriter> pdf = std::move(m_pdf);
    if (m_pageCount == 0) {
        m_images.clear();
        error = "the document has no page";
        return false;
    }
    if (!pdf->Finish()) {
        error = "the PDF document could not be made";
        return false;
    }
    GdiPrintDocument document;
    document.name = m_name;
    document.destination = m_destination;
    document.settings = m_settings;
    document.pages = std::move(m_images);
    document.pdf = pdf->Bytes();
    m_images.clear();
    return GdiCurrentPrintSpooler().Submit(document, error);
}

void GdiPrinterDocument::Abort()
{
    m_pdf.reset();
    m_images.clear();
    m_inPage = false;
}
