/*
 * Packs tagged chunks into size-prefixed frames and joins the frames behind a header. AddFrame
 * serialises its chunks at once and stores the bytes; Finish fills in the header last, when the
 * frame count is known. The two split functions stand apart from the writer: they cut a soundtrack
 * into one piece for each picture, for the caller to pass on as chunk data. Both send sound
 * QmvSoundLead pictures ahead, so the first piece is the largest share of a steady stream.
 */
#include "qmvpack/QmvWriter.h"

#include "base/ByteReader.h"
#include "sound/Adpcm.h"
#include "sound/movie/QmvFormat.h"

#include <algorithm>

namespace {

// Overwrites two existing bytes, low byte first, so out must already reach past at + 1; 640 is
// stored as 80 02.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

} // namespace

void AppendQmvChunk(std::vector<std::uint8_t>& out, const QmvWriterChunk& chunk)
{
    auto exact = static_cast<std::uint32_t>(QmvChunkHeaderSize + chunk.data.size());
    // With the 8 header bytes pushed below, 5 data bytes make exact 13, rounded 16 and padding 3.
    // The padding count and zeros are written in either form; paddedSize only changes the size
    // field.
    std::uint32_t rounded = (exact + 3) & ~3u;
    std::uint8_t padding = static_cast<std::uint8_t>(rounded - exact);
    AppendU32(out, chunk.paddedSize ? rounded : exact);
    out.push_back(static_cast<std::uint8_t>(chunk.tag.size() > 0 ? chunk.tag[0] : ' '));
    out.push_back(static_cast<std::uint8_t>(chunk.tag.size() > 1 ? chunk.tag[1] : ' '));
    out.push_back(chunk.stream);
    out.push_back(padding);
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    out.insert(out.end(), padding, 0);
}

void QmvWriter::AddFrame(const std::vector<QmvWriterChunk>& chunks)
{
    // The first four bytes are held for the frame size, which is known only after the chunks are
    // appended and includes these four.
    std::vector<std::uint8_t> frame(4, 0);
    for (const QmvWriterChunk& chunk : chunks)
        AppendQmvChunk(frame, chunk);
    auto size = static_cast<std::uint32_t>(frame.size());
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<std::uint8_t>(size >> (8 * i));
    m_frames.push_back(std::move(frame));
}

std::vector<std::uint8_t> QmvWriter::Finish(bool endMarker) const
{
    std::vector<std::uint8_t> out(QmvHeaderSize, 0);
    std::copy(std::begin(QmvWriterSignature), std::end(QmvWriterSignature), out.begin());
    out[4] = m_header.rgbOrder;
    out[5] = m_header.trackCount;
    out[6] = m_header.audio ? 1 : 0;
    PutU16(out, 8, m_header.width);
    PutU16(out, 10, m_header.height);
    PutU16(out, 16, static_cast<std::uint16_t>(m_frames.size()));
    PutU16(out, 24, m_header.period);
    for (const auto& frame : m_frames)
        out.insert(out.end(), frame.begin(), frame.end());
    // Zero cannot be mistaken for a frame, since a frame's size is at least 4.
    if (endMarker)
        AppendU32(out, 0);
    return out;
}

std::vector<std::vector<std::uint8_t>> SplitQmvAdpcm(std::span<const std::int16_t> samples, std::uint32_t rate,
                                                     bool stereo, std::uint32_t frameCount, float framesPerSecond)
{
    const std::uint32_t channels = stereo ? 2 : 1;
    // The fraction is dropped: 22050 Hz at 25 pictures per second gives 882 sound frames, which is
    // 882 bytes in stereo or 441 in mono.
    const auto framesPerPicture = static_cast<std::uint32_t>(static_cast<float>(rate) / framesPerSecond);
    // A byte holds the two codes of one stereo frame, or two mono frames.
    const std::uint32_t bytesPerFrame = stereo ? framesPerPicture : framesPerPicture / 2;
    if (frameCount == 0 || bytesPerFrame == 0)
        return {};
    // Counted back from whole bytes, so an odd mono count loses a sample: 735 gives 367 bytes and
    // 734 samples. With a lead of 32, 100 pictures need the sound of 131.
    const std::uint32_t soundFrames = (frameCount + QmvSoundLead - 1) * bytesPerFrame * (stereo ? 1 : 2);
    std::vector<std::int16_t> pcm(std::size_t{soundFrames} * channels, 0);
    std::copy_n(samples.begin(), std::min(samples.size(), pcm.size()), pcm.begin());
    const auto pcmBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::uint32_t encodedSize = 0;
    if (Adpcm_GetEncodedSize(pcmBytes, &encodedSize, stereo) != AdpcmOk)
        return {};
    std::vector<std::uint8_t> apc(encodedSize);
    // Everything is encoded in one go and cut afterwards, so the ADPCM state runs on across the
    // cuts.
    if (Adpcm_Encode(pcm.data(), pcmBytes, apc.data(), encodedSize, rate, stereo) != AdpcmOk)
        return {};
    std::vector<std::vector<std::uint8_t>> chunks;
    const std::size_t first = AdpcmHeaderSize + std::size_t{QmvSoundLead} * bytesPerFrame;
    chunks.emplace_back(apc.begin(), apc.begin() + static_cast<std::ptrdiff_t>(first));
    for (std::uint32_t frame = 1; frame < frameCount; ++frame) {
        // Frame 1 starts right behind the first piece, and the last frame ends at the sound of
        // picture frameCount + QmvSoundLead - 1.
        auto at = apc.begin() + static_cast<std::ptrdiff_t>(first + std::size_t{frame - 1} * bytesPerFrame);
        chunks.emplace_back(at, at + bytesPerFrame);
    }
    return chunks;
}

std::vector<std::vector<std::uint8_t>> SplitQmvVorbis(std::span<const std::uint8_t> ogg, std::uint32_t rate,
                                                      std::uint32_t frameCount, float framesPerSecond)
{
    const double samplesPerFrame = static_cast<double>(rate) / framesPerSecond;
    std::vector<std::vector<std::uint8_t>> chunks(frameCount);
    if (frameCount == 0)
        return {};
    std::size_t at = 0;
    std::uint32_t last = 0;
    while (at < ogg.size()) {
        ByteReader page(ogg.subspan(at));
        std::span<const std::uint8_t> capture = page.Bytes(4);
        page.Bytes(2);
        std::uint64_t granule = page.U64();
        // Passes over the serial number, sequence number and checksum; with the segment count the
        // fixed page header comes to 27 bytes.
        page.Bytes(12);
        std::uint8_t segments = page.U8();
        std::span<const std::uint8_t> table = page.Bytes(segments);
        if (page.Failed() || capture[0] != 'O' || capture[1] != 'g' || capture[2] != 'g' || capture[3] != 'S')
            return {};
        // The lacing values add up to the page body: two segments of 255 and 45 give 300, and a
        // page of 27 + 2 + 300 = 329 bytes.
        std::size_t body = 0;
        for (std::uint8_t lace : table)
            body += lace;
        std::size_t size = 27 + segments + body;
        if (size > ogg.size() - at)
            return {};
        // Header pages carry granule 0 and go with the first 32 frames; a page that ends no
        // packet (granule all ones) stays with the one before.
        std::uint32_t frame = last;
        if (granule != ~std::uint64_t{0}) {
            double sampleFrame = static_cast<double>(granule) / samplesPerFrame;
            // At 44100 Hz and 25 pictures per second a picture lasts 1764 samples. Granule 88200
            // is picture 50, which with a lead of 32 goes to chunk 19.
            frame = sampleFrame < QmvSoundLead ? 0 : static_cast<std::uint32_t>(sampleFrame) - QmvSoundLead + 1;
            // Pages must stay in file order, so a chunk number cannot fall below the last one;
            // sound beyond the final picture goes into the final chunk.
            frame = std::clamp(frame, last, frameCount - 1);
        }
        last = frame;
        chunks[frame].insert(chunks[frame].end(), ogg.begin() + static_cast<std::ptrdiff_t>(at),
                             ogg.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return chunks;
}
