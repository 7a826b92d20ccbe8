#pragma once

#include <cstdint>

class CSoundManagerEx;

// The named sounds of one animation state of a sprite character or a 3D item, created in
// the decor's sound bank. A new set is empty; on an empty set every operation does nothing.
class CItemSoundSet {
public:
    CItemSoundSet() = default;
    virtual ~CItemSoundSet() = default;
    CItemSoundSet(const CItemSoundSet&) = delete;
    CItemSoundSet& operator=(const CItemSoundSet&) = delete;

    // Stops every playing sound of the set in the bank and marks none current.
    virtual void StopAll(CSoundManagerEx* bank, std::uint32_t time);
    // Marks no sound current, so the next play of the state starts its sounds afresh.
    virtual void ClearCurrent();

    // Set when the record was stored with the value -1: the owner clears the current sound
    // at each start of its state and leaves its sounds playing when the state ends.
    bool IsRestartedOnPlay() const { return m_restartOnPlay != 0; }

protected:
    std::uint8_t m_restartOnPlay = 0;
};
