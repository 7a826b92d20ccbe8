#pragma once

// The mixer volumes found when the program started: read before the program's entry runs and
// written back when it ends, so whatever the game does to them, the user finds them again.

class CMixerVolumes {
public:
    // Saves the volumes.
    CMixerVolumes();
    // Restores them.
    ~CMixerVolumes();
    CMixerVolumes(const CMixerVolumes&) = delete;
    CMixerVolumes& operator=(const CMixerVolumes&) = delete;

    // Reads the wave-output, CD and line-input volumes in this order, stopping at the first
    // that cannot be read; true when all three were.
    bool Save();
    // Writes them back in the same order, stopping at the first failure; true when all three
    // were written.
    bool Restore() const;

    float GetWaveVolume() const { return m_wave; }

private:
    // Each 0.0 to 1.0.
    float m_wave = 1.0f;
    float m_lineIn = 1.0f;
    float m_cd = 1.0f;
};

// The process's one record.
extern CMixerVolumes g_mixerVolumes;
