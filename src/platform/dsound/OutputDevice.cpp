/*
 * Keeps one output running while DirectSound objects use it and decides who drives the mixer:
 * SDL's audio callback, a timed thread that throws the samples away, or a caller of Step. SetMode
 * only records a wish that the next start reads, while m_running holds what is really in use.
 * Outside device mode a clock listener is told when the clock starts, advances and stops. The lock
 * guards starting, stopping and the mode.
 */
#include "platform/dsound/OutputDevice.h"

#include "platform/dsound/Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace DSoundDetail {

namespace {

// What the device is asked for; SDL may answer with its own rate.
constexpr int PreferredRate = 48000;
// About 10.7 ms at 48000 Hz.
constexpr Uint16 DeviceFrames = 512;
constexpr DWORD FallbackRate = 22050;
constexpr auto FreeRunningStep = std::chrono::milliseconds(5);

} // namespace

OutputDevice& OutputDevice::Get()
{
    // Never destroyed, as the mixer: the last DirectSound object may go at exit.
    static OutputDevice& device = *new OutputDevice;
    return device;
}

void OutputDevice::Acquire()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_users++ == 0)
        Start();
}

void OutputDevice::Release()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Keeps the unsigned count from wrapping on a release without a matching acquire.
    if (m_users == 0)
        return;
    if (--m_users == 0)
        Stop();
}

void OutputDevice::SetMode(DSoundOutput::Mode mode, DWORD rate)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // An output that is already running keeps its mode and rate until its last user leaves and a
    // new one starts it.
    m_mode = mode;
    m_rate = rate == 0 ? FallbackRate : rate;
}

DSoundOutput::Mode OutputDevice::GetMode()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_mode;
}

bool OutputDevice::IsSteppedRunning()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Looks at the running mode, since m_mode may have been changed after the start.
    return m_started && m_running == DSoundOutput::Mode::Stepped;
}

bool OutputDevice::Step(std::int16_t* out, std::size_t frames)
{
    if (!out || !IsSteppedRunning())
        return false;
    // The lock is not held while the timers run: their callbacks may use the layer.
    Mixer& mixer = Mixer::Get();
    DSoundOutput::ClockListener* listener = m_clockListener.load(std::memory_order_acquire);
    std::uint64_t at = mixer.GetFramesMixed();
    const std::uint64_t end = at + frames;
    while (at < end) {
        // The listener answers with the clock value at which it wants to be called next. From 1000
        // to 1512 with an answer of 1200, 200 frames are mixed and it is asked again at 1200.
        std::uint64_t until = listener ? listener->OnClockAdvance(at) : end;
        // At least one frame is mixed each time, so an answer at or before the present cannot
        // stall the loop.
        std::size_t stretch = static_cast<std::size_t>(std::min(end, std::max(until, at + 1)) - at);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // Checked again for each stretch, because the output may have stopped while the lock
            // was free. In that case out may be partly filled.
            if (!m_started || m_running != DSoundOutput::Mode::Stepped)
                return false;
            mixer.Mix(out, stretch);
        }
        out += 2 * stretch;
        at += stretch;
    }
    // Lets the listener act on what falls due exactly at the end.
    if (listener)
        listener->OnClockAdvance(at);
    return true;
}

void OutputDevice::SetClockListener(DSoundOutput::ClockListener* listener)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_clockListener.store(listener, std::memory_order_release);
    // A listener that arrives while the output runs is told at once, as it missed the start.
    if (m_started)
        TellClockStart();
}

// Called with m_lock held, from SetClockListener and from Start, so OnClockStart must not call a
// method here that takes it.
void OutputDevice::TellClockStart()
{
    DSoundOutput::ClockListener* listener = m_clockListener.load(std::memory_order_acquire);
    if (!listener || m_running == DSoundOutput::Mode::Device)
        return;
    listener->OnClockStart(Mixer::Get().GetFramesMixed(), Mixer::Get().GetOutputRate(),
                           m_running == DSoundOutput::Mode::Stepped);
}

void OutputDevice::SetDeviceUsable(unsigned index, bool usable)
{
    if (index < DeviceCount)
        m_usable[index] = usable;
}

bool OutputDevice::IsDeviceUsable(unsigned index) { return index < DeviceCount && m_usable[index]; }

void OutputDevice::Start()
{
    // StartFreeRunning overwrites this when the audio device cannot be opened.
    m_running = m_mode;
    m_started = true;
    switch (m_mode) {
    case DSoundOutput::Mode::Stepped:
        Mixer::Get().SetOutputRate(m_rate);
        break;
    case DSoundOutput::Mode::FreeRunning:
        StartFreeRunning(m_rate);
        break;
    case DSoundOutput::Mode::Device:
        // A machine whose audio cannot start still keeps time, as a silent card would.
        if (!StartDevice())
            StartFreeRunning(FallbackRate);
        break;
    }
    TellClockStart();
}

bool OutputDevice::StartDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = PreferredRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DeviceFrames;
    wanted.callback = &OutputDevice::Feed;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Only the rate may differ from the request; SDL converts the rest, which is why Feed can
    // count on 16-bit stereo.
    m_sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_sdlDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Set before the device is unpaused, so the first callback already resamples to the real rate.
    Mixer::Get().SetOutputRate(static_cast<DWORD>(obtained.freq));
    SDL_PauseAudioDevice(m_sdlDevice, 0);
    return true;
}

void OutputDevice::StartFreeRunning(DWORD rate)
{
    m_running = DSoundOutput::Mode::FreeRunning;
    Mixer::Get().SetOutputRate(rate);
    // Reset before the thread exists; a value left from an earlier Stop would end it at once.
    m_stopThread = false;
    m_thread = std::thread([this, rate] {
        // At 48000 Hz a 5 ms step is 240 frames.
        std::size_t frames = rate * FreeRunningStep.count() / 1000;
        std::vector<std::int16_t> scratch(2 * frames);
        auto due = std::chrono::steady_clock::now();
        while (!m_stopThread.load(std::memory_order_acquire)) {
            // Counted from the previous due time and not from now, so late wake-ups do not add up;
            // after a delay the thread catches up.
            due += FreeRunningStep;
            std::this_thread::sleep_until(due);
            // The samples are dropped, but mixing still moves the play cursors, sets the position
            // events and advances the clock.
            Mixer::Get().Mix(scratch.data(), frames);
            if (auto* listener = m_clockListener.load(std::memory_order_acquire))
                listener->OnClockAdvance(Mixer::Get().GetFramesMixed());
        }
    });
}

void OutputDevice::Stop()
{
    m_started = false;
    // Joined before OnClockStop, so no advance from this thread follows it. The caller holds
    // m_lock meanwhile, so OnClockAdvance must not wait for that lock on this thread.
    if (m_thread.joinable()) {
        m_stopThread = true;
        m_thread.join();
    }
    if (auto* listener = m_clockListener.load(std::memory_order_acquire);
        listener && m_running != DSoundOutput::Mode::Device)
        listener->OnClockStop();
    // Zero when no device was opened, as after the fallback, where StartDevice has already given
    // the subsystem back.
    if (m_sdlDevice != 0) {
        SDL_CloseAudioDevice(m_sdlDevice);
        m_sdlDevice = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void OutputDevice::Feed(void* self, std::uint8_t* stream, int bytes)
{
    (void)self;
    // Four bytes a frame: 16-bit stereo, as the device was opened.
    Mixer::Get().Mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 4);
}

} // namespace DSoundDetail
