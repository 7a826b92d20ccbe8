/*
 * Plays a movie by letting one clock pull frames out of slots that a reader thread keeps filled.
 * Play resets the state, starts the reader, waits for frame 0, then StartClock chooses the clock:
 * a multimedia timer for a silent movie, the sound library's stream, or a waveOut device with its
 * own refill thread. Each clock calls DecodeFrame for m_currentFrame and then FrameDone, so with
 * sound it is the demand for more samples that moves the picture on. Close ends all of this in a
 * fixed order, and the close event keeps a new Play waiting until that is finished.
 */
#include "sound/movie/QmvPlayer.h"

#include "platform/win32/Kernel32.h"
#include "platform/win32/Time.h"
#include "platform/winmm/MultimediaTimers.h"
#include "sound/SoundLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The stream's seek and close callbacks: the player rewinds nothing and owns its data.
long StreamSeek(long, int, void*) { return 1; }

int StreamClose(void*) { return 1; }

// Whole milliseconds, rounded down: 30 frames per second gives 33, 15 gives 66. The rate must not
// be zero.
std::uint32_t PeriodOf(float framesPerSecond) { return static_cast<std::uint32_t>(1000.0f / framesPerSecond); }

} // namespace

// ---- Play ----

int QmvPlayer::Play(void* target, int mode, int extra, int slotCount)
{
    m_error = Ok;
    if (Running() || !m_open)
        return ReadError;
    // Close sets this event early and resets it as its last step, so this waits out a Close still
    // running on another thread before any state is reused.
    while (WaitForSingleObject(m_closeEvent, 0) == WAIT_OBJECT_0)
        Sleep(0);
    // There are never more slots than frames: 32 slots asked for a 10-frame movie become 10. A
    // looping movie with a slot for every frame keeps them all loaded, since DecodeFrame then
    // frees none.
    m_slotCount = std::min(slotCount, m_frameCount);
    if (m_slotCount < 1) {
        m_error = BadArgument;
        Close();
        return BadArgument;
    }
    {
        std::lock_guard hold(m_lock);
        m_slots.clear();
        m_slots.resize(static_cast<std::size_t>(m_slotCount));
        m_decoding = false;
        m_readerExited = false;
    }
    m_mode = mode;
    // Counts empty slots, so it starts full. The reader takes one count before each ReadFrame and
    // DecodeFrame gives one back after each frame.
    m_freeSlots = CreateSemaphoreA(nullptr, m_slotCount, m_slotCount, nullptr);
    m_nextRead = 0;
    m_currentFrame = 0;
    m_loopPasses = 0;
    m_stopReading = false;
    // Cleared so that StopReader cannot match the id of an earlier reader; the new thread stores
    // its own when it starts.
    m_readerId = std::thread::id{};
    unsigned threadId = 0;
    m_reader = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ReaderThread, this, 0, &threadId));
    if (!m_reader) {
        char text[96];
        std::snprintf(text, sizeof text, "Erreur Thread no %d,%d,%d\n", 0, static_cast<int>(threadId), errno);
        OutputDebugStringA(text);
        m_error = ThreadFailure;
        Close();
        return ThreadFailure;
    }
    if (mode == WindowMode) {
        if (const int code = StartWindowMode(static_cast<HWND>(target)); code != Ok) {
            m_error = code;
            Close();
            return code;
        }
    } else if (mode == BufferMode) {
        m_target = target;
        m_targetExtra = extra;
    } else {
        m_error = BadArgument;
        Close();
        return BadArgument;
    }
    {
        // StartClock looks into frame 0 for the sound format, so the frame must be in a slot by
        // now. A reader that has ended also wakes the wait, or a failed first read would block
        // here for good.
        std::unique_lock hold(m_lock);
        m_changed.wait(hold, [this] { return m_readerExited || (Running() && FindSlotLocked(0)); });
    }
    if (!Running()) {
        // Taken before Close and put back after it, so that m_error and the returned code agree
        // whatever the teardown stores there.
        const int code = m_error;
        Close();
        m_error = code;
        return code;
    }
    return StartClock();
}

int QmvPlayer::StartClock()
{
    if (m_audioOn) {
        QmvChunk chunk;
        QmvAudioKind kind = QmvAudioKind::None;
        {
            std::lock_guard hold(m_lock);
            // The lookup relies on frame 0 being loaded: Play has waited for it, and no clock has
            // yet run to decode it and free its slot.
            kind = FindQmvSoundChunk(FindSlotLocked(0)->data, m_selectedStream, chunk);
        }
        if (kind == QmvAudioKind::None)
            m_audioOn = false;
        else
            StartSound(chunk, kind);
        // StartSound may have closed the whole player, when the sound geometry is refused or the
        // audio thread does not start. No clock may start after that.
        if (!m_open)
            return m_error;
    }
    // Also reached when the sound could not be started: the movie then runs silently on the timer,
    // while m_error still tells the caller what failed.
    if (!m_audioOn) {
        StartTimer(PeriodOf(m_framesPerSecond));
        return m_error;
    }
    if (m_library && m_useSoundLibrary)
        return StartLibraryRoad();
    return QueueWaveBuffers();
}

void QmvPlayer::StartSound(const QmvChunk& chunk, QmvAudioKind kind)
{
    const bool started = kind == QmvAudioKind::Adpcm ? StartAdpcm(chunk) : StartVorbis(chunk);
    if (!m_open)
        return;
    if (!started) {
        m_audioOn = false;
        m_error = SoundDecoding;
        return;
    }
    if (!(m_library && m_useSoundLibrary))
        OpenWaveOut();
}

bool QmvPlayer::StartAdpcm(const QmvChunk& chunk)
{
    QmvAdpcmLayout layout;
    if (!QmvAdpcmGeometry(chunk.data.size(), m_frameCount, layout) ||
        Adpcm_DecodeBegin(chunk.data.data(), &m_adpcm) != AdpcmOk)
        return false;
    std::uint32_t ignored = 0;
    Adpcm_ReadHeader(chunk.data.data(), &ignored, &m_sampleRate, &m_stereo);
    m_pcmBytesPerFrame = layout.pcmBytesPerFrame;
    m_totalPcmBytes = layout.totalPcmBytes;
    return true;
}

bool QmvPlayer::StartVorbis(const QmvChunk& chunk)
{
    // The ring must hold the first chunk before OpenVorbis, which reads the stream's headers
    // through it. DecodeFrame also chooses Vorbis over ADPCM by a ring capacity other than zero.
    if (!m_ring.Reset(chunk.data, 2 * chunk.data.size()) || !OpenVorbis())
        return false;
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    // Both sound outputs are described by m_stereo alone, so only one or two channels can be
    // carried.
    if (!info || info->rate <= 0 || info->channels < 1 || info->channels > 2) {
        CloseVorbis();
        return false;
    }
    m_sampleRate = static_cast<std::uint32_t>(info->rate);
    m_stereo = info->channels == 2;
    const auto channels = static_cast<std::uint32_t>(info->channels);
    if (!QmvVorbisPcmBytesPerFrame(m_sampleRate, channels, m_framesPerSecond, m_pcmBytesPerFrame)) {
        RefuseSoundGeometry();
        return false;
    }
    // The sound runs 32 frames ahead, as with ADPCM: a stream of only the frames' own sound
    // would end 32 frames early, and under 32 frames it would play whole, without a clock.
    m_totalPcmBytes = std::uint64_t{m_pcmBytesPerFrame} * (static_cast<std::uint64_t>(m_frameCount) + QmvSoundLead);
    return true;
}

void QmvPlayer::RefuseSoundGeometry()
{
    char text[128];
    std::snprintf(
        text, sizeof text,
        "Erreur( QmvPlayer \\ Play ) : son d'une image au-dela de %u octets (%u Hz, %.3f images par seconde) !\n",
        QmvMaxPcmBytesPerFrame, m_sampleRate, static_cast<double>(m_framesPerSecond));
    OutputDebugStringA(text);
    m_error = ReadError;
    Close();
    m_error = ReadError;
}

bool QmvPlayer::OpenVorbis()
{
    const ov_callbacks callbacks = {&QmvSoundRing::RingRead, &QmvSoundRing::RingSeek, &QmvSoundRing::RingClose,
                                    &QmvSoundRing::RingTell};
    m_vorbisOpen = ov_open_callbacks(&m_ring, &m_vorbis, nullptr, 0, callbacks) == 0;
    return m_vorbisOpen;
}

// m_vorbisOpen records whether ov_clear is due, so this may be called again after a failed start
// and once more from Close.
void QmvPlayer::CloseVorbis()
{
    if (m_vorbisOpen)
        ov_clear(&m_vorbis);
    m_vorbisOpen = false;
}

void QmvPlayer::OpenWaveOut()
{
    // Samples are 16-bit, so a block is 2 bytes in mono and 4 in stereo: 22050 Hz stereo makes
    // 88200 bytes per second.
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = m_stereo ? 2 : 1;
    format.nSamplesPerSec = m_sampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
    format.nAvgBytesPerSec = m_sampleRate * format.nBlockAlign;
    format.cbSize = 0;
    if (waveOutOpen(&m_waveOut, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&WaveOutCallback),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        // The movie plays on silently on the frame timer.
        m_waveOut = nullptr;
        m_audioOn = false;
        m_error = WaveOutFailure;
        return;
    }
    // Starts at zero because no buffer has been played yet. It must exist before the audio thread,
    // which sleeps on it until the first buffer queued by QueueWaveBuffers comes back.
    m_audioSemaphore = CreateSemaphoreA(nullptr, 0, WaveBufferCount, nullptr);
    m_audioThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &AudioThread, this, 0, nullptr));
    if (!m_audioThread) {
        m_error = ThreadFailure;
        Close();
        m_error = ThreadFailure;
    }
}

int QmvPlayer::StartLibraryRoad()
{
    if (m_ownedLibrary && !m_library->OpenDevice(m_window, m_library->GetDevice(0), 0xC2)) {
        OutputDebugStringA(m_library->GetErrorText());
        m_error = SoundLibraryFailure;
        Close();
        return SoundLibraryFailure;
    }
    m_library->SetDefaultPlayParams(0, m_volume, 0, 0);
    m_library->SetStreamChunks(QmvSoundLead, m_pcmBytesPerFrame);
    // The first fill reads all 32 chunks at once: frame 0 with its 32 frames of sound.
    m_audioViaLibrary = true;
    if (!m_library->CreateStream2D("", 42, &m_stream, &OnStreamFormat, &OnStreamNotify, &StreamSeek, &StreamClose,
                                   this)) {
        m_audioViaLibrary = false;
        m_stream = nullptr;
        m_error = SoundLibraryFailure;
        Close();
        return SoundLibraryFailure;
    }
    return m_error;
}

int QmvPlayer::QueueWaveBuffers()
{
    const std::size_t bytes = m_pcmBytesPerFrame;
    std::vector<std::uint8_t> scratch;
    try {
        // One frame of sound per wave buffer, zeroed so that whatever the decode does not fill
        // plays as silence.
        scratch.assign(bytes * WaveBufferCount, 0);
        m_waveBuffers.resize(WaveBufferCount);
        for (WaveBuffer& buffer : m_waveBuffers)
            buffer.data.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        m_error = NoMemory;
        Close();
        return NoMemory;
    }
    // Frame 0 with its 32 frames of sound, as the library road's first fill.
    DecodeFrame(m_currentFrame, scratch.data(), static_cast<std::uint32_t>(scratch.size()));
    // Kept aside because the audio thread may start decoding the next frame during the loop below,
    // and DecodeFrame clears m_error when it begins.
    const int decoded = m_error;
    FrameDone();
    for (int index = 0; index < WaveBufferCount; ++index) {
        WaveBuffer& buffer = m_waveBuffers[static_cast<std::size_t>(index)];
        buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.data.data());
        buffer.header.dwBufferLength = static_cast<DWORD>(bytes);
        // From here the device holds the addresses of the header and its data, so m_waveBuffers
        // must not be resized until CloseWaveOut has unprepared them.
        if (waveOutPrepareHeader(m_waveOut, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            m_error = NoMemory;
            Close();
            return NoMemory;
        }
        std::memcpy(buffer.data.data(), scratch.data() + std::size_t(index) * bytes, bytes);
        if (waveOutWrite(m_waveOut, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            m_error = WaveOutFailure;
            break;
        }
    }
    m_nextBuffer = 0;
    m_audioViaLibrary = false;
    if (m_error == Ok)
        m_error = decoded;
    return m_error;
}

// ---- the clocks ----

int QmvPlayer::OnStreamFormat(const char*, DWORD* bytes, DWORD* rate, DWORD* bits, DWORD* channels, void* player)
{
    auto* self = static_cast<QmvPlayer*>(player);
    *bytes = static_cast<DWORD>(self->m_totalPcmBytes);
    *rate = self->m_sampleRate;
    *bits = 16;
    *channels = self->m_stereo ? 2 : 1;
    return 1;
}

// Each request for more sound decodes exactly one frame, so the stream's consumption sets the pace
// of the pictures. The result is the same test that keeps RunAudio going.
int QmvPlayer::OnStreamNotify(void* buffer, DWORD bytes, void* player)
{
    auto* self = static_cast<QmvPlayer*>(player);
    self->DecodeFrame(self->m_currentFrame, buffer, bytes);
    self->FrameDone();
    return Skippable(self->m_error);
}

void QmvPlayer::OnTimer(UINT, UINT, DWORD_PTR player, DWORD_PTR, DWORD_PTR)
{
    auto* self = reinterpret_cast<QmvPlayer*>(player);
    // A slow decode skips ticks instead of stacking them.
    if (self->m_inCallback.exchange(true))
        return;
    if (self->Running()) {
        // StartTimer arms this flag, so the first decode comes on the second tick, about 66 ms
        // after the start at 30 frames per second. The busy flag must be cleared on this path too,
        // or later ticks would all be dropped.
        if (self->m_skipNextTick.exchange(false)) {
            self->m_inCallback = false;
            return;
        }
        self->DecodeFrame(self->m_currentFrame, nullptr, self->m_pcmBytesPerFrame);
        self->FrameDone();
    }
    self->m_inCallback = false;
}

void QmvPlayer::WaveOutCallback(HWAVEOUT, UINT message, DWORD_PTR player, DWORD_PTR, DWORD_PTR)
{
    // Runs on the device's thread, where calling waveOut functions can deadlock. It therefore only
    // counts the finished buffer and leaves the refill to RunAudio.
    if (message == WOM_DONE)
        ReleaseSemaphore(reinterpret_cast<QmvPlayer*>(player)->m_audioSemaphore, 1, nullptr);
}

unsigned QmvPlayer::AudioThread(void* player)
{
    auto* self = static_cast<QmvPlayer*>(player);
    self->RunAudio();
    return static_cast<unsigned>(self->m_error.load());
}

void QmvPlayer::RunAudio()
{
    while (Running() && Skippable(m_error)) {
        WaitForSingleObject(m_audioSemaphore, INFINITE);
        // StopAudioThread releases the semaphore without a finished buffer, just to wake this
        // thread. This second check keeps that wake-up from refilling a buffer that is about to
        // go.
        if (!Running())
            break;
        WaveBuffer& buffer = m_waveBuffers[static_cast<std::size_t>(m_nextBuffer)];
        DecodeFrame(m_currentFrame, buffer.data.data(), m_pcmBytesPerFrame);
        if (waveOutWrite(m_waveOut, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            m_error = WaveOutFailure;
        // Buffers come back in the order they were queued, so counting round finds the one that
        // has just finished. Its header stays prepared and can be written again as it is.
        m_nextBuffer = (m_nextBuffer + 1) % WaveBufferCount;
        if (Skippable(m_error))
            FrameDone();
    }
}

// Runs on the thread of the clock in use, and for the first waveOut frame on the caller of Play.
// The event is set before the callback, so a waiting thread is not held up by it.
void QmvPlayer::FrameDone()
{
    if (m_frameEvent)
        SetEvent(m_frameEvent);
    if (m_frameCallback)
        m_frameCallback(m_context);
}

bool QmvPlayer::StartTimer(std::uint32_t period)
{
    // Resume and SetPlaybackRate may come while a timer runs. The old one must end before
    // m_timerPeriod changes, because timeEndPeriod needs the value given to timeBeginPeriod.
    StopTimer();
    m_skipNextTick = true;
    m_inCallback = false;
    m_timerPeriod = period;
    timeBeginPeriod(period);
    m_timerId = timeSetEvent(period, 0, &OnTimer, reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
    if (m_timerId == 0) {
        timeEndPeriod(period);
        return false;
    }
    m_timerActive = true;
    return true;
}

void QmvPlayer::StopTimer()
{
    if (!m_timerActive)
        return;
    // Returns once no tick of ours runs any more.
    timeKillEvent(m_timerId);
    timeEndPeriod(m_timerPeriod);
    m_timerActive = false;
    m_timerId = 0;
}

// ---- while it plays ----

void QmvPlayer::Pause()
{
    if (!Running())
        return;
    // Without a clock no frame is decoded, so the movie stands still. The reader goes on until the
    // slots are full and then sleeps on m_freeSlots.
    if (!m_audioOn) {
        StopTimer();
        return;
    }
    if (m_audioViaLibrary)
        m_library->PauseHandle(m_stream);
    else if (m_waveOut)
        waveOutPause(m_waveOut);
}

void QmvPlayer::Resume()
{
    if (!m_audioOn) {
        StartTimer(PeriodOf(m_framesPerSecond));
        return;
    }
    if (m_audioViaLibrary)
        m_library->ContinueHandle(m_stream);
    else if (m_waveOut)
        waveOutRestart(m_waveOut);
}

bool QmvPlayer::SetVolume(int volume)
{
    if (volume >= 100 || volume < 0)
        return false;
    if (m_audioOn && Running()) {
        // The low word is the left channel and the high word the right, each up to 65535. Volume
        // 50 gives 32750 in both, and 99, the highest accepted, gives 64845.
        const DWORD channel = 655u * static_cast<DWORD>(volume);
        if (m_audioViaLibrary)
            m_library->SetHandleVolume(m_stream, volume);
        else if (m_waveOut)
            waveOutSetVolume(m_waveOut, channel | channel << 16);
        return true;
    }
    // Nothing is sounding yet: the value waits for StartLibraryRoad, which passes it on as the
    // default volume.
    m_volume = volume;
    return true;
}

void QmvPlayer::SetPlaybackRate(float rate)
{
    if (!m_audioOn) {
        // Zero is ignored, as PeriodOf would divide by it.
        if (Running() && rate != 0.0f)
            StartTimer(PeriodOf(rate));
        return;
    }
    const float movieRate = m_framesPerSecond;
    // The sound is the clock, so changing its speed changes the frame rate. A 25-frame movie at
    // 22050 Hz set to 50 plays at 44100 Hz; for waveOut that is the ratio 2.0, written in 16.16
    // fixed point as 131072.
    const float sampleRate = movieRate == 0.0f ? rate : static_cast<float>(m_sampleRate) * rate / movieRate;
    if (m_audioViaLibrary)
        m_library->SetHandleFrequency(m_stream, static_cast<DWORD>(sampleRate));
    else if (m_waveOut && m_sampleRate != 0)
        waveOutSetPlaybackRate(m_waveOut, static_cast<DWORD>(sampleRate / static_cast<float>(m_sampleRate) * 65536.0f));
}

bool QmvPlayer::GetAudioFormat(bool* stereo, int* sampleRate) const
{
    if (!m_audioOn || !Running())
        return false;
    *stereo = m_stereo;
    *sampleRate = static_cast<int>(m_sampleRate);
    return true;
}

int QmvPlayer::BufferedFrameCount() const
{
    if (m_frameCount <= 0)
        return 0;
    // In a loop the reader may have wrapped while the decode has not. With 10 frames, next read 2
    // and current 8, the difference is -6 and the result 4: frames 8, 9, 0 and 1. A lead of a
    // whole movie length comes out as 0.
    return ((m_nextRead - m_currentFrame) % m_frameCount + m_frameCount) % m_frameCount;
}

// ---- Close: the clock first, then the reader, then the memory ----

void QmvPlayer::StopAudioThread()
{
    // The reset hands back the queued buffers, and each one releases the semaphore through
    // WaveOutCallback.
    if (m_waveOut && !m_waveBuffers.empty())
        waveOutReset(m_waveOut);
    if (!m_audioThread)
        return;
    // Wakes the thread even if no buffer came back. Close has already reset the run event, so
    // RunAudio leaves its loop. This must not run on the audio thread, which would wait for its
    // own end.
    ReleaseSemaphore(m_audioSemaphore, 1, nullptr);
    WaitForSingleObject(m_audioThread, INFINITE);
    CloseHandle(m_audioThread);
    m_audioThread = nullptr;
}

void QmvPlayer::CloseWaveOut()
{
    if (m_waveOut) {
        // A header still queued cannot be unprepared, so the reset comes first. The buffers and
        // the semaphore go only after waveOutClose, since the device may use both until then.
        waveOutReset(m_waveOut);
        for (WaveBuffer& buffer : m_waveBuffers)
            waveOutUnprepareHeader(m_waveOut, &buffer.header, sizeof(WAVEHDR));
        // Returns once the device's thread has sent its last WOM_DONE.
        waveOutClose(m_waveOut);
    }
    m_waveOut = nullptr;
    m_waveBuffers.clear();
    if (m_audioSemaphore)
        CloseHandle(m_audioSemaphore);
    m_audioSemaphore = nullptr;
}

void QmvPlayer::StopClock()
{
    StopAudioThread();
    StopTimer();
    CloseWaveOut();
    if (m_stream)
        m_library->StopStream(m_stream);
    m_stream = nullptr;
    if (m_audioViaLibrary && m_ownedLibrary)
        m_library->CloseDevice();
    m_audioViaLibrary = false;
    m_audioOn = false;
}

void QmvPlayer::StopReader()
{
    if (!m_reader)
        return;
    // The reader may close the player itself: it cannot wait for its own end.
    if (m_readerId.load() != std::this_thread::get_id()) {
        // The reader may be asleep waiting for a free slot. With the run event reset, ReadFrame
        // then returns at once and the reader's loop ends.
        ReleaseSemaphore(m_freeSlots, 1, nullptr);
        WaitForSingleObject(m_reader, INFINITE);
    }
    CloseHandle(m_reader);
    m_reader = nullptr;
    CloseHandle(m_freeSlots);
    m_freeSlots = nullptr;
}

void QmvPlayer::Close()
{
    if (!m_closeEvent)
        return;
    {
        // With the reader's start under the same lock: the run event is set before this or never.
        std::lock_guard hold(m_lock);
        ResetEvent(m_runEvent);
        // A second Close returns at once without waiting for the first one to finish.
        if (WaitForSingleObject(m_closeEvent, 0) == WAIT_OBJECT_0)
            return;
        SetEvent(m_closeEvent);
    }
    m_changed.notify_all();
    {
        // DecodeFrame works on its slot outside the lock, so nothing may be torn down until it is
        // done. A decode still waiting for its frame is woken by the notify above and gives up,
        // and new ones are refused.
        std::unique_lock hold(m_lock);
        m_changed.wait(hold, [this] { return !m_decoding; });
    }
    StopWindowThread();
    StopClock();
    StopReader();
    CloseWindowMode();
    {
        // Only now are the clock and the reader stopped, so no decode holds a pointer into a slot.
        std::lock_guard hold(m_lock);
        m_slots.clear();
    }
    m_source.Close();
    if (m_loopState == 2)
        m_loopState = 1;
    FreeWorkBuffers();
    m_firstAdpcmChunk = {};
    // ov_clear calls the close callback on the ring, so the decoder must go before the ring is
    // freed.
    CloseVorbis();
    m_ring.Free();
    if (m_jpegReady)
        ijlFree(&m_jpeg);
    m_jpegReady = false;
    DestroyVideoDecoder();
    m_open = false;
    // Must stay last: it lets a waiting Play go on, and Play starts at once to reuse the members
    // released above.
    ResetEvent(m_closeEvent);
}
