#pragma once

#include "foundation/Vector.h"
#include "sound/Sound3DParams.h"

#include <cstdint>
#include <map>
#include <string>

class ByteReader;
class CSoundLibrary;
class CSoundManagerEx;

// The sounds of one animation state of a sprite character or a 3D item: one of its files,
// chosen at random, plays as a 3D sound at the item, looped, once, or again after a period
// with a probability. The sounds live in the decor's bank under their file names.
class CItemSoundSet {
public:
    CItemSoundSet() = default;
    virtual ~CItemSoundSet() = default;
    CItemSoundSet(const CItemSoundSet&) = delete;
    CItemSoundSet& operator=(const CItemSoundSet&) = delete;

    // Reads the set's record at the level file's position: volume, pitch, probability, minimum
    // and maximum distance, period, a count and that many length-prefixed names. False, after
    // its line, when the file cannot hold them; the names read before stay.
    bool Load(ByteReader& file);

    // Enters every name in the current scene's list of item sounds and creates those the bank
    // lacks, loaded at once.
    virtual void CreateSounds(CSoundManagerEx* bank);
    // Fills the 3D record through the process's sound library; the bank is not read.
    virtual void Set3DParams(CSoundManagerEx* bank);
    void Set3DParams(CSoundLibrary& library);
    // Destroys the sounds whose owned flag is set.
    virtual void DestroySounds(CSoundManagerEx* bank);
    // Once a frame while the state plays: keeps a playing sound at position, else starts one
    // when the timer, the period and the probability say so.
    virtual void Update(CSoundManagerEx* bank, const C3DVector& position, std::uint32_t now);
    // Stops every sound of the set that the bank plays, then ClearCurrent.
    virtual void StopAll(CSoundManagerEx* bank, std::uint32_t time);
    // Asks for a play at the next update.
    virtual void ClearCurrent();
    // ClearCurrent, then Update.
    void Restart(CSoundManagerEx* bank, const C3DVector& position, std::uint32_t now);

    // A one-shot set plays once when its state starts: the owner clears the current sound at
    // each start of the state and leaves the sound playing when the state ends.
    bool IsRestartedOnPlay() const { return m_oneShot != 0; }

    // Each name with its owned flag, in unsigned byte order.
    const std::map<std::string, std::uint32_t>& GetNames() const { return m_names; }
    std::uint32_t GetVolume() const { return m_volume; }
    std::int32_t GetPitch() const { return m_pitch; }
    std::uint32_t GetProbability() const { return m_probability; }
    float GetMinDistance() const { return m_minDistance; }
    float GetMaxDistance() const { return m_maxDistance; }
    std::uint32_t GetPeriod() const { return m_period; }
    std::int32_t GetTimer() const { return m_timer; }
    bool IsContinuous() const { return m_continuous != 0; }
    // The sound-library record handed to every play and 3D update of the set.
    Sound3DParams& GetCurrentRecord() { return m_currentRecord; }

    // The timer's states besides a time: a play is asked for, or the set is idle.
    static constexpr std::int32_t PlayAsked = -2;
    static constexpr std::int32_t Idle = -1;

protected:
    // Decides whether a sound starts this frame; the first name drawn or null.
    const std::string* DuePlay(std::uint32_t now);
    void PlaceRecord(const C3DVector& position);

    std::map<std::string, std::uint32_t> m_names;
    Sound3DParams m_currentRecord{};
    std::uint32_t m_volume = 100;
    std::int32_t m_pitch = 0;
    std::uint32_t m_probability = 100;
    float m_minDistance = 100.0f;
    float m_maxDistance = 1000.0f;
    std::uint32_t m_period = 0xFFFFFFFFu;
    std::int32_t m_timer = PlayAsked;
    std::uint8_t m_oneShot = 1;
    std::uint8_t m_continuous = 0;
};
