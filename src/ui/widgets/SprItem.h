#pragma once

// The sprite widget: one sprite file shown at a point of the screen, one image at a time,
// stepped as an animation at a fixed period, forward or backward, looping or resting on its
// end image. It tells its script about the mouse through SpriteNotify, at once. Buttons, the
// list box's scroll bar, the cursors and many game screens build on it.
//
// The point handed to the sprite library is the widget's position, so where the picture lies
// around it is the image's offset in the file; after every update the item's rectangle is the
// drawn image's, in screen fractions.

#include "core/ui/SprItemBase.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>

class CSpr;
struct SprScale;

class CSprItem : public CSprItemBase {
public:
    // The screen the game's screens are laid out for, the main interface's design size. A
    // widget sized against it is laid out in its pixels, images and file offsets alike, and on
    // a screen of another size it is drawn and hit at that size scaled to the screen, as
    // pictures are.
    static constexpr std::int32_t DesignWidth = 1024;
    static constexpr std::int32_t DesignHeight = 768;

    CSprItem();
    ~CSprItem() override;

    // Drops the sprite (a clone's shared one only by its own reference), then CItem::Reset.
    void Reset() override;
    void OnPaint() override;
    // Steps the animation, takes the drawn image's rectangle and, for a widget with a script
    // that notifies, tells the script about the mouse.
    void UpdateTime(std::int32_t now) override;
    // Inside the item's rectangle and, when pixel-precise, on an opaque pixel of the image.
    bool IsInside(float x, float y) override;
    void SetPosition(float x, float y) override;
    // The current image's size over the reference size; 0 without an image to measure.
    float GetWidth() override;
    float GetHeight() override;
    // The largest image's size over the reference size.
    float GetMaxWidth() override;
    float GetMaxHeight() override;
    // Release drops the sprite and keeps everything needed to load it again; Refresh loads it
    // again when the widget holds none, a copy of its own for a clone too.
    void Release() override;
    void Refresh() override;

    // Loads file; the widget is placed at (x, y) sized as image 0's pixels over the reference
    // size. It animates only with a period above 0 and more than one image. flag is not read.
    bool Create(const char* name, const char* file, std::int32_t period, float x, float y, std::int32_t referenceWidth,
                std::int32_t referenceHeight, bool flag, std::int32_t frameRectHitArea) override;
    // The current image's rectangle on the target surface, in pixels; untouched without a
    // sprite.
    void GetFrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) override;

    // A widget named name at (x, y) showing the same sprite, which it shares: it keeps the
    // sprite alive when this widget goes first. The caller owns it; null when it cannot be
    // allocated.
    std::unique_ptr<CSprItem> Clone(const char* name, float x, float y);

    // Starts or stops the animation; ignored by a widget without a frame period.
    void AnimSprite(bool on);
    // The sprite's transparency level, 0 to 31 (31 opaque); others are ignored.
    void SetTransparence(LONG level);
    // With false every image is drawn with its top-left corner at the widget's position;
    // with true the file's offsets stay. The choice holds for the sprite loaded again after a
    // display reset.
    void UseExportCoordinate(bool use);
    // Sizes the widget against the design size from now on (see DesignWidth), for a sprite
    // that its owner made against the screen, such as a button's.
    void UseDesignSize();

    //-- The settings owners read and write directly
    std::int32_t GetFramePeriod() const { return m_framePeriod; }
    // The period of the images in milliseconds; 0 leaves the widget still.
    void SetFramePeriod(std::int32_t period) { m_framePeriod = period; }
    bool IsPixelPrecise() const { return m_pixelPrecise; }
    void SetPixelPrecise(bool on) { m_pixelPrecise = on; }
    bool IsReverse() const { return m_reverse; }
    void SetReverse(bool on) { m_reverse = on; }
    bool IsHovered() const { return m_hovered; }
    bool HasFrameRectHitArea() const { return m_frameRectHitArea; }
    std::int32_t GetReferenceWidth() const { return m_referenceWidth; }
    std::int32_t GetReferenceHeight() const { return m_referenceHeight; }
    const std::string& GetFileName() const { return m_fileName; }
    // The sprite shown, null when the widget holds none.
    CSpr* GetSprite() const { return m_sprite.get(); }

private:
    // The item's rectangle from the drawn image; kept when there is no image to measure.
    void TakeFrameRect();
    // Steps the animation by that many images, or as far as they lead.
    void StepImages(std::int64_t steps);
    void StepImage();
    void NotifyMouse();
    // True when the sprite is loaded and holds that image.
    bool HasImage(std::int32_t image) const;
    // The image's pixel width and height, or false when it is not in the sprite.
    bool ImageSize(std::int32_t image, LONG& width, LONG& height) const;
    // The widest and the tallest of the images 0 to frame count - 1, in pixels.
    void LargestImage(LONG& width, LONG& height) const;
    // The widget's position in pixels of the core's screen, or of the design when it is
    // drawn scaled.
    LONG PixelX();
    LONG PixelY();
    // Every image's offsets set to 0: its top-left corner at the position.
    void DropExportOffsets();
    // True, with the scale, when the widget is sized against the design size and the screen
    // has another size.
    bool DrawnScaled(SprScale& scale) const;

    // Shared with the clones made of this widget and of them, which may outlive it.
    std::shared_ptr<CSpr> m_sprite;
    bool m_frameRectHitArea = false;
    std::int32_t m_framePeriod = 0;
    bool m_pixelPrecise = false;
    std::int32_t m_referenceWidth = 0;
    std::int32_t m_referenceHeight = 0;
    std::string m_fileName;
    bool m_exportCoordinates = true;
    bool m_hovered = false;
    bool m_reverse = false;
};
