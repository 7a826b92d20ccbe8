#pragma once

#include "display/image/ImageBuffer.h"
#include "display/surface/Surface.h"

#include <cstdint>

// A hierarchical depth buffer for occlusion culling: a square grid of 16-bit reciprocal
// depths (1 / z times 32768, larger is nearer) with a pyramid above it whose texels keep,
// for the 2 x 2 block below, the complement of the farthest depth in the high half and the
// nearest depth in the low half. It answers whether a screen rectangle at a given nearest
// reciprocal depth may be visible.
class COcclusionBuffer {
public:
    static constexpr int MaxLevels = 16;
    static constexpr std::uint32_t MaxSize = 32768;

    explicit COcclusionBuffer(std::uint32_t size);
    COcclusionBuffer(const COcclusionBuffer&) = delete;
    COcclusionBuffer& operator=(const COcclusionBuffer&) = delete;

    // Only powers of two from 2 to MaxSize make a buffer: any other size, or storage that
    // cannot be had, gives size 0, whose every test answers "may be visible".
    void Create(std::uint32_t size);
    void SetScreenSize(float width, float height);
    // Every depth infinitely far.
    void Clear();
    // Rebuilds the pyramid from level 0.
    void BuildMips();
    // Whether the rectangle (screen pixels) may be visible at nearest reciprocal depth r.
    bool TestRect(float minX, float minY, float maxX, float maxY, float r) const;

    std::uint32_t GetSize() const { return m_size; }
    // The level count: level 0 and the pyramid levels above it.
    int GetLevelCount() const { return m_levelCount; }
    const void* GetLevelData(int level) const { return m_levelData[level]; }
    std::uint32_t GetLevelPitch(int level) const { return m_levelPitch[level]; }
    // Level 0, the surface a depth copy fills.
    CImageBuffer& GetDepthSurface() { return m_depth; }

private:
    const std::uint16_t* Depths() const { return static_cast<const std::uint16_t*>(m_levelData[0]); }
    const std::uint32_t* Texels(int level) const { return static_cast<const std::uint32_t*>(m_levelData[level]); }
    std::uint32_t* Texels(int level) { return static_cast<std::uint32_t*>(m_levelData[level]); }

    float m_scaleX = 0.0f;
    float m_scaleY = 0.0f;
    std::uint32_t m_size = 0;
    int m_levelCount = 0;
    void* m_levelData[MaxLevels] = {};
    std::uint32_t m_levelPitch[MaxLevels] = {};
    CImageBuffer m_depth;   // "z16", size x size
    CImageBuffer m_pyramid; // "a8r8g8b8", size / 2 square, one mip level per pyramid level
};

// Fills a "z16" level-0 surface from a "d32" or "z32" depth surface, each texel the minimum
// of its source block; any other pair of formats does nothing. Locks what is not locked.
void CopyDepthToOcclusion(Tarnwel::CSurface& destination, Tarnwel::CSurface& source);
