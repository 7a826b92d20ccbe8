#pragma once

// The background sounds of a decor or of a scene, as its level file lists them: for each
// sound its file name and how loud, where, at what pitch, how likely and how often it plays.

#include <cstdint>
#include <map>
#include <string>

struct AmbianceEntry {
    // Lower case; also the sound's name in the decor's bank.
    std::string name;
    std::uint32_t volume = 100;      // 0 to 100
    std::int32_t pan = 0;            // -100 (left) to 100 (right)
    std::int32_t pitch = 0;          // semitone steps, -5 to 5
    std::uint32_t probability = 100; // percent chance that a due play happens
    std::uint32_t period = 0;        // seconds between the end of a play and the next draw
    // Milliseconds of the caller's clock from which the period counts; -1 while idle.
    std::int32_t timer = -1;
    // Set when this set created the sound in the bank.
    std::uint8_t created = 0;
};

class CAmbianceSoundSet {
public:
    CAmbianceSoundSet() = default;
    // Frees the entries; the bank is not touched.
    virtual ~CAmbianceSoundSet() = default;

    // Empties the set and reads an ambiance block at the open file's position: a 32-bit
    // count, then per entry a length-prefixed name and volume, pan, pitch, probability and
    // period. False when the end of the file, or a name that is too long, cuts the block;
    // the entries read before stay.
    bool Load(std::uint32_t fileId);

    // By index, in the block's order.
    const std::map<std::uint32_t, AmbianceEntry>& GetEntries() const { return m_entries; }

private:
    std::map<std::uint32_t, AmbianceEntry> m_entries;
};
