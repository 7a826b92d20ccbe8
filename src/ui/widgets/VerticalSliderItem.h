#pragma once

// The vertical slider of the options screens: the widget's rectangle is the track, a sprite
// thumb is drawn inside it, and while the thumb is dragged with the left button the level
// follows the mouse one unit per screen pixel, within its range, and "Scroll" goes to the
// widget's script every frame of the drag. The cursor is hidden for the length of a drag.

#include "core/Item.h"
#include "ui/widgets/SprItem.h"

#include <cstdint>

class CVerticalSliderItem : public CItem {
public:
    // The thumb's size is its image's over this reference screen.
    static constexpr std::int32_t ReferenceWidth = 640;
    static constexpr std::int32_t ReferenceHeight = 480;

    CVerticalSliderItem() : CItem(ItemVerticalSlider) {}
    ~CVerticalSliderItem() override;

    // CItem::Reset; a drag under way ends and gives the cursor back.
    void Reset() override;
    // The thumb, while visible; the track is not drawn.
    void OnPaint() override;
    // The drag, then the thumb's place; the time is not read.
    void UpdateTime(std::int32_t now) override;
    // Only the thumb is hit.
    bool IsInside(float x, float y) override;
    // The thumb goes to the track's top-left corner until the next update places it.
    void SetPosition(float x, float y) override;

    // Places the track (screen fractions) and loads the thumb centred across its top; false
    // when the thumb cannot be loaded.
    virtual bool Create(const char* name, const char* file, float x, float y, float width, float height);

    //-- The level and its range, which the script functions read and write directly
    float GetLevel() const { return m_level; }
    void SetLevel(float level) { m_level = level; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    void SetRange(float minimum, float maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    bool IsDragging() const { return m_dragging; }
    CSprItem& GetThumb() { return m_thumb; }

private:
    void PlaceThumb();
    void EndDrag();

    float m_level = 100.0f;
    float m_minimum = 0.0f;
    float m_maximum = 100.0f;
    bool m_dragging = false;
    float m_dragStartY = -1.0f;
    float m_dragStartLevel = 0.0f;
    CSprItem m_thumb;
};
