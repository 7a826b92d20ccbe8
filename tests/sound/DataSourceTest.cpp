// The Ogg Vorbis and ".apc" data sources over the file manager, loose files and archive
// members alike: what they report, what they decode, and how they seek and fail.

#include "apcenc/ApcEncoder.h"
#include "sound/Adpcm.h"
#include "sound/ApcSource.h"
#include "sound/OggSource.h"
#include "support/CoreLinkDouble.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The parameter picks the layout, so each TEST_P body runs against loose files and against archive
// members. A test adds its files first, then calls Lay, then opens them by name.
class DataSourceTest : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure here keeps the test body from running, so no test encodes or decodes without
    // the codec set up.
    void SetUp() override { ASSERT_EQ(Adpcm_Init(AdpcmLibraryVersion), AdpcmOk); }

    // Lays the files out loose or, for the parameter true, as archive members.
    void Lay()
    {
        if (GetParam())
            m_data.Packed();
        else
            m_data.Loose();
    }

    // Id 0 is left out because the tests expect a state without a file to hold it. Ids 1 to 63 are
    // probed directly, so a handle left open shows even when the state has forgotten it.
    void ExpectNoOpenFile()
    {
        for (std::uint32_t id = 1; id < 64; ++id)
            EXPECT_EQ(m_core.files.GetOpenFile(id), nullptr) << "id " << id;
    }

    // Decodes in one call, as the reference for the piecewise reads. The header's count is in PCM
    // bytes, so 2,002 bytes make 1,001 samples. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    static std::vector<std::int16_t> DecodeAll(const Bytes& apc)
    {
        std::uint32_t bytes = 0, rate = 0;
        bool stereo = false;
        EXPECT_EQ(Adpcm_ReadHeader(apc.data(), &bytes, &rate, &stereo), AdpcmOk);
        std::vector<std::int16_t> pcm(bytes / 2);
        EXPECT_EQ(Adpcm_Decode(apc.data(), apc.size(), pcm.data(), bytes), AdpcmOk);
        return pcm;
    }

    CoreLinkDouble m_core;
    // Must stay declared after m_core, whose members its initializer uses.
    SoundDataFolder m_data{m_core.files, m_core.developerMode};
};

struct Format {
    DWORD size = 0, rate = 0, bits = 0, channels = 0;
};

TEST_P(DataSourceTest, VorbisReportsItsPcmAndEndsCleanly)
{
    const std::vector<std::int16_t> tone = Tone(44100, 2);
    m_data.AddFile("Snd\\tone.ogg", VorbisFile(tone, 2, 44100));
    m_data.AddFile("Snd\\mono.ogg", VorbisFile(Tone(1000, 1), 1, 22050));
    // Wave data under an Ogg name: the content has to decide, not the extension.
    m_data.AddFile("Snd\\fake.ogg", WaveFile(tone, 2, 44100));
    m_data.AddFile("Snd\\empty.ogg", {});
    Lay();

    OggSourceState state;
    Format f;
    ASSERT_TRUE(OggSourceInfo("Snd\\tone.ogg", &f.size, &f.rate, &f.bits, &f.channels, &state));
    // 44,100 frames of 2 channels and 2 bytes each.
    EXPECT_EQ(f.size, 176400u);
    EXPECT_EQ(f.rate, 44100u);
    EXPECT_EQ(f.bits, 16u);
    EXPECT_EQ(f.channels, 2u);
    // Origin 2 counts from the current position, so offset 0 only reports where the state stands.
    // Positions are in frames, while reads are asked for in bytes.
    EXPECT_EQ(OggSourceSeek(0, 2, &state), 0) << "positions count from the first data frame";
    std::vector<std::int16_t> first(2 * 1000);
    ASSERT_TRUE(OggSourceRead(first.data(), 4000, &state));
    EXPECT_EQ(OggSourceSeek(0, 2, &state), 1000);
    // Lossy, but the tone is there.
    for (std::size_t i = 200; i < 2000; ++i)
        ASSERT_NEAR(first[i], tone[i], 1500) << i;
    // Origin 1 counts from the start of the sound.
    EXPECT_EQ(OggSourceSeek(0, 1, &state), 0);
    std::vector<std::int16_t> again(2 * 1000);
    ASSERT_TRUE(OggSourceRead(again.data(), 4000, &state));
    EXPECT_EQ(again, first) << "a rewind starts again at the first sample";

    struct Case {
        long offset;
        int origin;
        long result;
    };
    // The cases share one state and run in order: 100 before the end (origin 4) is 44,000, and 10
    // further is 44,010. The rest are refused: origins 3 and 0 are unknown, and the last two
    // targets lie before the start and after the end.
    const Case seeks[] = {{-100, 4, 44000}, {10, 2, 44010}, {0, 3, -1}, {5, 0, -1}, {-1, 1, -1}, {1, 4, -1}};
    for (const Case& c : seeks)
        EXPECT_EQ(OggSourceSeek(c.offset, c.origin, &state), c.result) << c.offset << " " << c.origin;
    std::vector<std::int16_t> tail(2048);
    EXPECT_FALSE(OggSourceRead(tail.data(), 4096, &state)) << "fewer bytes remain than asked";
    // The failed read does not leave the position as it was: from frame 44,010 there were 90
    // frames left, enough for these 4 bytes, yet they are refused now.
    EXPECT_FALSE(OggSourceRead(tail.data(), 4, &state)) << "a read past the end";
    EXPECT_TRUE(OggSourceRead(tail.data(), 0, &state));
    EXPECT_EQ(OggSourceClose(&state), 1);
    ExpectNoOpenFile();
    EXPECT_EQ(OggSourceClose(&state), 1) << "a closed state closes again";

    ASSERT_TRUE(OggSourceInfo("Snd\\mono.ogg", &f.size, &f.rate, &f.bits, &f.channels, &state)) << "a state is reused";
    EXPECT_EQ(f.size, 2000u);
    EXPECT_EQ(f.channels, 1u);
    OggSourceClose(&state);
    // A failed open has to close what it opened itself, since the caller gets no file id to close.
    for (const char* name : {"Snd\\fake.ogg", "Snd\\empty.ogg", "Snd\\absent.ogg"}) {
        EXPECT_FALSE(OggSourceInfo(name, &f.size, &f.rate, &f.bits, &f.channels, &state)) << name;
        EXPECT_EQ(state.fileId, 0u);
        ExpectNoOpenFile();
    }
    EXPECT_FALSE(OggSourceInfo("Snd\\tone.ogg", &f.size, &f.rate, &f.bits, &f.channels, nullptr));
    EXPECT_FALSE(OggSourceRead(tail.data(), 4, nullptr));
    EXPECT_EQ(OggSourceClose(nullptr), 0);
}

// The file with the granule position of its last page replaced, its checksum made again.
Bytes WithLastGranule(Bytes file, std::uint64_t granule)
{
    // The last page is found by searching backwards for its capture pattern, from the last place
    // where four bytes still fit.
    std::size_t at = file.size() - 4;
    while (at > 0 && std::memcmp(file.data() + at, "OggS", 4) != 0)
        --at;
    // The granule position is 8 bytes at offset 6 of the page header, lowest byte first: 20,000 is
    // written as 0x20, 0x4E and six zeros.
    for (int i = 0; i < 8; ++i)
        file[at + 6 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(granule >> (8 * i));
    // A page header is 27 fixed bytes and then one length byte for each segment, so this count
    // tells where the body starts.
    const std::size_t segments = file[at + 26];
    ogg_page page;
    page.header = file.data() + at;
    page.header_len = static_cast<long>(27 + segments);
    page.body = file.data() + at + 27 + segments;
    page.body_len = static_cast<long>(file.size() - at - 27 - segments);
    // The checksum covers the granule position, so it is made last; with the old one the page
    // would be dropped as damaged. The page points into the file's own bytes, so it is written in
    // place.
    ogg_page_checksum_set(&page);
    return file;
}

TEST_P(DataSourceTest, VorbisLengthsComeFromWhatThePagesHold)
{
    const Bytes tone = VorbisFile(Tone(20000, 2), 2, 22050);
    // A last page that claims more frames than its packets decode to is not believed, so a
    // lying length never reaches an allocation.
    const struct {
        const char* name;
        Bytes bytes;
        // The tone's 20,000 frames are 80,000 bytes when the last granule trims the end. Its
        // packets decode to 20,352 frames, 81,408 bytes, which is the answer when the granule
        // claims more. The silence packs very small, so a length far above the file's size must
        // still be accepted.
        DWORD size;
    } cases[] = {
        {"silence", VorbisFile(std::vector<std::int16_t>(2 * 22050 * 20, 0), 2, 22050), 22050 * 20 * 4},
        {"own granule", WithLastGranule(tone, 20000), 80000},
        {"granule past 32 bits", WithLastGranule(tone, std::uint64_t(1) << 40), 81408},
        {"granule past the file", WithLastGranule(tone, 100000000), 81408},
    };
    for (const auto& c : cases)
        m_data.AddFile(std::string("Snd\\") + c.name + ".ogg", c.bytes);
    Lay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OggSourceState state;
        Format f;
        EXPECT_TRUE(OggSourceInfo((std::string("Snd\\") + c.name + ".ogg").c_str(), &f.size, &f.rate, &f.bits,
                                  &f.channels, &state));
        EXPECT_EQ(f.size, c.size);
        OggSourceClose(&state);
        ExpectNoOpenFile();
    }
}

TEST_P(DataSourceTest, ApcStreamsDecodeRequestByRequestAndRewind)
{
    const std::vector<std::int16_t> stereo = Tone(3000, 2);
    const Bytes apc = EncodeApc(stereo, 22050, true);
    const Bytes mono = EncodeApc(Tone(1001, 1), 11025, false);
    m_data.AddFile("Snd\\speech.apc", apc);
    m_data.AddFile("Snd\\mono.apc", mono);
    Lay();
    // The coding is lossy, so the reads are compared with a whole decode and not with the tone.
    // Against that they must match sample for sample.
    const std::vector<std::int16_t> reference = DecodeAll(apc);

    ApcStreamState state;
    Format f;
    ASSERT_TRUE(ApcSourceInfoStream("Snd\\speech.apc", &f.size, &f.rate, &f.bits, &f.channels, &state));
    EXPECT_EQ(f.size, 12000u);
    EXPECT_EQ(f.rate, 22050u);
    EXPECT_EQ(f.bits, 16u);
    EXPECT_EQ(f.channels, 2u);
    EXPECT_EQ(ApcSourceSeek(0, 2, &state), 0);
    // The filler makes samples that no read wrote stand out from the reference.
    std::vector<std::int16_t> out(2 * 3000, 0x5555);
    ASSERT_TRUE(ApcSourceReadStream(out.data(), 2760, &state));
    EXPECT_EQ(ApcSourceSeek(0, 2, &state), 690) << "2,760 bytes of stereo are 690 frames";
    // 690 and 2,310 frames make the full 3,000, so this read ends exactly at the end of the data.
    ASSERT_TRUE(ApcSourceReadStream(out.data() + 2 * 690, 4 * 2310, &state));
    EXPECT_EQ(out, reference);
    // The pass ended: the next read starts a new one from the saved header.
    std::vector<std::int16_t> next(2 * 10);
    ASSERT_TRUE(ApcSourceReadStream(next.data(), 40, &state));
    EXPECT_TRUE(std::equal(next.begin(), next.end(), reference.begin()));

    struct Case {
        long offset;
        int origin;
        long result;
    };
    // Origins mean the same as for Vorbis. The second case relies on the first having left the
    // position at 100, which gives 50; 3,001 is one frame past the end.
    const Case seeks[] = {{100, 1, 100}, {-50, 2, 50}, {-10, 4, 2990}, {0, 1, 0}, {7, 3, -1}, {3001, 1, -1}};
    for (const Case& c : seeks) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.origin));
        long position = ApcSourceSeek(c.offset, c.origin, &state);
        ASSERT_EQ(position, c.result);
        if (position < 0)
            continue;
        std::vector<std::int16_t> frames(2 * 10);
        ASSERT_TRUE(ApcSourceReadStream(frames.data(), 40, &state));
        // ADPCM codes are differences, so these frames match only if the seek also restored the
        // decoder's state at that frame.
        EXPECT_TRUE(std::equal(frames.begin(), frames.end(), reference.begin() + 2 * position));
        // The read moved the position on by 10 frames; going back lets the next relative case
        // count from this result.
        ASSERT_EQ(ApcSourceSeek(c.result, 1, &state), c.result);
    }
    ASSERT_EQ(ApcSourceSeek(-10, 4, &state), 2990);
    // Ten frames, 40 bytes, remain, and this asks for eleven.
    EXPECT_FALSE(ApcSourceReadStream(out.data(), 44, &state)) << "past the end of the data";
    EXPECT_EQ(ApcSourceClose(&state), 1);
    ExpectNoOpenFile();

    // Mono requests of odd frame counts keep the code waiting in the last byte.
    const std::vector<std::int16_t> monoReference = DecodeAll(mono);
    ASSERT_TRUE(ApcSourceInfoStream("Snd\\mono.apc", &f.size, &f.rate, &f.bits, &f.channels, &state));
    EXPECT_EQ(f.size, 2002u);
    EXPECT_EQ(f.channels, 1u);
    std::vector<std::int16_t> monoOut(1001);
    std::size_t at = 0;
    // Two mono codes share a byte. The running totals are 3, 8, 9, 11 and 1,001, so reads both
    // stop and start in the middle of a byte.
    for (std::size_t frames : {3, 5, 1, 2, 990}) {
        ASSERT_TRUE(ApcSourceReadStream(monoOut.data() + at, DWORD(2 * frames), &state));
        at += frames;
    }
    EXPECT_EQ(monoOut, monoReference);
    ApcSourceClose(&state);
}

TEST_P(DataSourceTest, ApcWholeFilesDecodeAtOnce)
{
    const std::vector<std::int16_t> mono = Tone(1001, 1);
    const Bytes apc = EncodeApc(mono, 8000, false);
    m_data.AddFile("Snd\\whole.apc", apc);
    Lay();
    ApcWholeState state;
    Format f;
    ASSERT_TRUE(ApcSourceInfoWhole("Snd\\whole.apc", &f.size, &f.rate, &f.bits, &f.channels, &state));
    EXPECT_EQ(f.size, 2002u);
    EXPECT_EQ(f.rate, 8000u);
    EXPECT_EQ(f.channels, 1u);
    std::vector<std::int16_t> out(1001);
    ASSERT_TRUE(ApcSourceReadWhole(out.data(), 2002, &state));
    EXPECT_EQ(out, DecodeAll(apc));
    EXPECT_FALSE(ApcSourceReadWhole(nullptr, 2002, &state));
    EXPECT_EQ(ApcSourceCloseWhole(&state), 1);
    ExpectNoOpenFile();
}

TEST_P(DataSourceTest, ForeignOrLyingApcFilesFailAndClose)
{
    const Bytes apc = EncodeApc(Tone(600, 2), 22050, true);
    Bytes magic = apc;
    magic[0] = 'W';
    Bytes version = apc;
    std::memcpy(version.data() + 8, "1.50", 4);
    Bytes lying = apc;
    // The frame count is stored lowest byte first at offset 12: 0x59, 0x02 is 0x0259, or 601.
    lying[12] = 0x59; // 601 frames in 600 code bytes
    lying[13] = 0x02;
    Bytes huge = apc;
    // At 4 bytes a frame this count's PCM size does not fit in 32 bits.
    std::memset(huge.data() + 12, 0xFF, 4);
    Bytes noRate = apc;
    std::memset(noRate.data() + 16, 0, 4);
    // The header is 32 bytes, so this file ends inside it.
    const Bytes truncatedHeader(apc.begin(), apc.begin() + 20);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"magic", magic}, {"version", version},        {"lying", lying},   {"huge", huge},
        {"rate", noRate}, {"header", truncatedHeader}, {"empty", Bytes{}}, {"wave", WaveFile({1, 2}, 1, 8000)}};
    for (const auto& c : cases)
        m_data.AddFile(std::string("Snd\\") + c.name + ".apc", c.bytes);
    Lay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("Snd\\") + c.name + ".apc";
        Format f;
        ApcStreamState stream;
        EXPECT_FALSE(ApcSourceInfoStream(name.c_str(), &f.size, &f.rate, &f.bits, &f.channels, &stream));
        EXPECT_EQ(stream.fileId, 0u);
        ApcWholeState whole;
        EXPECT_FALSE(ApcSourceInfoWhole(name.c_str(), &f.size, &f.rate, &f.bits, &f.channels, &whole));
        EXPECT_EQ(whole.fileId, 0u);
        // The whole-file state owns a copy of the file's bytes, which a refused file must not
        // leave behind.
        EXPECT_TRUE(whole.file.empty());
        ExpectNoOpenFile();
    }
}

// Runs each TEST_P once for each layout and ends its name in Loose or Member.
INSTANTIATE_TEST_SUITE_P(LooseAndMember, DataSourceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Member" : "Loose"; });

// Stands outside the fixture and only uses a loose file, because it shortens the file on disk
// while the stream is open. It therefore sets up the codec itself.
TEST(ApcShortReadTest, AFileCutAfterOpeningFailsTheRead)
{
    ASSERT_EQ(Adpcm_Init(AdpcmLibraryVersion), AdpcmOk);
    CoreLinkDouble core;
    SoundDataFolder data(core.files, core.developerMode);
    data.AddFile("cut.apc", EncodeApc(Tone(20000, 2), 22050, true));
    data.Loose();
    ApcStreamState state;
    Format f;
    ASSERT_TRUE(ApcSourceInfoStream("cut.apc", &f.size, &f.rate, &f.bits, &f.channels, &state));
    std::vector<std::int16_t> out(2 * 11000);
    ASSERT_TRUE(ApcSourceReadStream(out.data(), 4 * 1000, &state));
    // Past what the host's read-ahead may already hold.
    std::filesystem::resize_file(data.Root().Path() + "/Datas/CMN/CMN/cut.apc", 32 + 10000);
    // A stereo frame takes one code byte. The first read used 1,000, so this one needs codes up to
    // 12,000, and the cut file holds 10,000 after its header.
    EXPECT_FALSE(ApcSourceReadStream(out.data(), 4 * 11000, &state)) << "2,000 of the 11,000 codes are missing";
    ApcSourceClose(&state);
}

} // namespace
