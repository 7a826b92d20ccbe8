/*
 * Encodes 16-bit PCM to 4-bit IMA ADPCM behind a small header, and decodes it again. Adpcm_Init
 * must succeed before the other entry points do any work. Data goes through in one call, or
 * through a state that a Begin call fills and Continue calls advance. Encoder and decoder both
 * rebuild samples with Difference and move the step with Advance; this shared arithmetic keeps
 * them in step, so a change to either function or to a table alters the format.
 */
#include "sound/Adpcm.h"

#include "base/ByteReader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Guards no other data, as the tables are constant, so a relaxed load is enough.
std::atomic<bool> s_initialised{false};

constexpr char Magic[8] = {'V', 'A', 'S', 'K', '_', 'A', 'P', 'C'};
constexpr int VersionMajor = 1;
constexpr int VersionMinor = 20;

// The IMA ADPCM tables (IMA Digital Audio Focus and Technical Working Group).
constexpr std::int32_t StepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the code without its sign bit: small magnitudes, 0 to 3, lower the step index by one,
// and larger ones raise it by 2 to 8.
constexpr std::int32_t IndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// The code to try instead when a reconstruction leaves the 16-bit range upwards or downwards.
constexpr std::uint8_t AboveRange[16] = {9, 0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 15};
// A falling code shrinks first, 11, 10, 9, then turns into the rise 0 and grows up to 7, which
// repeats. The table above mirrors this and ends at 15.
constexpr std::uint8_t BelowRange[16] = {1, 2, 3, 4, 5, 6, 7, 7, 1, 0, 9, 10, 11, 12, 13, 14};

// Indexed directly by the error code, so the order of the texts is tied to the code values.
const char* const ErrorTexts[17] = {
    "The request completed successfully.",
    "Wrong Adpcm library version.",
    "You must call Adpcm_Init() first.",
    "PcmSize parameter must be even (Pcm samples are 16 bits).",
    "PcmSize parameter must not be 0.",
    "PcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "Frequency parameter must not be NULL.",
    "AdpcmSize parameter must not be 0.",
    "AdpcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "fStereo parameter must not be NULL.",
    "StreamDatas parameter must not be NULL.",
    "File is not a valid APC file.",
    "Invalid APC file version.",
    "Unknown ErrorCode parameter",
    "szOutStr parameter must not be NULL.",
};

bool Initialised() { return s_initialised.load(std::memory_order_relaxed); }

// Lowest byte first whatever the machine's byte order: 44100, or 0xAC44, is stored as 44 AC 00 00.
void StoreU32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The reconstructed difference of a code at a step (all divisions are shifts).
std::int32_t Difference(int code, std::int32_t step)
{
    // Bit 8 is the sign; bits 4, 2 and 1 add a whole, a half and a quarter step to a constant
    // eighth. Code 5 at step 16 gives 2 + 16 + 4 = 22, and code 13 gives -22.
    std::int32_t difference = step >> 3;
    if (code & 4)
        difference += step;
    if (code & 2)
        difference += step >> 1;
    if (code & 1)
        difference += step >> 2;
    return (code & 8) ? -difference : difference;
}

void Advance(AdpcmChannel& channel, int code)
{
    // The clamp keeps the index inside the 89 steps: index 87 with code 7 would reach 95 and stays
    // at 88.
    channel.index = std::clamp(channel.index + IndexTable[code & 7], 0, 88);
    channel.step = StepTable[channel.index];
}

// Picks the code by successive subtraction. With predictor 100, step 16 and sample 120 the
// difference 20 takes the whole step, leaving 4, which misses the half step 8 but meets the
// quarter step 4: code 5, reconstructed as 122.
int EncodeSample(AdpcmChannel& channel, std::int16_t sample)
{
    const std::int32_t step = channel.step;
    // Two 16-bit values can lie 65535 apart, so the difference is limited first.
    std::int32_t diff = std::clamp(std::int32_t{sample} - channel.predictor, -32768, 32767);
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    if (diff >= step >> 1) {
        code |= 2;
        diff -= step >> 1;
    }
    if (diff >= step >> 2)
        code |= 1;
    std::int32_t value = channel.predictor + Difference(code, step);
    // The tables end at a code that moves the other way, so the corrections end too.
    while (value > 32767 || value < -32768) {
        // With predictor 32760, step 28 and sample 32767, code 1 rebuilds 32770; the table gives
        // code 0, which rebuilds 32763 and fits.
        code = value > 32767 ? AboveRange[code] : BelowRange[code];
        value = channel.predictor + Difference(code, step);
    }
    // The predictor takes the rebuilt value, not the sample, because that is what the decoder will
    // have; rounding errors then do not pile up.
    channel.predictor = value;
    Advance(channel, code);
    return code;
}

// No clipping: the encoder kept every reconstruction in range. Damaged data may wander off,
// so the sum wraps instead of overflowing.
std::int16_t DecodeCode(AdpcmChannel& channel, int code)
{
    channel.predictor = static_cast<std::int32_t>(static_cast<std::uint32_t>(channel.predictor) +
                                                  static_cast<std::uint32_t>(Difference(code, channel.step)));
    Advance(channel, code);
    // The predictor keeps its 32 bits; just the returned sample is cut to 16, which changes
    // nothing while values stay in range.
    return static_cast<std::int16_t>(channel.predictor);
}

// Fills 32 bytes: magic, four version characters, then five 32-bit fields. It reads the first
// frame of pcm, so there must be at least one.
void WriteHeader(std::uint8_t* out, std::uint32_t frames, std::uint32_t rate, const std::int16_t* pcm, bool stereo)
{
    std::memcpy(out, Magic, sizeof Magic);
    char version[8];
    std::snprintf(version, sizeof version, "%d.%02d", VersionMajor, VersionMinor);
    // Copies the four characters "1.20" without the terminating zero.
    std::memcpy(out + 8, version, 4);
    StoreU32(out + 12, frames);
    StoreU32(out + 16, rate);
    // Widened with its sign, so that -2 is stored as 0xFFFFFFFE and reads back as -2 in a signed
    // field.
    StoreU32(out + 20, static_cast<std::uint32_t>(std::int32_t{pcm[0]}));
    StoreU32(out + 24, stereo ? static_cast<std::uint32_t>(std::int32_t{pcm[1]}) : 0);
    StoreU32(out + 28, stereo ? 1 : 0);
}

int CheckHeader(const std::uint8_t* header)
{
    if (std::memcmp(header, Magic, sizeof Magic) != 0)
        return AdpcmBadMagic;
    char version[8];
    std::snprintf(version, sizeof version, "%1d.%02d", VersionMajor, VersionMinor);
    if (std::memcmp(header + 8, version, 4) != 0)
        return AdpcmBadFileVersion;
    return AdpcmOk;
}

struct HeaderFields {
    std::uint32_t frames;
    std::uint32_t rate;
    std::int32_t left;
    std::int32_t right;
    std::uint32_t flags;
};

// Reads the fields in the order WriteHeader stores them, after 8 bytes of magic and 4 of version.
// It checks nothing, so the caller must supply a whole header.
HeaderFields ReadFields(const std::uint8_t* header)
{
    ByteReader reader(header + 12, AdpcmHeaderSize - 12);
    HeaderFields fields{};
    fields.frames = reader.U32();
    fields.rate = reader.U32();
    fields.left = reader.I32();
    fields.right = reader.I32();
    fields.flags = reader.U32();
    return fields;
}

// Encodes frames frames from pcm at state.out, high nibble first.
void EncodeFrames(AdpcmEncodeState& state, const std::int16_t* pcm, std::uint32_t frames)
{
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Stereo fills one byte a frame, left channel in the high half; mono packs two frames into
        // a byte, using phase and assembled to hold the first.
        if (state.stereo) {
            int left = EncodeSample(state.left, pcm[2 * i]);
            int right = EncodeSample(state.right, pcm[2 * i + 1]);
            *state.out++ = static_cast<std::uint8_t>(left << 4 | right);
            continue;
        }
        int code = EncodeSample(state.left, pcm[i]);
        if (state.phase == 0) {
            state.assembled = static_cast<std::uint8_t>(code << 4);
            state.phase = 1;
        } else {
            *state.out++ = static_cast<std::uint8_t>(state.assembled | code);
            state.phase = 0;
        }
    }
    // An odd number of mono frames leaves half a byte, written here with a zero low half: 3 frames
    // take 2 bytes.
    if (state.phase == 1) {
        *state.out++ = state.assembled;
        state.phase = 0;
    }
}

// Stereo needs whole 4-byte frames. An odd mono size passes, and FramesOf drops the spare byte: 5
// bytes make 2 frames, and 1 byte makes none, which the callers refuse.
int CheckPcmSize(std::uint32_t pcmBytes, bool stereo)
{
    if (pcmBytes == 0)
        return AdpcmZeroPcmSize;
    if (stereo && pcmBytes % 4 != 0)
        return AdpcmOddPcmSize;
    return AdpcmOk;
}

std::uint32_t FramesOf(std::uint32_t pcmBytes, bool stereo) { return pcmBytes / (stereo ? 4 : 2); }

void Prime(AdpcmEncodeState& state, const std::int16_t* pcm, std::uint32_t frames, std::uint8_t* out,
           std::uint32_t rate, bool stereo)
{
    WriteHeader(out, frames, rate, pcm, stereo);
    // Clears the whole state first, so a reused one carries nothing over from an earlier run.
    state = AdpcmEncodeState{};
    state.stereo = stereo;
    state.out = out + AdpcmHeaderSize;
    state.rate = rate;
    state.framesLeft = frames;
    // Both sides start from the first sample itself: the encoder here, the decoder from the same
    // value in the header.
    state.left.predictor = pcm[0];
    state.right.predictor = stereo ? pcm[1] : 0;
}

} // namespace

int Adpcm_Init(int libraryVersion)
{
    if (libraryVersion != AdpcmLibraryVersion)
        return AdpcmWrongVersion;
    // Nothing resets the flag, and a later call with a wrong version leaves it set.
    s_initialised = true;
    return AdpcmOk;
}

// Four bits for each 16-bit sample make a quarter of the PCM size; the 33 covers 32 header bytes
// and one for a half-filled last byte. Ten mono bytes are 5 frames and 3 code bytes, so 10 / 4 +
// 33 = 35.
int Adpcm_GetEncodedSize(std::uint32_t pcmBytes, std::uint32_t* out, bool stereo)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    if (int error = CheckPcmSize(pcmBytes, stereo))
        return error;
    if (!out)
        return AdpcmNullAdpcmSize;
    *out = pcmBytes / 4 + 33;
    return AdpcmOk;
}

int Adpcm_Encode(const std::int16_t* pcm, std::uint32_t pcmBytes, std::uint8_t* out, std::uint32_t outSize,
                 std::uint32_t rate, bool stereo)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    if (!pcm)
        return AdpcmNullPcm;
    if (pcmBytes == 0)
        return AdpcmZeroPcmSize;
    if (!out)
        return AdpcmNullAdpcm;
    // The size must equal the result of Adpcm_GetEncodedSize; a larger buffer is refused as well.
    if (outSize == 0 || outSize != pcmBytes / 4 + 33)
        return AdpcmBadAdpcmSize;
    if (stereo && pcmBytes % 4 != 0)
        return AdpcmOddPcmSize;
    const std::uint32_t frames = FramesOf(pcmBytes, stereo);
    // One odd byte of mono PCM holds no sample: there is nothing to encode.
    if (frames == 0)
        return AdpcmZeroPcmSize;
    AdpcmEncodeState state;
    Prime(state, pcm, frames, out, rate, stereo);
    EncodeFrames(state, pcm, frames);
    return AdpcmOk;
}

// Writes the header and sets the frame total, but encodes nothing yet. The state keeps a pointer
// into out, which must stay valid until Adpcm_EncodeContinue has run and, with no size passed,
// must be large enough.
int Adpcm_EncodeBegin(AdpcmEncodeState* state, const std::int16_t* pcm, std::uint32_t pcmBytes, std::uint8_t* out,
                      std::uint32_t rate, bool stereo)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    if (!state)
        return AdpcmNullState;
    if (!pcm)
        return AdpcmNullPcm;
    if (int error = CheckPcmSize(pcmBytes, stereo))
        return error;
    if (!out)
        return AdpcmNullAdpcm;
    const std::uint32_t frames = FramesOf(pcmBytes, stereo);
    if (frames == 0)
        return AdpcmZeroPcmSize;
    Prime(*state, pcm, frames, out, rate, stereo);
    return AdpcmOk;
}

int Adpcm_EncodeContinue(AdpcmEncodeState* state, const std::int16_t* pcm)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    if (!state)
        return AdpcmNullState;
    if (!pcm)
        return AdpcmNullPcm;
    // Encodes all remaining frames at once, so pcm must hold them all, starting with the first
    // frame given to Adpcm_EncodeBegin. A second call finds none left and writes nothing.
    EncodeFrames(*state, pcm, state->framesLeft);
    state->framesLeft = 0;
    return AdpcmOk;
}

int Adpcm_ReadHeader(const std::uint8_t* header, std::uint32_t* pcmBytes, std::uint32_t* rate, bool* stereo)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    if (!header)
        return AdpcmNullAdpcm;
    if (!pcmBytes)
        return AdpcmNullPcmSize;
    if (!rate)
        return AdpcmNullFrequency;
    if (!stereo)
        return AdpcmNullStereo;
    if (int error = CheckHeader(header))
        return error;
    HeaderFields fields = ReadFields(header);
    const bool isStereo = fields.flags & 1;
    // Computed in 64 bits because the product can exceed 32: 0x40000000 stereo frames would be 4
    // GiB and are refused. The outputs are written after this last check, so a failure leaves them
    // untouched.
    const std::uint64_t bytes = std::uint64_t{fields.frames} * (isStereo ? 4 : 2);
    if (bytes > UINT32_MAX)
        return AdpcmBadMagic;
    *pcmBytes = static_cast<std::uint32_t>(bytes);
    *rate = fields.rate;
    *stereo = isStereo;
    return AdpcmOk;
}

int Adpcm_Decode(const std::uint8_t* data, std::size_t dataBytes, std::int16_t* out, std::size_t outBytes,
                 std::uint32_t* frames)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    if (!data || dataBytes < AdpcmHeaderSize)
        return AdpcmBadMagic;
    if (data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0)
        return AdpcmZeroPcmSize;
    if (!out)
        return AdpcmNullAdpcm;
    HeaderFields fields = ReadFields(data);
    const bool stereo = fields.flags & 1;
    const std::uint64_t codeBytes = dataBytes - AdpcmHeaderSize;
    const std::uint64_t inputFrames = stereo ? codeBytes : codeBytes * 2;
    const std::uint64_t outputFrames = outBytes / (stereo ? 4 : 2);
    // The smallest of three limits wins. For mono, a header claiming 100 frames, 40 code bytes
    // holding 80 and 120 output bytes with room for 60 give 60.
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>({fields.frames, inputFrames, outputFrames}));
    AdpcmDecodeState state;
    state.stereo = stereo;
    state.codes = data + AdpcmHeaderSize;
    state.framesLeft = count;
    state.left.predictor = fields.left;
    state.right.predictor = fields.right;
    std::uint32_t shortfall = 0;
    // This advances the local copy of out, so the caller's pointer does not move.
    Adpcm_DecodeContinue(&out, &state, count, &shortfall);
    // A cut-short decode still returns AdpcmOk; this count is how the caller learns of it.
    if (frames)
        *frames = count;
    return AdpcmOk;
}

// Takes no data size, so the caller must make sure the codes for the header's frame count are
// there. The state points into data, which must outlive the decoding.
int Adpcm_DecodeBegin(const std::uint8_t* data, AdpcmDecodeState* state)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    if (!data)
        return AdpcmNullAdpcm;
    if (!state)
        return AdpcmNullState;
    if (int error = CheckHeader(data))
        return error;
    HeaderFields fields = ReadFields(data);
    *state = AdpcmDecodeState{};
    state->stereo = fields.flags & 1;
    state->codes = data + AdpcmHeaderSize;
    state->rate = fields.rate;
    state->totalFrames = fields.frames;
    state->framesLeft = fields.frames;
    state->left.predictor = fields.left;
    state->right.predictor = fields.right;
    return AdpcmOk;
}

// Decodes the next frames and moves *pcm past them, so repeated calls can fill one buffer in
// pieces. Asking for 100 frames with 30 left writes 30 and reports a shortfall of 70.
int Adpcm_DecodeContinue(std::int16_t** pcm, AdpcmDecodeState* state, std::uint32_t frames, std::uint32_t* shortfall)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    if (!pcm || !*pcm)
        return AdpcmZeroPcmSize;
    if (!state)
        return AdpcmNullAdpcm;
    const std::uint32_t count = std::min(frames, state->framesLeft);
    if (shortfall)
        *shortfall = frames - count;
    state->framesLeft -= count;
    std::int16_t* out = *pcm;
    const std::uint8_t* codes = state->codes;
    if (state->stereo) {
        // One byte a frame: both channels in one pass.
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t byte = codes[i];
            out[2 * i] = DecodeCode(state->left, byte >> 4);
            out[2 * i + 1] = DecodeCode(state->right, byte & 15);
        }
        codes += count;
        out += 2 * count;
    } else {
        // A mono call may stop in mid-byte. After 3 frames, codes is already past the second byte,
        // and its unused low half waits in pending for the next call.
        int phase = state->phase;
        std::uint8_t pending = state->pending;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (phase == 0) {
                pending = *codes++;
                out[i] = DecodeCode(state->left, pending >> 4);
            } else {
                out[i] = DecodeCode(state->left, pending & 15);
            }
            phase ^= 1;
        }
        state->phase = phase;
        state->pending = pending;
        out += count;
    }
    state->codes = codes;
    *pcm = out;
    return AdpcmOk;
}

int Adpcm_GetErrorText(int code, char* out, std::size_t size)
{
    if (!Initialised())
        return AdpcmNotInitialised;
    // Codes outside the table are refused before it is indexed, and out is left untouched.
    if (code < 0 || code > 16)
        return AdpcmUnknownCode;
    if (!out || size == 0)
        return AdpcmNullText;
    // A text too long for size is cut and still ends with a zero.
    std::snprintf(out, size, "Adpcm Error : %s", ErrorTexts[code]);
    return AdpcmOk;
}
