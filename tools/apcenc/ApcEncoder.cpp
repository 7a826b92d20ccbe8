/*
 * Reads and writes 16 bit PCM wave files and encodes samples as ADPCM. ReadPcmWave fills a PcmWave
 * with channels, rate and samples, and WritePcmWave turns such a record back into a file.
 * EncodeApc takes the bare samples and leaves the header and codes to the sound code's encoder.
 * The functions share no state, and failure shows in the result: false from the reader, an empty
 * vector from the encoder.
 */
#include "apcenc/ApcEncoder.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "sound/Adpcm.h"

#include <cstring>
#include <limits>

namespace {

constexpr std::uint16_t FormatPcm = 1;

} // namespace

bool ReadPcmWave(std::span<const std::uint8_t> file, PcmWave& wave)
{
    ByteReader reader(file);
    if (reader.Text(4) != "RIFF")
        return false;
    reader.U32();
    if (reader.Text(4) != "WAVE" || reader.Failed())
        return false;
    bool haveFormat = false;
    while (reader.Left() >= 8) {
        std::string id = reader.Text(4);
        std::uint32_t size = reader.U32();
        // Checked before the chunk is cut out, so a size that runs past the end of the file fails
        // the read.
        if (size > reader.Left())
            return false;
        ByteReader chunk(reader.Bytes(size));
        // Chunks are padded to an even size.
        if (size % 2 != 0 && reader.Left() > 0)
            reader.Skip(1);
        if (id == "fmt ") {
            if (chunk.U16() != FormatPcm)
                return false;
            wave.channels = chunk.U16();
            wave.rate = chunk.U32();
            chunk.Skip(6);
            std::uint16_t bits = chunk.U16();
            if (chunk.Failed() || bits != 16 || (wave.channels != 1 && wave.channels != 2))
                return false;
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            // An odd last byte is dropped: 5 bytes give 2 samples. Chunks after the samples are
            // not read.
            wave.samples.resize(size / 2);
            return chunk.Copy(wave.samples.data(), wave.samples.size() * 2);
        }
    }
    return false;
}

std::vector<std::uint8_t> WritePcmWave(const PcmWave& wave)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(wave.samples.size() * 2);
    const std::uint16_t align = static_cast<std::uint16_t>(2 * wave.channels);
    std::vector<std::uint8_t> out;
    ByteWriter writer(out);
    writer.Bytes(std::span(reinterpret_cast<const std::uint8_t*>("RIFF"), 4));
    // Counts what follows the size field: WAVE, two chunk headers, the format and the samples. 10
    // samples make 36 + 20 = 56, in a file of 64 bytes.
    writer.U32(4 + 8 + 16 + 8 + dataBytes);
    writer.Bytes(std::span(reinterpret_cast<const std::uint8_t*>("WAVEfmt "), 8));
    writer.U32(16);
    writer.U16(FormatPcm);
    writer.U16(wave.channels);
    writer.U32(wave.rate);
    writer.U32(wave.rate * align);
    writer.U16(align);
    writer.U16(16);
    writer.Bytes(std::span(reinterpret_cast<const std::uint8_t*>("data"), 4));
    writer.U32(dataBytes);
    for (std::int16_t sample : wave.samples)
        writer.I16(sample);
    return out;
}

std::vector<std::uint8_t> EncodeApc(std::span<const std::int16_t> samples, std::uint32_t rate, bool stereo)
{
    // The byte count has to fit 32 bits, or the cast below would cut it.
    if (samples.size() > std::numeric_limits<std::uint32_t>::max() / 2)
        return {};
    const auto pcmBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::uint32_t size = 0;
    if (Adpcm_GetEncodedSize(pcmBytes, &size, stereo) != AdpcmOk)
        return {};
    std::vector<std::uint8_t> out(size);
    if (Adpcm_Encode(samples.data(), pcmBytes, out.data(), size, rate, stereo) != AdpcmOk)
        return {};
    // The spare byte the encoder's buffer keeps is not part of the file.
    const std::size_t codeBytes = stereo ? samples.size() / 2 : (samples.size() + 1) / 2;
    // Two samples share a byte: 10 stereo samples give 5 bytes, and 5 mono samples give 3, rounded
    // up.
    out.resize(AdpcmHeaderSize + codeBytes);
    return out;
}
