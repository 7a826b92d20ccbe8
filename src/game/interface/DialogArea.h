#pragma once

// One of the in-game band's text areas: it darkens the band behind its text and runs its item's
// clock without the layout area's own placement.

#include "core/ui/LayoutArea.h"

#include <cstdint>

class CDialogArea : public CLayoutArea {
public:
    using CLayoutArea::CLayoutArea;
    ~CDialogArea() override = default;

    // The band behind the text while visible, then the item.
    void Draw() override;
    // The item's clock only.
    void Update(std::uint32_t time) override;
};
