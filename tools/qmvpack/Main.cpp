// qmvpack <movie.qmv> <frames folder> <frames per second> jpeg|xvid [<sound.wav> [adpcm|vorbis]]
// Writes a ".qmv" movie of the folder's pictures in name order, as JPEG frames (JPEG as they
// are; TGA, raw true colour, encoded to JPEG) or as MPEG-4 frames encoded with xvidcore, with
// the WAV's sound (16-bit PCM) as ADPCM chunks or as one Ogg Vorbis stream in pieces.
#include "apcenc/ApcEncoder.h"
#include "apcenc/VorbisWriter.h"
#include "base/ByteReader.h"
#include "platform/ijl/Ijl.h"
#include "pictures/JpegWriter.h"
#include "qmvpack/QmvWriter.h"
#include "qmvpack/XvidEncoder.h"
#include "sound/Adpcm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A file that cannot be opened comes back as no bytes, without an error of its own; for a picture,
// JpegSize then returns false.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The width and height of a baseline or progressive JPEG's frame header; false when none.
bool JpegSize(const std::vector<std::uint8_t>& jpeg, std::uint16_t& width, std::uint16_t& height)
{
    // The walk starts after the two-byte start marker. The furthest byte read below is at + 8,
    // which the loop condition keeps inside the data.
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        if (jpeg[at] != 0xFF)
            return false;
        const std::uint8_t marker = jpeg[at + 1];
        // Big-endian, and it counts its own two bytes but not the marker's. A segment at 2 with
        // length 16 therefore puts the next one at 2 + 2 + 16 = 20.
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            // Byte 4 is the sample precision, then height comes before width: FF C0 00 11 08 01 E0
            // 02 80 means 480 high and 640 wide.
            height = static_cast<std::uint16_t>(jpeg[at + 5] << 8 | jpeg[at + 6]);
            width = static_cast<std::uint16_t>(jpeg[at + 7] << 8 | jpeg[at + 8]);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

struct Picture {
    std::vector<std::uint8_t> rgb;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// An uncompressed true-colour TGA (24 or 32 bits) as red, green, blue; false for any other.
bool ReadTga(const std::vector<std::uint8_t>& tga, Picture& picture)
{
    ByteReader reader(tga);
    const std::uint8_t idLength = reader.U8();
    const std::uint8_t mapType = reader.U8();
    const std::uint8_t imageType = reader.U8();
    // Skips the colour-map description (5 bytes) and the picture's origin (4 bytes).
    reader.Bytes(9);
    const std::uint16_t width = reader.U16();
    const std::uint16_t height = reader.U16();
    const std::uint8_t depth = reader.U8();
    const std::uint8_t descriptor = reader.U8();
    // The image ID lies between the 18-byte header and the pixels, so it must be skipped before
    // Left is compared with the pixel size.
    reader.Bytes(idLength);
    const std::size_t bytesPerPixel = depth / 8;
    if (reader.Failed() || mapType != 0 || imageType != 2 || (depth != 24 && depth != 32) || width == 0 ||
        height == 0 || reader.Left() < std::size_t{width} * height * bytesPerPixel)
        return false;
    std::span<const std::uint8_t> pixels = reader.Bytes(std::size_t{width} * height * bytesPerPixel);
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    const bool topFirst = (descriptor & 0x20) != 0;
    for (std::size_t y = 0; y < height; ++y) {
        // Output rows run from the top. In a bottom-first file of 3 rows, output row 0 comes from
        // stored row 2.
        const std::size_t row = topFirst ? y : height - 1 - y;
        for (std::size_t x = 0; x < width; ++x) {
            // Stored as blue, green, red; the fourth byte of a 32-bit pixel is stepped over, so
            // alpha is dropped.
            const std::uint8_t* bgr = &pixels[(row * width + x) * bytesPerPixel];
            std::uint8_t* out = &rgb[(y * width + x) * 3];
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        }
    }
    picture = {std::move(rgb), width, height};
    return true;
}

// A JPEG decoded through our JPEG layer as red, green, blue; false when it cannot be read.
bool ReadJpeg(const std::vector<std::uint8_t>& jpeg, Picture& picture)
{
    // Reads in two passes: the first gets only the size, which determines the buffer the second
    // decodes into. Once ijlInit has succeeded, ijlFree runs whether or not the reads do.
    JPEG_CORE_PROPERTIES properties;
    if (ijlInit(&properties) != IJL_OK)
        return false;
    properties.JPGBytes = jpeg.data();
    properties.JPGSizeBytes = static_cast<std::uint32_t>(jpeg.size());
    // Picture keeps its sides in 16 bits, so larger ones are refused before the casts.
    bool read = ijlRead(&properties, IJL_JBUFF_READPARAMS) == IJL_OK && properties.JPGWidth > 0 &&
                properties.JPGHeight > 0 && properties.JPGWidth <= 0xFFFF && properties.JPGHeight <= 0xFFFF;
    if (read) {
        picture.width = static_cast<std::uint16_t>(properties.JPGWidth);
        picture.height = static_cast<std::uint16_t>(properties.JPGHeight);
        picture.rgb.assign(std::size_t{picture.width} * picture.height * 3, 0);
        properties.DIBBytes = picture.rgb.data();
        properties.DIBWidth = picture.width;
        properties.DIBHeight = picture.height;
        properties.DIBChannels = 3;
        properties.DIBColor = IJL_RGB;
        read = ijlRead(&properties, IJL_JBUFF_READWHOLEIMAGE) == IJL_OK;
    }
    ijlFree(&properties);
    return read;
}

// Returns the exit code 1, so that main can report and leave in one statement; wrong usage gives 2
// instead.
int Fail(const char* message, const std::string& detail)
{
    std::fprintf(stderr, "qmvpack: %s %s\n", message, detail.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // With too few arguments kind stays empty and ends in the usage text, so argv[1] to argv[4]
    // exist from here on.
    const std::string kind = argc >= 5 ? argv[4] : "";
    if (kind != "jpeg" && kind != "xvid") {
        std::fprintf(stderr, "usage: qmvpack <movie.qmv> <frames folder> <frames per second> jpeg|xvid [<sound.wav> "
                             "[adpcm|vorbis]]\n");
        return 2;
    }
    const float fps = std::stof(argv[3]);
    // Written as a negated range so that a NaN is refused too. The upper limit, 200, gives a
    // period of one 5 ms unit.
    if (!(fps > 0.0f && fps <= 200.0f))
        return Fail("bad frame rate", argv[3]);
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(argv[2])) {
        std::string extension = entry.path().extension().string();
        if (extension == ".jpg" || extension == ".jpeg" || extension == ".tga")
            pictures.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting fixes the frame order. Names compare as text:
    // frame10 comes before frame2 unless the numbers are zero-padded.
    std::sort(pictures.begin(), pictures.end());
    if (pictures.empty())
        return Fail("no TGA or JPEG pictures in", argv[2]);

    QmvWriterHeader header;
    // Rounded to whole 5 ms units: 30 frames per second gives 6.67, stored as 7.
    header.period = static_cast<std::uint16_t>(std::lround(200.0f / fps));
    const auto frameCount = static_cast<std::uint32_t>(pictures.size());
    std::vector<std::vector<std::uint8_t>> sound;
    std::string soundTag = "AA";
    if (argc > 5) {
        PcmWave wave;
        if (!ReadPcmWave(ReadAll(argv[5]), wave))
            return Fail("not a 16-bit PCM WAV:", argv[5]);
        const bool vorbis = argc > 6 && std::string(argv[6]) == "vorbis";
        // The sound is split at the rate the rounded period really plays, 200 / 7 = 28.57 for a
        // requested 30; using fps here would let sound and pictures drift apart.
        const float movieFps = 200.0f / header.period;
        if (vorbis) {
            soundTag = "OG";
            sound =
                SplitQmvVorbis(EncodeVorbis(wave.samples, wave.channels, wave.rate), wave.rate, frameCount, movieFps);
        } else {
            // The codec must be initialised before SplitQmvAdpcm encodes with it.
            Adpcm_Init(AdpcmLibraryVersion);
            sound = SplitQmvAdpcm(wave.samples, wave.rate, wave.channels == 2, frameCount, movieFps);
        }
        if (sound.empty())
            return Fail("cannot split the sound of", argv[5]);
        header.audio = true;
    }
    QmvXvidEncoder encoder;
    std::vector<std::vector<std::uint8_t>> frames;
    for (const auto& path : pictures) {
        std::vector<std::uint8_t> bytes = ReadAll(path);
        Picture picture;
        const bool tga = path.extension() == ".tga";
        // For a JPEG only the size is read at this point; its pixels are decoded further down, and
        // only for xvid.
        if (tga ? !ReadTga(bytes, picture) : !JpegSize(bytes, picture.width, picture.height))
            return Fail("not a JPEG or raw true-colour TGA picture:", path.string());
        // The first picture sets the movie's size, and zero width means none has done so yet. The
        // encoder is created here because it needs that size.
        if (header.width == 0) {
            header.width = picture.width;
            header.height = picture.height;
            if (kind == "xvid" && !encoder.Create(header.width, header.height, static_cast<int>(std::lround(fps))))
                return Fail("xvidcore cannot encode pictures of the size of", path.string());
        }
        if (picture.width != header.width || picture.height != header.height)
            return Fail("a picture of another size:", path.string());
        if (kind == "jpeg") {
            frames.push_back(tga ? EncodeJpeg(picture.rgb, picture.width, picture.height, 3) : bytes);
            continue;
        }
        if (!tga && !ReadJpeg(bytes, picture))
            return Fail("cannot decode", path.string());
        // The encoder carries state from one picture to the next, so the pictures must be passed
        // in movie order.
        frames.push_back(encoder.Encode(picture.rgb));
        if (frames.back().empty())
            return Fail("xvidcore cannot encode", path.string());
    }
    const char* pictureTag = kind == "jpeg" ? "JP" : "XV";
    QmvWriter writer(header);
    for (std::uint32_t frame = 0; frame < frameCount; ++frame) {
        // A successful split has one entry for each frame, so the frame number indexes sound as
        // well. The Vorbis split can leave entries empty, and those add no chunk.
        std::vector<QmvWriterChunk> chunks{{pictureTag, 0, frames[frame], false}};
        if (!sound.empty() && !sound[frame].empty())
            chunks.push_back({soundTag, 0, sound[frame], false});
        writer.AddFrame(chunks);
    }
    std::vector<std::uint8_t> file = writer.Finish();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out)
        return Fail("cannot write", argv[1]);
    return 0;
}
