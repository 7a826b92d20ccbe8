// WAV, ".apc" and Ogg Vorbis files loaded whole and streamed through the sound library, from
// loose files and archive members: the mixed output holds their samples.

#include "apcenc/ApcEncoder.h"
#include "foundation/BigFile.h"
#include "sound/Adpcm.h"
#include "sound/ApcSource.h"
#include "sound/OggSource.h"
#include "sound/WavDecoder.h"

#include "SoundFiles.h"
#include "SoundTestLibrary.h"

#include <atomic>
#include <memory>
#include <string>

namespace {

// 22,050 Hz stereo, as the stepped output mixes, so what plays is what was decoded.
constexpr DWORD Rate = 22050;
// Longer than a stream's buffer of 22,080 frames.
constexpr std::size_t LongFrames = 30000;
constexpr std::size_t ShortFrames = 4000;

// The parameter picks where the sound files live: true puts them in one compressed archive, false
// writes them as loose files. Each test must therefore hold for both, and the expected samples
// never depend on the parameter.
class SoundFileTest : public SoundTestLibrary, public ::testing::WithParamInterface<bool> {
protected:
    // A step of 110 frames is about 5 ms at 22,050 Hz, far less than the stream buffer, so a
    // stream is polled many times before its buffer could run dry.
    static constexpr std::size_t PollFrames = 110;

    void SetUp() override
    {
        SoundTestLibrary::SetUp();
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown.
        ASSERT_EQ(Adpcm_Init(AdpcmLibraryVersion), AdpcmOk);
        // Paired with the WavDecoderRelease in TearDown.
        WavDecoderAddRef();
        OpenDevice(CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread);
        const std::vector<std::int16_t> longTone = Tone(LongFrames, 2);
        // The short tone has amplitudes 5000 and 10000 against 8000 and 16000 for the long one, so
        // neither swapped files nor swapped channels can pass the comparisons.
        const std::vector<std::int16_t> shortTone = Tone(ShortFrames, 2, 5000);
        m_wav = longTone;
        m_data.AddFile("Snd\\long.wav", WaveFile(longTone, 2, Rate));
        m_data.AddFile("Snd\\short.wav", WaveFile(shortTone, 2, Rate));
        m_apc = EncodeApc(longTone, Rate, true);
        m_data.AddFile("Snd\\long.apc", m_apc);
        m_data.AddFile("Snd\\short.apc", EncodeApc(shortTone, Rate, true));
        m_data.AddFile("Snd\\long.ogg", VorbisFile(longTone, 2, Rate));
        m_data.AddFile("Snd\\short.ogg", VorbisFile(shortTone, 2, Rate));
        // Packed and Loose write out the entries collected so far, so every AddFile has to come
        // before this choice.
        if (GetParam())
            m_data.Packed(CBigFileWriter::Storage::Compressed);
        else
            m_data.Loose();
    }

    void TearDown() override
    {
        // An archive set by a test belongs to that test's body and is already destroyed here, so
        // the library is detached from it before the base class tears down.
        m_library.SetArchive(nullptr);
        WavDecoderRelease();
        SoundTestLibrary::TearDown();
    }

    // Plays frames in polled steps and gives them back interleaved.
    std::vector<std::int16_t> Play(std::size_t frames)
    {
        std::vector<std::int16_t> played;
        // Whole steps are played, so the output may run past the request: 4000 frames take 37
        // steps, or 4070 frames.
        for (std::size_t done = 0; done < frames; done += PollFrames) {
            std::vector<std::int16_t> out = Step(PollFrames);
            played.insert(played.end(), out.begin(), out.end());
            s_now += 6;
            // The device is opened with NotifyWithoutThread, so notifications are handled by this
            // poll on the test's own thread. It follows every step, after the clock has moved.
            EXPECT_TRUE(m_library.PollNotifications());
        }
        // Cuts the surplus of the last step, two samples to a frame: 8140 samples become 8000 for
        // a request of 4000 frames.
        played.resize(2 * frames);
        return played;
    }

    // What a source decodes of a whole file, read through the source itself in one go.
    template <class State>
    static std::vector<std::int16_t> Decoded(const char* name, SoundInfoCallback info, SoundReadCallback read,
                                             SoundCloseCallback close)
    {
        State state;
        DWORD size = 0, rate = 0, bits = 0, channels = 0;
        // The information call comes first because it fills the state that read and close use, and
        // gives the size that the buffer is made from.
        EXPECT_TRUE(info(name, &size, &rate, &bits, &channels, &state)) << name;
        // The size is in bytes and the samples have 16 bits: the long file's 120,000 bytes make
        // 60,000 samples.
        std::vector<std::int16_t> pcm(size / 2);
        EXPECT_TRUE(read(pcm.data(), size, &state)) << name;
        close(&state);
        return pcm;
    }

    // Gives the index within expected of the first difference, or expected.size() when there is
    // none. Comparison also stops where played ends, so callers must play at least offset +
    // expected.size() samples. With offset 60000, a difference at played[60003] gives 3.
    static std::size_t FirstMismatch(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& expected,
                                     std::size_t offset = 0)
    {
        for (std::size_t i = 0; i < expected.size() && offset + i < played.size(); ++i)
            if (played[offset + i] != expected[i])
                return i;
        return expected.size();
    }

    // The failing call is made while the arguments are evaluated, so GetLastError is read after it
    // and before any other library call can replace the code.
    void ExpectFailure(bool result, int code)
    {
        EXPECT_FALSE(result);
        EXPECT_EQ(m_library.GetLastError(), code);
    }

    // Needs the archive that Packed writes, so it is for the member case only. The caller owns the
    // result and must keep it alive while the library or a sound reads from it.
    std::unique_ptr<CBigFile> OpenArchive()
    {
        auto archive = std::make_unique<CBigFile>();
        archive->Init(CBigFile::LibraryVersion);
        EXPECT_TRUE(archive->OpenArchive((m_data.Root().Path() + "/Install/cd1/cmn_cmn.bf").c_str(), 0));
        return archive;
    }

    // Static because the library takes a plain function pointer, which is why the count is static
    // too and has to be reset before use.
    static void CountEnd(CSoundLibrary*, StreamHandleRecord*, void*) { ++s_ends; }

    static inline int s_ends = 0;
    // Holds references into m_core, a base class member, which is constructed earlier and
    // destroyed later.
    SoundDataFolder m_data{m_core.files, m_core.developerMode};
    std::vector<std::int16_t> m_wav;
    Bytes m_apc;
};

TEST_P(SoundFileTest, EachKindLoadsWholeAndStreams)
{
    // The library gets these states as untyped pointers, so they are declared outside the loop to
    // outlive the sounds and streams. WAV and Ogg use one state for both loading and streaming,
    // while APC has a type for each.
    WavDecoderState wav;
    ApcWholeState apcWhole;
    ApcStreamState apcStream;
    OggSourceState ogg;
    struct Case {
        const char* name;
        const char* shortFile;
        const char* longFile;
        SoundInfoCallback wholeInfo;
        SoundReadCallback wholeRead;
        SoundCloseCallback wholeClose;
        void* wholeState;
        SoundInfoCallback streamInfo;
        SoundReadCallback streamRead;
        SoundSeekCallback streamSeek;
        SoundCloseCallback streamClose;
        void* streamState;
        std::vector<std::int16_t> shortPcm;
        std::vector<std::int16_t> longPcm;
    };
    // The WAV case expects the generated tone itself. APC and Ogg are lossy, so they expect what
    // their source decodes when called directly, worked out here before the library uses any
    // state.
    std::vector<Case> cases = {
        {"wav", "Snd\\short.wav", "Snd\\long.wav", &WavDecoderInfo, &WavDecoderRead, &WavDecoderClose, &wav,
         &WavDecoderInfoStream, &WavDecoderRead, &WavDecoderSeek, &WavDecoderClose, &wav, Tone(ShortFrames, 2, 5000),
         m_wav},
        {"apc", "Snd\\short.apc", "Snd\\long.apc", &ApcSourceInfoWhole, &ApcSourceReadWhole, &ApcSourceCloseWhole,
         &apcWhole, &ApcSourceInfoStream, &ApcSourceReadStream, &ApcSourceSeek, &ApcSourceClose, &apcStream,
         Decoded<ApcWholeState>("Snd\\short.apc", &ApcSourceInfoWhole, &ApcSourceReadWhole, &ApcSourceCloseWhole),
         Decoded<ApcWholeState>("Snd\\long.apc", &ApcSourceInfoWhole, &ApcSourceReadWhole, &ApcSourceCloseWhole)},
        {"ogg", "Snd\\short.ogg", "Snd\\long.ogg", &OggSourceInfo, &OggSourceRead, &OggSourceClose, &ogg,
         &OggSourceInfo, &OggSourceRead, &OggSourceSeek, &OggSourceClose, &ogg,
         Decoded<OggSourceState>("Snd\\short.ogg", &OggSourceInfo, &OggSourceRead, &OggSourceClose),
         Decoded<OggSourceState>("Snd\\long.ogg", &OggSourceInfo, &OggSourceRead, &OggSourceClose)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both decoders must give back exactly the frames encoded, without padding at the end:
        // 8000 and 60,000 samples. The check also guards the indexing below.
        ASSERT_EQ(c.shortPcm.size(), 2 * ShortFrames);
        ASSERT_EQ(c.longPcm.size(), 2 * LongFrames);
        // Ogg's lossy tone still follows the input.
        EXPECT_NEAR(c.longPcm[2 * 1000], m_wav[2 * 1000], 1500);

        SoundRecord sound;
        ASSERT_TRUE(m_library.LoadSound(c.shortFile, &sound, c.wholeInfo, c.wholeRead, c.wholeClose, c.wholeState, 0))
            << m_library.GetErrorText();
        ASSERT_TRUE(m_library.Play2D(&sound, 0));
        EXPECT_EQ(FirstMismatch(Play(ShortFrames), c.shortPcm), c.shortPcm.size());
        // Freed before the stream is created, since WAV and Ogg reuse the same state for it.
        m_library.FreeSound(&sound);

        StreamHandleRecord* handle = nullptr;
        ASSERT_TRUE(m_library.CreateStream2D(c.longFile, 0, &handle, c.streamInfo, c.streamRead, c.streamSeek,
                                             c.streamClose, c.streamState))
            << m_library.GetErrorText();
        ASSERT_NE(handle->buffer, nullptr) << "longer than one buffer: streamed";
        // The 500 extra frames reach past the end. Sample 60,100, checked below, is the left
        // channel of frame 30,050.
        std::vector<std::int16_t> played = Play(LongFrames + 500);
        EXPECT_EQ(FirstMismatch(played, c.longPcm), c.longPcm.size());
        EXPECT_EQ(played[2 * LongFrames + 100], 0) << "silence after the end";
        EXPECT_TRUE(m_library.StopStream(handle));
    }
    // With all sounds freed and streams stopped, no source may have left a file open in the file
    // manager.
    for (std::uint32_t id = 1; id < 64; ++id)
        EXPECT_EQ(m_core.files.GetOpenFile(id), nullptr) << "id " << id;
}

TEST_P(SoundFileTest, LoopingStreamsStartEachPassAtTheFirstSample)
{
    ApcStreamState apc;
    OggSourceState ogg;
    WavDecoderState wav;
    const std::vector<std::int16_t> apcPcm =
        Decoded<ApcWholeState>("Snd\\long.apc", &ApcSourceInfoWhole, &ApcSourceReadWhole, &ApcSourceCloseWhole);
    const std::vector<std::int16_t> oggPcm =
        Decoded<OggSourceState>("Snd\\long.ogg", &OggSourceInfo, &OggSourceRead, &OggSourceClose);
    // The pcm member is a reference, so the decoded vectors above must outlive this table.
    const struct {
        const char* name;
        SoundInfoCallback info;
        SoundReadCallback read;
        SoundSeekCallback seek;
        SoundCloseCallback close;
        void* state;
        const std::vector<std::int16_t>& pcm;
    } cases[] = {
        {"Snd\\long.apc", &ApcSourceInfoStream, &ApcSourceReadStream, &ApcSourceSeek, &ApcSourceClose, &apc, apcPcm},
        {"Snd\\long.ogg", &OggSourceInfo, &OggSourceRead, &OggSourceSeek, &OggSourceClose, &ogg, oggPcm},
        {"Snd\\long.wav", &WavDecoderInfoStream, &WavDecoderRead, &WavDecoderSeek, &WavDecoderClose, &wav, m_wav},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamHandleRecord* handle = nullptr;
        // With 0x1 the stream has to carry on into further passes, where the same call with 0 fell
        // silent after the end.
        ASSERT_TRUE(m_library.CreateStream2D(c.name, 0x1, &handle, c.info, c.read, c.seek, c.close, c.state))
            << m_library.GetErrorText();
        // Two passes and 2000 frames of a third. As 30,000 is no multiple of the 22,080-frame
        // buffer, the seams fall inside it. The tone ends near its peak, about 7960 on the left,
        // and restarts at 0, so a lost or repeated frame shows.
        std::vector<std::int16_t> played = Play(2 * LongFrames + 2000);
        EXPECT_EQ(FirstMismatch(played, c.pcm), c.pcm.size());
        EXPECT_EQ(FirstMismatch(played, c.pcm, c.pcm.size()), c.pcm.size()) << "the second pass";
        // The third pass starts at sample 120,000, and its 2000 frames are 4000 samples.
        EXPECT_EQ(
            FirstMismatch(played, std::vector<std::int16_t>(c.pcm.begin(), c.pcm.begin() + 4000), 2 * c.pcm.size()),
            4000u)
            << "the third pass";
        EXPECT_TRUE(m_library.StopStream(handle));
    }
}

TEST_P(SoundFileTest, TheLibraryLoadsAndStreamsWavFilesByName)
{
    std::unique_ptr<CBigFile> archive;
    std::string prefix = m_data.Root().Path() + "/Datas/CMN/CMN/";
    // Loose files are named by full path, members by their bare name within the archive given to
    // the library.
    if (GetParam()) {
        archive = OpenArchive();
        ASSERT_TRUE(m_library.SetArchive(archive.get()));
        prefix.clear();
    }
    const std::string shortName = prefix + "Snd\\short.wav";
    const std::string longName = prefix + "Snd\\long.wav";
    SoundRecord sound;
    ASSERT_TRUE(m_library.LoadSoundFile(shortName.c_str(), &sound, 0)) << m_library.GetErrorText();
    // The caller passes no decoder state here, so the sound has to own one.
    EXPECT_TRUE(sound.flags & SoundRecord::OwnsUser);
    ASSERT_TRUE(m_library.Play2D(&sound, 0));
    EXPECT_EQ(FirstMismatch(Play(ShortFrames), Tone(ShortFrames, 2, 5000)), 2 * ShortFrames);
    m_library.FreeSound(&sound);

    // Read again at each upload, from the archive it was loaded from.
    ASSERT_TRUE(m_library.LoadSoundFile(shortName.c_str(), &sound, SoundRecord::DataNotKept));
    // Detaching the archive before playing shows that the sound rereads from the archive it was
    // loaded from, not from the library's current one. The archive object itself must still be
    // alive.
    m_library.SetArchive(nullptr);
    ASSERT_TRUE(m_library.Play2D(&sound, 0)) << m_library.GetErrorText();
    EXPECT_EQ(FirstMismatch(Play(ShortFrames), Tone(ShortFrames, 2, 5000)), 2 * ShortFrames);
    m_library.FreeSound(&sound);
    // The stream by name below needs the archive again. In the loose case this is null and changes
    // nothing.
    m_library.SetArchive(archive.get());

    StreamHandleRecord* handle = nullptr;
    ASSERT_TRUE(m_library.StreamFile2D(longName.c_str(), 0, &handle)) << m_library.GetErrorText();
    EXPECT_TRUE(handle->flags & StreamHandleRecord::OwnsUser);
    EXPECT_EQ(FirstMismatch(Play(LongFrames), m_wav), m_wav.size());
    EXPECT_TRUE(m_library.StopStream(handle));

    // The Ex form hands the stream's end to its callback.
    s_ends = 0;
    const StreamCallback callbacks[3] = {&CountEnd, nullptr, nullptr};
    ASSERT_TRUE(m_library.StreamFile2DEx(callbacks, longName.c_str(), 0, &handle)) << m_library.GetErrorText();
    EXPECT_EQ(handle->onEnd, &CountEnd);
    // The extra 30,000 frames are more than a whole buffer, so the end is surely reached, and a
    // repeated end callback would be counted too.
    EXPECT_EQ(FirstMismatch(Play(LongFrames + 30000), m_wav), m_wav.size());
    EXPECT_EQ(s_ends, 1);
    EXPECT_TRUE(m_library.StopStream(handle));

    ASSERT_TRUE(m_library.PlayFileOnce(shortName.c_str())) << m_library.GetErrorText();
    // There is no handle to stop, so 500 more frames are played to let the sound run out.
    EXPECT_EQ(FirstMismatch(Play(ShortFrames + 500), Tone(ShortFrames, 2, 5000)), 2 * ShortFrames);

    // Failures of the information call leave nothing behind.
    ExpectFailure(m_library.LoadSoundFile("Snd\\absent.wav", &sound, 0), CSoundLibrary::ErrorSourceInfo);
    ExpectFailure(m_library.StreamFile2D("Snd\\long.FAST+wav", 0, &handle), CSoundLibrary::ErrorSourceInfo);
    // The handle still held the stream stopped above, so the failed call must have cleared it.
    EXPECT_EQ(handle, nullptr);
    // In the member case this file exists, so its contents are refused rather than its name.
    ExpectFailure(m_library.PlayFileOnce("Snd\\long.apc"), CSoundLibrary::ErrorSourceInfo);
    ExpectFailure(m_library.LoadSoundFile(nullptr, &sound, 0), CSoundLibrary::ErrorBadArgument);
    // No x.wav exists, so getting the argument error shows that arguments are checked before the
    // file is looked for.
    ExpectFailure(m_library.LoadSoundFile("x.wav", nullptr, 0), CSoundLibrary::ErrorBadArgument);
}

// Bool() runs every test twice, and the generator ends each test's name in Loose or Member.
INSTANTIATE_TEST_SUITE_P(LooseAndMember, SoundFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Member" : "Loose"; });

} // namespace
