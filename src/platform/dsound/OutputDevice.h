#pragma once

// Where the mixer's output goes (SDL2 audio, the stepped output of tests, or a free-running
// thread), started by the first DirectSound object and stopped by the last, and the
// process-wide settings of the layer.

#include "platform/dsound/SoundOutput.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace DSoundDetail {

class OutputDevice {
public:
    static OutputDevice& Get();

    // Called by each DirectSound object as it is made and destroyed.
    void Acquire();
    void Release();

    void SetMode(DSoundOutput::Mode mode, DWORD rate);
    DSoundOutput::Mode GetMode();
    bool Step(std::int16_t* out, std::size_t frames);
    void SetClockListener(DSoundOutput::ClockListener* listener);

    void SetDeviceUsable(unsigned index, bool usable);
    bool IsDeviceUsable(unsigned index);
    void SetListenerAvailable(bool available) { m_listenerAvailable = available; }
    bool IsListenerAvailable() const { return m_listenerAvailable; }
    void SetReverbSupported(bool supported) { m_reverbSupported = supported; }
    bool IsReverbSupported() const { return m_reverbSupported; }

    // The enumeration's devices: the primary driver, then the sound card.
    static constexpr unsigned DeviceCount = 2;

private:
    OutputDevice() = default;

    void Start();
    void Stop();
    bool StartDevice();
    void StartFreeRunning(DWORD rate);
    static void Feed(void* self, std::uint8_t* stream, int bytes);
    bool IsSteppedRunning();
    // The clock of the stepped and free-running outputs; needs the lock held.
    void TellClockStart();

    std::mutex m_lock;
    unsigned m_users = 0;
    DSoundOutput::Mode m_mode = DSoundOutput::Mode::Device;
    DSoundOutput::Mode m_running = DSoundOutput::Mode::Device;
    bool m_started = false;
    DWORD m_rate = 22050;
    std::uint32_t m_sdlDevice = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopThread{false};
    std::atomic<DSoundOutput::ClockListener*> m_clockListener{nullptr};
    std::atomic<bool> m_usable[DeviceCount] = {true, true};
    std::atomic<bool> m_listenerAvailable{true};
    std::atomic<bool> m_reverbSupported{false};
};

} // namespace DSoundDetail
