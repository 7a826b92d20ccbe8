/*
 * Reads the movie container: its fixed header, the chunks inside a frame, and the sizes of the
 * sound that belongs to each picture. WalkQmvChunks checks and steps through the chunks, and the
 * find functions are searches built on it, from a single tag up to the choice between ADPCM and
 * Vorbis. Chunks found point into the caller's bytes, which must outlive them.
 */
#include "sound/movie/QmvFormat.h"

#include "base/ByteReader.h"
#include "sound/Adpcm.h"

#include <cmath>

bool ReadQmvHeader(std::span<const std::uint8_t> bytes, QmvHeader& header)
{
    if (bytes.size() < QmvHeaderSize)
        return false;
    ByteReader reader(bytes.first(QmvHeaderSize));
    // The skipped bytes keep the later fields in place: width at offset 8, frame count at 16,
    // period at 24. These first four are passed over without being compared.
    reader.Bytes(4);
    header.rgbOrder = reader.U8();
    std::uint8_t tracks = reader.U8();
    header.trackCount = tracks == 0 ? 1 : tracks;
    header.audio = reader.U8() != 0;
    reader.Bytes(1);
    header.width = reader.U16();
    header.height = reader.U16();
    reader.Bytes(4);
    header.frameCount = reader.U16();
    reader.Bytes(6);
    header.period = reader.U16();
    return !reader.Failed();
}

// Only the low 24 bits are the size: 0x01000200 gives 512.
std::uint32_t QmvFrameSize(std::uint32_t field) { return field & 0xFFFFFFu; }

bool WalkQmvChunks(std::span<const std::uint8_t> area, const std::function<bool(const QmvChunk&)>& visit)
{
    std::size_t at = 0;
    while (area.size() - at >= QmvChunkHeaderSize) {
        ByteReader reader(area.subspan(at));
        std::uint32_t size = reader.U32();
        // The size counts the chunk's own header. A smaller one would make the length below wrap,
        // and a size of 0 would keep the walk on the spot.
        if (size < QmvChunkHeaderSize)
            return false;
        // Chunks start at multiples of four, so a size of 13 takes up 16 bytes. In 64 bits a size
        // near the 32-bit limit cannot round over to 0.
        std::uint64_t extent = (std::uint64_t{size} + 3) & ~std::uint64_t{3};
        if (extent > area.size() - at)
            return false;
        QmvChunk chunk;
        chunk.header = area.data() + at + 4;
        chunk.tag[0] = static_cast<char>(reader.U8());
        chunk.tag[1] = static_cast<char>(reader.U8());
        chunk.stream = reader.U8();
        // Only a size divisible by four carries a padding count: size 24 with a count of 3 ends
        // the data 3 bytes before the chunk. For other sizes the byte is not used, as the size
        // itself already ends at the data.
        std::uint32_t padding = size % 4 == 0 ? reader.U8() & 3u : 0;
        std::uint32_t length = size - QmvChunkHeaderSize;
        if (padding > length)
            return false;
        chunk.data = area.subspan(at + QmvChunkHeaderSize, length - padding);
        // A visitor that stops early gets true, though the chunks after it have not been checked.
        if (!visit(chunk))
            return true;
        at += static_cast<std::size_t>(extent);
    }
    // Fewer than a chunk header's bytes left over: a cut frame.
    return at == area.size();
}

bool FindQmvChunk(std::span<const std::uint8_t> area, const char* tag, std::uint8_t stream, QmvChunk& found)
{
    bool hit = false;
    // The walk's own result is dropped, so a chunk ahead of a damaged place still counts as found.
    // Without a hit, found stays as it was.
    WalkQmvChunks(area, [&](const QmvChunk& chunk) {
        if (!chunk.Is(tag) || chunk.stream != stream)
            return true;
        found = chunk;
        hit = true;
        return false;
    });
    return hit;
}

bool FindQmvAdpcmChunk(std::span<const std::uint8_t> area, std::uint8_t stream, QmvChunk& found)
{
    // The stream's own chunk comes first, then the one of stream 0, then "BB"; each further search
    // runs only when the one before found nothing.
    return FindQmvChunk(area, "AA", stream, found) || FindQmvChunk(area, "AA", 0, found) ||
           FindQmvChunk(area, "BB", 0, found);
}

QmvAudioKind FindQmvSoundChunk(std::span<const std::uint8_t> area, std::uint8_t stream, QmvChunk& found)
{
    // ADPCM wins even when only stream 0 has it, whereas Vorbis must match the stream asked for.
    if (FindQmvAdpcmChunk(area, stream, found))
        return QmvAudioKind::Adpcm;
    if (FindQmvChunk(area, "OG", stream, found))
        return QmvAudioKind::Vorbis;
    return QmvAudioKind::None;
}

bool QmvAdpcmGeometry(std::size_t firstChunkLength, std::uint32_t frameCount, QmvAdpcmLayout& layout)
{
    if (firstChunkLength < AdpcmHeaderSize + QmvSoundLead)
        return false;
    // The first chunk holds the sound of QmvSoundLead frames after one header. The test above
    // makes this at least 1, and a remainder of the division is dropped.
    layout.adpcmBytesPerFrame = static_cast<std::uint32_t>((firstChunkLength - AdpcmHeaderSize) / QmvSoundLead);
    layout.pcmBytesPerFrame = 4 * layout.adpcmBytesPerFrame;
    layout.totalPcmBytes = (std::uint64_t{frameCount} + QmvSoundLead) * layout.pcmBytesPerFrame;
    return true;
}

bool QmvVorbisPcmBytesPerFrame(std::uint32_t sampleRate, std::uint32_t channels, float framesPerSecond,
                               std::uint32_t& bytes)
{
    // Only whole samples count: 44100 at 29.97 frames per second gives 1471, which in 16-bit
    // stereo makes 5884 bytes.
    const double samples = std::trunc(static_cast<double>(static_cast<float>(sampleRate) / framesPerSecond));
    const double exact = samples * channels * 2;
    // Written as a negation so that NaN, from a rate and a frame rate both 0, is refused along
    // with infinity.
    if (!(exact <= QmvMaxPcmBytesPerFrame))
        return false;
    bytes = static_cast<std::uint32_t>(exact);
    return true;
}
