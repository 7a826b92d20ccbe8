// The ".qmv" readers over what the writer makes: the header's fields, the chunk walk with its
// two padding forms, the sound chunk choice and the ADPCM geometry, and malformed frames.

#include "MovieFixture.h"

#include "qmvpack/XvidEncoder.h"
#include "sound/movie/QmvFormat.h"

#include <gtest/gtest.h>
#include <xvid.h>

#include <string>

namespace {

// A movie to which no frame is added, so a test of the header varies just the track count and the
// frame period.
std::vector<std::uint8_t> Header(std::uint8_t tracks, std::uint16_t period)
{
    QmvWriterHeader header;
    header.width = 320;
    header.height = 200;
    header.trackCount = tracks;
    header.audio = true;
    header.period = period;
    return QmvWriter(header).Finish(false);
}

// A frame's chunk area of the chunks given.
std::vector<std::uint8_t> Area(const std::vector<QmvWriterChunk>& chunks)
{
    std::vector<std::uint8_t> area;
    for (const QmvWriterChunk& chunk : chunks)
        AppendQmvChunk(area, chunk);
    return area;
}

// The visitor returns true for each chunk, so the walk stops at the end of the area or at the
// first malformed chunk. The chunks visited before that point are still returned, which lets a
// test check both the count and the verdict.
std::vector<QmvChunk> Walk(std::span<const std::uint8_t> area, bool* wellFormed = nullptr)
{
    std::vector<QmvChunk> chunks;
    bool ok = WalkQmvChunks(area, [&](const QmvChunk& chunk) {
        chunks.push_back(chunk);
        return true;
    });
    if (wellFormed)
        *wellFormed = ok;
    return chunks;
}

TEST(QmvFormatTest, HeaderFieldsAndTheFrameRateTable)
{
    struct Case {
        std::uint16_t period;
        float fps;
    };
    // Period 0 stands for the default of 15 frames a second. Otherwise the rate is 200 / period:
    // 200 / 8 = 25 and 200 / 40 = 5.
    for (const Case& c : {Case{0, 15.0f}, Case{8, 25.0f}, Case{40, 5.0f}}) {
        QmvHeader header;
        ASSERT_TRUE(ReadQmvHeader(Header(2, c.period), header));
        EXPECT_FLOAT_EQ(header.FramesPerSecond(), c.fps) << c.period;
        EXPECT_EQ(header.width, 320);
        EXPECT_EQ(header.height, 200);
        EXPECT_EQ(header.trackCount, 2);
        EXPECT_TRUE(header.audio);
    }
    // A track count of 0 in the file reads as one track.
    QmvHeader header;
    ASSERT_TRUE(ReadQmvHeader(Header(0, 8), header));
    EXPECT_EQ(header.trackCount, 1);
    std::vector<std::uint8_t> cut = Header(1, 8);
    // One byte short of the 64-byte header is enough for the read to fail.
    cut.resize(63);
    EXPECT_FALSE(ReadQmvHeader(cut, header));
}

TEST(QmvFormatTest, ChunkExtentsAndBothPaddingForms)
{
    // 13 bytes exactly (data 5, padded to 16), then 16 with the padding count 3 in byte 7.
    std::vector<std::uint8_t> area = Area({{"AB", 0, {1, 2, 3, 4, 5}, false}, {"CD", 7, {6, 7, 8, 9, 10}, true}});
    // Each chunk has 8 bytes of header and 5 of data, 13 in all, and takes 16 so that the next one
    // starts on a multiple of 4.
    ASSERT_EQ(area.size(), 32u);
    EXPECT_EQ(area[0], 13);
    EXPECT_EQ(area[16], 16);
    EXPECT_EQ(area[16 + 7], 3);
    bool wellFormed = false;
    std::vector<QmvChunk> chunks = Walk(area, &wellFormed);
    EXPECT_TRUE(wellFormed);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_TRUE(chunks[0].Is("AB"));
    EXPECT_EQ(chunks[0].data.size(), 5u);
    EXPECT_EQ(chunks[0].data[4], 5);
    EXPECT_TRUE(chunks[1].Is("CD"));
    EXPECT_EQ(chunks[1].stream, 7);
    // Size 16 less the 8 header bytes and the padding count 3 leaves 5 bytes of data.
    EXPECT_EQ(chunks[1].data.size(), 5u);
    EXPECT_EQ(chunks[1].data[0], 6);
    // The data callback's header pointer is the tag.
    EXPECT_EQ(chunks[1].header[0], 'C');
    // A size that is not a multiple of 4 ignores byte 7.
    area[7] = 3;
    // The first chunk's size is 13, so its data stay 13 - 8 = 5 bytes. Applying the 3 just written
    // to byte 7 would leave 2.
    EXPECT_EQ(Walk(area)[0].data.size(), 5u);
    // The low 24 bits are the frame's size; the high byte 0x05 is dropped.
    EXPECT_EQ(QmvFrameSize(0x05000010u), 16u);
}

TEST(QmvFormatTest, MalformedAreasEndTheWalk)
{
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        std::size_t visited;
    };
    // Each case damages the second chunk, which starts at offset 16 and is 8 bytes long with no
    // data, in an area of 24 bytes. Its size is a multiple of 4, so byte 7 counts as padding, and
    // 3 is more than the 0 bytes of data. The first chunk stays whole and is the one visited.
    const Case cases[] = {
        {"size below 8", 16, 7, 1},
        {"size 0 never advances", 16, 0, 1},
        {"padding longer than the data", 16 + 7, 3, 1},
        {"chunk passing the end", 16, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> area = Area({{"AB", 0, {1, 2, 3, 4, 5}, false}, {"CD", 0, {}, false}});
        area[c.at] = c.value;
        // Starts as the opposite of the expected result, so a value that Walk left untouched would
        // fail the check.
        bool wellFormed = true;
        EXPECT_EQ(Walk(area, &wellFormed).size(), c.visited);
        EXPECT_FALSE(wellFormed);
    }
    std::vector<std::uint8_t> cut = Area({{"AB", 0, {1, 2, 3, 4, 5}, false}});
    // The area was 16 bytes, so this lengthens it by four zero bytes: a tail too short for another
    // chunk header.
    cut.resize(20);
    bool wellFormed = true;
    EXPECT_EQ(Walk(cut, &wellFormed).size(), 1u);
    EXPECT_FALSE(wellFormed);
}

TEST(QmvFormatTest, TheSoundChunkOfATrack)
{
    struct Case {
        const char* name;
        std::vector<QmvWriterChunk> chunks;
        std::uint8_t stream;
        QmvAudioKind kind;
        std::uint8_t first; // the first data byte of the chunk found
    };
    // Streams number the tracks backwards: track 0 of 3 is 3 - 1 - 0 = 2. An AA chunk of the
    // wanted stream wins over one of stream 0, which is the fallback. BB of stream 0 still goes
    // before the wanted stream's Ogg, while BB or Ogg of another stream is not taken.
    const Case cases[] = {
        {"track 0 of 3 is stream 2", {{"AA", 0, {10}}, {"AA", 1, {11}}, {"AA", 2, {12}}}, 2, QmvAudioKind::Adpcm, 12},
        {"track 1 of 3 is stream 1", {{"AA", 0, {10}}, {"AA", 1, {11}}, {"AA", 2, {12}}}, 1, QmvAudioKind::Adpcm, 11},
        {"only stream 0 still plays", {{"JP", 0, {1}}, {"AA", 0, {10}}}, 2, QmvAudioKind::Adpcm, 10},
        {"BB of stream 0 after AA", {{"BB", 0, {20}}, {"OG", 2, {30}}}, 2, QmvAudioKind::Adpcm, 20},
        {"Ogg last", {{"OG", 1, {31}}, {"OG", 2, {30}}}, 2, QmvAudioKind::Vorbis, 30},
        {"none", {{"OG", 1, {31}}, {"BB", 1, {21}}}, 2, QmvAudioKind::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> area = Area(c.chunks);
        QmvChunk found;
        ASSERT_EQ(FindQmvSoundChunk(area, c.stream, found), c.kind);
        if (c.kind != QmvAudioKind::None) {
            EXPECT_EQ(found.data[0], c.first);
        }
    }
}

TEST(QmvFormatTest, AdpcmGeometryOfTheFirstChunk)
{
    QmvAdpcmLayout layout;
    // The first chunk is a 32-byte header and 32 frames of sound: 32 * 367 / 32 = 367 bytes a
    // frame. A byte holds two samples of 16 bits once decoded, so 367 * 4 = 1468.
    ASSERT_TRUE(QmvAdpcmGeometry(32 + 32 * 367, 40, layout));
    EXPECT_EQ(layout.adpcmBytesPerFrame, 367u);
    EXPECT_EQ(layout.pcmBytesPerFrame, 1468u);
    EXPECT_EQ(layout.totalPcmBytes, (40u + 32u) * 1468u);
    // 31 bytes over 32 frames round down to 0 a frame, which is refused; one more byte gives 1
    // ADPCM byte and 4 of PCM.
    EXPECT_FALSE(QmvAdpcmGeometry(32 + 31, 40, layout));
    ASSERT_TRUE(QmvAdpcmGeometry(32 + 32, 40, layout));
    EXPECT_EQ(layout.pcmBytesPerFrame, 4u);
}

TEST(QmvFormatTest, VorbisSoundPerFrameAndItsBound)
{
    // The bound is the most that the largest first ADPCM chunk of a frame gives each frame.
    QmvAdpcmLayout largest;
    // The largest 24-bit frame size, less its own 4 bytes and the chunk's 8-byte header. Without
    // the 32 ADPCM header bytes, 16777171 / 32 truncates to 524286, and times 4 that is 2097144.
    ASSERT_TRUE(QmvAdpcmGeometry(0xFFFFFF - 4 - 8, 1, largest));
    EXPECT_EQ(largest.pcmBytesPerFrame, QmvMaxPcmBytesPerFrame);
    EXPECT_EQ(QmvMaxPcmBytesPerFrame, 2097144u);
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint32_t channels;
        float fps;
        bool accepted;
        std::uint32_t bytes;
    };
    // Samples a frame are truncated before channels and sample size multiply them: 22050 / (200 /
    // 3) = 330.75 gives 330 * 2 = 660 bytes. The last case comes to about 7 * 10^11 samples, past
    // 32 bits, so the bound has to be tested before the result is narrowed.
    const Case cases[] = {
        {"22050 Hz mono at 25 fps", 22050, 1, 25.0f, true, 1764},
        {"44100 Hz stereo at 15 fps", 44100, 2, 15.0f, true, 2 * 2940 * 2},
        {"rate over fps truncated", 22050, 1, 200.0f / 3, true, 330 * 2},
        {"exactly the bound", 524286, 2, 1.0f, true, QmvMaxPcmBytesPerFrame},
        {"one sample past it", 524287, 2, 1.0f, false, 0},
        {"period 0xFF0D", 22050, 1, 200.0f / 0xFF0D, false, 0},
        {"the largest rate at 25 fps", 0x80000000u, 2, 25.0f, false, 0},
        {"the largest rate, the longest frame", 0x80000000u, 2, 200.0f / 0xFFFF, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t bytes = 0;
        EXPECT_EQ(QmvVorbisPcmBytesPerFrame(c.rate, c.channels, c.fps, bytes), c.accepted);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(QmvFormatTest, TheWritersSoundSplitsAsThePlayerReadsIt)
{
    Adpcm_Init(AdpcmLibraryVersion);
    // One second of sound lasts 25 of the 40 frames, yet the later chunks are expected at full
    // size.
    std::vector<std::int16_t> samples(22050, 500);
    auto chunks = SplitQmvAdpcm(samples, 22050, false, 40, 25.0f);
    ASSERT_EQ(chunks.size(), 40u);
    // 882 samples a frame: 441 ADPCM bytes; frame 0 holds the header and 32 frames.
    EXPECT_EQ(chunks[0].size(), 32u + 32u * 441u);
    EXPECT_EQ(chunks[1].size(), 441u);
    EXPECT_EQ(chunks[39].size(), 441u);
    QmvAdpcmLayout layout;
    ASSERT_TRUE(QmvAdpcmGeometry(chunks[0].size(), 40, layout));
    EXPECT_EQ(layout.pcmBytesPerFrame, 1764u);
    std::uint32_t pcmBytes = 0, rate = 0;
    bool stereo = true;
    ASSERT_EQ(Adpcm_ReadHeader(chunks[0].data(), &pcmBytes, &rate, &stereo), AdpcmOk);
    EXPECT_EQ(rate, 22050u);
    EXPECT_FALSE(stereo);
    // Frame 0 carries 32 frames of sound and the other 39 one each, 71 in all. QmvAdpcmGeometry
    // counts 40 + 32 = 72 for the same movie.
    EXPECT_EQ(pcmBytes, (40u + 31u) * 1764u);
}

TEST(QmvFormatTest, TheWritersFramesWalk)
{
    std::vector<std::uint8_t> file = MakeMovie({.frames = 3, .sound = true});
    QmvHeader header;
    ASSERT_TRUE(ReadQmvHeader(file, header));
    EXPECT_EQ(header.frameCount, 3);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "QMVw");
    std::size_t at = QmvHeaderSize;
    for (int frame = 0; frame < 3; ++frame) {
        std::uint32_t size = QmvFrameSize(file[at] | file[at + 1] << 8 | file[at + 2] << 16);
        // The size includes its own 4-byte field; anything smaller would wrap the unsigned size -
        // 4 below.
        ASSERT_GE(size, 4u);
        std::span<const std::uint8_t> area(file.data() + at + 4, size - 4);
        bool wellFormed = false;
        std::vector<QmvChunk> chunks = Walk(area, &wellFormed);
        EXPECT_TRUE(wellFormed);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_TRUE(chunks[0].Is("JP"));
        EXPECT_EQ(chunks[1].data[0], frame);
        EXPECT_TRUE(chunks[2].Is("AA"));
        at += size;
    }
    // Four bytes of end marker follow the last frame.
    EXPECT_EQ(file.size(), at + 4);
}

} // namespace

namespace {

// The writer's MPEG-4 frames, decoded back by xvidcore into blue, green, red, alpha.
TEST(QmvXvidEncoderTest, FramesDecodeBackToTheirPictures)
{
    constexpr int Width = 32;
    constexpr int Height = 16;
    QmvXvidEncoder encoder;
    // A refused size must leave the encoder able to take the next Create.
    EXPECT_FALSE(encoder.Create(31, 16, 15));
    ASSERT_TRUE(encoder.Create(Width, Height, 15));
    // A picture needs 32 * 16 * 3 = 1536 bytes; 10 give an empty frame, and the encodes after it
    // must still work.
    EXPECT_TRUE(encoder.Encode(std::vector<std::uint8_t>(10)).empty());
    // Width and height stay 0, so xvidcore takes them from the stream's VOL header.
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    ASSERT_EQ(xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr), 0);
    // Each colour has a different strongest channel, so swapped channels would show.
    const std::uint8_t colours[][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}};
    for (const auto& colour : colours) {
        std::vector<std::uint8_t> rgb;
        for (int i = 0; i < Width * Height; ++i)
            rgb.insert(rgb.end(), colour, colour + 3);
        std::vector<std::uint8_t> frame = encoder.Encode(rgb);
        ASSERT_FALSE(frame.empty());
        std::vector<std::uint8_t> bgra(Width * Height * 4);
        xvid_dec_frame_t decode{};
        decode.version = XVID_VERSION;
        decode.bitstream = frame.data();
        decode.length = static_cast<int>(frame.size());
        decode.output.csp = XVID_CSP_BGRA;
        decode.output.plane[0] = bgra.data();
        decode.output.stride[0] = Width * 4;
        int used = 0;
        // The first frame's VOL header may come back on its own before the picture.
        for (int tries = 0; tries < 2 && decode.length > 0; ++tries) {
            used = xvid_decore(create.handle, XVID_DEC_DECODE, &decode, nullptr);
            // An error is negative, and 0 would leave the loop at the same bytes.
            ASSERT_GT(used, 0);
            decode.bitstream = static_cast<std::uint8_t*>(decode.bitstream) + used;
            decode.length -= used;
        }
        // The pixel at row 8, column 16: (8 * 32 + 16) * 4 = 1088.
        const std::size_t middle = (Height / 2 * Width + Width / 2) * 4;
        // Red is the third byte of a BGRA pixel but the first of the source; the margin of 8
        // allows for lossy coding.
        EXPECT_NEAR(bgra[middle + 2], colour[0], 8);
        EXPECT_NEAR(bgra[middle + 1], colour[1], 8);
        EXPECT_NEAR(bgra[middle], colour[2], 8);
    }
    xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
}

} // namespace
