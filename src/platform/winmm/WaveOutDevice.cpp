/*
 * Plays queued blocks through one mixer voice and reports them from a thread of its own. Write
 * puts a block in m_queue, LoadFront points the voice at the first one, and the mixer calls Feed
 * when the voice needs more data. Feed and Reset move blocks through Finish to m_done, from which
 * Run sends WOM_DONE. The mixer's lock guards both queues and the voice, and is released only
 * around the callback.
 */
#include "platform/winmm/WaveOutDevice.h"

#include "platform/dsound/Mixer.h"
#include "platform/dsound/OutputDevice.h"

namespace WinmmDetail {

using DSoundDetail::Mixer;

WaveOutDevice::WaveOutDevice(HWAVEOUT handle, const WAVEFORMATEX& format, LPWAVECALLBACK callback, DWORD_PTR instance)
    : m_handle(handle), m_format(format), m_callback(callback), m_instance(instance)
{
    DSoundDetail::OutputDevice::Get().Acquire();
    m_voice.channels = format.nChannels;
    m_voice.bits = format.wBitsPerSample;
    m_voice.blockAlign = format.nBlockAlign;
    m_voice.frequency = format.nSamplesPerSec;
    m_voice.feed = &Feed;
    m_voice.feedContext = this;
    {
        auto hold = Mixer::Get().Hold();
        Mixer::Get().Add(m_voice);
    }
    // Started last, when the fields and the voice that Run and its callbacks use are set up.
    m_thread = std::thread([this] { Run(); });
}

WaveOutDevice::~WaveOutDevice()
{
    {
        // Removing the voice under the lock keeps Feed from running on a dying device, and setting
        // m_stop under it keeps Run from missing the wake-up. The lock must be gone before the
        // join, since Run needs it to finish.
        auto hold = Mixer::Get().Hold();
        Mixer::Get().Remove(m_voice);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    DSoundDetail::OutputDevice::Get().Release();
}

bool WaveOutDevice::OnOwnThread() const { return m_thread.get_id() == std::this_thread::get_id(); }

bool WaveOutDevice::HasQueued()
{
    auto hold = Mixer::Get().Hold();
    return !m_queue.empty();
}

// The flags change before WOM_DONE is sent, so a callback can write the same header again at once.
void WaveOutDevice::Finish(WAVEHDR* header)
{
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    m_done.push_back(header);
    m_wake.notify_all();
}

void WaveOutDevice::LoadFront()
{
    m_playingFront = false;
    m_voice.data = nullptr;
    m_voice.frames = 0;
    while (!m_queue.empty()) {
        WAVEHDR* front = m_queue.front();
        // Whole frames only: with 4-byte frames, 10 bytes give 2 frames and the last 2 bytes are
        // not played, while 3 bytes give none and the block is finished unplayed.
        const DWORD frames = front->dwBufferLength / m_format.nBlockAlign;
        if (frames != 0) {
            m_voice.data = reinterpret_cast<const BYTE*>(front->lpData);
            m_voice.frames = frames;
            m_playingFront = true;
            break;
        }
        // Nothing to play: done at once.
        m_queue.pop_front();
        Finish(front);
    }
    m_voice.playing = m_playingFront && !m_paused;
}

void WaveOutDevice::Feed(DSoundDetail::Voice&, void* device)
{
    auto* self = static_cast<WaveOutDevice*>(device);
    // Set only if the voice was playing the front block; otherwise there is nothing to hand back.
    if (self->m_playingFront) {
        WAVEHDR* played = self->m_queue.front();
        self->m_queue.pop_front();
        self->Finish(played);
    }
    self->LoadFront();
}

void WaveOutDevice::Write(WAVEHDR* header)
{
    auto hold = Mixer::Get().Hold();
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    m_queue.push_back(header);
    // A loaded block, even a paused one, keeps its place, and the new one waits until Feed reaches
    // it. Only an idle voice starts from position 0.
    if (!m_playingFront) {
        m_voice.position = 0;
        LoadFront();
    }
}

void WaveOutDevice::SetPaused(bool paused)
{
    auto hold = Mixer::Get().Hold();
    m_paused = paused;
    m_voice.playing = m_playingFront && !paused;
}

void WaveOutDevice::Reset()
{
    auto hold = Mixer::Get().Hold();
    while (!m_queue.empty()) {
        Finish(m_queue.front());
        m_queue.pop_front();
    }
    m_voice.position = 0;
    // Reset also ends a pause, so the next block written plays without a restart.
    m_paused = false;
    LoadFront();
}

void WaveOutDevice::SetVolume(DWORD volume)
{
    auto hold = Mixer::Get().Hold();
    m_volume = volume;
    // Maps 0 to silence and 0xFFFF to exactly 1.0; 0x8000 gives about 0.5.
    m_voice.gainLeft = static_cast<float>(volume & 0xFFFF) / 65535.0f;
    m_voice.gainRight = static_cast<float>(volume >> 16) / 65535.0f;
}

DWORD WaveOutDevice::GetVolume()
{
    auto hold = Mixer::Get().Hold();
    return m_volume;
}

void WaveOutDevice::SetRate(DWORD rate)
{
    auto hold = Mixer::Get().Hold();
    m_rate = rate;
    // Rate 0x8000 turns 44100 Hz into 22050. The product needs 64 bits: 44100 times 0x20000 no
    // longer fits in 32.
    m_voice.frequency = static_cast<DWORD>((std::uint64_t{m_format.nSamplesPerSec} * rate) >> 16);
}

DWORD WaveOutDevice::GetRate()
{
    auto hold = Mixer::Get().Hold();
    return m_rate;
}

void WaveOutDevice::Run()
{
    auto hold = Mixer::Get().Hold();
    for (;;) {
        m_wake.wait(hold, [this] { return m_stop || !m_done.empty(); });
        // Leaves only when m_done is empty, so after a stop the remaining blocks still get their
        // WOM_DONE.
        if (m_done.empty())
            return;
        WAVEHDR* header = m_done.front();
        m_done.pop_front();
        // Without a callback the block is still taken off, so m_done drains and the thread can
        // end.
        if (!m_callback)
            continue;
        // The callback may call waveOut again, which takes the lock.
        hold.unlock();
        m_callback(m_handle, WOM_DONE, m_instance, reinterpret_cast<DWORD_PTR>(header), 0);
        hold.lock();
    }
}

} // namespace WinmmDetail
