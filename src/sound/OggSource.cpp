/*
 * Decodes Ogg Vorbis files for the sound library. The OggSource functions are the side the library
 * calls, while the OggFile functions are given to vorbisfile and fetch the compressed bytes
 * through the file manager. Both sides share one OggSourceState, whose fileId and decoderOpen tell
 * what is still to be closed. OggSourceInfo has to succeed before reading or seeking works.
 */
#include "sound/OggSource.h"

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <cerrno>
#include <climits>
#include <cstdio>

namespace {

CFileManager& Files() { return CCoreLink::Get().GetFileManager(); }

COpenFile* OpenFileOf(void* source)
{
    auto* state = static_cast<OggSourceState*>(source);
    return state && state->fileId ? Files().GetOpenFile(state->fileId) : nullptr;
}

void CloseAll(OggSourceState& state)
{
    // ov_clear comes first because it runs OggFileClose, which closes the file and zeroes fileId.
    // The second step is then left for a file whose decoder never opened.
    if (state.decoderOpen)
        ov_clear(&state.vorbis);
    state.decoderOpen = false;
    if (state.fileId)
        Files().Close(state.fileId);
    state.fileId = 0;
}

} // namespace

std::size_t OggFileRead(void* destination, std::size_t size, std::size_t count, void* source)
{
    COpenFile* file = OpenFileOf(source);
    // The division keeps size * count within the 32 bits that Read takes.
    if (!destination || size == 0 || count == 0 || !file || count > UINT32_MAX / size) {
        errno = file && file->Eof() ? 0 : 1;
        return 0;
    }
    std::uint32_t read = file->Read(destination, static_cast<std::uint32_t>(size * count));
    if (read > 0) {
        errno = 0;
        // As with fread, the answer counts whole items, not bytes.
        return read / size;
    }
    // vorbisfile takes 0 with errno 0 as the end of the data, else as a read error.
    errno = file->Eof() ? 0 : 1;
    return 0;
}

int OggFileSeek(void* source, ogg_int64_t offset, int origin)
{
    COpenFile* file = OpenFileOf(source);
    return file && file->Seek(offset, origin) ? 0 : -1;
}

int OggFileClose(void* source)
{
    auto* state = static_cast<OggSourceState*>(source);
    if (state && state->fileId)
        Files().Close(state->fileId);
    if (state)
        state->fileId = 0;
    return 0;
}

long OggFilePosition(void* source)
{
    COpenFile* file = OpenFileOf(source);
    return file ? static_cast<long>(file->Tell()) : -1;
}

int OggSourceInfo(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
{
    auto* state = static_cast<OggSourceState*>(user);
    if (!state || !name)
        return 0;
    // Allows a state that still holds an earlier file to be opened again.
    CloseAll(*state);
    if (!Files().Open(state->fileId, name, "rb")) {
        CloseAll(*state);
        return 0;
    }
    const ov_callbacks callbacks = {&OggFileRead, &OggFileSeek, &OggFileClose, &OggFilePosition};
    if (ov_open_callbacks(state, &state->vorbis, nullptr, 0, callbacks) < 0) {
        CloseAll(*state);
        return 0;
    }
    state->decoderOpen = true;
    const ogg_int64_t total = ov_pcm_total(&state->vorbis, -1);
    const vorbis_info* info = ov_info(&state->vorbis, -1);
    // Two bytes a sample: 44100 stereo frames make 176400 bytes. The product is formed in 64 bits
    // so that the limit check below sees its true size.
    const std::uint64_t bytes =
        total < 0 || !info || info->channels < 1 ? 0 : std::uint64_t(total) * std::uint64_t(info->channels) * 2;
    if (total < 0 || !info || info->channels < 1 || info->channels > 2 || info->rate < 1 || bytes > UINT32_MAX) {
        CloseAll(*state);
        return 0;
    }
    state->totalFrames = total;
    *size = static_cast<DWORD>(bytes);
    *rate = static_cast<DWORD>(info->rate);
    *bits = 16;
    *channels = static_cast<DWORD>(info->channels);
    return 1;
}

int OggSourceRead(void* destination, DWORD bytes, void* user)
{
    auto* state = static_cast<OggSourceState*>(user);
    if (!state || !destination || !state->decoderOpen)
        return 0;
    auto* out = static_cast<char*>(destination);
    DWORD done = 0;
    // ov_read may deliver less than asked, so it is called until the request is full. An end or
    // error midway answers 0, though the bytes decoded so far are already in the destination.
    while (done < bytes) {
        const DWORD missing = bytes - done;
        int stream = 0;
        const long got = ov_read(&state->vorbis, out + done, missing > INT_MAX ? INT_MAX : static_cast<int>(missing), 0,
                                 2, 1, &stream);
        if (got < 1)
            return 0;
        done += static_cast<DWORD>(got);
    }
    return 1;
}

long OggSourceSeek(long offset, int origin, void* user)
{
    auto* state = static_cast<OggSourceState*>(user);
    if (!state || !state->decoderOpen)
        return -1;
    const std::int64_t current = ov_pcm_tell(&state->vorbis);
    std::int64_t target = 0;
    switch (origin) {
    case 1:
        target = offset;
        break;
    case 2:
        target = current + offset;
        break;
    case 4:
        target = state->totalFrames + offset;
        break;
    default:
        return -1;
    }
    // The end itself, target equal to totalFrames, is a valid position.
    if (current < 0 || target < 0 || target > state->totalFrames || target > LONG_MAX)
        return -1;
    if (target != current && ov_pcm_seek(&state->vorbis, target) != 0)
        return -1;
    return static_cast<long>(target);
}

int OggSourceClose(void* user)
{
    auto* state = static_cast<OggSourceState*>(user);
    if (!state)
        return 0;
    CloseAll(*state);
    return 1;
}
