/*
 * Feeds ADPCM files to a sound player through info, read, seek and close callbacks whose user
 * pointer is the state struct. The whole form loads the file at the information call and decodes
 * from memory on each read. The streaming form keeps the file open and reads just the codes a
 * request needs, with the decoder's state carried from one request to the next. An information
 * call must succeed first, as it sets the channel count that the reads and the seek test.
 * Rewinding only marks the stream; the file seek and the decoder's reset wait for the next decode.
 */
#include "sound/ApcSource.h"

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

CFileManager& Files() { return CCoreLink::Get().GetFileManager(); }

void CloseId(std::uint32_t& id)
{
    // Id 0 means no open file, so closing twice is harmless.
    if (id)
        Files().Close(id);
    id = 0;
}

// Bytes of codes that frames frames take.
std::uint64_t CodeBytes(std::uint64_t frames, bool stereo) { return stereo ? frames : (frames + 1) / 2; }

// Reads the header's figures and checks that the codes after it fit in the file.
bool ReadFigures(const std::uint8_t* header, std::int64_t fileSize, DWORD* size, DWORD* rate, std::uint16_t& channels,
                 std::uint32_t& frames)
{
    std::uint32_t pcmBytes = 0;
    std::uint32_t headerRate = 0;
    bool stereo = false;
    if (Adpcm_ReadHeader(header, &pcmBytes, &headerRate, &stereo) != AdpcmOk)
        return false;
    // Already written when a check below refuses the file; size, rate and channels are set only on
    // success.
    frames = pcmBytes / (stereo ? 4 : 2);
    // The size test comes first so that the unsigned subtraction cannot wrap. For 4000 stereo PCM
    // bytes there are 1000 frames and 1000 code bytes, so the file needs at least 1032 bytes.
    if (fileSize < std::int64_t(AdpcmHeaderSize) ||
        CodeBytes(frames, stereo) > std::uint64_t(fileSize) - AdpcmHeaderSize || headerRate == 0)
        return false;
    channels = stereo ? 2 : 1;
    *size = pcmBytes;
    *rate = headerRate;
    return true;
}

void Rewind(ApcStreamState& state)
{
    state.restart = true;
    state.position = 0;
}

// Decodes frames frames of the stream at out.
bool DecodeFrames(ApcStreamState& state, std::int16_t* out, std::uint32_t frames)
{
    COpenFile* file = state.fileId ? Files().GetOpenFile(state.fileId) : nullptr;
    if (!file)
        return false;
    // A pending restart must be served before framesLeft and phase are used, since both still
    // describe the old pass.
    if (state.restart) {
        // The header was checked when the file was opened.
        if (!file->Seek(AdpcmHeaderSize, SEEK_SET) || Adpcm_DecodeBegin(state.header, &state.decoder) != AdpcmOk)
            return false;
        state.restart = false;
    }
    // Checked before the file is read, so that a request too long uses up no codes.
    if (frames > state.decoder.framesLeft)
        return false;
    // A mono code may wait in the low nibble of the byte read last.
    std::uint64_t nibbles = std::uint64_t{frames} * state.channels;
    // Three mono frames from phase 0 take 2 bytes and leave a nibble waiting; the next three then
    // need 2 new nibbles, so 1 byte.
    if (state.decoder.phase == 1 && nibbles > 0)
        --nibbles;
    const auto bytes = static_cast<std::uint32_t>((nibbles + 1) / 2);
    try {
        state.block.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (bytes > 0 && file->Read(state.block.data(), bytes) != bytes)
        return false;
    // After a restart codes points just past the saved header, where no codes lie, so the fresh
    // block must replace it before decoding.
    state.decoder.codes = state.block.data();
    std::uint32_t shortfall = 0;
    if (Adpcm_DecodeContinue(&out, &state.decoder, frames, &shortfall) != AdpcmOk || shortfall != 0)
        return false;
    // Counted only after a full decode; ApcSourceSeek works out relative moves from it.
    state.position += frames;
    return true;
}

} // namespace

int ApcSourceInfoWhole(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
{
    auto* state = static_cast<ApcWholeState*>(user);
    if (!state || !name)
        return 0;
    // A state may be used again: whatever it held from an earlier file is let go first.
    CloseId(state->fileId);
    state->file.clear();
    if (!Files().Open(state->fileId, name, "rb")) {
        CloseId(state->fileId);
        return 0;
    }
    COpenFile* file = Files().GetOpenFile(state->fileId);
    const std::int64_t fileSize = file ? file->Size() : -1;
    std::uint32_t frames = 0;
    std::uint8_t header[AdpcmHeaderSize];
    // The order matters: the size is tested before the header is read, and the header must be
    // filled before its figures are. A missing file gives -1 and fails at the first test.
    bool good = fileSize >= std::int64_t(AdpcmHeaderSize) && fileSize <= INT32_MAX &&
                file->Read(header, AdpcmHeaderSize) == AdpcmHeaderSize &&
                ReadFigures(header, fileSize, size, rate, state->channels, frames);
    // The file's size is checked against its codes before the whole file is taken in.
    if (good) {
        try {
            state->file.resize(static_cast<std::size_t>(fileSize));
            // The header has already been read from the file, so it is copied in and only the
            // remainder is read after it.
            std::memcpy(state->file.data(), header, AdpcmHeaderSize);
            const auto rest = static_cast<std::uint32_t>(fileSize - std::int64_t(AdpcmHeaderSize));
            good = file->Read(state->file.data() + AdpcmHeaderSize, rest) == rest;
        } catch (const std::bad_alloc&) {
            good = false;
        }
    }
    if (!good) {
        CloseId(state->fileId);
        state->file.clear();
        return 0;
    }
    *bits = state->bits;
    *channels = state->channels;
    // The file stays open until ApcSourceCloseWhole or the next information call, although reads
    // use the copy in memory.
    return 1;
}

int ApcSourceReadWhole(void* destination, DWORD bytes, void* user)
{
    auto* state = static_cast<ApcWholeState*>(user);
    if (!state || !destination || state->channels == 0)
        return 0;
    std::uint32_t frames = 0;
    if (Adpcm_Decode(state->file.data(), state->file.size(), static_cast<std::int16_t*>(destination), bytes, &frames) !=
        AdpcmOk)
        return 0;
    // Succeeds only when the decoded frames fill the request exactly: 1000 stereo frames answer
    // 4000 bytes, but a request for 4002 gives 0. Each call decodes from the first frame again.
    return std::uint64_t{frames} * 2 * state->channels == bytes;
}

int ApcSourceCloseWhole(void* user)
{
    auto* state = static_cast<ApcWholeState*>(user);
    if (!state)
        return 0;
    CloseId(state->fileId);
    state->file.clear();
    // Clearing alone would keep the vector's capacity.
    state->file.shrink_to_fit();
    return 1;
}

int ApcSourceInfoStream(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
{
    auto* state = static_cast<ApcStreamState*>(user);
    if (!state || !name)
        return 0;
    CloseId(state->fileId);
    if (!Files().Open(state->fileId, name, "rb")) {
        CloseId(state->fileId);
        return 0;
    }
    COpenFile* file = Files().GetOpenFile(state->fileId);
    const std::int64_t fileSize = file ? file->Size() : -1;
    // The header is kept in the state because each new pass primes the decoder from it.
    if (!file || file->Read(state->header, AdpcmHeaderSize) != AdpcmHeaderSize ||
        !ReadFigures(state->header, fileSize, size, rate, state->channels, state->totalFrames)) {
        CloseId(state->fileId);
        return 0;
    }
    *bits = state->bits;
    *channels = state->channels;
    Rewind(*state);
    return 1;
}

int ApcSourceReadStream(void* destination, DWORD bytes, void* user)
{
    auto* state = static_cast<ApcStreamState*>(user);
    if (!state || !destination || state->channels == 0)
        return 0;
    const std::uint32_t frames = bytes / (2u * state->channels);
    bool good = DecodeFrames(*state, static_cast<std::int16_t*>(destination), frames);
    // Keeps the capacity, so the next request can reuse the memory.
    state->block.clear();
    if (!good)
        return 0;
    // The next read starts a new pass from the saved header.
    if (state->decoder.framesLeft == 0)
        Rewind(*state);
    return 1;
}

long ApcSourceSeek(long offset, int origin, void* user)
{
    auto* state = static_cast<ApcStreamState*>(user);
    // A zero channel count would also divide by zero in the step below.
    if (!state || state->channels == 0)
        return -1;
    std::int64_t target = 0;
    switch (origin) {
    case 1:
        target = offset;
        break;
    case 2:
        target = std::int64_t{state->position} + offset;
        break;
    case 4:
        target = std::int64_t{state->totalFrames} + offset;
        break;
    default:
        return -1;
    }
    // The end itself is a valid target. The sum is made in 64 bits and then checked against long,
    // which has 32 bits on Windows.
    if (target < 0 || target > state->totalFrames || target > LONG_MAX)
        return -1;
    if (target == state->position)
        return static_cast<long>(target);
    // ADPCM has no entry points: a pass starts again from the header and decodes its way up.
    Rewind(*state);
    std::int16_t scratch[2048];
    auto left = static_cast<std::uint32_t>(target);
    while (left > 0) {
        // The scratch buffer holds 2048 samples, so 1024 stereo frames: a target of 2500 takes
        // steps of 1024, 1024 and 452.
        const std::uint32_t step = std::min<std::uint32_t>(left, 2048u / state->channels);
        if (!DecodeFrames(*state, scratch, step)) {
            // A failed seek leaves the stream at its start, not at the position it had before.
            Rewind(*state);
            return -1;
        }
        left -= step;
    }
    state->block.clear();
    return static_cast<long>(target);
}

int ApcSourceClose(void* user)
{
    auto* state = static_cast<ApcStreamState*>(user);
    if (!state)
        return 0;
    // Sets the id to 0, which makes DecodeFrames refuse further reads.
    CloseId(state->fileId);
    state->block.clear();
    state->block.shrink_to_fit();
    return 1;
}
