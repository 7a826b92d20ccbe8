// Streams: sounds too long to hold whole play through a looping buffer of about one second,
// refilled one chunk at a time as the play cursor leaves it; and one-shot plays that free
// their sound when done. Refills and ends run on the thread that checks, under notifyLock;
// they touch neither the buffer table nor the error pair, which belong to the main thread.

#include "foundation/DebugLog.h"
#include "sound/DirectSoundCalls.h"
#include "platform/winmm/MultimediaTimers.h"
#include "sound/SoundLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Creation flags.
constexpr DWORD StreamLoop = 0x1;
// Matters only to a source short enough for PlayWholeStream, which turns it into PlayLooped.
constexpr DWORD StreamLoopWhole = 0x8;
// Takes the chunk count and size from the library's own settings instead of working the size out
// from the format.
constexpr DWORD StreamManagerChunks = 0x20;
// Each chunk holds about a 32nd of a second, so 32 of them make the buffer of one second.
constexpr DWORD DefaultChunkCount = 32;
// Seek origins of the data-source contract.
constexpr int SeekFromStart = 1;
constexpr int SeekFromCurrent = 2;

// Cuts the pointer to 32 bits for the %x of the log; the result must not be turned back into a
// pointer.
unsigned Address(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)); }

} // namespace

// Makes a PCM buffer without content in a free table slot. The table keeps ownership of the
// returned record; null means failure.
CSoundBufferRecord* CSoundLibrary::CreateRawBuffer(DWORD bytes, DWORD rate, DWORD bits, DWORD channels, DWORD kind)
{
    ClearError();
    if (!m_deviceOpen) {
        Fail(ErrorNotOpened, 0);
        return nullptr;
    }
    // FreeProcedure can only mark a one-shot as ended; here, on the main thread, the marked ones
    // are really dropped before a slot is sought.
    FreeEndedOneShots();
    int index = TakeFreeSlot();
    if (index < 0) {
        Fail(ErrorFatal, 1);
        return nullptr;
    }
    CSoundBufferRecord& record = *m_buffers[static_cast<std::size_t>(index)];
    record.Clear();
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = static_cast<WORD>(bits);
    // Bytes in one sample frame: 16 bits and 2 channels give 4, and at 44100 Hz that makes 176400
    // bytes a second.
    format.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_RecordSize;
    // Unlike SoundRecord::BufferFlags this leaves out DSBCAPS_STATIC, since a stream's buffer is
    // rewritten while it plays.
    desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    // A refused format leaves an empty record, which the next creation takes first.
    if (!CreateSoundBuffer(&desc, &record, kind))
        return nullptr;
    return &record;
}

bool CSoundLibrary::CreateStream2D(const char* name, DWORD flags, StreamHandleRecord** handle,
                                   SoundInfoCallback information, SoundReadCallback read, SoundSeekCallback seek,
                                   SoundCloseCallback close, void* user)
{
    return CreateStream(nullptr, name, nullptr, flags, handle, information, read, seek, close, user, false);
}

bool CSoundLibrary::CreateStream3D(const char* name, const Sound3DParams* params, DWORD flags,
                                   StreamHandleRecord** handle, SoundInfoCallback information, SoundReadCallback read,
                                   SoundSeekCallback seek, SoundCloseCallback close, void* user)
{
    return CreateStream(nullptr, name, params, flags, handle, information, read, seek, close, user, true);
}

bool CSoundLibrary::CreateStream2DEx(const StreamCallback* callbacks, const char* name, DWORD flags,
                                     StreamHandleRecord** handle, SoundInfoCallback information, SoundReadCallback read,
                                     SoundSeekCallback seek, SoundCloseCallback close, void* user)
{
    return CreateStream(callbacks, name, nullptr, flags, handle, information, read, seek, close, user, false);
}

bool CSoundLibrary::CreateStream3DEx(const StreamCallback* callbacks, const char* name, const Sound3DParams* params,
                                     DWORD flags, StreamHandleRecord** handle, SoundInfoCallback information,
                                     SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                                     void* user)
{
    return CreateStream(callbacks, name, params, flags, handle, information, read, seek, close, user, true);
}

// Opens the source, sizes the buffer and then takes one of two ways: a source smaller than the
// buffer is loaded whole, a larger or equal one is streamed. *out gets the handle only once the
// sound has started. After information has succeeded the source is open, so a failure from there
// on must also see to closing it.
bool CSoundLibrary::CreateStream(const StreamCallback* callbacks, const char* name, const Sound3DParams* params,
                                 DWORD flags, StreamHandleRecord** out, SoundInfoCallback information,
                                 SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close, void* user,
                                 bool is3D)
{
    ClearError();
    if (!name)
        return Fail(ErrorBadArgument, 1);
    if (!information || !read || !seek || !close)
        return Fail(ErrorBadArgument, 4);
    if (!out)
        return Fail(ErrorBadArgument, 3);
    *out = nullptr;
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (is3D && params && !Check3DRecord(params))
        return false;
    auto* handle = new (std::nothrow) StreamHandleRecord;
    if (!handle)
        return Fail(ErrorAllocate, 0);
    handle->name = name;
    handle->information = information;
    handle->read = read;
    handle->seek = seek;
    handle->close = close;
    handle->user = user;
    handle->flags = flags;
    // Stored before the checks start: the timer thread reads them from the first refill on.
    if (callbacks) {
        // callbacks must point at three entries in the order end, loop, refill. An entry may be
        // null, as each is tested before it is called.
        handle->onEnd = callbacks[0];
        handle->onLoop = callbacks[1];
        handle->onRefill = callbacks[2];
    }

    DWORD rate = 0;
    DWORD bits = 0;
    DWORD channels = 0;
    if (!information(name, &handle->dataSize, &rate, &bits, &channels, user)) {
        delete handle;
        return Fail(ErrorSourceInfo, 0);
    }
    // Worked out in 64 bits so that a high rate with many channels does not wrap at 32.
    std::uint64_t bytesPerSecond = std::uint64_t{bits / 8} * rate * channels;
    handle->chunkCount = DefaultChunkCount;
    // A 32nd of a second, rounded up and then up again to a multiple of 4. For 44100 Hz, 16 bits,
    // stereo: 176400 bytes a second give 5513, rounded to 5516, and 32 such chunks make a buffer
    // of 176512 bytes.
    handle->chunkSize = static_cast<DWORD>((((bytesPerSecond + 31) / 32) + 3) & ~std::uint64_t{3});
    if (flags & StreamManagerChunks) {
        handle->chunkCount = m_streamChunkCount;
        handle->chunkSize = m_streamChunkSize;
    }
    // Kept in 64 bits so the check below sees the true product. The LONG limit matters because the
    // notification positions are cast to LONG.
    std::uint64_t bufferBytes = std::uint64_t{handle->chunkCount} * handle->chunkSize;
    // A format without bytes, or a buffer past what a buffer can hold, is the source's fault.
    if (bytesPerSecond == 0 || bufferBytes == 0 || bufferBytes > std::numeric_limits<LONG>::max()) {
        close(user);
        delete handle;
        return Fail(ErrorSourceInfo, 0);
    }
    // Playing time of the whole buffer, which Refill uses as its limit for having fallen behind:
    // 176512 bytes at 176400 a second give 1000 ms.
    handle->durationMs = static_cast<DWORD>(bufferBytes * 1000 / bytesPerSecond);

    if (bufferBytes > handle->dataSize) {
        // Closed first because LoadSound gets the information callback and opens the source again
        // by name. That is also why DestroyStream is told below not to close it.
        close(user);
        if (!PlayWholeStream(*handle, params, flags, is3D)) {
            DestroyStream(handle, false);
            return false;
        }
    } else if (!StartStreamBuffer(*handle, params, flags, is3D, WaveFormat{rate, bits, channels})) {
        DestroyStream(handle, true);
        return false;
    }
    *out = handle;
    return true;
}

// Leaves handle.buffer null and sets handle.sound, which is how StopStream tells this kind of
// stream from a refilled one. On failure the record stays on the handle for DestroyStream to free.
bool CSoundLibrary::PlayWholeStream(StreamHandleRecord& handle, const Sound3DParams* params, DWORD flags, bool is3D)
{
    handle.sound = new (std::nothrow) SoundRecord;
    if (!handle.sound)
        return Fail(ErrorAllocate, 0);
    if (!LoadSound(handle.name.c_str(), handle.sound, handle.information, handle.read, handle.close, handle.user, 0))
        return false;
    DWORD playFlags = (flags & (PlayLooped | PlayDefaults)) | ((flags & StreamLoopWhole) ? PlayLooped : 0);
    return is3D ? Play3D(handle.sound, params, playFlags) : Play2D(handle.sound, playFlags);
}

// Fills the whole buffer, sets one notification for each chunk and one for the end of the data,
// and only then starts it. On failure it undoes nothing itself: whatever is already attached to
// the handle is taken down by DestroyStream.
bool CSoundLibrary::StartStreamBuffer(StreamHandleRecord& handle, const Sound3DParams* params, DWORD flags, bool is3D,
                                      WaveFormat format)
{
    const DWORD bufferBytes = handle.chunkCount * handle.chunkSize;
    DWORD kind = CSoundBufferRecord::Kind2D | CSoundBufferRecord::KindNotify;
    if (is3D)
        kind = (m_flags & Software3D)
                   ? CSoundBufferRecord::KindSoftware3D | CSoundBufferRecord::Kind2D | CSoundBufferRecord::KindNotify
                   : CSoundBufferRecord::Kind3D | CSoundBufferRecord::KindNotify;
    CSoundBufferRecord* record = CreateRawBuffer(bufferBytes, format.rate, format.bits, format.channels, kind);
    if (!record)
        return false;
    // Linked before the next step can fail, so that DestroyStream finds the buffer and releases
    // it.
    handle.buffer = record;
    record->stream = &handle;
    record->flags |= CSoundBufferRecord::StreamBuffer | CSoundBufferRecord::Reserved;

    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[bufferBytes]);
    if (!block)
        return Fail(ErrorAllocate, 0);
    // Moving by 0 from the current position only asks where the PCM data begins, for instance
    // behind a file header. It must come before the first read; ReadChunk returns to this place on
    // a loop.
    handle.loopStart = handle.seek(0, SeekFromCurrent, handle.user);
    if (!handle.read(block.get(), bufferBytes, handle.user))
        return Fail(ErrorSourceReadFile, 0);
    handle.bytesRead = bufferBytes;
    handle.chunk.reset(new (std::nothrow) BYTE[handle.chunkSize]);
    if (!handle.chunk)
        return Fail(ErrorAllocate, 0);

    std::unique_ptr<NotificationEntry[]> entries(new (std::nothrow) NotificationEntry[handle.chunkCount + 1]);
    if (!entries)
        return Fail(ErrorAllocate, 0);
    const DWORD frame = std::max<DWORD>(format.bits / 8 * format.channels, 1);
    // Where in the buffer the data runs out on its last pass. With 400000 bytes of data and a
    // buffer of 176512, that is 400000 - 2 * 176512 = 46976.
    DWORD end = handle.dataSize % bufferBytes;
    for (DWORD i = 0; i < handle.chunkCount; ++i) {
        // The last byte of chunk i: 5515, 11031 and so on for chunks of 5516 bytes. A cursor that
        // gets there has played the chunk, so it can be overwritten.
        LONG position = static_cast<LONG>(handle.chunkSize * (i + 1) - 1);
        entries[i] = NotificationEntry{NotificationEntry::Bytes, position, &RefillProcedure, &handle, 0};
        // The end must fire apart from the refill whose sample frame it shares.
        if (end / frame == static_cast<DWORD>(position) / frame)
            end = end / frame * frame - frame;
    }
    // An end that shared a frame with a refill now lies one frame earlier: with 4-byte frames,
    // 5512 falls into the frame of 5515 and moves to 5508.
    entries[handle.chunkCount] =
        NotificationEntry{NotificationEntry::Bytes, static_cast<LONG>(end), &EndProcedure, &handle, 0};
    // How often the cursor passes the end position before the data is really over. For 400000
    // bytes in a buffer of 176512 this is 2, so EndProcedure ends the stream at its third call.
    handle.passesLeft = static_cast<long>(handle.dataSize / bufferBytes);

    if (!FillBuffer(record, 0, bufferBytes, block.get()))
        return false;
    // Set before the start, so that the first chunk's refill cannot be missed.
    if (!SetNotifications(record, static_cast<int>(handle.chunkCount + 1), entries.get()))
        return false;
    if (flags & StreamLoop) {
        handle.flags |= StreamHandleRecord::Looping;
        record->flags |= CSoundBufferRecord::LoopingStream;
    }
    // Gives the first refill a time to measure from; without it the stream could seem to have
    // fallen behind at once.
    handle.lastRefill = m_clock();
    if (is3D) {
        if (m_listener.listener && !CommitListener())
            return false;
        // Null params are allowed here and leave the new buffer's 3D settings as they are.
        if (params && !SetBuffer3DParams(record, params))
            return false;
    }
    // The buffer always loops: the refills make the sound go on.
    if (!StartBuffer(record, (flags & PlayDefaults) | PlayLooped, 0))
        return false;
    Log("Streaming file %s : %x", handle.name.c_str(), Address(record));
    return true;
}

// Takes down whatever part of a stream exists, so it serves both a finished stream and one whose
// creation failed halfway. The handle is gone afterwards.
void CSoundLibrary::DestroyStream(StreamHandleRecord* handle, bool closeSource)
{
    // The steps below may change the error pair; it is put back at the end so the caller still
    // sees why creation failed.
    int code = m_errorCode;
    DWORD detail = m_errorDetail;
    if (CSoundBufferRecord* record = handle->buffer) {
        // Notifications end before the buffer and the handle go, because their entries point at
        // the handle.
        EndNotifications(*record);
        ReleaseBuffer(*record);
        int index = IndexOf(record);
        if (index >= 0)
            m_buffers[static_cast<std::size_t>(index)].reset();
    }
    if (closeSource)
        handle->close(handle->user);
    if (handle->sound) {
        FreeSound(handle->sound);
        delete handle->sound;
    }
    // Comes after the close callback, which is still given this block.
    if (handle->flags & StreamHandleRecord::OwnsUser)
        std::free(handle->user);
    handle->tag = 0;
    delete handle;
    m_errorCode = code;
    m_errorDetail = detail;
}

// The handle is deleted here, so the caller must not use it again.
bool CSoundLibrary::StopStream(StreamHandleRecord* handle)
{
    ClearError();
    if (!handle || handle->tag != StreamHandleRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (handle->buffer) {
        // The timer goes first, with its waiting kill: no check of this buffer runs or waits
        // for the lock once the kill returns, so the record can go.
        if (UINT id = handle->buffer->timerId.exchange(0))
            timeKillEvent(id);
        if (handle->buffer->buffer)
            DirectSoundCalls::Stop(handle->buffer->buffer);
    } else if (handle->sound && m_deviceOpen) {
        StopHandle(handle);
    }
    // A stream's source stays open until here, even when a closed device took its buffer.
    DestroyStream(handle, !handle->sound);
    // Errors from stopping and freeing are dropped: with a valid handle the call succeeds.
    ClearError();
    return true;
}

// Changes only the source fields. The old source is not closed, and the buffer, its format, the
// chunk size and the notifications stay as they were created, so the new source must deliver PCM
// of the same format.
bool CSoundLibrary::SetStreamSource(StreamHandleRecord* handle, const StreamSource* source)
{
    ClearError();
    if (!handle || handle->tag != StreamHandleRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (!source)
        return Fail(ErrorBadArgument, 2);
    handle->loopStart = source->loopStart;
    handle->dataSize = source->dataSize;
    handle->bytesRead = source->bytesRead;
    handle->information = source->information;
    handle->read = source->read;
    handle->seek = source->seek;
    handle->close = source->close;
    handle->onEnd = source->onEnd;
    handle->onLoop = source->onLoop;
    handle->onRefill = source->onRefill;
    handle->user = source->user;
    return true;
}

// Gives the size of the source's PCM data in bytes, both in *out and as the result, or -1 for a
// bad argument.
long CSoundLibrary::GetStreamLength(StreamHandleRecord* handle, DWORD* out)
{
    ClearError();
    if (!handle || handle->tag != StreamHandleRecord::Tag)
        return Fail(ErrorBadArgument, 1) ? 0 : -1;
    if (!out)
        return Fail(ErrorBadArgument, 2) ? 0 : -1;
    *out = handle->dataSize;
    return static_cast<long>(handle->dataSize);
}

// Counts bytes taken from the source, not bytes heard: right after creation it is already a whole
// buffer. On a loop ReadChunk starts the count again.
long CSoundLibrary::GetStreamReadPosition(StreamHandleRecord* handle, DWORD* out)
{
    ClearError();
    if (!handle || handle->tag != StreamHandleRecord::Tag)
        return Fail(ErrorBadArgument, 1) ? 0 : -1;
    if (!out)
        return Fail(ErrorBadArgument, 2) ? 0 : -1;
    *out = handle->bytesRead;
    return static_cast<long>(handle->bytesRead);
}

// ---- on the thread that checks ----

void CSoundLibrary::RefillProcedure(CSoundLibrary* manager, CSoundBufferRecord* buffer, LONG position)
{
    // The user pointer stored in the entry that fired, which StartStreamBuffer set to the stream's
    // handle.
    auto* handle = static_cast<StreamHandleRecord*>(FiringEntryUser(buffer));
    manager->Refill(*handle, *buffer, position);
}

// Replaces the chunk the cursor has just played. position is that chunk's last byte, as set in
// StartStreamBuffer. A failed read or write ends the stream.
void CSoundLibrary::Refill(StreamHandleRecord& handle, CSoundBufferRecord& buffer, LONG position)
{
    if (handle.onRefill)
        handle.onRefill(this, &handle, handle.user);
    DWORD now = m_clock();
    // Fallen behind by a whole buffer: the cursor moves to the chunk being refilled.
    if (now - handle.lastRefill > handle.durationMs)
        DirectSoundCalls::SetCurrentPosition(buffer.buffer, static_cast<DWORD>(position));
    handle.lastRefill = now;
    if (!ReadChunk(handle)) {
        // Logged before EndStream, whose callback may free the handle and its name with it; for
        // the same reason the method returns straight after.
        DebugLog("Erreur( CSoundLibrary \\ Refill ) : lecture du flux %s impossible !", handle.name.c_str());
        EndStream(handle, buffer);
        return;
    }
    // Takes the error detail locally, since this thread must leave the error pair alone.
    DWORD detail = 0;
    // Turns the last byte back into the chunk's start: 11031 - 5516 + 1 = 5516, the second chunk.
    if (WriteBuffer(buffer, static_cast<DWORD>(position) - handle.chunkSize + 1, handle.chunkSize, handle.chunk.get(),
                    detail) != 0) {
        DebugLog("Erreur( CSoundLibrary \\ Refill ) : ecriture du flux %s impossible !", handle.name.c_str());
        EndStream(handle, buffer);
    }
}

// Fills one whole chunk, with data, with data and silence, or with the end and the beginning of a
// looping source. For 400000 bytes in chunks of 5516, 72 chunks take 397152 bytes and leave 2848.
// The next chunk gets these and then 2668 bytes of silence, or 2668 bytes from the loop start.
bool CSoundLibrary::ReadChunk(StreamHandleRecord& handle)
{
    // The test keeps the unsigned difference from wrapping when bytesRead is past dataSize, which
    // SetStreamSource can bring about.
    DWORD left = handle.dataSize > handle.bytesRead ? handle.dataSize - handle.bytesRead : 0;
    DWORD n = std::min(handle.chunkSize, left);
    BYTE* chunk = handle.chunk.get();
    if (n != 0 && !handle.read(chunk, n, handle.user))
        return false;
    // Data that ends exactly with the chunk also returns here; the next call then finds n at 0 and
    // goes silent or loops.
    if (n == handle.chunkSize) {
        handle.bytesRead += n;
        return true;
    }
    if (!(handle.flags & StreamHandleRecord::Looping)) {
        // The data ends inside this chunk: silence for the rest of it.
        handle.bytesRead += n;
        std::memset(chunk + n, 0, handle.chunkSize - n);
        return true;
    }
    // Called before the seek, while the source still stands at its end.
    if (handle.onLoop)
        handle.onLoop(this, &handle, handle.user);
    if (handle.seek(handle.loopStart, SeekFromStart, handle.user) < 0)
        return false;
    DWORD head = handle.chunkSize - n;
    if (!handle.read(chunk + n, head, handle.user))
        return false;
    // The count starts again from the loop start, so only the part read after the seek is in it.
    handle.bytesRead = head;
    return true;
}

void CSoundLibrary::EndProcedure(CSoundLibrary* manager, CSoundBufferRecord* buffer, LONG)
{
    auto* handle = static_cast<StreamHandleRecord*>(FiringEntryUser(buffer));
    // A looping stream has no end to report, as ReadChunk goes back to the start by itself.
    if (handle->flags & StreamHandleRecord::Looping)
        return;
    // The cursor passes this position on every round of the buffer, but only after the counted
    // passes does the data end here. From 2 the counter goes to 1, 0 and then -1, which ends the
    // stream.
    if (--handle->passesLeft < 0)
        manager->EndStream(*handle, *buffer);
}

// Serves the natural end as well as a failed refill, and onEnd is not told which. The stream is
// stopped but not freed.
void CSoundLibrary::EndStream(StreamHandleRecord& handle, CSoundBufferRecord& buffer)
{
    // Stopped in place at once: a stopped cursor would never reach the end of the list.
    StopInPlace(buffer);
    // The owner may free the stream from here; nothing touches it afterwards.
    if (handle.onEnd)
        handle.onEnd(this, &handle, handle.user);
}

// ---- one-shot plays ----

bool CSoundLibrary::PlayOnce(const char* name, SoundInfoCallback information, SoundReadCallback read,
                             SoundCloseCallback close, void* user)
{
    // With ownsUser false, user stays the caller's to free.
    return PlaySoundOnce(name, information, read, close, user, false);
}

// Loads a sound, plays it once and keeps it in m_oneShots until it has ended. With ownsUser, user
// must be a std::malloc block, and this method takes it over even when it fails: it is freed
// directly until OwnsUser is set, and with the sound from then on.
bool CSoundLibrary::PlaySoundOnce(const char* name, SoundInfoCallback information, SoundReadCallback read,
                                  SoundCloseCallback close, void* user, bool ownsUser)
{
    std::unique_ptr<OneShot> shot(new (std::nothrow) OneShot);
    if (!shot) {
        if (ownsUser)
            std::free(user);
        return Fail(ErrorAllocate, 0);
    }
    SoundRecord* sound = &shot->sound;
    if (!LoadSound(name, sound, information, read, close, user, 0)) {
        if (ownsUser)
            std::free(user);
        return false;
    }
    if (ownsUser)
        sound->flags |= SoundRecord::OwnsUser;
    try {
        // Room is made before the play starts, so the push_back afterwards cannot throw and
        // destroy a OneShot that the running notification points at.
        m_oneShots.reserve(m_oneShots.size() + 1);
    } catch (const std::bad_alloc&) {
        DropSound(*sound);
        return Fail(ErrorAllocate, 0);
    }
    CSoundBufferRecord* record = GetBuffer(sound, CSoundBufferRecord::Kind2D | CSoundBufferRecord::KindNotify);
    // The entry holds the address of the OneShot itself, which stays the same when its unique_ptr
    // moves into the list.
    NotificationEntry entry{NotificationEntry::Percent, 100, &FreeProcedure, shot.get(), 0};
    if (!record || !SetNotifications(record, 1, &entry) || !StartBuffer(record, 0, 0)) {
        // Saved because dropping the sound may overwrite the error of the step that failed.
        int code = m_errorCode;
        DWORD detail = m_errorDetail;
        DropSound(*sound);
        return Fail(code, detail);
    }
    m_oneShots.push_back(std::move(shot));
    return true;
}

void CSoundLibrary::FreeProcedure(CSoundLibrary*, CSoundBufferRecord* buffer, LONG)
{
    // The table and the sound belong to the main thread: this thread only ends the play.
    auto* shot = static_cast<OneShot*>(FiringEntryUser(buffer));
    DirectSoundCalls::Stop(buffer->buffer);
    // Set last: once it is seen, the main thread may drop the sound and delete the shot, so
    // nothing may be used after it.
    shot->ended = true;
}

// Moves the shots still playing to the front and drops the rest; the order of the list is not
// kept.
void CSoundLibrary::FreeEndedOneShots()
{
    // A buffer the pool took back before the end never hears it.
    auto done = std::partition(m_oneShots.begin(), m_oneShots.end(), [](const std::unique_ptr<OneShot>& shot) {
        // A shot stays while it has not ended and its sound still holds a buffer. A bufferCount of
        // 0 means the buffer was taken away, so ended would not be set any more.
        return !shot->ended && shot->sound.bufferCount > 0;
    });
    for (auto shot = done; shot != m_oneShots.end(); ++shot)
        DropSound((*shot)->sound);
    // Each sound is dropped before its OneShot is deleted, since the notification entry points at
    // the shot.
    m_oneShots.erase(done, m_oneShots.end());
}

// Drops every one-shot, including those still playing.
void CSoundLibrary::FreeOneShots()
{
    for (std::unique_ptr<OneShot>& shot : m_oneShots)
        DropSound(shot->sound);
    m_oneShots.clear();
}
