#pragma once

// One slot of an inventory tab or of a notebook tool page, and the record of an object held
// in hand: the object's name (empty for a free slot), a value that every object the game adds
// carries as -1, the millisecond clock when the entry was made, and whether it is an object
// (true) or a notebook tool (false).

#include <cstdint>
#include <cstdio>
#include <string>

struct CSlotEntry {
    std::string text;
    std::int32_t value = -1;
    std::uint32_t startTime = 0xFFFFFFFFu;
    bool flag = true;

    bool IsEmpty() const { return text.empty(); }
    // Back to the empty entry ("", -1, -1, true).
    void Clear() { *this = CSlotEntry{}; }

    // The saved record: text, age (ms since the start time, now), value, flag. The reader
    // dates the entry back by its age, so an entry keeps its age across a save and a restore;
    // it takes texts of at most 255 bytes, and the flag is true only for 1. False, with the
    // entry as it was, on a short or damaged record.
    bool Write(std::FILE* file) const;
    bool Read(std::FILE* file);

    friend bool operator==(const CSlotEntry&, const CSlotEntry&) = default;
};
