#pragma once

// A layout area that shows its sprite still on the sprite's fourth image, or lets it run
// when animated. The item is lent to it: it never deletes it.

#include "core/ui/LayoutArea.h"

#include <cstdint>

class CGameArea : public CLayoutArea {
public:
    static constexpr std::int32_t StillImage = 3;

    using CLayoutArea::CLayoutArea;
    ~CGameArea() override;

    void Draw() override;
    // The item's clock only while animated.
    void Update(std::uint32_t time) override;

    bool IsAnimated() const { return m_animated; }
    void SetAnimated(bool animated) { m_animated = animated; }

private:
    bool m_animated = false;
};
