/*
 * Keeps the drawing side of a printed document: the geometry is fixed at construction, and Start,
 * StartPage, EndPage and End follow in that order. Each page is drawn in a buffer of its own,
 * which EndPage moves to the print worker, so drawing can go on while earlier pages are assembled.
 * m_document is the worker's number, and 0 means none is open. Abort returns to that state from
 * any other.
 */
#include "platform/gdi/PrinterDocument.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintWorker.h"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace {

constexpr int A4Width = 21000; // hundredths of a millimetre
constexpr int A4Length = 29700;
// Media outside these bounds (1 cm to 2 m a side) is taken for a fault of the destination.
constexpr int SmallestSide = 1000;
constexpr int LargestSide = 200000;
constexpr std::uintptr_t LargePage = 2 * 1024 * 1024;

bool Absurd(const GdiDeviceInfo& info)
{
    // The lower bound applies to the printable area, not the media: a width of 5000 with margins
    // of 2100 on both sides leaves 800 and is refused. A reported width of 0 fails the same way.
    const int width = info.mediaWidth - info.left - info.right;
    const int length = info.mediaLength - info.top - info.bottom;
    return info.mediaWidth > LargestSide || info.mediaLength > LargestSide || width < SmallestSide ||
           length < SmallestSide || info.left < 0 || info.right < 0 || info.top < 0 || info.bottom < 0;
}

// Every page is a fresh buffer of tens of megabytes (its predecessor is still with the print
// thread): in pages of 4 KB, the faults of its first fill were half the drawing thread's time.
void AskForLargePages(void* start, std::size_t bytes)
{
    // Only whole aligned blocks are advised: a buffer from 3 MB to 37 MB gives 4 MB to 36 MB. The
    // advice is a hint, so its result is ignored.
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + LargePage - 1) & ~(LargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(LargePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// Rounds down: 21000 gives 2480 pixels (from 2480.3) and 29700 gives 3507 (from 3507.9).
int PixelsOf(int hundredthsMm) { return static_cast<int>(static_cast<long long>(hundredthsMm) * 300 / 2540); }
double PointsOf(int hundredthsMm) { return hundredthsMm * 72.0 / 2540.0; }

} // namespace

void GdiPrinterDocumentDeleter::operator()(GdiPrinterDocument* document) const { delete document; }

GdiPrinterDocument::Geometry GdiPrinterDocument::GeometryOf(const GdiDeviceInfo& reported, bool landscape)
{
    GdiDeviceInfo info = reported;
    // Size and margins are replaced together, since margins of a refused size mean nothing; only
    // bitmaps is kept.
    if (Absurd(info))
        info = GdiDeviceInfo{A4Width, A4Length, 0, 0, 0, 0, reported.bitmaps};
    Geometry g;
    g.width = PixelsOf(info.mediaWidth - info.left - info.right);
    g.height = PixelsOf(info.mediaLength - info.top - info.bottom);
    g.mediaWidthPoints = PointsOf(info.mediaWidth);
    g.mediaHeightPoints = PointsOf(info.mediaLength);
    g.leftPoints = PointsOf(info.left);
    g.topPoints = PointsOf(info.top);
    // The sheet is turned clockwise, so its bottom edge becomes the left one and its left edge the
    // top. Margins of left 300 and bottom 600 give leftPoints 17.0 and topPoints 8.5.
    if (landscape) {
        std::swap(g.width, g.height);
        std::swap(g.mediaWidthPoints, g.mediaHeightPoints);
        g.leftPoints = PointsOf(info.bottom);
        g.topPoints = PointsOf(info.left);
    }
    return g;
}

GdiPrinterDocument::GdiPrinterDocument(std::string destination, const GdiPrintSettings& settings,
                                       const GdiDeviceInfo& info, std::shared_ptr<GdiPrintWorker> worker)
    : m_worker(std::move(worker)), m_destination(std::move(destination)), m_settings(settings),
      m_geometry(GeometryOf(info, settings.hasOrientation && settings.landscape)), m_bitmaps(info.bitmaps)
{
}

GdiPrinterDocument::~GdiPrinterDocument() { Abort(); }

bool GdiPrinterDocument::Start(const std::string& name)
{
    if (m_document)
        return false;
    m_document = m_worker->Open(name, m_destination, m_settings, m_geometry);
    m_inPage = false;
    m_pageCount = 0;
    return true;
}

std::uint32_t* GdiPrinterDocument::StartPage()
{
    if (!m_document || m_inPage)
        return nullptr;
    const std::size_t pixels = static_cast<std::size_t>(m_geometry.width) * m_geometry.height;
    // reserve allocates without writing, so the advice comes before the first fill. assign then
    // fits the capacity and keeps the same memory.
    m_page.reserve(pixels);
    AskForLargePages(m_page.data(), pixels * sizeof(std::uint32_t));
    m_page.assign(pixels, 0x00FFFFFFu);
    m_inPage = true;
    return m_page.data();
}

bool GdiPrinterDocument::EndPage()
{
    if (!m_inPage)
        return false;
    m_inPage = false;
    ++m_pageCount;
    // The exchange leaves m_page empty, and the pointer from StartPage is no longer the caller's
    // to use. This call blocks while the worker has its full number of pending pages.
    m_worker->AddPage(m_document, std::exchange(m_page, {}), GdiCurrentPrintSpooler().WantsPageImages());
    return true;
}

bool GdiPrinterDocument::End(std::string& error)
{
    if (!m_document) {
        error = "no document";
        return false;
    }
    if (m_inPage)
        EndPage();
    if (m_pageCount == 0) {
        Abort();
        error = "the document has no page";
        return false;
    }
    // True means queued, not accepted; a later refusal goes to the print report. Clearing the
    // number keeps the destructor's Abort from dropping the document.
    m_worker->Finish(std::exchange(m_document, 0), GdiCurrentPrintSpooler());
    return true;
}

void GdiPrinterDocument::Abort()
{
    if (m_document)
        m_worker->Drop(std::exchange(m_document, 0));
    m_page = {};
    m_inPage = false;
}
