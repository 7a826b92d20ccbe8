#pragma once

// The ".apc" ADPCM codec: a 32-byte header, then one 4-bit IMA ADPCM code per 16-bit sample,
// two codes a byte with the earlier sample in the high nibble (stereo: one byte a frame, the
// left code high, the right code low). Plain functions, independent of the sound library;
// each returns one of the codes below (0 on success) and writes nothing when a check fails.
// Every function but Adpcm_Init answers AdpcmNotInitialised until Adpcm_Init succeeds.

#include <cstddef>
#include <cstdint>

constexpr int AdpcmLibraryVersion = 182;
constexpr std::size_t AdpcmHeaderSize = 32;

// The error codes; Adpcm_GetErrorText gives their texts.
enum AdpcmError : int {
    AdpcmOk = 0,
    AdpcmWrongVersion = 1,
    AdpcmNotInitialised = 2,
    AdpcmOddPcmSize = 3,
    AdpcmZeroPcmSize = 4,
    AdpcmNullPcmSize = 5,
    AdpcmNullPcm = 6,
    AdpcmNullFrequency = 7,
    AdpcmBadAdpcmSize = 8,
    AdpcmNullAdpcmSize = 9,
    AdpcmNullAdpcm = 10,
    AdpcmNullStereo = 11,
    AdpcmNullState = 12,
    AdpcmBadMagic = 13,
    AdpcmBadFileVersion = 14,
    AdpcmUnknownCode = 15,
    AdpcmNullText = 16,
};

// One channel's prediction: the last sample, the step index and the step.
struct AdpcmChannel {
    std::int32_t predictor = 0;
    std::int32_t index = 0;
    std::int32_t step = 7;
};

// An incremental decode, owned by the caller. The caller may point codes at a fresh block
// between calls; the phase and the pending byte carry over.
struct AdpcmDecodeState {
    bool stereo = false;
    const std::uint8_t* codes = nullptr;
    // 1 while the low nibble of pending is the next code.
    int phase = 0;
    std::uint32_t rate = 0;
    std::uint32_t totalFrames = 0;
    std::uint32_t framesLeft = 0;
    AdpcmChannel left;
    AdpcmChannel right;
    std::uint8_t pending = 0;
};

// An incremental encode, owned by the caller.
struct AdpcmEncodeState {
    bool stereo = false;
    std::uint8_t* out = nullptr;
    int phase = 0;
    std::uint32_t rate = 0;
    std::uint32_t framesLeft = 0;
    AdpcmChannel left;
    AdpcmChannel right;
    std::uint8_t assembled = 0;
};

int Adpcm_Init(int libraryVersion);
// out = pcmBytes / 4 + 33: the header, the codes and one spare byte.
int Adpcm_GetEncodedSize(std::uint32_t pcmBytes, std::uint32_t* out, bool stereo);
// outSize must be Adpcm_GetEncodedSize's figure.
int Adpcm_Encode(const std::int16_t* pcm, std::uint32_t pcmBytes, std::uint8_t* out, std::uint32_t outSize,
                 std::uint32_t rate, bool stereo);
// Writes the header at out and primes the state for Adpcm_EncodeContinue.
int Adpcm_EncodeBegin(AdpcmEncodeState* state, const std::int16_t* pcm, std::uint32_t pcmBytes, std::uint8_t* out,
                      std::uint32_t rate, bool stereo);
// Encodes every frame left from pcm, then writes a pending half byte; a further call encodes
// nothing.
int Adpcm_EncodeContinue(AdpcmEncodeState* state, const std::int16_t* pcm);
// Checks the 32 bytes at header and gives the PCM size they decode to (refused with
// AdpcmBadMagic when it does not fit 32 bits), the rate and bit 0 of the flag word.
int Adpcm_ReadHeader(const std::uint8_t* header, std::uint32_t* pcmBytes, std::uint32_t* rate, bool* stereo);
// Decodes the frames that both the dataBytes of .apc data and the outBytes of out hold;
// the header is not checked (Adpcm_ReadHeader does that). frames, when given, receives the
// frames decoded.
int Adpcm_Decode(const std::uint8_t* data, std::size_t dataBytes, std::int16_t* out, std::size_t outBytes,
                 std::uint32_t* frames = nullptr);
// Checks the header at data and primes the state; the codes start at data + 32.
int Adpcm_DecodeBegin(const std::uint8_t* data, AdpcmDecodeState* state);
// Decodes up to frames frames at *pcm, which moves past them; shortfall receives the frames
// asked for beyond those left.
int Adpcm_DecodeContinue(std::int16_t** pcm, AdpcmDecodeState* state, std::uint32_t frames, std::uint32_t* shortfall);
// "Adpcm Error : %s" with the code's text, cut to size bytes with its terminator; the
// longest text needs 72.
int Adpcm_GetErrorText(int code, char* out, std::size_t size);
