#pragma once

// One slot of an inventory tab or of a notebook tool page, and the record of an object held
// in hand: the object's name (empty for a free slot), a value that every object the game adds
// carries as -1, the millisecond clock when the entry was made, and whether it is an object
// (true) or a notebook tool (false).

#include <cstdint>
#include <string>

struct CSlotEntry {
    std::string text;
    std::int32_t value = -1;
    std::uint32_t startTime = 0xFFFFFFFFu;
    bool flag = true;

    bool IsEmpty() const { return text.empty(); }
    // Back to the empty entry ("", -1, -1, true).
    void Clear() { *this = CSlotEntry{}; }

    friend bool operator==(const CSlotEntry&, const CSlotEntry&) = default;
};
