#pragma once

// The background sounds of a decor or of a scene, as its level file lists them: for each
// sound its file name and how loud, where, at what pitch, how likely and how often it plays.

#include <cstdint>
#include <map>
#include <string>

class ByteReader;
class CSoundManagerEx;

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

// A decor's set and a scene's set may name one sound: a process-wide table of owners (main
// thread only) gives each name to the set activated last, which alone drives that sound.
class CAmbianceSoundSet {
public:
    CAmbianceSoundSet() = default;
    // Gives back the names the set still owns; the bank is not touched.
    virtual ~CAmbianceSoundSet();
    CAmbianceSoundSet(const CAmbianceSoundSet&) = delete;
    CAmbianceSoundSet& operator=(const CAmbianceSoundSet&) = delete;

    // Empties the set and reads an ambiance block at the level file's position: a 32-bit
    // count, then per entry a length-prefixed name and volume, pan, pitch, probability and
    // period. False when the end of the file, or a name that is too long, cuts the block;
    // the entries read before stay.
    bool Load(ByteReader& file);

    // Takes each name over and creates the sounds the bank lacks, then gives every sound its
    // volume, pan and pitch, also one another set made. Nothing for a null bank.
    void Activate(CSoundManagerEx* bank);
    // Starts the sounds of the names it owns whose period has passed and whose draw allows.
    void Update(CSoundManagerEx* bank, std::uint32_t time);
    // Gives each name back and destroys the sounds this set created; a sound that stays goes
    // back to the parameters of the set that owns its name now.
    void Stop(CSoundManagerEx* bank);

    // Whether the set activated last with that (lower-case) name is this one.
    bool Owns(const std::string& name) const;

    // By index, in the block's order.
    const std::map<std::uint32_t, AmbianceEntry>& GetEntries() const { return m_entries; }

private:
    std::map<std::uint32_t, AmbianceEntry> m_entries;
};
