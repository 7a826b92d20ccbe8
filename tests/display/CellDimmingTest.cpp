#include "display/surface/PixelConvert.h"

#include "MemorySurface.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD Lit = 0xFFFF;
constexpr DWORD Dimmed = 0x7BEF; // (0xFFFF >> 1) & the "r5g6b5" halving mask

struct Scene {
    MemorySurface geometry{PF_R5G6B5, 8, 4}; // twice the face each way
    MemorySurface target{PF_R5G6B5, 10, 5};  // one block wider and taller than the geometry
    MemorySurface face{PF_A4R4G4B4, 4, 2};
    CFaceCellMask mask;

    Scene()
    {
        target.Fill(Lit);
        target.VirtualLock(0);
        target.flags = Tarnwel::SurfaceLockWrite;
        face.Fill(0x1234);
        mask.cellsPerRow = 4;
        mask.cellWidth = 1;
        mask.rowMasks = {0, 0};
    }

    std::string Row(DWORD y) const
    {
        std::string row;
        for (DWORD x = 0; x < target.width; ++x)
            row += target.Get(x, y) == Dimmed ? '#' : target.Get(x, y) == Lit ? '.' : '?';
        return row;
    }
};

} // namespace

TEST(DimMaskedCells, HalvesTheBlocksOfMarkedCells)
{
    Scene scene;
    // Face row 0: every cell marked; background pixels pass over only after one another.
    scene.mask.rowMasks[0] = 0b1111;
    scene.face.Put(0, 0, 0x0FFF);
    scene.face.Put(1, 0, 0x0FFF);
    scene.face.Put(3, 0, 0x0FFF);
    // Face row 1: the two middle cells (bit 0 is the last cell).
    scene.mask.rowMasks[1] = 0b0110;
    scene.mask.firstRow = 0;
    scene.mask.lastRow = 1;
    DimMaskedCells(&scene.geometry, &scene.target, &scene.face, scene.mask);

    // Row 0 ends at the last cell, so one more block past it is halved too.
    EXPECT_EQ(scene.Row(0), "....######");
    EXPECT_EQ(scene.Row(1), "....######");
    EXPECT_EQ(scene.Row(2), "..####....");
    EXPECT_EQ(scene.Row(3), "..####....");
    EXPECT_EQ(scene.Row(4), "..........");
    EXPECT_EQ(scene.geometry.flags | scene.face.flags, 0u);
    EXPECT_EQ(scene.target.flags, Tarnwel::SurfaceLockWrite);
}

TEST(DimMaskedCells, NothingMarkedOrMarksBeyondTheFace)
{
    Scene scene;
    scene.mask.rowMasks = {0b1111, 0b1111};
    scene.mask.firstRow = 1;
    scene.mask.lastRow = 0; // nothing marked
    DimMaskedCells(&scene.geometry, &scene.target, &scene.face, scene.mask);
    for (DWORD y = 0; y < 5; ++y)
        EXPECT_EQ(scene.Row(y), "..........");

    // Rows past the face and the mask, and cells past the face's width, read nothing.
    scene.mask.firstRow = 1;
    scene.mask.lastRow = 9;
    scene.mask.cellsPerRow = 6;
    scene.mask.rowMasks = {0, 0b110000};
    DimMaskedCells(&scene.geometry, &scene.target, &scene.face, scene.mask);
    EXPECT_EQ(scene.Row(2), "####......");
    EXPECT_EQ(scene.Row(4), "..........");
}
