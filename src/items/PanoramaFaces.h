#pragma once

// The cube panorama's class-wide face record: the drawable surface of each of the six faces
// (the textures in hardware mode, their image buffers in software mode) and the store of the
// face pixels saved from under the sprites of a frame.

#include <array>
#include <cstdint>
#include <vector>

struct CFaceCellMask;
namespace Tarnwel {
class CSurface;
} // namespace Tarnwel

class CPanoramaFaces {
public:
    static constexpr int FaceCount = 6;
    // The store grows by whole steps of this many bytes and never shrinks.
    static constexpr std::size_t StoreStep = 4096;

    // Copies the pixels under the marked cells of the six faces, locked by the caller, into
    // the store: faces 0 to 5 whose mask is marked, their rows from first to last, in each
    // row the runs of marked cells from the right end leftwards. Runs are cut to the face.
    void SaveMaskedFacePixels(const CFaceCellMask* masks);
    // Writes the stored runs back under the same cells; the masks must be those of the save.
    // Nothing happens before the first save.
    void RestoreMaskedFacePixels(const CFaceCellMask* masks);

    std::array<Tarnwel::CSurface*, FaceCount>& GetFaces() { return m_faces; }
    Tarnwel::CSurface* GetFace(int face) const { return m_faces[std::size_t(face)]; }
    void SetFace(int face, Tarnwel::CSurface* surface) { m_faces[std::size_t(face)] = surface; }
    const std::vector<std::uint8_t>& GetStore() const { return m_store; }

private:
    // Calls copy(pixels, storeOffset, bytes) for every run of the marked cells, in the store's
    // order; save grows the store as the runs need it.
    template <class Copy>
    void WalkRuns(const CFaceCellMask* masks, bool growStore, Copy copy);
    void GrowFor(std::size_t end);

    std::array<Tarnwel::CSurface*, FaceCount> m_faces{};
    std::vector<std::uint8_t> m_store;
};
