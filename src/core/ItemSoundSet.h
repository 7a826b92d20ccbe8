#pragma once

#include "foundation/Vector.h"
#include "sound/Sound3DParams.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSoundManagerEx;

// The named sounds of one animation state of a sprite character or a 3D item, created in
// the decor's sound bank. A new set is empty; on an empty set every operation does nothing.
class CItemSoundSet {
public:
    CItemSoundSet() = default;
    virtual ~CItemSoundSet() = default;
    CItemSoundSet(const CItemSoundSet&) = delete;
    CItemSoundSet& operator=(const CItemSoundSet&) = delete;

    // Reads the set's record: six u32 values (the sixth -1 or -2 sets a flag), a u32 count
    // and that many length-prefixed names; false when the file cannot hold them.
    bool Load(std::uint32_t fileId);

    // Creates the set's sounds in the bank (the decor's).
    virtual void CreateSounds(CSoundManagerEx* bank);
    // Gives the set's sounds in the bank their 3D parameters.
    virtual void Set3DParams(CSoundManagerEx* bank);
    // Destroys the set's sounds in the bank.
    virtual void DestroySounds(CSoundManagerEx* bank);
    // Once a frame while the state plays: starts the set's timed sounds and moves its 3D
    // sounds to position.
    virtual void Update(CSoundManagerEx* bank, const C3DVector& position, std::uint32_t now);
    // Stops every playing sound of the set in the bank and marks none current.
    virtual void StopAll(CSoundManagerEx* bank, std::uint32_t time);
    // Marks no sound current, so the next play of the state starts its sounds afresh.
    virtual void ClearCurrent();

    // Set when the record was stored with the value -1: the owner clears the current sound
    // at each start of its state and leaves its sounds playing when the state ends.
    bool IsRestartedOnPlay() const { return m_restartOnPlay != 0; }

    // Set when the record was stored with the value -2.
    bool IsSecondFlagSet() const { return m_secondFlag != 0; }
    const std::array<std::uint32_t, 6>& GetValues() const { return m_values; }
    const std::vector<std::string>& GetNames() const { return m_names; }
    // The sound-library record of the current sound, where 3D sounds of the state are placed.
    Sound3DParams& GetCurrentRecord() { return m_currentRecord; }

protected:
    std::uint8_t m_restartOnPlay = 0;
    std::uint8_t m_secondFlag = 0;
    std::array<std::uint32_t, 6> m_values{};
    std::vector<std::string> m_names;
    Sound3DParams m_currentRecord{};
};
