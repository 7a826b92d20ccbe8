/*
 * Copies the pixels under marked cells between the six face surfaces and one flat byte store.
 * Saving and restoring share WalkRuns, which hands each run its place in the store, so both must
 * walk the same runs for the bytes to return where they came from. Offsets start at zero on each
 * walk, so a new save overwrites the previous one.
 */
#include "items/PanoramaFaces.h"

#include "display/surface/FaceCellMask.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include <algorithm>
#include <bit>
#include <cstring>

void CPanoramaFaces::GrowFor(std::size_t end)
{
    if (end <= m_store.size())
        return;
    // More than the excess, in whole steps.
    const std::size_t steps = (end - m_store.size()) / StoreStep + 1;
    // Growing from 4096 bytes to hold 4097 adds one step and gives 8192; runs already stored are
    // kept.
    m_store.resize(m_store.size() + steps * StoreStep, 0);
}

template <class Copy>
void CPanoramaFaces::WalkRuns(const CFaceCellMask* masks, bool growStore, Copy copy)
{
    std::size_t offset = 0;
    for (int k = 0; k < FaceCount; ++k) {
        const CFaceCellMask& mask = masks[k];
        const Tarnwel::CSurface* face = m_faces[std::size_t(k)];
        // A skipped face takes no room in the store, so a face skipped in only one of the two
        // walks would shift the runs after it.
        if (!mask.marked || face == nullptr || face->bits == nullptr || face->pitch <= 0)
            continue;
        const std::size_t bytesPerPixel = GetPixelFormat(face->format).BytesPerPixel();
        const std::size_t rowBytes = std::size_t(face->pitch) * bytesPerPixel;
        // Signed arithmetic turns a height or mask count of zero into -1, so the row loop does not
        // run.
        const long lastRow = std::min({long(mask.lastRow), long(face->height) - 1, long(mask.rowMasks.size()) - 1});
        for (long y = std::max(mask.firstRow, 0); y <= lastRow; ++y) {
            std::uint64_t bits = mask.rowMasks[std::size_t(y)];
            auto* row = static_cast<std::uint8_t*>(face->bits) + std::size_t(y) * rowBytes;
            // Runs from the least significant bit: the right end of the row first.
            unsigned s = 0;
            while (bits != 0) {
                const unsigned skip = unsigned(std::countr_zero(bits));
                s += skip;
                bits >>= skip;
                const unsigned n = unsigned(std::countr_one(bits));
                // With mask bits 1 and 2 set, s is 1 and n is 2; cells 8 pixels wide then give x =
                // 61 * 8 = 488 and 16 pixels.
                const std::size_t x = std::size_t(64 - s - n) * mask.cellWidth;
                const std::size_t pixels = std::size_t(n) * mask.cellWidth;
                // A run beyond the face's width is cut to it.
                const std::size_t kept = x >= face->width ? 0 : std::min<std::size_t>(pixels, face->width - x);
                const std::size_t size = kept * bytesPerPixel;
                if (size != 0) {
                    if (growStore)
                        GrowFor(offset + size);
                    copy(row + x * bytesPerPixel, offset, size);
                    offset += size;
                }
                s += n;
                // Shifting a 64-bit value by 64 is undefined, so a fully marked row is ended by
                // hand.
                bits = n == 64 ? 0 : bits >> n;
            }
        }
    }
}

void CPanoramaFaces::SaveMaskedFacePixels(const CFaceCellMask* masks)
{
    if (m_store.empty())
        m_store.resize(StoreStep, 0);
    // The store's address is taken inside the copy because GrowFor may just have moved it.
    WalkRuns(masks, true, [this](std::uint8_t* pixels, std::size_t offset, std::size_t size) {
        std::memcpy(m_store.data() + offset, pixels, size);
    });
}

void CPanoramaFaces::RestoreMaskedFacePixels(const CFaceCellMask* masks)
{
    if (m_store.empty())
        return;
    WalkRuns(masks, false, [this](std::uint8_t* pixels, std::size_t offset, std::size_t size) {
        // Masks changed since the save could ask for runs the store never held.
        if (offset + size <= m_store.size())
            std::memcpy(pixels, m_store.data() + offset, size);
    });
}
