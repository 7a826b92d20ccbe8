// The sound object: its file kinds and the WAV-to-Ogg fallback, its volume, pan and pitch as
// the library receives them, the voice analysis and the timing trace.

#include "SoundBankFixture.h"

#include <cmath>

namespace {

// Starts the sound system before each test, so the global library already has its device open. The
// helpers below read volume and frequency from the DirectSound buffers, to check what arrived
// there and not just what the sound remembers.
class SoundObjectTest : public SoundBankFixture {
protected:
    void SetUp() override
    {
        SoundBankFixture::SetUp();
        Start();
    }

    // The library volume of the sound's first buffer, in hundredths of a decibel.
    static LONG BufferVolume(const CSound& sound)
    {
        const SoundRecord& record = sound.GetRecord();
        // The slots hold instance indices into the library, and a negative one is empty. The first
        // slot with a buffer decides.
        for (int slot : record.slots)
            if (IDirectSoundBuffer* buffer = slot >= 0 ? g_soundLibrary.GetInstanceBuffer(slot) : nullptr) {
                // DirectSound volumes run from -10000 to 0, so 1 cannot be mistaken for a real
                // answer.
                LONG volume = 1;
                EXPECT_EQ(buffer->GetVolume(&volume), DS_OK);
                return volume;
            }
        // The ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and an impossible volume returned.
        ADD_FAILURE() << "no buffer";
        return 1;
    }

    static DWORD BufferFrequency(const CSound& sound)
    {
        for (int slot : sound.GetRecord().slots)
            if (IDirectSoundBuffer* buffer = slot >= 0 ? g_soundLibrary.GetInstanceBuffer(slot) : nullptr) {
                DWORD frequency = 0;
                EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
                return frequency;
            }
        ADD_FAILURE() << "no buffer";
        return 0;
    }

    // The frequency of the one buffer the library holds (a stream's or a whole sound's).
    static DWORD OnlyBufferFrequency()
    {
        DWORD frequency = 0;
        int buffers = 0;
        // Goes through the library's instances and not the sound's record, so it works in the same
        // way for a stream. Indices without a buffer are passed over, and the count makes sure
        // that the frequency belongs to a single buffer.
        for (int index = 0; index < g_soundLibrary.GetInstanceCount(); ++index)
            if (IDirectSoundBuffer* buffer = g_soundLibrary.GetInstanceBuffer(index)) {
                EXPECT_EQ(buffer->GetFrequency(&frequency), DS_OK);
                ++buffers;
            }
        EXPECT_EQ(buffers, 1);
        return frequency;
    }

    std::unique_ptr<CSound> Loaded(const char* file, SoundCategory category = Sfx)
    {
        auto sound = std::make_unique<CSound>();
        // The fourth argument loads the data at once; with false the sound must be loaded later. A
        // failure is recorded, but the sound is returned all the same.
        EXPECT_TRUE(sound->Create(file, category, false, true, &g_soundLibrary)) << file << Log();
        return sound;
    }
};

TEST_F(SoundObjectTest, ExtensionChoosesTheKind)
{
    struct Case {
        const char* file;
        SoundFileKind kind;
    };
    // The case of the letters does not matter, and the extension is looked for in the file name
    // alone: the .wav in the folder of the last row does not count. Unknown or missing extensions
    // give the enum's zero value.
    const Case cases[] = {
        {"snd\\a.WAV", Wav},
        {"snd\\a.wav", Wav},
        {"a.Wav", Wav},
        {"a.apc", Apc},
        {"a.OGG", Ogg},
        {"a.mp3", SoundFileKind{}},
        {"snd\\door", SoundFileKind{}},
        {"snd.wav\\door", SoundFileKind{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSound::IsADPCM(c.file), c.kind) << c.file;
    }
    EXPECT_TRUE(Logged(" Erreur ( CSound \\ IsADPCM ) : extension de son invalide (ni .wav ni .apc ni.ogg)!\n"));

    CSound sound;
    // Create without loading accepts the unknown kind; the refusal comes from Load and Play.
    EXPECT_TRUE(sound.Create("snd\\a.mp3", Sfx, false, false, &g_soundLibrary));
    EXPECT_FALSE(sound.Load());
    EXPECT_FALSE(sound.Play(1, false));
    EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(SoundObjectTest, MissingWavGivesWayToTheOggOfItsName)
{
    // The fallback has to work in both forms, a stream and a sound loaded whole.
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "whole");
        CSound sound;
        ASSERT_TRUE(stream ? sound.CreateStream("snd\\door.wav", Sfx, false, &g_soundLibrary)
                           : sound.Create("snd\\door.wav", Sfx, false, true, &g_soundLibrary));
        ASSERT_TRUE(sound.Play(1, false)) << Log();
        // Both folder and extension change: snd\door.wav becomes ogg\door.ogg. The sound keeps the
        // new name and kind.
        EXPECT_EQ(sound.GetFileName(), "ogg\\door.ogg");
        EXPECT_EQ(sound.GetKind(), Ogg);
        EXPECT_GT(Peak(Step(2000)), 1000);
        EXPECT_TRUE(sound.Stop());
        // Later plays go straight to the Ogg file.
        ASSERT_TRUE(sound.Play(1, false));
        EXPECT_EQ(sound.GetFileName(), "ogg\\door.ogg");
    }
}

TEST_F(SoundObjectTest, FilesThatCannotBeReadFailTheLoad)
{
    m_data.Root().Write("Datas/CMN/CMN/snd/damaged.wav", "RIFF\x04\0\0\0WAVEjunk");
    m_data.Root().Write("Datas/CMN/CMN/snd/damaged.ogg", std::string(200, 'x'));
    m_data.Root().Write("secret.wav", std::string(WaveFile(Flat(100), 1, Rate).size(), 's'));
    for (const char* file : {"snd\\absent.wav", "snd\\absent.ogg", "snd\\damaged.wav", "snd\\damaged.ogg",
                             "..\\..\\..\\secret.wav", "snd\\beep.FAST+wav"}) {
        SCOPED_TRACE(file);
        CSound whole;
        // A whole sound is read inside Create and fails there. CreateStream does not open the file
        // yet, so the stream fails at Play.
        EXPECT_FALSE(whole.Create(file, Sfx, false, true, &g_soundLibrary));
        EXPECT_FALSE(whole.IsLoaded());
        CSound stream;
        ASSERT_TRUE(stream.CreateStream(file, Sfx, false, &g_soundLibrary));
        EXPECT_FALSE(stream.Play(1, false));
        EXPECT_FALSE(stream.IsPlaying());
    }
}

TEST_F(SoundObjectTest, VolumeIsScaledByTheCategoryAndKeptBelowOneHundred)
{
    struct Case {
        float factor;
        float volume;
        bool accepted;
        int library;
    };
    // The library volume is the volume times the category factor: 0.5 times 100 gives 50. Full
    // volume is held at 99. Volumes outside 0 to 100 are refused, and their last column is not
    // used.
    const Case cases[] = {
        {1.0f, 100.0f, true, 99}, {0.5f, 100.0f, true, 50}, {1.0f, 50.0f, true, 50},
        {1.0f, 0.0f, true, 0},    {1.0f, 100.5f, false, 0}, {1.0f, -1.0f, false, 0},
    };
    std::unique_ptr<CSound> sound = Loaded("snd\\long.wav");
    ASSERT_TRUE(sound->Play(-1, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        CSound::SetSfxFactor(c.factor);
        // Sets a known volume first, so that a refused one can be seen to leave 80 in place.
        ASSERT_TRUE(sound->SetVolume(80.0f));
        EXPECT_EQ(sound->SetVolume(c.volume), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(sound->GetVolume(), 80.0f);
            continue;
        }
        EXPECT_EQ(sound->GetVolume(), c.volume);
        // The expected buffer volume comes from the library's own conversion, for example 50 to
        // -602.
        EXPECT_EQ(BufferVolume(*sound), CSoundLibrary::ToDecibels(0, 100, c.library));
    }
    // A stopped sound only keeps the volume for its next play.
    CSound::SetSfxFactor(1.0f);
    ASSERT_TRUE(sound->Stop());
    ASSERT_TRUE(sound->SetVolume(50.0f));
    EXPECT_EQ(sound->GetVolume(), 50.0f);
}

TEST_F(SoundObjectTest, PanAndPitchLimits)
{
    struct Case {
        int pan;
        bool accepted;
    };
    std::unique_ptr<CSound> sound = Loaded("snd\\long.wav");
    // The limits themselves are accepted, the next integers are not. The sound is not playing, so
    // the pan is kept for later.
    for (const Case& c : {Case{-100, true}, Case{100, true}, Case{0, true}, Case{101, false}, Case{-101, false}}) {
        EXPECT_EQ(sound->SetPan(c.pan), c.accepted) << c.pan;
        if (c.accepted) {
            EXPECT_EQ(sound->GetPan(), c.pan);
        }
    }

    struct PitchCase {
        int steps;
        bool accepted;
        std::uint32_t frequency;
    };
    // One step is a semitone, a factor of the twelfth root of 2, on the 22050 of the data. Five
    // steps up give 29433.2 and five down 16518.8, both cut to whole numbers.
    const PitchCase pitches[] = {{5, true, 29433}, {-5, true, 16518}, {0, true, 22050}, {6, false, 0}, {-6, false, 0}};
    ASSERT_TRUE(sound->Play(-1, true));
    for (const PitchCase& c : pitches) {
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(sound->SetPitch(c.steps), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(sound->GetPitch(), c.steps);
        EXPECT_EQ(sound->GetFrequency(), c.frequency);
        EXPECT_EQ(BufferFrequency(*sound), c.frequency);
    }
    // A frequency set directly has limits of its own: 0 and 44101 are refused, and neither may
    // reach the buffer.
    EXPECT_FALSE(sound->SetFrequency(0));
    EXPECT_FALSE(sound->SetFrequency(44101));
    EXPECT_TRUE(sound->SetFrequency(11025));
    EXPECT_EQ(BufferFrequency(*sound), 11025u);
}

TEST_F(SoundObjectTest, PitchAndPositionWaitForAFormat)
{
    // A whole sound not loaded yet has no format to work from.
    CSound whole;
    ASSERT_TRUE(whole.Create("snd\\long.wav", Sfx, false, false, &g_soundLibrary));
    // The new frequency is worked out from the data's rate, and a position in milliseconds becomes
    // a byte count through the format. Both are refused before Load, and the pitch stays 0.
    EXPECT_FALSE(whole.SetPitch(2));
    EXPECT_FALSE(whole.SetPlayPosition(100));
    EXPECT_EQ(whole.GetPitch(), 0);
    ASSERT_TRUE(whole.Load());
    EXPECT_TRUE(whole.SetPlayPosition(500));
    // A time past any byte count (a script's -1) goes to the end instead of wrapping.
    EXPECT_TRUE(whole.SetPlayPosition(0xFFFFFFFFu));

    // A stream keeps the steps and applies them from its own format when it plays.
    CSound stream;
    ASSERT_TRUE(stream.CreateStream("snd\\long.apc", Sfx, false, &g_soundLibrary));
    EXPECT_TRUE(stream.SetPitch(3));
    EXPECT_TRUE(stream.SetPlayPosition(100));
    // Until the first play the stream has no frequency to report, though the pitch was accepted.
    EXPECT_EQ(stream.GetFrequency(), 0u);
    ASSERT_TRUE(stream.Play(1, false)) << g_soundLibrary.GetErrorText();
    // Three semitones on 22050: 22050 times 1.1892 is 26222.
    EXPECT_EQ(stream.GetFrequency(), 26222u);
    EXPECT_FLOAT_EQ(stream.GetLength(), 1.0f);
}

TEST_F(SoundObjectTest, AStreamsPitchBackAtZeroPlaysAtTheDataRate)
{
    // A stream, and one short enough to play as a whole sound.
    for (const char* file : {"snd\\stream.apc", "snd\\long.apc"}) {
        SCOPED_TRACE(file);
        CSound stream;
        ASSERT_TRUE(stream.CreateStream(file, Sfx, false, &g_soundLibrary));
        ASSERT_TRUE(stream.SetPitch(3));
        ASSERT_TRUE(stream.Play(1, false)) << g_soundLibrary.GetErrorText();
        EXPECT_EQ(OnlyBufferFrequency(), 26222u);
        ASSERT_TRUE(stream.Stop());
        // Pitch 0 has to bring the data rate back. If it merely skipped setting a frequency, the
        // second play could still run at 26222.
        ASSERT_TRUE(stream.SetPitch(0));
        ASSERT_TRUE(stream.Play(1, false)) << g_soundLibrary.GetErrorText();
        EXPECT_EQ(OnlyBufferFrequency(), 22050u);
    }
}

TEST_F(SoundObjectTest, AStreamIsReleasedAfterTheDeviceClosed)
{
    CSound stream;
    ASSERT_TRUE(stream.CreateStream("snd\\stream.apc", Sfx, false, &g_soundLibrary));
    ASSERT_TRUE(stream.Play(1, false)) << g_soundLibrary.GetErrorText();
    Run(3);
    // The device is closed under a playing stream, which takes the library's buffers away. Release
    // comes after that and has to cope with a stream whose buffer is gone.
    ASSERT_TRUE(g_soundLibrary.CloseDevice());
    stream.Release();
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(SoundObjectTest, LengthIsKnownOnlyWhilePlaying)
{
    std::unique_ptr<CSound> sound = Loaded("snd\\long.wav");
    // Loaded is not enough: the length stays 0 until the sound plays and returns to 0 on Stop.
    EXPECT_EQ(sound->GetLength(), 0.0f);
    ASSERT_TRUE(sound->Play(1, false));
    EXPECT_FLOAT_EQ(sound->GetLength(), 1.0f);
    EXPECT_TRUE(sound->Pause());
    // A second Pause or Resume in a row changes nothing and reports false.
    EXPECT_FALSE(sound->Pause());
    EXPECT_TRUE(sound->Resume());
    EXPECT_FALSE(sound->Resume());
    EXPECT_TRUE(sound->Stop());
    EXPECT_EQ(sound->GetLength(), 0.0f);
}

// Adds small voice files with known loud and quiet runs, so that the segments the analysis finds
// can be given in exact frame counts.
class VoiceAnalysisTest : public SoundObjectTest {
protected:
    static Bytes Wave8(const std::vector<std::uint8_t>& samples)
    {
        return RiffBuilder().Chunk("fmt ", FormatBody(1, 1, Rate, 8)).Chunk("data", samples).Build();
    }
    static std::vector<std::int16_t> Runs(std::initializer_list<std::pair<std::size_t, std::int16_t>> runs)
    {
        std::vector<std::int16_t> samples;
        // Each pair is a run: so many frames of one sample value, joined in order.
        for (const auto& [frames, value] : runs)
            samples.insert(samples.end(), frames, value);
        return samples;
    }

    void AddFiles() override
    {
        // The base files are added as well, because this override replaces the base method.
        SoundBankFixture::AddFiles();
        m_data.AddFile("v\\quiet.wav", WaveFile(Runs({{3000, 1000}, {3000, -1000}}), 1, Rate));
        // A 10 ms pause inside a word.
        m_data.AddFile("v\\word.wav", WaveFile(Runs({{2205, 5000}, {220, 0}, {2205, -5000}}), 1, Rate));
        m_data.AddFile("v\\two.wav", WaveFile(Runs({{1000, 5000}, {1000, 0}, {1000, 5000}}), 1, Rate));
        m_data.AddFile("v\\lead.wav", WaveFile(Runs({{300, 0}, {1000, 5000}}), 1, Rate));
        // Around the middle value 128, 131 is 3 away and has to count as quiet, while 140 is 12
        // away and has to count as loud.
        std::vector<std::uint8_t> bytes(1000, 131);
        bytes.insert(bytes.end(), 1000, 140);
        m_data.AddFile("v\\eight.wav", Wave8(bytes));
    }
};

TEST_F(VoiceAnalysisTest, SegmentsAlternateAndShortGapsStayInsideSpeech)
{
    struct Case {
        const char* file;
        std::vector<std::pair<std::uint32_t, int>> segments; // frames, loud
    };
    // Quiet means below a threshold, not zero: samples of 1000 make one silent segment. The
    // 220-frame gap in word.wav is absorbed, giving 2205 + 220 + 2205 = 4630 loud frames, while
    // the 1000-frame gap in two.wav is long enough to be a segment.
    const Case cases[] = {
        {"v\\quiet.wav", {{6000, 0}}},
        {"v\\word.wav", {{4630, 1}}},
        {"v\\two.wav", {{1000, 1}, {1000, 0}, {1000, 1}}},
        // A quiet start shorter than the minimum run joins the speech after it.
        {"v\\lead.wav", {{301 + 999, 1}}},
        // 8-bit samples around 128, against the 8-bit threshold.
        {"v\\eight.wav", {{1000, 0}, {1000, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<CSound> voice = Loaded(c.file, Voice);
        std::vector<std::pair<std::uint32_t, int>> segments;
        for (const VoiceSegment& segment : voice->GetSegments())
            segments.emplace_back(segment.frames, segment.loud);
        EXPECT_EQ(segments, c.segments);
        // Before any play the current segment is the first one.
        EXPECT_EQ(voice->IsSegmentSilent(), c.segments.front().second == 0);
    }
    // Other categories are not analysed and always count as silent.
    std::unique_ptr<CSound> effect = Loaded("v\\two.wav", Sfx);
    EXPECT_TRUE(effect->GetSegments().empty());
    EXPECT_TRUE(effect->IsSegmentSilent());
}

TEST_F(VoiceAnalysisTest, LevelFollowsThePlayPosition)
{
    std::unique_ptr<CSound> voice = Loaded("v\\two.wav", Voice);
    ASSERT_TRUE(voice->Play(1, false));
    struct Probe {
        std::size_t frames;
        bool silent;
        float level;
    };
    // The segment moves on once the play position has passed it, one segment a call.
    for (const Probe& step :
         {Probe{500, false, 5000.0f / 32768}, Probe{700, true, 0.0f}, Probe{1000, false, 5000.0f / 32768}}) {
        Step(step.frames);
        voice->UpdateVoiceLevel();
        EXPECT_EQ(voice->IsSegmentSilent(), step.silent) << step.frames;
        EXPECT_FLOAT_EQ(voice->GetVoiceLevel(), step.level) << step.frames;
    }
}

TEST_F(SoundObjectTest, TraceHoldsALineForEachPlay)
{
    m_link.tracePath = m_data.Root().Path() + "/trace.txt";
    std::unique_ptr<CSound> early = Loaded("snd\\long.wav");
    ASSERT_TRUE(early->Play(-1, true));
    std::unique_ptr<CSound> beep = Loaded("snd\\beep.wav");
    // The trace counts from this moment, and its times come from s_now in milliseconds. early was
    // started before it on purpose.
    CSoundManagerEx::StartSoundTrace();
    for (DWORD start : {10500u, 12000u}) {
        s_now = start;
        ASSERT_TRUE(beep->Play(1, false));
        // Half a second passes on the test's clock before the stop, which is where the end times
        // 1.0 and 2.5 come from.
        s_now = start + 500;
        ASSERT_TRUE(beep->Stop());
    }
    // A sound that began before the trace has no record.
    ASSERT_TRUE(early->Stop());
    EXPECT_TRUE(Logged("Son inconnu"));
    CSoundManagerEx::StopSoundTrace();
    // The start 10500 is written as 0.5 and 12000 as 2.0, so the trace began at 10000. The length
    // is the beep's own, 1102 frames at 22050, and not the time until the stop.
    EXPECT_EQ(m_data.Root().Read("trace.txt"),
              "0.500000 <standard> \"snd\\beep.wav\" <length> 0.049977 <offset> 0.000000 <endtime> 1.000000 "
              "<volume> 1.000000\n"
              "2.000000 <standard> \"snd\\beep.wav\" <length> 0.049977 <offset> 0.000000 <endtime> 2.500000 "
              "<volume> 1.000000\n");
    EXPECT_FALSE(CSound::IsTracing());
}

} // namespace
