/*
 * Appends one text line to a list for each overridden sound call and forwards nothing to the base
 * class. A line gives the method, the set's name, " bank" when the bank pointer is not null, and
 * any position or time. Sets sharing one list therefore leave their calls interleaved in call
 * order.
 */
#pragma once

// An item sound set that records the calls its owner makes, in order, into a shared list.

#include "core/ItemSoundSet.h"

#include <string>
#include <vector>

class RecordingSoundSet : public CItemSoundSet {
public:
    RecordingSoundSet(std::string name, std::vector<std::string>& calls, bool restartOnPlay = false)
        : m_name(std::move(name)), m_calls(calls)
    {
        m_oneShot = restartOnPlay ? 1 : 0;
    }

    void CreateSounds(CSoundManagerEx* bank) override { m_calls.push_back("CreateSounds " + m_name + Bank(bank)); }
    void Set3DParams(CSoundManagerEx* bank) override { m_calls.push_back("Set3DParams " + m_name + Bank(bank)); }
    void DestroySounds(CSoundManagerEx* bank) override { m_calls.push_back("DestroySounds " + m_name + Bank(bank)); }
    void Update(CSoundManagerEx* bank, const C3DVector& position, std::uint32_t now) override
    {
        // The casts drop the fraction: a position of 1.9, -1.9, 0 is recorded as "1,-1,0".
        m_calls.push_back("Update " + m_name + Bank(bank) + " " + std::to_string(int(position.x)) + "," +
                          std::to_string(int(position.y)) + "," + std::to_string(int(position.z)) + " " +
                          std::to_string(now));
    }
    void StopAll(CSoundManagerEx* bank, std::uint32_t time) override
    {
        m_calls.push_back("StopAll " + m_name + (bank ? " bank " : " ") + std::to_string(time));
    }
    void ClearCurrent() override { m_calls.push_back("ClearCurrent " + m_name); }

private:
    static std::string Bank(CSoundManagerEx* bank) { return bank ? " bank" : ""; }

    std::string m_name;
    // Held by reference, so the list must outlive this object.
    std::vector<std::string>& m_calls;
};
