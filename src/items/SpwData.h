#pragma once

// The frames of a sprite world (a ".SPW" file) drawn onto the six faces of a panorama: in
// software rendering straight into the face images, whose cells it also marks so that the
// panorama can restore the pixels under moving characters; in hardware rendering through
// the core's pooled textures, as quads lying on the faces seen by the panorama camera.

#include "core/world/FaceView.h"
#include "display/surface/ClipRect.h"
#include "platform/spr/Spr.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class C3DVector;
class CCamera;
class CTransform;
class CWarpItem;
namespace Tarnwel {
class CDirectDrawSurface;
}

class CSpwData {
public:
    static constexpr std::int32_t OpaqueLevel = 31;
    // Pool texture sides, smallest first; a larger part is cut into tiles of TileSide.
    static constexpr std::array<std::int32_t, 4> TextureSides = {16, 32, 64, 128};
    static constexpr std::int32_t TileSide = 127;
    // The face camera's field of view for the quads, a hair wider than the face table's.
    static constexpr float FaceQuadFieldOfView = 3.1415927f * 0.50125557f;
    // The reciprocal depth at which face pixels are unprojected: the cube's faces lie 10,000
    // units away.
    static constexpr float FaceQuadDepth = 0.0001f;
    // The engine key that, held in developer mode, shows the quads unblended ("b").
    static constexpr std::uint32_t UnblendedKey = 48;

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

    // Draws the frame onto each visible face: into its image in software rendering, as
    // textured quads in hardware rendering.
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

    // One piece of the frame's part on a face: written at texel (0, 0) of the pool texture
    // with a column and row of colour 0 after it, then shown on the face.
    void DrawTile(const SprTarget& clip, std::int32_t frame, std::int32_t face, Tarnwel::CDirectDrawSurface& texture,
                  SprRect box, std::int32_t extraX, std::int32_t extraY);
    // The quad of face pixels faceRect, textured by texels of a texture of textureSize,
    // brought from the face camera's space into the panorama camera's.
    static void DrawFaceQuad(const CClipRect& faceRect, const CClipRect& texels, std::int32_t textureSize,
                             CCamera& faceCamera, CTransform& cameraNode, CTransform& faceNode);
    // One textured quad in immediate mode, corners and texture coordinates in order.
    static void DrawQuad(const C3DVector* corners, const float (*uv)[2]);

private:
    bool IsDrawable(std::int32_t frame) const;
    void DrawIntoFaces(std::int32_t frame);
    void DrawOnFaces(std::int32_t frame);
    void SetTileStates(Tarnwel::CDirectDrawSurface& texture) const;

    std::vector<std::uint8_t> m_buffer;
    std::string m_name;
    CWarpItem* m_panorama = nullptr;
    std::int32_t m_frameCount = 0;
    std::int32_t m_currentFrame = 0;
    std::int32_t m_transparence = OpaqueLevel;
};
