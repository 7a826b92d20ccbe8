#pragma once

// The software mixer under every DirectSound object of the process: each playing voice is
// resampled to the output rate (linear interpolation), scaled by its left and right gains,
// summed, scaled by the master gain and saturated to 16-bit stereo. The game's threads and the
// output's thread meet under one lock, held briefly by both; mixing allocates nothing.

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/Voice.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace DSoundDetail {

class Mixer {
public:
    // The one mixer of the process.
    static Mixer& Get();

    // Held by every change of a voice, the listener or the rates.
    [[nodiscard]] std::unique_lock<std::mutex> Hold() { return std::unique_lock<std::mutex>(m_lock); }

    // A voice mixes from Add to Remove; both need the lock held.
    void Add(Voice& voice);
    void Remove(Voice& voice);
    // Works out a voice's gains from its controls and the listener; needs the lock held.
    void Place(Voice& voice) const;
    // Replaces the listener and places every 3D voice again; needs the lock held.
    void SetListener(const DS3DLISTENER& listener);
    const DS3DLISTENER& GetListener() const { return m_listener; }
    // Applies the deferred 3D settings of every voice; needs the lock held.
    void CommitDeferred();

    // Sets the events of the voice's DSBPN_OFFSETSTOP positions; needs the lock held.
    static void NotifyStop(const Voice& voice);

    // Mixes frames of interleaved stereo into out, advancing every playing voice; takes the lock.
    void Mix(std::int16_t* out, std::size_t frames);

    // Frames per second of the output; takes the lock.
    void SetOutputRate(DWORD rate);
    DWORD GetOutputRate() const { return m_outputRate.load(std::memory_order_relaxed); }
    // 0.0 to 1.0, applied to the sum.
    void SetMasterGain(float gain);
    float GetMasterGain() const { return m_masterGain.load(std::memory_order_relaxed); }
    // Output frames mixed since the process started: the audio clock.
    std::uint64_t GetFramesMixed() const { return m_framesMixed.load(std::memory_order_acquire); }

private:
    Mixer();

    // Output frames mixed in one pass over the voices; the sum stays on the stack.
    static constexpr std::size_t ChunkFrames = 256;

    void MixVoice(Voice& voice, float* sum, std::size_t frames, DWORD outputRate);
    // Sets the events of the positions the play cursor reached moving travelled (32.32 frames)
    // on from start.
    static void NotifyPassed(const Voice& voice, std::uint64_t start, std::uint64_t travelled);
    // Asks a fed voice for its next block; false when it has none.
    static bool Feed(Voice& voice);

    std::mutex m_lock;
    std::vector<Voice*> m_voices;
    DS3DLISTENER m_listener;
    std::atomic<DWORD> m_outputRate;
    std::atomic<float> m_masterGain{1.0f};
    std::atomic<std::uint64_t> m_framesMixed{0};
};

} // namespace DSoundDetail
