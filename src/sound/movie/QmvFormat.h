#pragma once

// The ".qmv" movie container: a 64-byte header, then frames back to back, each a 4-byte size
// (low 24 bits, itself included) and tagged chunks on 4-byte boundaries. Readers over byte
// spans that never look past what they are given.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

constexpr std::size_t QmvHeaderSize = 64;
// Sound runs this many frames ahead of the picture: frame 0's sound chunk holds them.
constexpr std::uint32_t QmvSoundLead = 32;
// Larger sides are refused: no movie of the game comes near, and the work buffers stay small.
constexpr std::uint32_t QmvMaxSide = 8192;
constexpr std::uint32_t QmvChunkHeaderSize = 8;

// The header fields the player reads; every other byte is ignored.
struct QmvHeader {
    // Non-zero: JPEG frames decode to red-green-blue, else blue-green-red.
    std::uint8_t rgbOrder = 0;
    // 0 in the file is read as 1.
    std::uint8_t trackCount = 1;
    bool audio = false;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t frameCount = 0;
    // In units of 5 ms; 0 means 15 frames per second.
    std::uint16_t period = 0;

    float FramesPerSecond() const { return period == 0 ? 15.0f : 200.0f / static_cast<float>(period); }
};

// False when fewer than 64 bytes are given.
bool ReadQmvHeader(std::span<const std::uint8_t> bytes, QmvHeader& header);
// The frame size of a frame's first 4 bytes: the high byte is ignored.
std::uint32_t QmvFrameSize(std::uint32_t field);

struct QmvChunk {
    char tag[2] = {0, 0};
    std::uint8_t stream = 0;
    // The tag, stream and padding bytes, as the data callback hands them on.
    const std::uint8_t* header = nullptr;
    std::span<const std::uint8_t> data;

    bool Is(const char* name) const { return tag[0] == name[0] && tag[1] == name[1]; }
};

// Calls visit for each chunk of a frame's chunk area in order, until it answers false. False
// when the area is malformed: a chunk size below 8, a padding longer than the data, or a
// chunk passing the end of the area; the chunks before it have been visited.
bool WalkQmvChunks(std::span<const std::uint8_t> area, const std::function<bool(const QmvChunk&)>& visit);
// The first chunk with that tag and stream number; false when none (or the walk fails first).
bool FindQmvChunk(std::span<const std::uint8_t> area, const char* tag, std::uint8_t stream, QmvChunk& found);

enum class QmvAudioKind { None, Adpcm, Vorbis };

// The sound chunk of a frame for stream s, in the order: "AA" of s, "AA" of 0, "BB" of 0,
// then "OG" of s.
QmvAudioKind FindQmvSoundChunk(std::span<const std::uint8_t> area, std::uint8_t stream, QmvChunk& found);
// The ADPCM choices alone, for the frames after the first of an ADPCM movie.
bool FindQmvAdpcmChunk(std::span<const std::uint8_t> area, std::uint8_t stream, QmvChunk& found);

// The sound geometry that frame 0's ADPCM chunk sets: it carries the ".apc" header and 32
// frames of codes.
struct QmvAdpcmLayout {
    std::uint32_t adpcmBytesPerFrame = 0;
    std::uint32_t pcmBytesPerFrame = 0;
    std::uint64_t totalPcmBytes = 0;
};
// False for a first chunk shorter than the header and one byte for each of the 32 frames.
bool QmvAdpcmGeometry(std::size_t firstChunkLength, std::uint32_t frameCount, QmvAdpcmLayout& layout);

// The most sound one frame can carry: what the largest first ADPCM chunk that a 24-bit frame
// size holds (less the frame's size field, the chunk's header and the 32-byte ".apc" header)
// gives each of its 32 frames, about 2 MiB (twelve seconds of 44.1 kHz stereo). A
// Vorbis movie asking more of its frame rate and sample rate is no movie, and its 32 buffers
// ahead would take gigabytes.
constexpr std::uint32_t QmvMaxPcmBytesPerFrame = 4 * ((0xFFFFFF - 4 - QmvChunkHeaderSize - 32) / QmvSoundLead);
// A Vorbis movie's PCM bytes per frame: channels x trunc(rate / fps) x 2. False when that
// passes QmvMaxPcmBytesPerFrame, however far (the division alone can pass 32 bits).
bool QmvVorbisPcmBytesPerFrame(std::uint32_t sampleRate, std::uint32_t channels, float framesPerSecond,
                               std::uint32_t& bytes);
