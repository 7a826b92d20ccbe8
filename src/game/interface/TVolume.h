#pragma once

// The older menu's area: an optional outline in the enabled or disabled colour, and its item
// centred in it or set against the left edge.

#include "core/ui/LayoutArea.h"
#include "display/surface/ClipRect.h"

#include <cstdint>

class TVolume : public CLayoutArea {
public:
    // The x of the item of a left-aligned area named "TVolume".
    static constexpr float NamedLeftX = 0.076f;

    using CLayoutArea::CLayoutArea;
    ~TVolume() override = default;

    void Draw() override;

    void SetLeftAligned(bool leftAligned) { m_leftAligned = leftAligned; }
    bool IsLeftAligned() const { return m_leftAligned; }

    // The outline's pixels on a screen of that size.
    CClipRect OutlineRect(float screenWidth, float screenHeight) const;

private:
    void DrawVolumeOutline();
    void PlaceItem();

    bool m_leftAligned = false;
};
