#pragma once

#include <cstdint>

class CSpwItem;

// The idle-animation manager as the sprite characters' frame step calls it.
class CTicManagerLink {
public:
    virtual ~CTicManagerLink() = default;
    // At the end of an endless loop's pass: true when a tic animation was started on item.
    virtual bool TryStartTic(CSpwItem* item, std::uint32_t time) = 0;
    // At the end of an animation: true when it was a running tic and item is back on the
    // tic's return animation.
    virtual bool EndTic(CSpwItem* item, std::uint32_t time) = 0;
};
