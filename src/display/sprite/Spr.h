#pragma once

// One sprite file (".SPR") loaded whole through the sprite library, drawn an image at a
// time into a surface.

#include "platform/spr/Spr.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct CClipRect;
namespace Tarnwel {
class CDirectDrawSurface;
class CSurface;
} // namespace Tarnwel

// A screen of one size showing what was laid out for another: pixels of the design map to
// pixels of the screen by screen size over design size, as pictures are scaled.
struct SprScale {
    LONG screenWidth = 0;
    LONG screenHeight = 0;
    LONG designWidth = 0;
    LONG designHeight = 0;

    // The screen pixel where a design coordinate falls (floor of v x screen / design).
    LONG ToScreenX(LONG v) const;
    LONG ToScreenY(LONG v) const;
    // The design pixel under the centre of a screen pixel.
    LONG ToDesignX(LONG v) const;
    LONG ToDesignY(LONG v) const;
    // A rectangle of design pixels as the screen pixels it covers.
    SprRect ToScreen(const SprRect& rect) const;
};

class CSpr {
public:
    // Transparency levels run 0 to 31, this one opaque.
    static constexpr LONG OpaqueLevel = 31;

    // The largest piece one read of the file manager is asked for.
    static constexpr LONG ReadPiece = 256000;

    CSpr() = default;
    CSpr(const CSpr&) = delete;
    CSpr& operator=(const CSpr&) = delete;
    virtual ~CSpr() { Release(); }

    // Frees the file; the transparency level and the clip stay.
    virtual void Release();

    // Reads the file through the library. A failure keeps the sprite loaded before.
    bool Load(const char* name);
    DWORD GetCount() const { return m_count; }
    // Ignored outside 0..31 (31 opaque).
    void SetTransparency(LONG level);
    LONG GetTransparency() const { return m_level; }

    // Draws an image at (x, y). In software into the surface, which is locked for writing
    // unless it is locked; in hardware mode through the core's pooled textures, the surface
    // giving only the clip.
    void Draw(Tarnwel::CSurface* surface, LONG x, LONG y, DWORD image, bool locked, float depth);
    void DrawCentered(Tarnwel::CSurface* surface, DWORD image, bool locked);
    // Where the image lands when drawn at (x, y).
    void GetFrameRect(const Tarnwel::CSurface* surface, LONG x, LONG y, DWORD image, SprRect& rect) const;
    // Draws an image at (x, y) in design pixels, scaled onto the surface by nearest pixel: in
    // software through a copy at design size of what lies under it, so transparency and
    // translucent levels blend as at design size; in hardware as scaled quads.
    void DrawScaled(Tarnwel::CSurface* surface, LONG x, LONG y, DWORD image, const SprScale& scale);
    // Where DrawScaled puts the image, in screen pixels.
    void GetScaledFrameRect(LONG x, LONG y, DWORD image, const SprScale& scale, SprRect& rect) const;
    bool Collision(DWORD unused, LONG px, LONG py, LONG x, LONG y, DWORD image) const;
    void DrawFront(DWORD, DWORD, DWORD, DWORD);

    // The library handle, null when nothing is loaded.
    void* GetHandle() { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    const std::string& GetName() const { return m_name; }

    // The sprite library's file callbacks, over the file manager InitializeSprLib hands it.
    // Open returns the file id, 0 (after its line) when the file cannot be opened.
    static DWORD OpenSpriteCB(const char* name, void* fileManager);
    // Up to count bytes (count above 0: the buffer's size) in pieces, the decor clock kept
    // running between them; 0 for a null buffer, an unknown id or a count of 0.
    static LONG ReadSpriteCB(DWORD id, void* buffer, LONG count, void* fileManager);
    static void CloseSpriteCB(DWORD id, void* fileManager);

    // The hardware path of Draw: the image's part inside the target's clip copied into the
    // pool texture, then drawn as the quad rect at the given depth.
    void DrawTexture(SprTarget target, DWORD image, Tarnwel::CDirectDrawSurface& pool, const SprRect& rect, LONG x,
                     LONG y, float depth) const;
    // A textured quad over the pixels of quad, the texels of texels in a square texture of
    // textureSize, drawn through immediate mode.
    static void DrawQuad(const CClipRect& quad, const CClipRect& texels, DWORD textureSize, float depth);

private:
    bool HasImage(DWORD image) const { return !m_buffer.empty() && image < m_count; }
    SprTarget TargetOf(const Tarnwel::CSurface& surface) const;
    void DrawHardware(const SprTarget& target, LONG x, LONG y, DWORD image, float depth,
                      const SprScale* scale = nullptr) const;
    // The image's frame at (x, y) in design pixels, whole even partly off the design screen.
    SprRect DesignFrame(LONG x, LONG y, DWORD image, const SprScale& scale) const;
    void DrawScaledSoftware(Tarnwel::CSurface& surface, LONG x, LONG y, DWORD image, const SprScale& scale);
    // A position from the core's first camera (the display) to its second (the interface).
    static SprPoint ScaleToInterface(LONG x, LONG y);

    std::vector<std::uint8_t> m_buffer;
    std::string m_name;
    DWORD m_count = 0;
    LONG m_level = 31;
    // -1 stands for the target's own edge.
    LONG m_clipRight = -1;
    LONG m_clipBottom = -1;
    LONG m_clipLeft = -1;
    LONG m_clipTop = -1;
};
