#pragma once

// The picture widget: one JPEG file decoded once into a texture of the core's texture format
// and drawn every frame as one screen-aligned quad, at its size in design pixels scaled by the
// screen over the main interface's size. It tells its script when the mouse first comes over
// it ("Focus") and on every update while the left button is held over it ("Clic").

#include "core/ui/JpegItemBase.h"
#include "display/surface/ClipRect.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

class C2DTexture;
namespace Tarnwel {
class CSurface;
} // namespace Tarnwel

class CJpegItem : public CJpegItemBase {
public:
    CJpegItem();
    ~CJpegItem() override;

    // Drops the texture, then what CItem::Reset drops.
    void Reset() override;
    // The mouse: nothing without a notify target, a script, the enabled switch and a shown
    // cursor; the item's own clock is not kept.
    void UpdateTime(std::int32_t now) override;
    void OnPaint() override;
    // Keeps the place for Refresh, then Reset.
    void Release() override;
    // Loads the kept file again at the kept place.
    void Refresh() override;

    // Loads the picture and places the item at (x, y) with the picture's size in screen
    // fractions; width and height are not used. False, after its line, when the picture
    // cannot be loaded. The target surface gives only its pixel format.
    virtual bool Create(const char* name, const char* file, Tarnwel::CSurface* target, float x, float y, float width,
                        float height);
    bool Create(const char* name, const char* file, Tarnwel::CSurface* target, float x, float y) override;

    // The pixel rectangle OnPaint draws into, cut to the target surface; false when the
    // picture lies wholly off it or there is nothing to draw.
    bool GetPaintRect(CClipRect& rect);

    bool IsCreated() const { return m_created; }
    bool IsFullScreen() const { return m_fullScreen; }
    C2DTexture* GetTexture() const { return m_texture; }
    DWORD GetTargetFormat() const { return m_targetFormat; }
    DWORD GetPictureWidth() const { return m_pictureWidth; }
    DWORD GetPictureHeight() const { return m_pictureHeight; }
    const std::string& GetFileName() const { return m_fileName; }

private:
    bool LoadPicture(const char* file);
    bool FillTexture(Tarnwel::CSurface& decoded);
    // Holds texture in place of the current one, which loses its reference.
    void HoldTexture(C2DTexture* texture);

    C2DTexture* m_texture = nullptr; // one reference held
    DWORD m_targetFormat = 0;
    bool m_fullScreen = false;
    bool m_created = false;
    bool m_focusSent = false;
    std::string m_fileName;
    float m_savedX = 0;
    float m_savedY = 0;
    DWORD m_pictureWidth = 0;
    DWORD m_pictureHeight = 0;
};
