/*
 * Tests what happens to a sound once it plays: volume, pan, frequency, position, pausing, 3D
 * placement, the listener and the reverb. A test opens a device, loads a source of one constant
 * value, starts it, changes something through m_library, then checks either the value that reached
 * the DirectSound buffer or the samples that Step gives back. The flags passed to OpenDevice
 * choose the mode, so a test that needs another mode closes the device and opens it again. Refused
 * calls are checked with ExpectError; with -1360 its second number is the position of the refused
 * argument, counted from 1.
 */
#include "SoundTestLibrary.h"

#include <cstring>

namespace {

// Keeps one source, one sound and its buffer record as members, so they stay alive for the whole
// test. Tests that need other sounds declare their own and do not call PlayConstant.
class SoundPlaybackTest : public SoundTestLibrary {
protected:
    // Opens a device and plays a mono sound of one value on it; the sound plays at index 0.
    void PlayConstant(DWORD flags, std::int16_t value = 1000, DWORD playFlags = CSoundLibrary::PlayLooped)
    {
        OpenDevice(flags);
        m_source = Constant(4000, value);
        // The helper returns void because the ASSERT macros leave with a plain return, which a
        // function with a result would not compile.
        ASSERT_TRUE(Load(m_sound, m_source, "constant"));
        ASSERT_TRUE(m_library.Play2D(&m_sound, playFlags)) << m_library.GetErrorText();
        // On a freshly opened device the first play takes the first record, so index 0 is the
        // sound just started.
        m_record = m_library.GetInstance(0);
    }

    // Mean levels of the left and right channels over frames.
    static std::pair<double, double> Levels(std::size_t frames)
    {
        // Step moves playback on, so two calls of Levels in a row measure different stretches of
        // the sound.
        std::vector<std::int16_t> out = Step(frames);
        double left = 0;
        double right = 0;
        // The output is interleaved stereo: frame i has its left sample at 2 * i and its right one
        // at 2 * i + 1. Absolute values keep samples of opposite sign from cancelling out.
        for (std::size_t i = 0; i < frames; ++i) {
            left += std::abs(out[2 * i]);
            right += std::abs(out[2 * i + 1]);
        }
        return {left / frames, right / frames};
    }

    // The callbacks receive a pointer to the source, and a sound whose data is not kept reads it
    // again at a later play, so the source has to outlive its use by the sound.
    PcmSource m_source;
    SoundRecord m_sound;
    // Points at a record that the library owns; null until PlayConstant has run.
    CSoundBufferRecord* m_record = nullptr;
};

TEST_F(SoundPlaybackTest, VolumeFollowsTheDecibelLawScaledByTheAttenuation)
{
    PlayConstant(0x2);
    struct Case {
        int scale;
        int volume;
        LONG expected;
    };
    // Volume 50 is 2000 * log10(50 / 100) = -602 hundredths of a decibel, and volume 0, which has
    // no logarithm, becomes the DirectSound minimum of -10000. The attenuation scale is a
    // percentage of that result: at 50 the -602 becomes -301, and at 0 even volume 10 plays
    // unattenuated.
    const Case cases[] = {{100, 100, 0}, {100, 50, -602}, {100, 0, -10000}, {50, 50, -301}, {0, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.volume);
        ASSERT_TRUE(m_library.SetAttenuationScale(c.scale));
        // The scale is set before the volume, so the value written by this call is worked out with
        // the new scale.
        ASSERT_TRUE(m_library.SetBufferVolume(m_record, c.volume));
        EXPECT_EQ(Volume(0), c.expected);
    }
    EXPECT_FALSE(m_library.SetBufferVolume(m_record, 101));
    ExpectError(-1360, 2);
    EXPECT_FALSE(m_library.SetBufferVolume(m_record, -1));
    ExpectError(-1360, 2);
    // The last case left 0 in the buffer, and the two refused calls must not have changed it.
    EXPECT_EQ(Volume(0), 0);
}

TEST_F(SoundPlaybackTest, PanAttenuatesTheFarSideByItsDistanceFromTheCentre)
{
    PlayConstant(0x2);
    struct Case {
        bool swap;
        int pan;
        LONG expected;
    };
    // Pan -50 leaves the right side at 50 percent, which the volume law turns into -602; pan 50 is
    // the mirror image, 602. The ends reach the full 10000 in either direction. With stereo
    // swapped the sign turns round, so 100 gives -10000 and -50 gives 602.
    const Case cases[] = {{false, -100, -10000}, {false, 100, 10000}, {false, 0, 0},   {false, -50, -602},
                          {false, 50, 602},      {true, 100, -10000}, {true, -50, 602}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.swap << " " << c.pan);
        // The swap is set before the pan because the expected value is the one the following pan
        // call writes to the buffer.
        m_library.SetSwapStereo(c.swap);
        ASSERT_TRUE(m_library.SetBufferPan(m_record, c.pan));
        EXPECT_EQ(Pan(0), c.expected);
    }
    EXPECT_FALSE(m_library.SetBufferPan(m_record, 101));
    ExpectError(-1360, 2);

    // Full right leaves the left channel silent.
    m_library.SetSwapStereo(false);
    // The table leaves the buffer at 602 with swap on, so both settings are put back to a known
    // state before the output is measured.
    ASSERT_TRUE(m_library.SetBufferPan(m_record, 100));
    auto [left, right] = Levels(64);
    EXPECT_LT(left, 2);
    EXPECT_NEAR(right, 1000, 2);
}

TEST_F(SoundPlaybackTest, FrequencyZeroIsTheFormatsRateAndOthersClamp)
{
    PlayConstant(0x2);
    struct Case {
        DWORD asked;
        DWORD expected;
    };
    // The accepted range is 100 to 100000, so 50 is raised to 100 and 200000 is lowered to 100000.
    // Zero is not clamped to 100: it means the rate of the sound's format, here 22050.
    const Case cases[] = {{50, 100}, {0, 22050}, {44100, 44100}, {200000, 100000}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_library.SetBufferFrequency(m_record, c.asked));
        DWORD frequency = 0;
        ASSERT_EQ(Buffer(0)->GetFrequency(&frequency), DS_OK);
        EXPECT_EQ(frequency, c.expected) << c.asked;
    }
}

TEST_F(SoundPlaybackTest, PositionsAreClampedToTheBufferAndReadBack)
{
    PlayConstant(0x2, 1000, 0);
    // With the buffer stopped, the position read back is the one just set and not one that
    // playback has moved.
    ASSERT_TRUE(m_library.StopBuffer(m_record));
    struct Case {
        DWORD asked;
        DWORD expected;
    };
    // The last byte is asked for; the layer keeps the cursor on a whole frame.
    const DWORD bytes = m_source.Bytes();
    // The source has 4000 mono frames of 16 bits, so 8000 bytes. Asking for 8000 is cut to the
    // last byte, 7999, and the frame rule brings that down to 7998. The largest DWORD ends at the
    // same place, so it must not wrap or be taken as negative.
    const Case cases[] = {{100, 100}, {bytes - 2, bytes - 2}, {bytes, bytes - 2}, {0xFFFFFFFF, bytes - 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_library.SetBufferPosition(m_record, c.asked));
        DWORD position = 0;
        ASSERT_TRUE(m_library.GetBufferPosition(m_record, &position));
        EXPECT_EQ(position, c.expected) << c.asked;
    }
    EXPECT_FALSE(m_library.GetBufferPosition(m_record, nullptr));
    ExpectError(-1360, 2);
}

TEST_F(SoundPlaybackTest, StartBufferTakesTheDefaultsOrResetsWhatIsNotKept)
{
    PlayConstant(0x2, 1000, 0);
    // Pan -50, volume 50 and frequency 11025 are the defaults that the next start must apply; both
    // -602 values below come from these halves.
    m_library.SetDefaultPlayParams(-50, 50, 11025, 200);
    ASSERT_TRUE(m_library.StartBuffer(m_record, CSoundLibrary::PlayDefaults, 0));
    EXPECT_EQ(Pan(0), -602);
    EXPECT_EQ(Volume(0), -602);
    DWORD frequency = 0;
    ASSERT_EQ(Buffer(0)->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 11025u);
    // The record remembers that it was started with the defaults; a later play without them has to
    // clear this flag again.
    EXPECT_NE(m_record->flags & CSoundBufferRecord::DefaultParams, 0u);

    struct Case {
        DWORD keep;
        LONG pan;
        LONG volume;
    };
    // Without a keep flag, a start puts pan and volume back to 0. KeepPan saves the -602 of pan
    // -50 while volume is reset, and KeepVolume does the reverse. No case keeps the frequency, so
    // each start is expected to give the format's 22050, the first one replacing the 11025 set
    // above.
    const Case cases[] = {{0, 0, 0}, {CSoundLibrary::KeepPan, -602, 0}, {CSoundLibrary::KeepVolume, 0, -602}};
    for (const Case& c : cases) {
        // Pan and volume are set again in each round because the start in the round before may
        // have reset them.
        ASSERT_TRUE(m_library.SetBufferPan(m_record, -50));
        ASSERT_TRUE(m_library.SetBufferVolume(m_record, 50));
        ASSERT_TRUE(m_library.StartBuffer(m_record, 0, c.keep));
        EXPECT_EQ(Pan(0), c.pan) << c.keep;
        EXPECT_EQ(Volume(0), c.volume) << c.keep;
        ASSERT_EQ(Buffer(0)->GetFrequency(&frequency), DS_OK);
        EXPECT_EQ(frequency, 22050u);
    }
}

TEST_F(SoundPlaybackTest, AReusedBufferLoopsOnlyWhenItsOwnPlayAsks)
{
    // 4,000 frames, played looped with the defaults, stopped, then played once on the same buffer.
    PlayConstant(0x2, 1000, CSoundLibrary::PlayLooped | CSoundLibrary::PlayDefaults);
    Step(1000);
    ASSERT_TRUE(m_library.StopSound(&m_sound));
    ASSERT_TRUE(m_library.Play2D(&m_sound, 0));
    ASSERT_EQ(m_library.GetLastPlayedIndex(), 0);
    // Flags left over from the first play would make the second one loop, so the start has to
    // clear both.
    EXPECT_EQ(m_record->flags & (CSoundBufferRecord::Looped | CSoundBufferRecord::DefaultParams), 0u);
    Step(1000);
    // The pause and continue in the middle check that continuing uses the flags of the second play
    // and not those of the first.
    ASSERT_TRUE(m_library.PauseSound(&m_sound));
    ASSERT_TRUE(m_library.ContinueSound(&m_sound));
    // It ends where the sound does, as it was started.
    EXPECT_GT(Levels(2900).first, 0);
    Step(200);
    // Counted from the second play, 1000 + 2900 = 3900 frames are still inside the 4000, and 200
    // more go past the end. A buffer that looped would still be playing here.
    EXPECT_FALSE(m_library.IsBufferPlaying(m_record));
    EXPECT_EQ(Levels(100).first, 0);
}

TEST_F(SoundPlaybackTest, PauseStopAndContinueByEveryTarget)
{
    PlayConstant(0x2);
    EXPECT_TRUE(m_library.IsBufferPlaying(m_record));
    ASSERT_TRUE(m_library.PauseSound(&m_sound));
    EXPECT_FALSE(m_library.IsSoundPlaying(&m_sound));
    EXPECT_EQ(Levels(16).first, 0);
    ASSERT_TRUE(m_library.ContinueSound(&m_sound));
    // It continues looped, as it was started.
    DWORD status = 0;
    ASSERT_EQ(Buffer(0)->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    // A handle record can name a buffer or a sound. While buffer is set the calls act on that
    // buffer; with buffer null they go to the buffers of the sound, as the second half shows.
    StreamHandleRecord handle;
    handle.buffer = m_record;
    ASSERT_TRUE(m_library.PauseHandle(&handle));
    EXPECT_FALSE(m_library.IsHandlePlaying(&handle));
    ASSERT_TRUE(m_library.ContinueHandle(&handle));
    ASSERT_TRUE(m_library.SetHandleVolume(&handle, 50));
    EXPECT_EQ(Volume(0), -602);
    handle.buffer = nullptr;
    handle.sound = &m_sound;
    ASSERT_TRUE(m_library.SetHandlePan(&handle, 100));
    EXPECT_EQ(Pan(0), 10000);
    ASSERT_TRUE(m_library.StopHandle(&handle));
    EXPECT_FALSE(m_library.IsSoundPlaying(&m_sound));

    // The buffer is stopped, not paused, and only a paused one can be continued, so this gives
    // -1470.
    EXPECT_FALSE(m_library.ContinueBuffer(m_record));
    ExpectError(-1470, 0);
    // A new handle record carries a valid tag. Clearing it makes the library refuse the record as
    // its first argument, although sound is still set.
    handle.tag = 0;
    EXPECT_FALSE(m_library.StopHandle(&handle));
    ExpectError(-1360, 1);
    // This record was never loaded, so it lacks the tag that marks a usable sound.
    SoundRecord foreign;
    EXPECT_FALSE(m_library.StopSound(&foreign));
    ExpectError(-1360, 1);
    ASSERT_TRUE(m_library.CloseDevice());
    // The sound is still loaded, so the refusal comes from the closed device, which has its own
    // code, -1060.
    EXPECT_FALSE(m_library.StopSound(&m_sound));
    ExpectError(-1060, 0);
}

TEST_F(SoundPlaybackTest, GetBufferFormatGivesTheFormatThenTheCapsAtTheNextMultipleOfFour)
{
    PlayConstant(0x2);
    BYTE block[CSoundLibrary::FormatBlockSize];
    // Filling with a value other than zero makes sure that the fields checked below were written
    // by the library.
    std::memset(block, 0xAB, sizeof block);
    ASSERT_TRUE(m_library.GetIndexFormat(0, block));
    // Both structures are copied out with memcpy because a byte array gives no promise about their
    // alignment.
    WAVEFORMATEX format{};
    std::memcpy(&format, block, sizeof format);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    DSBCAPS caps{};
    // WAVEFORMATEX takes 18 bytes, and the next multiple of four is 20. DSBCAPS is five DWORDs, so
    // it fills bytes 20 to 39 of the block.
    std::memcpy(&caps, block + 20, sizeof caps);
    EXPECT_EQ(caps.dwSize, 20u);
    EXPECT_EQ(caps.dwBufferBytes, m_source.Bytes());
    EXPECT_NE(caps.dwFlags & DSBCAPS_CTRLVOLUME, 0u);
    EXPECT_FALSE(m_library.GetBufferFormat(m_record, nullptr));
    ExpectError(-1360, 2);
}

TEST_F(SoundPlaybackTest, ThreeDRecordsStartAtTheirDefaultsAndConvertTheirVectors)
{
    OpenDevice(0x1);
    Sound3DParams params;
    m_library.Init3DParams(&params);
    EXPECT_EQ(params.tag, 68u);
    EXPECT_EQ(params.parameters.dwSize, 64u);
    EXPECT_EQ(params.parameters.dwInsideConeAngle, 360u);
    EXPECT_EQ(params.parameters.flMinDistance, 1.0f);
    EXPECT_EQ(params.parameters.flMaxDistance, 1.0e9f);
    // The oriented form differs from the plain one in its cone: the outside angle is 0 and the
    // axis points along x.
    m_library.Init3DParamsOriented(&params);
    EXPECT_EQ(params.parameters.dwOutsideConeAngle, 0u);
    EXPECT_EQ(params.parameters.vConeOrientation.x, 1.0f);

    struct Case {
        int mode;
        CSoundLibrary::CoordinateFunction function;
        D3DVECTOR expected;
    };
    auto swapXZ = [](float* v) { std::swap(v[0], v[2]); };
    // Mode 1 keeps the vector, mode 2 negates y, and mode 4 hands it to the given function, here
    // turning (1, 2, 3) into (3, 2, 1). Mode 3 comes last with a function set and must still leave
    // the vector alone.
    const Case cases[] = {
        {1, nullptr, {1, 2, 3}}, {2, nullptr, {1, -2, 3}}, {4, swapXZ, {3, 2, 1}}, {3, swapXZ, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_library.SetCoordinateSystem(c.mode, c.function);
        const float vector[3] = {1, 2, 3};
        ASSERT_TRUE(m_library.Set3DPosition(&params, vector));
        EXPECT_EQ(params.parameters.vPosition.x, c.expected.x);
        EXPECT_EQ(params.parameters.vPosition.y, c.expected.y);
        EXPECT_EQ(params.parameters.vPosition.z, c.expected.z);
        ASSERT_TRUE(m_library.SetListenerPosition(1, 2, 3));
        // The listener goes through the same conversion as the sound's vectors; y tells mode 2
        // from the others.
        EXPECT_EQ(m_library.GetListenerRecord().parameters.vPosition.y, c.expected.y);
    }
    // The cone's outside volume is given in percent and follows the same law as the buffer volume,
    // so 50 is stored as -602.
    ASSERT_TRUE(m_library.Set3DConeOutsideVolumePercent(&params, 50));
    EXPECT_EQ(params.parameters.lConeOutsideVolume, -602);

    Sound3DParams foreign;
    EXPECT_FALSE(m_library.Set3DMinDistance(&foreign, 2));
    ExpectError(-1360, 1);
    ASSERT_TRUE(m_library.CloseDevice());
    OpenDevice(0x2);
    // This record was initialised, unlike foreign, so the refusal is about the device: it is now
    // open in 2D mode, and 3D calls give -1320.
    EXPECT_FALSE(m_library.Set3DMinDistance(&params, 2));
    ExpectError(-1320, 0);
    EXPECT_FALSE(m_library.SetListenerPosition(0, 0, 0));
    ExpectError(-1320, 0);
}

TEST_F(SoundPlaybackTest, TheListenerGetsWhatChangedAtTheCommit)
{
    OpenDevice(0x1);
    ASSERT_TRUE(m_library.SetListenerOrientation(1, 0, 0, 0, 0, 1));
    ASSERT_TRUE(m_library.SetListenerDistanceFactor(2));
    ASSERT_TRUE(m_library.SetListenerRolloffFactor(3));
    ASSERT_TRUE(m_library.SetListenerDopplerFactor(4));
    ASSERT_TRUE(m_library.SetListenerVelocity(5, 6, 7));
    DS3DLISTENER given{};
    // DirectSound reads dwSize to know which structure it is given, so it must be set before the
    // call.
    given.dwSize = sizeof given;
    ASSERT_EQ(m_library.GetListener()->GetAllParameters(&given), DS_OK);
    // Before the commit the listener still has its initial factor of 1; the setters have changed
    // the library's record alone.
    EXPECT_EQ(given.flDistanceFactor, 1.0f);
    ASSERT_TRUE(m_library.CommitListener());
    ASSERT_EQ(m_library.GetListener()->GetAllParameters(&given), DS_OK);
    EXPECT_EQ(given.vOrientFront.x, 1.0f);
    EXPECT_EQ(given.vOrientTop.z, 1.0f);
    EXPECT_EQ(given.flDistanceFactor, 2.0f);
    EXPECT_EQ(given.flRolloffFactor, 3.0f);
    EXPECT_EQ(given.flDopplerFactor, 4.0f);
    EXPECT_EQ(given.vVelocity.z, 7.0f);

    // The reset is checked on the library's own record, without another commit.
    m_library.ResetListener();
    const SoundListenerRecord& listener = m_library.GetListenerRecord();
    EXPECT_EQ(listener.parameters.vOrientFront.z, 1.0f);
    EXPECT_EQ(listener.parameters.vOrientTop.y, 1.0f);
    EXPECT_EQ(listener.parameters.flDistanceFactor, 1.0f);
    EXPECT_EQ(listener.reverb.environment, 2u);
    EXPECT_FLOAT_EQ(listener.reverb.decayTime, 0.4f);
    EXPECT_FLOAT_EQ(listener.reverb.damping, 0.666f);
}

TEST_F(SoundPlaybackTest, TheReverbIsProbedOnTheFirst3DBufferAndWrittenAtTheCommit)
{
    struct Case {
        bool supported;
        int level;
        bool mixed;
    };
    const Case cases[] = {{false, 0, false}, {true, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supported);
        // Set before the 3D play, because that play is what probes for the reverb and fixes the
        // level read afterwards.
        DSoundOutput::SetReverbSupported(c.supported);
        OpenDevice(0x1);
        // -1 means not probed yet. Opening the device does not probe; the first 3D buffer does,
        // and gives 0 or 2.
        EXPECT_EQ(m_library.GetEaxLevel(), -1);
        PcmSource source = Constant(1000, 100);
        SoundRecord sound;
        ASSERT_TRUE(Load(sound, source, "reverb"));
        Sound3DParams params;
        m_library.Init3DParams(&params);
        ASSERT_TRUE(m_library.SetListenerReverbDecay(1.5f));
        ASSERT_TRUE(m_library.Play3D(&sound, &params, 0)) << m_library.GetErrorText();
        EXPECT_EQ(m_library.GetEaxLevel(), c.level);
        // Without reverb support the mix call returns false but records no error, so callers can
        // tell this from a refused argument.
        EXPECT_EQ(m_library.SetIndexReverbMix(0, 0.25f), c.mixed);
        EXPECT_EQ(m_library.GetLastError(), 0);
        if (c.supported) {
            IKsPropertySet* properties = m_library.GetInstancePropertySet(0);
            ASSERT_NE(properties, nullptr);
            EaxListenerReverb reverb{};
            ULONG returned = 0;
            ASSERT_EQ(
                properties->Get(DSPROPSETID_EAX_ReverbProperties, 0, nullptr, 0, &reverb, sizeof reverb, &returned),
                DS_OK);
            // The environment comes from the listener's defaults and the decay from the setter
            // called before the play; this test reaches the property set without calling
            // CommitListener.
            EXPECT_EQ(reverb.environment, 2u);
            EXPECT_EQ(reverb.decayTime, 1.5f);
            float mix = 0;
            ASSERT_EQ(
                properties->Get(DSPROPSETID_EAXBUFFER_ReverbProperties, 1, nullptr, 0, &mix, sizeof mix, &returned),
                DS_OK);
            EXPECT_EQ(mix, 0.25f);
        }
        ASSERT_TRUE(m_library.FreeSound(&sound));
        ASSERT_TRUE(m_library.CloseDevice());
    }
}

TEST_F(SoundPlaybackTest, SoftwareThreeDWorksOutVolumeAndPanFromTheListener)
{
    OpenDevice(0x21);
    PcmSource source = Constant(4000, 1000);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, source, "placed"));
    struct Case {
        const char* name;
        D3DVECTOR position;
        float minimum;
        float maximum;
        int volume;
        int pan;
    };
    // Volume is the minimum distance over the actual one: 1 / 2 gives 50. Inside the minimum it
    // stays at 100, and past the maximum the distance is held there, so 8 counts as 4 and gives
    // 25. A source behind is slightly quieter than the same one ahead, 47 against 50. Pan depends
    // on the side and not on the distance, as the source at -0.5 shows.
    const Case cases[] = {
        {"at the listener", {0, 0, 0}, 1, 1e9f, 100, 0},
        {"ahead at 2", {0, 0, 2}, 1, 1e9f, 50, 0},
        {"behind at 2", {0, 0, -2}, 1, 1e9f, 47, 0},
        {"right at 2", {2, 0, 0}, 1, 1e9f, 50, 100},
        {"left inside the minimum", {-0.5f, 0, 0}, 1, 1e9f, 100, -100},
        {"beyond the maximum", {0, 0, 8}, 1, 4, 25, 0},
    };
    int index = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound3DParams params;
        m_library.Init3DParams(&params);
        ASSERT_TRUE(m_library.Set3DPosition(&params, c.position.x, c.position.y, c.position.z));
        ASSERT_TRUE(m_library.Set3DMinDistance(&params, c.minimum));
        ASSERT_TRUE(m_library.Set3DMaxDistance(&params, c.maximum));
        ASSERT_TRUE(m_library.Play3DHandle(&sound, &params, CSoundLibrary::PlayLooped, &index))
            << m_library.GetErrorText();
        // In this mode the library places the sound with plain volume and pan, so the record
        // carries the software flag and has no 3D interface.
        EXPECT_NE(m_library.GetInstance(index)->flags & CSoundBufferRecord::Software3DBuffer, 0u);
        EXPECT_EQ(m_library.GetInstance3DBuffer(index), nullptr);
        EXPECT_EQ(Volume(index), CSoundLibrary::ToDecibels(0, 100, c.volume));
        // Turns a pan percentage into the value DirectSound gets, by attenuating the far side. Pan
        // -100 uses volume 0, so -10000; pan 100 also uses 0 but with the sign changed, so 10000.
        LONG pan = c.pan < 0 ? CSoundLibrary::ToDecibels(0, 100, c.pan + 100)
                             : -CSoundLibrary::ToDecibels(0, 100, 100 - c.pan);
        EXPECT_EQ(Pan(index), pan);
        ASSERT_TRUE(m_library.StopIndex(index));
    }

    // Moving the listener places the software-3D buffers again at the commit.
    Sound3DParams params;
    m_library.Init3DParams(&params);
    ASSERT_TRUE(m_library.Set3DPosition(&params, 0, 0, 2));
    ASSERT_TRUE(m_library.Play3DHandle(&sound, &params, CSoundLibrary::PlayLooped, &index));
    ASSERT_TRUE(m_library.SetListenerPosition(0, 0, 4));
    ASSERT_TRUE(m_library.CommitListener());
    // The listener has gone from 0 to 4 and still faces along z, so the source at 2 is now 2
    // behind it. That is the "behind at 2" case of the table, hence 47.
    EXPECT_EQ(Volume(index), CSoundLibrary::ToDecibels(0, 100, 47));
}

TEST_F(SoundPlaybackTest, AThreeDPlayIsHeardOnTheSideOfTheSource)
{
    struct Case {
        DWORD flags;
        float x;
        bool rightLouder;
    };
    const Case cases[] = {{0x1, 3, true}, {0x1, -3, false}, {0x21, 3, true}, {0x21, -3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.x);
        OpenDevice(c.flags);
        PcmSource source = Constant(4000, 8000);
        SoundRecord sound;
        ASSERT_TRUE(Load(sound, source, "side"));
        Sound3DParams params;
        m_library.Init3DParams(&params);
        ASSERT_TRUE(m_library.Set3DPosition(&params, c.x, 0, 1));
        ASSERT_TRUE(m_library.Play3D(&sound, &params, CSoundLibrary::PlayLooped)) << m_library.GetErrorText();
        auto [left, right] = Levels(256);
        // A minimum total keeps rounding noise in an almost silent output from deciding which side
        // is louder.
        EXPECT_GT(left + right, 100);
        EXPECT_EQ(right > 2 * left, c.rightLouder) << left << " " << right;
        // Both directions are tested, so an output in which neither side is twice the other fails.
        EXPECT_EQ(left > 2 * right, !c.rightLouder) << left << " " << right;
        ASSERT_TRUE(m_library.FreeSound(&sound));
        ASSERT_TRUE(m_library.CloseDevice());
    }
}

TEST_F(SoundPlaybackTest, ThreeDOperationsRefuseTwoDTargetsAndModes)
{
    OpenDevice(0x1);
    PcmSource source = Constant(1000, 100);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, source, "flat"));
    // A device opened in 3D mode plays 2D sounds as well, which gives the calls below a buffer of
    // the wrong kind.
    ASSERT_TRUE(m_library.Play2D(&sound, 0));
    Sound3DParams params;
    m_library.Init3DParams(&params);
    // A 2D buffer of the sound ends the walk without an error.
    EXPECT_FALSE(m_library.SetSound3DParams(&sound, &params));
    EXPECT_EQ(m_library.GetLastError(), 0);
    EXPECT_FALSE(m_library.SetIndex3DParams(0, &params));
    EXPECT_EQ(m_library.GetLastError(), 0);
    Sound3DParams foreign;
    EXPECT_FALSE(m_library.Play3D(&sound, &foreign, 0));
    ExpectError(-1360, 2);
    int index = 0;
    EXPECT_FALSE(m_library.Play3DHandle(&sound, &params, 0, nullptr));
    ExpectError(-1360, 4);
    ASSERT_TRUE(m_library.CloseDevice());
    OpenDevice(0x2);
    EXPECT_FALSE(m_library.Play3D(&sound, &params, 0));
    ExpectError(-1320, 0);
    EXPECT_FALSE(m_library.Play3DHandle(&sound, &params, 0, &index));
    ExpectError(-1320, 0);
    // A play refused for its mode must not leave a record behind.
    EXPECT_EQ(m_library.GetInstanceCount(), 0);
}

} // namespace
