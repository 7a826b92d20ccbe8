// The table of buffers: choosing, creating, filling and releasing the buffers that sounds
// play on.

#include "sound/DirectSoundCalls.h"
#include "sound/SoundLibrary.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The trace shows records and buffers by the low 32 bits of their address, as its "%x" always has.
unsigned Address(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)); }

// Both reading and writing must be offered; a failed query counts as no support.
bool Supports(IKsPropertySet* propertySet, REFGUID set)
{
    ULONG support = 0;
    HRESULT result = DirectSoundCalls::QuerySupport(propertySet, set, 0, &support);
    constexpr ULONG GetAndSet = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    return SUCCEEDED(result) && (support & GetAndSet) == GetAndSet;
}

} // namespace

// A record outlives its buffer: after ReleaseBuffer it keeps its slot and tag but is no longer
// live until a new buffer is made in it.
bool CSoundLibrary::IsLive(const CSoundBufferRecord* record)
{
    return record && record->tag == CSoundBufferRecord::Tag && record->buffer;
}

// Searches by address. The result is the same kind of index that a sound keeps in its slots.
int CSoundLibrary::IndexOf(const CSoundBufferRecord* record) const
{
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        if (m_buffers[i].get() == record)
            return static_cast<int>(i);
    }
    return -1;
}

// Any index outside the table, negative ones included, gives null, as does an empty slot. The pool
// relies on this when it passes a sound's slot entries here unchecked. A record that comes back
// may still have no buffer.
CSoundBufferRecord* CSoundLibrary::GetInstance(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_buffers.size())
        return nullptr;
    return m_buffers[static_cast<std::size_t>(index)].get();
}

// The pointer is lent without an added reference, so it must not be used after ReleaseBuffer has
// run on the record. The two functions below lend theirs in the same way.
IDirectSoundBuffer* CSoundLibrary::GetInstanceBuffer(int index) const
{
    CSoundBufferRecord* record = GetInstance(index);
    return record ? record->buffer : nullptr;
}

IDirectSound3DBuffer* CSoundLibrary::GetInstance3DBuffer(int index) const
{
    CSoundBufferRecord* record = GetInstance(index);
    return record ? record->buffer3D : nullptr;
}

IKsPropertySet* CSoundLibrary::GetInstancePropertySet(int index) const
{
    CSoundBufferRecord* record = GetInstance(index);
    return record ? record->propertySet : nullptr;
}

// False means either busy or failed, and only the error tells the two apart. The searches below
// treat both as not available and clear the error when they end without a buffer.
bool CSoundLibrary::IsBufferIdle(CSoundBufferRecord* record)
{
    ClearError();
    if (!IsLive(record))
        return Fail(ErrorBadArgument, 1);
    DWORD status = 0;
    HRESULT result = DirectSoundCalls::GetStatus(record->buffer, &status);
    if (FAILED(result))
        return Fail(ErrorGetStatus, static_cast<DWORD>(result));
    return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) == 0;
}

bool CSoundLibrary::IsBuffer3D(const CSoundBufferRecord* record) const
{
    // A software 3D buffer counts as 3D although it has no DirectSound 3D interface.
    return record && (record->buffer3D || (record->flags & CSoundBufferRecord::Software3DBuffer));
}

// Accepts exactly one of the two kinds, without further bits. A software 3D buffer answers to
// both: it counts as 3D, and it has no 3D interface to rule it out as 2D.
CSoundBufferRecord* CSoundLibrary::FindAnyBuffer(DWORD kind) const
{
    if (kind != CSoundBufferRecord::Kind3D && kind != CSoundBufferRecord::Kind2D)
        return nullptr;
    for (const std::unique_ptr<CSoundBufferRecord>& record : m_buffers) {
        // An empty slot, or a record whose buffer was released, holds no buffer.
        if (!record || record->buffer == nullptr)
            continue;
        if (kind == CSoundBufferRecord::Kind3D ? IsBuffer3D(record.get()) : record->buffer3D == nullptr)
            return record.get();
    }
    return nullptr;
}

// ---- the pool rule ----

CSoundBufferRecord* CSoundLibrary::GetBuffer(SoundRecord* sound, DWORD kind)
{
    int index = TakeBuffer(sound, kind);
    return index < 0 ? nullptr : m_buffers[static_cast<std::size_t>(index)].get();
}

int CSoundLibrary::FailIndex(int code, DWORD detail)
{
    Fail(code, detail);
    return -1;
}

// Goes from the cheapest way to the dearest: an idle buffer that already holds this sound, a
// duplicate that shares its data, and last a newly made and filled buffer, in a recycled record
// when memory is short. The result is an index into m_buffers, or -1 with the error set.
int CSoundLibrary::TakeBuffer(SoundRecord* sound, DWORD kind)
{
    ClearError();
    if (!m_deviceOpen)
        return FailIndex(ErrorNotOpened, 0);
    FreeEndedOneShots();
    if (!sound || sound->tag != SoundRecord::Tag)
        return FailIndex(ErrorBadArgument, 1);
    bool is3D = (kind & CSoundBufferRecord::Kind3D) != 0;
    // Exactly one of Kind3D and Kind2D must be set; both or neither is refused. Software 3D is
    // asked for as Kind2D with KindSoftware3D added, since its buffers have no 3D interface.
    if (is3D == ((kind & CSoundBufferRecord::Kind2D) != 0))
        return FailIndex(ErrorBadArgument, 2);

    int index = FindIdleBuffer(*sound, kind);
    if (index >= 0)
        return index;
    Log("Can't find ready CSM buffer of specified type with that sound");
    index = DuplicateBuffer(*sound, kind);
    if (index >= 0)
        return index;

    // Another sound's buffer is given up only when the new one would bring the total to the limit.
    // With a limit of 1000 bytes and 900 in use, a sound of 100 starts the search, while one of 99
    // gets a new buffer even if others stand idle.
    std::size_t total = std::size_t{sound->desc.dwBufferBytes} + m_bufferBytes;
    if (total >= m_bufferMemoryLimit)
        index = FindRecyclable();
    if (index >= 0) {
        CSoundBufferRecord& record = *m_buffers[static_cast<std::size_t>(index)];
        Log("Founded other CSM 2D/3D buffer no more used %x", Address(&record));
        // The former owner has to give up the index first, or its count and slots would still
        // claim a buffer that now belongs to another sound.
        if (record.sound)
            RemoveFromSound(*record.sound, index);
        ReleaseBuffer(record);
    } else {
        Log("cannot find another CSM 2D/3D buffer");
        // Reached below the limit, but also above it when no buffer can be recycled, so the limit
        // is a threshold for reuse and does not refuse a sound.
        index = TakeFreeSlot();
        if (index < 0)
            return FailIndex(ErrorFatal, 1);
        Log("Creating new CSM buffer of specified type at %x (%d)", Address(m_buffers[index].get()),
            static_cast<int>(m_buffers.size()));
    }
    if (!CreateInSlot(index, *sound, kind))
        return -1;
    return index;
}

// Decides whether a buffer fits the request, leaving aside whether it is playing. Paused and
// reserved buffers are out, and the notification ability must match both ways, because it is fixed
// when the buffer is made.
bool CSoundLibrary::Qualifies(const CSoundBufferRecord& record, DWORD kind) const
{
    if (!record.buffer || (record.flags & (CSoundBufferRecord::Paused | CSoundBufferRecord::Reserved)))
        return false;
    bool notifies = (record.flags & CSoundBufferRecord::Notifications) != 0;
    if (notifies != ((kind & CSoundBufferRecord::KindNotify) != 0))
        return false;
    if (record.buffer3D)
        return (kind & CSoundBufferRecord::Kind3D) != 0;
    if (!(kind & CSoundBufferRecord::Kind2D))
        return false;
    // Only a request for software 3D insists on the flag, so a plain 2D request may also get a
    // software 3D buffer.
    return !(kind & CSoundBufferRecord::KindSoftware3D) || (record.flags & CSoundBufferRecord::Software3DBuffer);
}

// Looks only among the sound's own buffers, whose data is already in place, so playing again needs
// no upload.
int CSoundLibrary::FindIdleBuffer(SoundRecord& sound, DWORD kind)
{
    for (int index : sound.slots) {
        CSoundBufferRecord* record = GetInstance(index);
        // A slot kept from a closed device may name another sound's buffer now.
        if (!record || record->sound != &sound || !Qualifies(*record, kind))
            continue;
        if (IsBufferIdle(record))
            return index;
    }
    // A failed status query may have left an error, which must not pass for the result of the
    // whole search.
    ClearError();
    return -1;
}

// The source may well be playing, since only its data is wanted. The copy shares that memory, so
// m_bufferBytes does not grow. Failing here is no end: TakeBuffer goes on to make a buffer of its
// own.
int CSoundLibrary::DuplicateBuffer(SoundRecord& sound, DWORD kind)
{
    // Only buffers made in software share their data; others would refuse.
    if (!m_softwareBuffers)
        return -1;
    CSoundBufferRecord* source = nullptr;
    for (int index : sound.slots) {
        CSoundBufferRecord* record = GetInstance(index);
        if (record && record->sound == &sound && Qualifies(*record, kind)) {
            source = record;
            break;
        }
    }
    if (!source)
        return -1;
    auto record = std::unique_ptr<CSoundBufferRecord>(new (std::nothrow) CSoundBufferRecord);
    if (!record)
        return -1;
    if (FAILED(DirectSoundCalls::DuplicateSoundBuffer(m_directSound, source->buffer, &record->buffer))) {
        record->buffer = nullptr;
        return -1;
    }
    // Only the traits fixed at creation carry over. A state such as Paused belongs to the source
    // alone and cannot be set here, as Qualifies has turned such buffers away.
    record->flags = source->flags & (CSoundBufferRecord::Notifications | CSoundBufferRecord::Software3DBuffer);
    if (source->buffer3D) {
        void* face = nullptr;
        // The interface is required, for without it Qualifies would take the copy for a 2D buffer.
        // The property set is optional and only serves the reverb.
        if (FAILED(record->buffer->QueryInterface(IID_IDirectSound3DBuffer, &face))) {
            ReleaseBuffer(*record);
            return -1;
        }
        record->buffer3D = static_cast<IDirectSound3DBuffer*>(face);
        if (SUCCEEDED(record->buffer->QueryInterface(IID_IKsPropertySet, &face)))
            record->propertySet = static_cast<IKsPropertySet*>(face);
    }
    // The slot is taken once the copy is complete, so the failures above leave the table
    // untouched.
    int index = TakeFreeSlot();
    if (index < 0) {
        ReleaseBuffer(*record);
        return -1;
    }
    Log("Duplicating similar buffer.");
    record->sound = &sound;
    m_buffers[static_cast<std::size_t>(index)] = std::move(record);
    if (!AddToSound(sound, index)) {
        ReleaseBuffer(*m_buffers[static_cast<std::size_t>(index)]);
        return -1;
    }
    return index;
}

// Picks the idle buffer whose last start lies furthest back, whichever sound owns it and whatever
// its kind; the lower index wins a tie. It is safe to ignore the kind because the caller releases
// the buffer and makes a new one.
int CSoundLibrary::FindRecyclable()
{
    DWORD now = m_clock();
    int found = -1;
    DWORD oldest = 0;
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        CSoundBufferRecord* record = m_buffers[i].get();
        if (!record || !record->buffer || (record->flags & (CSoundBufferRecord::Paused | CSoundBufferRecord::Reserved)))
            continue;
        if (!IsBufferIdle(record))
            continue;
        // The unsigned difference stays right when the clock wraps: a start at 0xFFFFFFF0 and a
        // present time of 0x10 give an age of 32.
        DWORD age = now - record->lastStart;
        if (found < 0 || age > oldest) {
            found = static_cast<int>(i);
            oldest = age;
        }
    }
    ClearError();
    return found;
}

int CSoundLibrary::TakeFreeSlot()
{
    // An empty record that a failed creation left comes first, then a free slot.
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        if (m_buffers[i] && !m_buffers[i]->buffer)
            return static_cast<int>(i);
    }
    std::size_t index = 0;
    while (index < m_buffers.size() && m_buffers[index])
        ++index;
    // The table grows only when each slot holds a record, and existing records keep their index,
    // on which the sounds' slots depend. If the record cannot be allocated after the table has
    // grown, the empty slot stays for the next call.
    try {
        if (index == m_buffers.size())
            m_buffers.emplace_back();
        m_buffers[index] = std::make_unique<CSoundBufferRecord>();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return static_cast<int>(index);
}

// Makes the buffer, fills it and only then ties it to the sound. After a failure the record stays
// in the table without a buffer, and TakeFreeSlot picks it up again.
bool CSoundLibrary::CreateInSlot(int index, SoundRecord& sound, DWORD kind)
{
    CSoundBufferRecord& record = *m_buffers[static_cast<std::size_t>(index)];
    record.Clear();
    if (!CreateSoundBuffer(&sound.desc, &record, kind))
        return false;
    Log("DS Sound buffer of specified type created at %x", Address(record.buffer));
    if (!Upload(record, sound)) {
        // The upload's error is saved across the release and set again, so the caller learns the
        // real cause whatever the release does to it.
        int code = m_errorCode;
        DWORD detail = m_errorDetail;
        ReleaseBuffer(record);
        return Fail(code, detail);
    }
    // The tie has two ends: the record names the sound and the sound lists the index.
    // FindIdleBuffer and DuplicateBuffer accept a buffer only when both agree.
    record.sound = &sound;
    if (!AddToSound(sound, index)) {
        ReleaseBuffer(record);
        return false;
    }
    return true;
}

// Fills the first free place before growing the list. With slots 4, free, 7, buffer 9 goes into
// the middle and the count rises from 2 to 3, while the list keeps its length.
bool CSoundLibrary::AddToSound(SoundRecord& sound, int index)
{
    std::size_t slot = 0;
    while (slot < sound.slots.size() && sound.slots[slot] != SoundRecord::FreeSlot)
        ++slot;
    if (slot == sound.slots.size()) {
        try {
            sound.slots.push_back(SoundRecord::FreeSlot);
        } catch (const std::bad_alloc&) {
            return Fail(ErrorFatal, 2);
        }
    }
    sound.slots[slot] = index;
    ++sound.bufferCount;
    Log("Adding buffer %d for sound %s (current=%d,max=%d)", index, sound.name.c_str(), sound.bufferCount,
        static_cast<int>(sound.slots.size()));
    return true;
}

// Marks the place free instead of erasing it, so the list never shrinks here and AddToSound can
// use it again. An index that the sound does not list changes nothing.
void CSoundLibrary::RemoveFromSound(SoundRecord& sound, int index)
{
    for (int& slot : sound.slots) {
        if (slot != index)
            continue;
        --sound.bufferCount;
        Log("Suppressing buffer %d for sound %s (current=%d,max=%d)", index, sound.name.c_str(), sound.bufferCount,
            static_cast<int>(sound.slots.size()));
        slot = SoundRecord::FreeSlot;
        return;
    }
}

// ---- making, filling and releasing buffers ----

bool CSoundLibrary::CreateSoundBuffer(const DSBUFFERDESC* desc, CSoundBufferRecord* record, DWORD kind)
{
    ClearError();
    if (!desc)
        return Fail(ErrorBadArgument, 1);
    if (!record || record->tag != CSoundBufferRecord::Tag)
        return Fail(ErrorBadArgument, 2);
    // The caller's description stays as it is: the kind changes a copy.
    DSBUFFERDESC made = *desc;
    // Without the mute flag DirectSound merely stops lowering the volume at the maximum distance
    // and the sound stays audible beyond it.
    if (kind & CSoundBufferRecord::Kind3D) {
        made.dwFlags |= DSBCAPS_CTRL3D;
        if (!(m_flags & NoMuteAtMaxDistance))
            made.dwFlags |= DSBCAPS_MUTE3DATMAXDISTANCE;
    }
    // The static flag asks for the sound card's own memory, which contradicts a buffer placed in
    // software, so one gives way to the other.
    if (m_softwareBuffers)
        made.dwFlags = (made.dwFlags & ~DSBCAPS_STATIC) | DSBCAPS_LOCSOFTWARE;
    if (kind & CSoundBufferRecord::KindNotify)
        made.dwFlags |= DSBCAPS_CTRLPOSITIONNOTIFY;
    HRESULT result = DirectSoundCalls::CreateSoundBuffer(m_directSound, &made, &record->buffer, nullptr);
    if (FAILED(result)) {
        record->buffer = nullptr;
        return Fail(ErrorCreateBuffer, static_cast<DWORD>(result));
    }
    if (kind & CSoundBufferRecord::Kind3D) {
        void* face = nullptr;
        // A 3D buffer without its interface is useless and counts as a failure; a missing property
        // set only means no reverb through this buffer.
        result = record->buffer->QueryInterface(IID_IDirectSound3DBuffer, &face);
        if (FAILED(result)) {
            ReleaseBuffer(*record);
            return Fail(Error3DInterface, static_cast<DWORD>(result));
        }
        record->buffer3D = static_cast<IDirectSound3DBuffer*>(face);
        if (SUCCEEDED(record->buffer->QueryInterface(IID_IKsPropertySet, &face)))
            record->propertySet = static_cast<IKsPropertySet*>(face);
        // The reverb can only be queried through a 3D buffer, so the first one made answers for
        // the device.
        if (m_eaxState & EaxUnprobed)
            ProbeReverb(record->propertySet);
    }
    if (kind & CSoundBufferRecord::KindNotify)
        record->flags |= CSoundBufferRecord::Notifications;
    if (kind & CSoundBufferRecord::KindSoftware3D)
        record->flags |= CSoundBufferRecord::Software3DBuffer;
    // The size is noted in the record so that ReleaseBuffer later takes off the same amount that
    // is added here.
    record->countedBytes = made.dwBufferBytes;
    m_bufferBytes += made.dwBufferBytes;
    return true;
}

// Clears bits and never sets them, so both abilities must be assumed present beforehand. Clearing
// the unprobed bit keeps CreateSoundBuffer from asking again, and a null property set rules out
// both.
void CSoundLibrary::ProbeReverb(IKsPropertySet* propertySet)
{
    m_eaxState &= ~EaxUnprobed;
    if (!propertySet || !Supports(propertySet, DSPROPSETID_EAX_ReverbProperties))
        m_eaxState &= ~EaxListener;
    if (!propertySet || !Supports(propertySet, DSPROPSETID_EAXBUFFER_ReverbProperties))
        m_eaxState &= ~EaxBuffer;
}

// The data has three possible origins: the sound's own fill callback, the copy kept in memory, or
// the source, read once more.
bool CSoundLibrary::Upload(CSoundBufferRecord& record, SoundRecord& sound)
{
    DWORD bytes = sound.desc.dwBufferBytes;
    if (sound.flags & SoundRecord::LoadedEx) {
        LPVOID first = nullptr;
        LPVOID second = nullptr;
        DWORD firstBytes = 0;
        DWORD secondBytes = 0;
        // A lock of the whole length from offset 0 does not wrap, so the callback can write
        // through a single pointer.
        HRESULT result = DirectSoundCalls::Lock(record.buffer, 0, bytes, &first, &firstBytes, &second, &secondBytes, 0);
        if (FAILED(result))
            return Fail(ErrorLock, static_cast<DWORD>(result));
        sound.fillCallback(first, sound.data.get(), bytes, sound.user);
        if (second)
            Log("Problem : should not have two buffers portions");
        result = DirectSoundCalls::Unlock(record.buffer, first, bytes, second, secondBytes);
        if (FAILED(result))
            return Fail(ErrorUnlock, static_cast<DWORD>(result));
        return true;
    }
    if (!(sound.flags & SoundRecord::DataNotKept))
        return FillBuffer(&record, 0, bytes, sound.data.get());

    // The data is read from the source for this upload only.
    DWORD size = 0;
    DWORD rate = 0;
    DWORD bits = 0;
    DWORD channels = 0;
    // The source must be asked for its details before it is read. Once this succeeds,
    // closeCallback has to run on each way out, including the one where memory runs out.
    if (!sound.infoCallback(sound.name.c_str(), &size, &rate, &bits, &channels, sound.user))
        return Fail(ErrorSourceInfo, 0);
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[std::size_t{bytes} + 16]);
    if (!data) {
        sound.closeCallback(sound.user);
        return Fail(ErrorAllocate, 1);
    }
    bool read = sound.readCallback(data.get(), bytes, sound.user) != 0;
    // Closing comes before the result is examined, so a failed read closes the source as well.
    sound.closeCallback(sound.user);
    if (!read)
        return Fail(ErrorSourceRead, 2);
    return FillBuffer(&record, 0, bytes, data.get());
}

// Adds the checks and the error report to WriteBuffer. The data must hold at least the given
// number of bytes, which cannot be checked here.
bool CSoundLibrary::FillBuffer(CSoundBufferRecord* record, DWORD offset, DWORD bytes, const void* data)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!IsLive(record))
        return Fail(ErrorBadArgument, 1);
    if (!data)
        return Fail(ErrorBadArgument, 4);
    DWORD detail = 0;
    if (int code = WriteBuffer(*record, offset, bytes, data, detail))
        return Fail(code, detail);
    return true;
}

// Returns 0 or an error code, with DirectSound's result in detail, and leaves the library's error
// state to the caller.
int CSoundLibrary::WriteBuffer(CSoundBufferRecord& record, DWORD offset, DWORD bytes, const void* data, DWORD& detail)
{
    LPVOID first = nullptr;
    LPVOID second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    HRESULT result =
        DirectSoundCalls::Lock(record.buffer, offset, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    // DirectSound can take a buffer's memory away. Restore brings back the memory but not the
    // sound in it, so after this only the range written below is valid. The lock is tried again
    // just once.
    if (result == DSERR_BUFFERLOST) {
        result = DirectSoundCalls::Restore(record.buffer);
        if (SUCCEEDED(result))
            result =
                DirectSoundCalls::Lock(record.buffer, offset, bytes, &first, &firstBytes, &second, &secondBytes, 0);
        if (FAILED(result)) {
            detail = static_cast<DWORD>(result);
            return ErrorBufferLost;
        }
    }
    if (FAILED(result)) {
        detail = static_cast<DWORD>(result);
        return ErrorLock;
    }
    // The buffer is a ring, so a range past its end comes in two portions. For 300 bytes at offset
    // 900 of a 1000-byte buffer, first takes 100 and second the other 200 at the start.
    const BYTE* source = static_cast<const BYTE*>(data);
    std::memcpy(first, source, firstBytes);
    if (second)
        std::memcpy(second, source + firstBytes, secondBytes);
    result = DirectSoundCalls::Unlock(record.buffer, first, firstBytes, second, secondBytes);
    if (FAILED(result)) {
        detail = static_cast<DWORD>(result);
        return ErrorUnlock;
    }
    return 0;
}

// Empties the record but does not delete it, and leaves the sound's slots alone; a caller that
// wants the index gone calls RemoveFromSound. Notifications are ended first, while the buffer and
// its flags are still there.
void CSoundLibrary::ReleaseBuffer(CSoundBufferRecord& record)
{
    if (HasNotifications(record))
        EndNotifications(record);
    // The smaller value keeps the unsigned total from wrapping below 0. Setting countedBytes to 0
    // afterwards means a second release takes nothing off.
    m_bufferBytes -= std::min(record.countedBytes, m_bufferBytes);
    record.countedBytes = 0;
    if (record.propertySet) {
        record.propertySet->Release();
        record.propertySet = nullptr;
    }
    if (record.buffer3D) {
        record.buffer3D->Release();
        record.buffer3D = nullptr;
    }
    record.flags = 0;
    if (record.buffer) {
        record.buffer->Release();
        record.buffer = nullptr;
    }
}
