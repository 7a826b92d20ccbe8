#pragma once

// One open waveOut device: a voice of the DirectSound layer's mixer that plays the queued
// blocks one after the other, and the thread that tells the caller of each block played.
// The queue lives under the mixer's lock, since the mixer hands the voice its next block.

#include "platform/dsound/Voice.h"
#include "platform/winmm/WaveOut.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace WinmmDetail {

class WaveOutDevice {
public:
    // Starts the output (as a DirectSound object does) and the device's thread.
    WaveOutDevice(HWAVEOUT handle, const WAVEFORMATEX& format, LPWAVECALLBACK callback, DWORD_PTR instance);
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;
    // Delivers what is done still, then stops the thread and the voice.
    ~WaveOutDevice();

    // Whether the caller is the device's thread, inside the callback: it cannot close it.
    bool OnOwnThread() const;
    bool HasQueued();
    void Write(WAVEHDR* header);
    void SetPaused(bool paused);
    void Reset();
    void SetVolume(DWORD volume);
    DWORD GetVolume();
    void SetRate(DWORD rate);
    DWORD GetRate();

private:
    static void Feed(DSoundDetail::Voice& voice, void* device);
    // Need the mixer's lock held.
    void Finish(WAVEHDR* header);
    void LoadFront();
    void Run();

    HWAVEOUT m_handle;
    WAVEFORMATEX m_format;
    LPWAVECALLBACK m_callback;
    DWORD_PTR m_instance;
    DSoundDetail::Voice m_voice;
    // Queued blocks in order; the voice plays the first when m_playingFront is set.
    std::deque<WAVEHDR*> m_queue;
    bool m_playingFront = false;
    // Played or reset blocks whose WOM_DONE the thread has still to send.
    std::deque<WAVEHDR*> m_done;
    bool m_paused = false;
    bool m_stop = false;
    DWORD m_volume = 0xFFFFFFFFu;
    DWORD m_rate = 0x10000;
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace WinmmDetail
