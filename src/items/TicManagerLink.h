#pragma once

#include <cstdint>

class CSpwItem;

// The idle-animation manager as the sprite characters' frame step calls it.
class CTicManagerLink {
public:
    virtual ~CTicManagerLink() = default;
    // False while the item is held by a tic: its clock does nothing this frame.
    virtual bool CanUpdate(const CSpwItem& item) const = 0;
    // Before each frame step: whether that step may start a tic.
    virtual void SetAllowStart(bool allow) = 0;
    // At the end of an endless loop's pass: true when a tic animation was started on item.
    virtual bool TryStartTic(CSpwItem* item, std::uint32_t time) = 0;
    // At the end of an animation: true when it was a running tic and item is back on the
    // tic's return animation.
    virtual bool EndTic(CSpwItem* item, std::uint32_t time) = 0;
};
