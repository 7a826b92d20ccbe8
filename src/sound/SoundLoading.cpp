// Loading sounds into their records and freeing them again.

#include "sound/SoundLibrary.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// The data block of a sound: its bytes and 16 more, or null when that cannot be had.
std::unique_ptr<BYTE[]> AllocateData(DWORD bytes)
{
    constexpr std::size_t Margin = 16;
    std::size_t size = bytes;
    // Where size_t has 32 bits, a size near 4 GB would wrap round on adding the margin and give a
    // block far too small.
    if (size > std::numeric_limits<std::size_t>::max() - Margin)
        return nullptr;
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[size + Margin]);
}

// A PCM format of the rate, bits and channels a source gives.
std::unique_ptr<WAVEFORMATEX> MakeFormat(DWORD rate, DWORD bits, DWORD channels)
{
    std::unique_ptr<WAVEFORMATEX> format(new (std::nothrow) WAVEFORMATEX{});
    if (!format)
        return nullptr;
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = static_cast<WORD>(channels);
    format->nSamplesPerSec = rate;
    format->wBitsPerSample = static_cast<WORD>(bits);
    // Whole bytes a frame: 16 bits and 2 channels give 4, and at 22050 Hz the next line makes
    // 88200 bytes a second from it, so this one comes first.
    format->nBlockAlign = static_cast<WORD>(bits / 8 * channels);
    format->nAvgBytesPerSec = format->nBlockAlign * rate;
    return format;
}

bool CopyName(SoundRecord& sound, const char* name)
{
    // Turns a failed string allocation into a result, so the load functions can report it through
    // Fail like their other errors.
    try {
        sound.name = name;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Gives the sound its description and format; false when the format cannot be allocated.
bool Describe(SoundRecord& sound, DWORD bufferBytes, DWORD rate, DWORD bits, DWORD channels)
{
    sound.format = MakeFormat(rate, bits, channels);
    if (!sound.format)
        return false;
    sound.desc = DSBUFFERDESC{};
    sound.desc.dwSize = DSBUFFERDESC_RecordSize;
    sound.desc.dwFlags = SoundRecord::BufferFlags;
    sound.desc.dwBufferBytes = bufferBytes;
    // Points into the format the record owns, so the description is usable as long as sound.format
    // is not replaced.
    sound.desc.lpwfxFormat = sound.format.get();
    return true;
}

} // namespace

// Frees user when the record carries OwnsUser, and does so with free, so such a block must come
// from malloc or its kin. The flag is read before the reset, which wipes both it and the pointer.
void CSoundLibrary::ClearSound(SoundRecord& sound)
{
    if (sound.flags & SoundRecord::OwnsUser)
        std::free(sound.user);
    sound = SoundRecord{};
}

// Runs the source's callbacks in the order info, read, close. Once info has succeeded, each way
// out calls close exactly once; when info fails, close is not called. After the argument checks, a
// failure leaves the record reset without passing user to free, even with OwnsUser.
bool CSoundLibrary::LoadSound(const char* name, SoundRecord* sound, SoundInfoCallback info, SoundReadCallback read,
                              SoundCloseCallback close, void* user, DWORD flags)
{
    ClearError();
    if (!name)
        return Fail(ErrorBadArgument, 1);
    if (!sound)
        return Fail(ErrorBadArgument, 2);
    if (!info)
        return Fail(ErrorBadArgument, 3);
    if (!read)
        return Fail(ErrorBadArgument, 4);
    if (!close)
        return Fail(ErrorBadArgument, 5);
    *sound = SoundRecord{};
    sound->tag = SoundRecord::Tag;
    if (!CopyName(*sound, name)) {
        *sound = SoundRecord{};
        return Fail(ErrorAllocate, 2);
    }
    sound->user = user;
    sound->infoCallback = info;
    sound->readCallback = read;
    sound->closeCallback = close;
    sound->flags = flags;

    DWORD bytes = 0;
    DWORD rate = 0;
    DWORD bits = 0;
    DWORD channels = 0;
    if (!info(sound->name.c_str(), &bytes, &rate, &bits, &channels, user)) {
        *sound = SoundRecord{};
        return Fail(ErrorSourceInfo, 0);
    }
    if (!Describe(*sound, bytes, rate, bits, channels)) {
        close(user);
        *sound = SoundRecord{};
        return Fail(ErrorAllocate, 1);
    }
    if (flags & SoundRecord::DataNotKept) {
        // The data is read again at each upload.
        close(user);
        // Success without data: the record holds the description and the callbacks, and no block
        // is allocated.
        return true;
    }
    sound->data = AllocateData(bytes);
    if (!sound->data) {
        close(user);
        *sound = SoundRecord{};
        return Fail(ErrorAllocate, 1);
    }
    if (!read(sound->data.get(), bytes, user)) {
        close(user);
        *sound = SoundRecord{};
        return Fail(ErrorSourceRead, 2);
    }
    close(user);
    return true;
}

// Differs from LoadSound in having two sizes: bufferBytes goes into the buffer description,
// sourceBytes sizes the block read here, and they need not match. The callbacks run open, read,
// close, with close called once on each path after a successful open; fill is just stored.
bool CSoundLibrary::LoadSoundEx(const char* name, SoundRecord* sound, SoundOpenCallback open, SoundReadCallback read,
                                SoundCloseCallback close, SoundFillCallback fill, void* user, DWORD flags)
{
    ClearError();
    if (!name)
        return Fail(ErrorBadArgument, 1);
    if (!sound)
        return Fail(ErrorBadArgument, 2);
    if (!open)
        return Fail(ErrorBadArgument, 3);
    if (!read)
        return Fail(ErrorBadArgument, 4);
    if (!close)
        return Fail(ErrorBadArgument, 5);
    if (!fill)
        return Fail(ErrorBadArgument, 6);
    *sound = SoundRecord{};
    sound->tag = SoundRecord::Tag;
    if (!CopyName(*sound, name)) {
        *sound = SoundRecord{};
        return Fail(ErrorAllocate, 2);
    }
    sound->user = user;
    sound->openCallback = open;
    sound->exReadCallback = read;
    sound->exCloseCallback = close;
    sound->fillCallback = fill;
    // Uploads always fill from the source block, so it is always kept.
    sound->flags = (flags | SoundRecord::LoadedEx) & ~SoundRecord::DataNotKept;

    DWORD bufferBytes = 0;
    DWORD sourceBytes = 0;
    DWORD rate = 0;
    DWORD bits = 0;
    DWORD channels = 0;
    if (!open(sound->name.c_str(), &bufferBytes, &sourceBytes, &rate, &bits, &channels, user)) {
        *sound = SoundRecord{};
        return Fail(ErrorSourceInfo, 0);
    }
    if (!Describe(*sound, bufferBytes, rate, bits, channels)) {
        close(user);
        *sound = SoundRecord{};
        return Fail(ErrorAllocate, 1);
    }
    sound->data = AllocateData(sourceBytes);
    if (!sound->data) {
        close(user);
        *sound = SoundRecord{};
        return Fail(ErrorAllocate, 1);
    }
    if (!read(sound->data.get(), sourceBytes, user)) {
        close(user);
        *sound = SoundRecord{};
        return Fail(ErrorSourceRead, 2);
    }
    close(user);
    Log("\tSound (%s) just loaded...", sound->name.c_str());
    return true;
}

bool CSoundLibrary::FreeSound(SoundRecord* sound)
{
    ClearError();
    // A null pointer or a record without the tag a load writes is refused before DropSound touches
    // a buffer.
    if (!sound || sound->tag != SoundRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    DropSound(*sound);
    return true;
}

void CSoundLibrary::DropSound(SoundRecord& sound)
{
    // Buffers made from the sound go first, as their records point at it and ClearSound below
    // wipes it. Slots are emptied, not removed, so the walk stays valid and the other buffers keep
    // their places.
    for (std::unique_ptr<CSoundBufferRecord>& record : m_buffers) {
        if (!record || record->sound != &sound)
            continue;
        ReleaseBuffer(*record);
        record.reset();
    }
    ClearSound(sound);
}
