#include "sound/movie/QmvPlayer.h"

#include "platform/win32/Kernel32.h"
#include "platform/win32/Time.h"
#include "platform/winmm/MultimediaTimers.h"
#include "sound/SoundLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// The stream's seek and close callbacks: the player rewinds nothing and owns its data.
long StreamSeek(long, int, void*) { return 1; }

int StreamClose(void*) { return 1; }

std::uint32_t PeriodOf(float framesPerSecond) { return static_cast<std::uint32_t>(1000.0f / framesPerSecond); }

} // namespace

// ---- Play ----

int QmvPlayer::Play(void* target, int mode, int extra, int slotCount)
{
    m_error = Ok;
    if (Running() || !m_open)
        return ReadError;
    while (WaitForSingleObject(m_closeEvent, 0) == WAIT_OBJECT_0)
        Sleep(0);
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
    m_freeSlots = CreateSemaphoreA(nullptr, m_slotCount, m_slotCount, nullptr);
    m_nextRead = 0;
    m_currentFrame = 0;
    m_loopPasses = 0;
    m_stopReading = false;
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
    if (mode != BufferMode) {
        // The window mode is not built; nothing in the game plays a movie in a window.
        const int code = mode == WindowMode ? WindowFailure : BadArgument;
        m_error = code;
        Close();
        return code;
    }
    m_target = target;
    m_targetExtra = extra;
    {
        std::unique_lock hold(m_lock);
        m_changed.wait(hold, [this] { return m_readerExited || (Running() && FindSlotLocked(0)); });
    }
    if (!Running()) {
        const int code = m_error;
        Close();
        m_error = code;
        return code;
    }
    return StartClock();
}

int QmvPlayer::PlayInWindow(const char*, HWND, int)
{
    Close();
    m_error = WindowFailure;
    return WindowFailure;
}

int QmvPlayer::StartClock()
{
    if (m_audioOn) {
        QmvChunk chunk;
        QmvAudioKind kind = QmvAudioKind::None;
        {
            std::lock_guard hold(m_lock);
            kind = FindQmvSoundChunk(FindSlotLocked(0)->data, m_selectedStream, chunk);
        }
        if (kind == QmvAudioKind::None)
            m_audioOn = false;
        else if (StartSound(chunk, kind) != Ok && m_audioOn)
            return m_error;
    }
    if (!m_audioOn) {
        StartTimer(PeriodOf(m_framesPerSecond));
        return m_error;
    }
    return StartLibraryRoad();
}

int QmvPlayer::StartSound(const QmvChunk& chunk, QmvAudioKind kind)
{
    QmvAdpcmLayout layout;
    // Only the ADPCM sound is read here; the Vorbis decoding comes with the frame decoders.
    if (kind != QmvAudioKind::Adpcm || !QmvAdpcmGeometry(chunk.data.size(), m_frameCount, layout) ||
        Adpcm_DecodeBegin(chunk.data.data(), &m_adpcm) != AdpcmOk) {
        m_audioOn = false;
        return m_error = SoundDecoding;
    }
    std::uint32_t ignored = 0;
    Adpcm_ReadHeader(chunk.data.data(), &ignored, &m_sampleRate, &m_stereo);
    m_pcmBytesPerFrame = layout.pcmBytesPerFrame;
    m_totalPcmBytes = layout.totalPcmBytes;
    if (m_library && m_useSoundLibrary)
        return Ok;
    // No waveOut road yet: the movie plays on silently on the frame timer.
    m_audioOn = false;
    return m_error = WaveOutFailure;
}

int QmvPlayer::StartLibraryRoad()
{
    if (m_ownedLibrary && !m_library->OpenDevice(nullptr, m_library->GetDevice(0), 0xC2)) {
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

int QmvPlayer::OnStreamNotify(void* buffer, DWORD bytes, void* player)
{
    auto* self = static_cast<QmvPlayer*>(player);
    self->DecodeFrame(self->m_currentFrame, buffer, bytes);
    self->FrameDone();
    return self->m_error == Ok;
}

void QmvPlayer::OnTimer(UINT, UINT, DWORD_PTR player, DWORD_PTR, DWORD_PTR)
{
    auto* self = reinterpret_cast<QmvPlayer*>(player);
    // A slow decode skips ticks instead of stacking them.
    if (self->m_inCallback.exchange(true))
        return;
    if (self->Running()) {
        if (self->m_skipNextTick.exchange(false)) {
            self->m_inCallback = false;
            return;
        }
        self->DecodeFrame(self->m_currentFrame, nullptr, self->m_pcmBytesPerFrame);
        self->FrameDone();
    }
    self->m_inCallback = false;
}

void QmvPlayer::FrameDone()
{
    if (m_frameEvent)
        SetEvent(m_frameEvent);
    if (m_frameCallback)
        m_frameCallback(m_context);
}

bool QmvPlayer::StartTimer(std::uint32_t period)
{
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
    if (!m_audioOn) {
        StopTimer();
        return;
    }
    if (m_audioViaLibrary)
        m_library->PauseHandle(m_stream);
}

void QmvPlayer::Resume()
{
    if (!m_audioOn) {
        StartTimer(PeriodOf(m_framesPerSecond));
        return;
    }
    if (m_audioViaLibrary)
        m_library->ContinueHandle(m_stream);
}

bool QmvPlayer::SetVolume(int volume)
{
    if (volume >= 100 || volume < 0)
        return false;
    if (m_audioOn && Running()) {
        if (m_audioViaLibrary)
            m_library->SetHandleVolume(m_stream, volume);
        return true;
    }
    m_volume = volume;
    return true;
}

void QmvPlayer::SetPlaybackRate(float rate)
{
    if (!m_audioOn) {
        if (Running() && rate != 0.0f)
            StartTimer(PeriodOf(rate));
        return;
    }
    const float movieRate = m_framesPerSecond;
    const float sampleRate = movieRate == 0.0f ? rate : static_cast<float>(m_sampleRate) * rate / movieRate;
    if (m_audioViaLibrary)
        m_library->SetHandleFrequency(m_stream, static_cast<DWORD>(sampleRate));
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
    return ((m_nextRead - m_currentFrame) % m_frameCount + m_frameCount) % m_frameCount;
}

// ---- Close: the clock first, then the reader, then the memory ----

void QmvPlayer::StopClock()
{
    StopTimer();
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
        if (WaitForSingleObject(m_closeEvent, 0) == WAIT_OBJECT_0)
            return;
        SetEvent(m_closeEvent);
    }
    m_changed.notify_all();
    {
        std::unique_lock hold(m_lock);
        m_changed.wait(hold, [this] { return !m_decoding; });
    }
    StopClock();
    StopReader();
    {
        std::lock_guard hold(m_lock);
        m_slots.clear();
    }
    m_source.Close();
    if (m_loopState == 2)
        m_loopState = 1;
    FreeWorkBuffers();
    m_firstAdpcmChunk = {};
    if (m_jpegReady)
        ijlFree(&m_jpeg);
    m_jpegReady = false;
    DestroyVideoDecoder();
    m_open = false;
    ResetEvent(m_closeEvent);
}
