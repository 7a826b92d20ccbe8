#pragma once

// Writes ".qmv" movies in memory: the header (with our signature in bytes 0 to 3), frames of
// chunks, and the end marker; with the sound split as the player reads it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// "QMVw": the file came from this writer.
constexpr std::uint8_t QmvWriterSignature[4] = {'Q', 'M', 'V', 'w'};

struct QmvWriterChunk {
    std::string tag; // two characters
    std::uint8_t stream = 0;
    std::vector<std::uint8_t> data;
    // Write the size rounded up to 4 with the padding count in byte 7, instead of the exact size.
    bool paddedSize = false;
};

struct QmvWriterHeader {
    // 0: JPEG frames decode to blue, green, red, the order the movie objects present.
    std::uint8_t rgbOrder = 0;
    std::uint8_t trackCount = 1;
    bool audio = false;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // In units of 5 ms: 8 gives 25 frames per second.
    std::uint16_t period = 8;
};

class QmvWriter {
public:
    explicit QmvWriter(const QmvWriterHeader& header) : m_header(header) {}

    void AddFrame(const std::vector<QmvWriterChunk>& chunks);
    std::size_t FrameCount() const { return m_frames.size(); }
    // The header with the frame count, the frames, then a zero frame size unless left out.
    std::vector<std::uint8_t> Finish(bool endMarker = true) const;

private:
    QmvWriterHeader m_header;
    std::vector<std::vector<std::uint8_t>> m_frames;
};

// One chunk: its size field, tag, stream, padding byte, data and the zeros up to 4 bytes.
void AppendQmvChunk(std::vector<std::uint8_t>& out, const QmvWriterChunk& chunk);

// The "AA" chunk data of each of frameCount frames for 16-bit PCM (interleaved, left first):
// frame 0 holds the ".apc" header and the first 32 frames of sound, frame k the sound of frame
// k + 31. The sound is cut or padded with silence to fit; the codec must be initialised.
// Empty when the rate does not give a whole ADPCM byte count a frame.
std::vector<std::vector<std::uint8_t>> SplitQmvAdpcm(std::span<const std::int16_t> samples, std::uint32_t rate,
                                                     bool stereo, std::uint32_t frameCount, float framesPerSecond);

// The "OG" chunk data of each of frameCount frames for an Ogg Vorbis file: whole pages, the
// first chunk holding the headers and the pages of the first 32 frames of sound, each later
// chunk the pages that end within its frame (possibly none). Empty for a file that is not Ogg.
std::vector<std::vector<std::uint8_t>> SplitQmvVorbis(std::span<const std::uint8_t> ogg, std::uint32_t rate,
                                                      std::uint32_t frameCount, float framesPerSecond);
