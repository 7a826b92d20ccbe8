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
        m_restartOnPlay = restartOnPlay ? 1 : 0;
    }

    void StopAll(CSoundManagerEx* bank, std::uint32_t time) override
    {
        m_calls.push_back("StopAll " + m_name + (bank ? " bank " : " ") + std::to_string(time));
    }
    void ClearCurrent() override { m_calls.push_back("ClearCurrent " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_calls;
};
