#include "sound/movie/QmvPlayer.h"

#include <cstring>

// ---- slots and chunks ----

QmvPlayer::Slot* QmvPlayer::FindSlotLocked(int frame) const
{
    for (const auto& slot : m_slots) {
        if (slot && slot->frame == frame)
            return slot.get();
    }
    return nullptr;
}

bool QmvPlayer::IsFrameLoaded(int frame) const
{
    std::lock_guard hold(m_lock);
    return FindSlotLocked(frame) != nullptr;
}

int QmvPlayer::LoadedSlotCount() const
{
    std::lock_guard hold(m_lock);
    int count = 0;
    for (const auto& slot : m_slots)
        count += slot ? 1 : 0;
    return count;
}

bool QmvPlayer::FreeSlot(int frame)
{
    std::lock_guard hold(m_lock);
    for (auto& slot : m_slots) {
        if (slot && slot->frame == frame) {
            slot.reset();
            return true;
        }
    }
    return false;
}

const std::uint8_t* QmvPlayer::FindChunk(int frame, const char* tag, std::uint32_t* length, std::uint8_t stream) const
{
    std::lock_guard hold(m_lock);
    const Slot* slot = FindSlotLocked(frame);
    QmvChunk chunk;
    if (!slot || !FindQmvChunk(slot->data, tag, stream, chunk))
        return nullptr;
    if (length)
        *length = static_cast<std::uint32_t>(chunk.data.size());
    return chunk.data.data();
}

void QmvPlayer::ForEachDataChunk(const Slot& slot)
{
    WalkQmvChunks(slot.data, [this](const QmvChunk& chunk) {
        if (!chunk.Is("IX") && !chunk.Is("AA") && !chunk.Is("BB"))
            m_dataCallback(chunk.header, chunk.data.data(), static_cast<std::uint32_t>(chunk.data.size()), m_context);
        return true;
    });
}

// ---- the reader thread ----

int QmvPlayer::ReadFrame()
{
    if (!Running())
        return Ok;
    const int next = m_nextRead;
    {
        std::lock_guard hold(m_lock);
        if (FindSlotLocked(next))
            return Ok;
        bool free = false;
        for (const auto& slot : m_slots)
            free = free || !slot;
        if (!free)
            return Ok;
    }
    std::uint8_t field[4];
    if (!m_source.Read(field, sizeof field))
        return ReadError;
    const std::uint32_t size = QmvFrameSize(field[0] | field[1] << 8 | field[2] << 16);
    if (size == 0 && m_loopState == 0)
        return EndOfFrames;
    // A frame the source cannot hold is refused before anything is allocated for it.
    if (size < 4 || size - 4 > m_source.Left())
        return ReadError;
    auto slot = std::make_unique<Slot>();
    slot->frame = next;
    slot->data.resize(size - 4);
    if (!m_source.Read(slot->data.data(), size - 4))
        return ReadError;
    {
        std::lock_guard hold(m_lock);
        for (auto& entry : m_slots) {
            if (!entry) {
                entry = std::move(slot);
                break;
            }
        }
        int advanced = next + 1;
        if (m_loopState != 0 && advanced >= m_frameCount) {
            advanced = 0;
            m_source.Seek(QmvHeaderSize);
        }
        m_nextRead = advanced;
    }
    m_changed.notify_all();
    return Ok;
}

unsigned QmvPlayer::ReaderThread(void* player)
{
    auto* self = static_cast<QmvPlayer*>(player);
    self->RunReader();
    return 0;
}

void QmvPlayer::RunReader()
{
    m_readerId = std::this_thread::get_id();
    {
        // A Close that came first keeps the movie stopped.
        std::lock_guard hold(m_lock);
        if (WaitForSingleObject(m_closeEvent, 0) != WAIT_OBJECT_0)
            SetEvent(m_runEvent);
    }
    m_changed.notify_all();
    int code = Ok;
    while (m_currentFrame < m_frameCount && code == Ok && !m_stopReading && Running()) {
        if (m_nextRead < m_frameCount) {
            WaitForSingleObject(m_freeSlots, INFINITE);
            code = ReadFrame();
            continue;
        }
        // Every frame is read: wait for the decodes to reach the end.
        std::unique_lock hold(m_lock);
        m_changed.wait(hold, [this] { return m_currentFrame >= m_frameCount || !Running(); });
    }
    if (code != Ok)
        m_error = code;
    HANDLE frameEvent = m_frameEvent;
    if (Running()) {
        SetRunning(false);
        if (frameEvent)
            SetEvent(frameEvent);
    }
    {
        std::lock_guard hold(m_lock);
        m_readerExited = true;
    }
    m_changed.notify_all();
}

// ---- one frame ----

bool QmvPlayer::StoppedLocked() const
{
    return m_readerExited || !Running() || WaitForSingleObject(m_closeEvent, 0) == WAIT_OBJECT_0;
}

int QmvPlayer::DecodeFrame(int frame, void* sound, std::uint32_t soundBytes)
{
    std::unique_lock hold(m_lock);
    // Another clock may have decoded the frame since the caller read the current frame: its
    // slot is gone, and waiting for it would never end.
    if (m_decoding || !Running() || frame != m_currentFrame)
        return Ok;
    m_decoding = true;
    Slot* slot = nullptr;
    m_changed.wait(hold, [&] { return (slot = FindSlotLocked(frame)) != nullptr || StoppedLocked(); });
    if (!slot) {
        m_decoding = false;
        hold.unlock();
        m_changed.notify_all();
        return Ok;
    }
    // The error of the frame before stays until a frame is there to decode.
    m_error = Ok;
    hold.unlock();
    // Only the decode frees a slot while the movie runs, so this one stays while it is used.
    // A picture or sound that cannot be decoded leaves the previous picture or silence; the
    // frame moves on all the same, so that the clock and the caller waiting for frames do.
    {
        std::lock_guard picture(m_pictureLock);
        KeepError(DecodePicture(*slot));
    }
    if (m_audioOn && sound && soundBytes) {
        if (m_ring.Capacity() != 0)
            DecodeVorbisSound(*slot, frame, static_cast<std::uint8_t*>(sound), soundBytes);
        else
            DecodeAdpcmSound(*slot, frame, static_cast<std::uint8_t*>(sound), soundBytes);
    }
    if (m_dataCallback)
        ForEachDataChunk(*slot);
    hold.lock();
    const bool looping = m_loopState != 0;
    if (!looping || m_slotCount < m_frameCount) {
        for (auto& entry : m_slots) {
            if (entry.get() == slot)
                entry.reset();
        }
    }
    int current = m_currentFrame + 1;
    if (looping && current >= m_frameCount) {
        current = 0;
        ++m_loopPasses;
    }
    m_currentFrame = current;
    m_decoding = false;
    hold.unlock();
    ReleaseSemaphore(m_freeSlots, 1, nullptr);
    m_changed.notify_all();
    return Ok;
}
