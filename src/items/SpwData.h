#pragma once

// The frames of a sprite world (a ".SPW" file) drawn onto the six faces of a panorama: in
// software rendering straight into the face images, whose cells it also marks so that the
// panorama can restore the pixels under moving characters.

#include "platform/spr/Spr.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CFaceView;
class CWarpItem;

class CSpwData {
public:
    static constexpr std::int32_t OpaqueLevel = 31;
    // Pool texture sides, smallest first; a larger part is cut into tiles of TileSide.
    static constexpr std::array<std::int32_t, 4> TextureSides = {16, 32, 64, 128};
    static constexpr std::int32_t TileSide = 127;

    // One piece of a frame part as the hardware path draws it: its box, its clip and the
    // one-pixel overlap it takes over its neighbours.
    struct Tile {
        SprRect box;
        std::int32_t clipTop, clipBottom, clipLeft, clipRight;
        std::int32_t extra;
    };

    CSpwData() = default;
    CSpwData(const CSpwData&) = delete;
    CSpwData& operator=(const CSpwData&) = delete;
    virtual ~CSpwData() { Reset(); }

    // Frees the file and forgets its name and frame count.
    virtual void Reset();
    // Reads the sprite world; false for no name, a name of 260 characters or more (with its
    // line), a missing or empty file, one the library refuses, or one without frames.
    bool Load(const char* name);
    std::int32_t GetFrameCount() const { return m_frameCount; }
    std::int32_t GetCurrentFrame() const { return m_currentFrame; }
    const std::string& GetName() const { return m_name; }
    const void* GetHandle() const { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    // The panorama whose faces receive the frames; true when it is not null. Not owned.
    bool SetWarp(CWarpItem* panorama);
    void SetTransparence(std::int32_t level) { m_transparence = level; }
    std::int32_t GetTransparence() const { return m_transparence; }

    // Draws the frame into each visible face image (software rendering).
    void Draw(std::int32_t frame);
    // Marks the cells of each visible face under the frame (software rendering only).
    void MarkCells(std::int32_t frame);
    static void FlushComp() { Spw_FlushComp(); }

    // The clip of a face's visible rectangle, bottom and right exclusive.
    static SprTarget FaceClip(const CFaceView& view);
    // Keeps box and clip inside [d, faceSize - d) of the face, d = faceSize / 512.
    static void ClipToFace(SprTarget& target, SprRect& box, std::int32_t faceSize);
    // The side of the pool texture for a part of box, and the tiles it is drawn in.
    static std::int32_t TextureSideFor(const SprRect& box);
    static std::vector<Tile> TilesFor(const SprRect& box, const SprTarget& clip);

private:
    bool IsDrawable(std::int32_t frame) const;

    std::vector<std::uint8_t> m_buffer;
    std::string m_name;
    CWarpItem* m_panorama = nullptr;
    std::int32_t m_frameCount = 0;
    std::int32_t m_currentFrame = 0;
    std::int32_t m_transparence = OpaqueLevel;
};
