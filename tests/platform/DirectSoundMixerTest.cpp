/*
 * Checks the software mixer sample by sample. The tests fill buffers with known values, play them,
 * step the output by an exact number of frames and compare the mix, the cursors and the status
 * with figures worked out by hand. The mix comes back as interleaved stereo, left sample first,
 * even for mono sources. Steps are counted in frames but cursors and locks in bytes, so a mono
 * 16-bit buffer moves 2 bytes for each frame at the output's rate. The later tests cover locking,
 * shared data, lost buffers and refused arguments.
 */
#include "DirectSoundTestDevice.h"

#include <cmath>

namespace {

using MixerTest = DirectSoundTestDevice;

// Gives one value per channel and frame, so the vector holds frames times channels samples.
std::vector<std::int16_t> Constant(std::size_t frames, std::int16_t value, WORD channels = 1)
{
    return std::vector<std::int16_t>(frames * channels, value);
}

TEST_F(MixerTest, GainPanAndMasterGainScaleAMonoBuffer)
{
    struct Case {
        LONG volume;
        LONG pan;
        float master;
        std::int16_t left;
        std::int16_t right;
    };
    // Volume and pan are in hundredths of a decibel, so -2000 is -20 dB, a factor of 0.1. A
    // positive pan weakens the left side and a negative one the right. In the last case 10000
    // becomes 1000 by volume and 500 by master gain on the right, and the pan takes the left down
    // to 50.
    const Case cases[] = {
        {0, 0, 1.0f, 10000, 10000},   {-2000, 0, 1.0f, 1000, 1000}, {0, -2000, 1.0f, 10000, 1000},
        {0, 2000, 1.0f, 1000, 10000}, {0, -10000, 1.0f, 10000, 0},  {0, 10000, 1.0f, 0, 10000},
        {-10000, 0, 1.0f, 0, 0},      {0, 0, 0.5f, 5000, 5000},     {-2000, 2000, 0.5f, 50, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " master " << c.master);
        auto buffer = MakeBuffer16(Constant(64, 10000), 1, OutputRate);
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
        DSoundOutput::SetMasterGain(c.master);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        auto out = Step(8);
        for (std::size_t i = 0; i < 8; ++i) {
            // One step of tolerance allows for rounding after the decibel factors.
            EXPECT_NEAR(out[2 * i], c.left, 1);
            EXPECT_NEAR(out[2 * i + 1], c.right, 1);
        }
    }
}

TEST_F(MixerTest, BuffersSumAndTheSumSaturates)
{
    struct Case {
        std::int16_t a;
        std::int16_t b;
        std::int16_t sum;
    };
    // 30000 + 30000 is 60000, which must clamp to 32767; plain 16-bit wrapping would give -5536.
    // The last pair shows that opposite signs cancel without clamping.
    const Case cases[] = {
        {10000, 5000, 15000}, {30000, 30000, 32767}, {-30000, -30000, -32768}, {20000, -25000, -5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        // Both buffers live for one case only, so the next sum starts from silence.
        auto first = MakeBuffer16(Constant(32, c.a), 1, OutputRate);
        auto second = MakeBuffer16(Constant(32, c.b), 1, OutputRate);
        ASSERT_EQ(first->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        ASSERT_EQ(second->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        auto out = Step(4);
        EXPECT_EQ(out[0], c.sum);
        EXPECT_EQ(out[1], c.sum);
    }
}

TEST_F(MixerTest, StereoAndEightBitSourcesKeepTheirChannelsAndScale)
{
    auto stereo = MakeBuffer16({1000, -2000, 1000, -2000}, 2, OutputRate);
    ASSERT_EQ(stereo->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    auto out = Step(2);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -2000);
    // Stopped so that it does not add to the 8-bit check that follows.
    ASSERT_EQ(stereo->Stop(), DS_OK);

    // Unsigned 8-bit around 128: 192 is half of full scale, 0 the bottom.
    auto eightBit = MakeBuffer({192, 0, 192, 0}, Format(2, OutputRate, 8));
    ASSERT_EQ(eightBit->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    out = Step(1);
    // (192 - 128) * 256 is 16384 and (0 - 128) * 256 is -32768.
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], -32768);
}

TEST_F(MixerTest, ResamplingInterpolatesBetweenFrames)
{
    // Neighbouring frames differ by 100, so an output value tells the source position directly:
    // 250 means frame 2.5.
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 16; ++i)
        ramp.push_back(static_cast<std::int16_t>(100 * i));
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
        DWORD rate;
        DWORD frequency; // 0 keeps the buffer's rate
        std::vector<std::int16_t> expected;
    };
    // At half the output rate each output frame advances half a source frame, giving 0, 50, 100;
    // at double the rate it advances two, giving 0, 200, 400. A quarter frequency gives steps of
    // 25, whatever rate the buffer was made with.
    const Case cases[] = {
        {"constant upsampled", Constant(8, 1234), OutputRate / 2, 0, Constant(8, 1234)},
        {"ramp upsampled", ramp, OutputRate / 2, 0, {0, 50, 100, 150, 200, 250, 300, 350}},
        {"ramp downsampled", ramp, OutputRate * 2, 0, {0, 200, 400, 600, 800, 1000, 1200, 1400}},
        {"ramp at a set frequency", ramp, OutputRate, OutputRate / 4, {0, 25, 50, 75, 100, 125, 150, 175}},
        {"ramp at the original frequency",
         ramp,
         OutputRate,
         DSBFREQUENCY_ORIGINAL,
         {0, 100, 200, 300, 400, 500, 600, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = MakeBuffer16(c.samples, 1, c.rate);
        // An unrelated frequency goes in first, so that returning to the original rate has
        // something to undo.
        ASSERT_EQ(buffer->SetFrequency(OutputRate / 3), DS_OK);
        ASSERT_EQ(buffer->SetFrequency(c.frequency == 0 ? DSBFREQUENCY_ORIGINAL : c.frequency), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        auto out = Step(c.expected.size());
        // Only the left channel is compared, with a tolerance of 1 because interpolation and the
        // divided rates can round.
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(out[2 * i], c.expected[i], 1) << "frame " << i;
    }
}

TEST_F(MixerTest, ACutShortOneShotHoldsItsLastFrameThenFallsSilent)
{
    // Two frames at half the output rate: the second is held while interpolated, then silence.
    auto buffer = MakeBuffer16({0, 1000}, 1, OutputRate / 2);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    auto out = Step(6);
    // The output reads source positions 0, 0.5, 1 and 1.5. The last has no following frame to
    // blend with, so 1000 is repeated; position 2 is past the end and gives 0.
    const std::int16_t expected[] = {0, 500, 1000, 1000, 0, 0};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(out[2 * i], expected[i]) << "frame " << i;
}

TEST_F(MixerTest, PlayCursorAndStatusFollowTheOutput)
{
    // 100 mono 16-bit frames: 200 bytes, at the output's rate.
    struct Case {
        const char* name;
        DWORD playFlags;
        std::size_t frames;
        DWORD cursor;
        DWORD status;
    };
    // The cursor is frames times 2, taken modulo 200 when looping: 230 frames are 460 bytes, which
    // leaves 60. A one-shot that has played exactly its 100 frames has its cursor at 200 but still
    // reports playing; the status clears only when the output goes further.
    const Case cases[] = {
        {"one-shot under way", 0, 40, 80, DSBSTATUS_PLAYING},
        {"one-shot one frame short", 0, 99, 198, DSBSTATUS_PLAYING},
        {"one-shot at its end", 0, 100, 200, DSBSTATUS_PLAYING},
        {"one-shot past its end", 0, 150, 200, 0},
        {"looping under way", DSBPLAY_LOOPING, 40, 80, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING},
        {"looping around", DSBPLAY_LOOPING, 150, 100, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING},
        {"looping twice around", DSBPLAY_LOOPING, 230, 60, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = MakeBuffer16(Constant(100, 1), 1, OutputRate);
        EXPECT_EQ(Status(buffer.Get()), 0u);
        ASSERT_EQ(buffer->Play(0, 0, c.playFlags), DS_OK);
        Step(c.frames);
        EXPECT_EQ(PlayCursor(buffer.Get()), c.cursor);
        EXPECT_EQ(Status(buffer.Get()), c.status);
    }
}

TEST_F(MixerTest, StopKeepsTheCursorAndPlayAfterTheEndStartsAgain)
{
    auto buffer = MakeBuffer16(Constant(100, 1000), 1, OutputRate);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    Step(30);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    // The output goes on for 5 frames while the buffer is stopped, yet the cursor stays at 30 * 2
    // = 60.
    EXPECT_EQ(Step(5)[0], 0);
    EXPECT_EQ(PlayCursor(buffer.Get()), 60u);

    // Playing resumes at byte 60 with 70 frames left, so 200 steps run well past the end and leave
    // the cursor at 200.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    Step(200);
    EXPECT_EQ(PlayCursor(buffer.Get()), 200u);
    // From the end, Play starts over at zero, so 10 frames bring the cursor to 20 rather than
    // leaving it at 200.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    Step(10);
    EXPECT_EQ(PlayCursor(buffer.Get()), 20u);

    ASSERT_EQ(buffer->SetCurrentPosition(101), DS_OK);
    EXPECT_EQ(PlayCursor(buffer.Get()), 100u) << "positions fall to a whole frame";
    // 201 is past the 200-byte buffer and is refused, not wrapped or clamped.
    EXPECT_EQ(buffer->SetCurrentPosition(201), DSERR_INVALIDPARAM);

    // The write cursor leads a playing buffer by 10 ms and sits on a stopped one.
    auto longer = MakeBuffer16(Constant(2000, 1), 1, OutputRate);
    DWORD play = 1;
    DWORD write = 1;
    ASSERT_EQ(longer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(write, play);
    ASSERT_EQ(longer->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(longer->GetCurrentPosition(&play, &write), DS_OK);
    // 221 frames of 2 bytes put the write cursor 442 bytes ahead, far from the end of this
    // 4000-byte buffer, so no wrapping comes into it.
    EXPECT_EQ(write, play + 221 * 2);
}

TEST_F(MixerTest, LockGivesTwoRegionsAcrossTheWrap)
{
    auto buffer = MakeBuffer(std::vector<BYTE>(100, 0), Format(1, OutputRate));
    struct Case {
        DWORD offset;
        DWORD bytes;
        // Whether the caller offers pointers for a second region.
        bool second;
        DWORD bytes1;
        DWORD bytes2;
    };
    // 80 + 40 runs 20 bytes past the end of the 100-byte buffer, so the lock splits into 20 and
    // 20. A caller that offers no second region gets just the first 20 and no error.
    const Case cases[] = {
        {0, 100, true, 100, 0},
        {20, 40, true, 40, 0},
        {80, 40, true, 20, 20},
        {80, 40, false, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
        LPVOID first = nullptr;
        LPVOID second = nullptr;
        DWORD bytes1 = 0;
        DWORD bytes2 = 0;
        ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &first, &bytes1, c.second ? &second : nullptr,
                               c.second ? &bytes2 : nullptr, 0),
                  DS_OK);
        EXPECT_EQ(bytes1, c.bytes1);
        EXPECT_EQ(bytes2, c.bytes2);
        // The second pointer must stay null when nothing wraps, so it can be tested before use.
        EXPECT_EQ(second != nullptr, c.bytes2 > 0);
        // Each lock has to be given back before the next case, since a buffer takes one lock at a
        // time.
        ASSERT_EQ(buffer->Unlock(first, bytes1, second, bytes2), DS_OK);
    }

    // What the two regions of a wrapped lock take lands at the end and at the start.
    std::vector<BYTE> marks(40);
    for (std::size_t i = 0; i < marks.size(); ++i)
        marks[i] = static_cast<BYTE>(i + 1);
    Write(buffer.Get(), 80, marks);
    LPVOID whole = nullptr;
    DWORD wholeBytes = 0;
    // With the entire-buffer flag the offset and length are ignored, and zero for both still gives
    // all 100 bytes.
    ASSERT_EQ(buffer->Lock(0, 0, &whole, &wholeBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(wholeBytes, 100u);
    const BYTE* bytes = static_cast<const BYTE*>(whole);
    // Marks 1 to 20 fill bytes 80 to 99 and marks 21 to 40 fill bytes 0 to 19; byte 20 is the
    // first one left untouched.
    EXPECT_EQ(bytes[80], 1);
    EXPECT_EQ(bytes[99], 20);
    EXPECT_EQ(bytes[0], 21);
    EXPECT_EQ(bytes[19], 40);
    EXPECT_EQ(bytes[20], 0);
    LPVOID region = nullptr;
    DWORD regionBytes = 0;
    EXPECT_EQ(buffer->Lock(0, 4, &region, &regionBytes, nullptr, nullptr, 0), DSERR_INVALIDCALL) << "locked twice";
    // Reporting zero bytes written still ends the lock. The refusals below are therefore about
    // their arguments: an offset equal to the size, and a length one byte over it.
    ASSERT_EQ(buffer->Unlock(whole, 0, nullptr, 0), DS_OK);

    EXPECT_EQ(buffer->Lock(100, 4, &region, &regionBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 101, &region, &regionBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // Unlock without a lock in force is refused.
    EXPECT_EQ(buffer->Unlock(region, 0, nullptr, 0), DSERR_INVALIDCALL);
}

TEST_F(MixerTest, DuplicatesOfSoftwareBuffersShareTheirData)
{
    auto original = MakeBuffer16(Constant(16, 100), 1, OutputRate, DSBCAPS_LOCSOFTWARE);
    ComPtr<IDirectSoundBuffer> duplicate;
    ASSERT_EQ(m_directSound->DuplicateSoundBuffer(original.Get(), duplicate.Out()), DS_OK);
    ASSERT_TRUE(duplicate);

    // A write through the original is heard from the duplicate, which plays on its own.
    std::vector<BYTE> loud(32);
    for (std::size_t i = 0; i < loud.size(); i += 2) {
        // The low byte comes first: 0x2710 is 10000.
        loud[i] = 0x10;
        loud[i + 1] = 0x27; // 10000
    }
    // Written after the duplicate was made, so hearing 10000 instead of the initial 100 proves
    // that the data is shared and not copied.
    Write(original.Get(), 0, loud);
    ASSERT_EQ(duplicate->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Step(1)[0], 10000);
    // Only the data is shared: playing the duplicate leaves the original stopped.
    EXPECT_EQ(Status(original.Get()), 0u);
    original.Reset();
    EXPECT_EQ(Step(1)[0], 10000) << "the data outlives the original";

    // A buffer made with the static flag instead of the software location cannot be duplicated,
    // and the output pointer stays empty.
    auto fixed = MakeBuffer16(Constant(16, 100), 1, OutputRate, DSBCAPS_STATIC);
    ComPtr<IDirectSoundBuffer> refused;
    EXPECT_EQ(m_directSound->DuplicateSoundBuffer(fixed.Get(), refused.Out()), DSERR_INVALIDCALL);
    EXPECT_FALSE(refused);
}

TEST_F(MixerTest, ALostBufferRefusesPlayAndLockUntilRestored)
{
    auto buffer = MakeBuffer16(Constant(16, 100), 1, OutputRate);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DSoundOutput::LoseBuffer(buffer.Get());
    // Losing the buffer replaces the playing and looping bits, so the status is the lost bit alone
    // and the mix falls silent.
    EXPECT_EQ(Status(buffer.Get()), DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(Step(1)[0], 0);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    LPVOID region = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 4, &region, &bytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    // Restore makes the buffer usable but does not resume it. The Play that follows sets its own
    // flags, so looping is no longer reported.
    ASSERT_EQ(buffer->Restore(), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(buffer.Get()), DSBSTATUS_PLAYING);
}

TEST_F(MixerTest, ControlsCheckTheirRangesAndTheirCapabilities)
{
    auto buffer = MakeBuffer16(Constant(16, 100), 1, 11025);
    // Volume only attenuates, so 0 is the top and -10000 the bottom. Each refused value here lies
    // one step outside its range; for the frequency that range is 100 to 100000.
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(100001), DSERR_INVALIDPARAM);
    ASSERT_EQ(buffer->SetFrequency(44100), DS_OK);
    DWORD frequency = 0;
    ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    // Setting the original frequency brings back the rate the buffer was created with, 11025,
    // rather than storing zero.
    ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 11025u);

    WAVEFORMATEX format{};
    DWORD written = 0;
    // 18 bytes is the full WAVEFORMATEX, including its trailing extra-size field.
    ASSERT_EQ(buffer->GetFormat(&format, 18, &written), DS_OK);
    EXPECT_EQ(written, 18u);
    EXPECT_EQ(format.nSamplesPerSec, 11025u);
    EXPECT_EQ(format.nBlockAlign, 2);
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(buffer->GetCaps(&caps), DS_OK);
    // 16 mono frames of 2 bytes each.
    EXPECT_EQ(caps.dwBufferBytes, 32u);
    EXPECT_TRUE(caps.dwFlags & DSBCAPS_LOCSOFTWARE);

    // A buffer without controls refuses them.
    WAVEFORMATEX mono = Format(1, 22050);
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_RecordSize;
    desc.dwBufferBytes = 64;
    desc.lpwfxFormat = &mono;
    ComPtr<IDirectSoundBuffer> plain;
    ASSERT_EQ(m_directSound->CreateSoundBuffer(&desc, plain.Out(), nullptr), DS_OK);
    // The flags were left at zero, so these calls fail for want of the control even though each
    // argument would be in range.
    EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(0), DSERR_CONTROLUNAVAIL);
}

TEST_F(MixerTest, CreationRefusesWhatDirectSoundRefuses)
{
    struct Case {
        const char* name;
        DWORD size;
        DWORD flags;
        DWORD bytes;
        WAVEFORMATEX format;
        HRESULT result;
    };
    // 16-bit mono has 2-byte frames, so a block alignment of 4 contradicts the other fields.
    WAVEFORMATEX odd = Format(1, 22050);
    odd.nBlockAlign = 4;
    // The refusals fall into three kinds: a format the mixer cannot take, a bad parameter such as
    // a 3-byte buffer or 3D control on stereo, and a call that cannot be met because it asks for
    // hardware. The last two cases succeed: the shorter first record size is accepted, and so is
    // 3D control once the source is mono.
    const Case cases[] = {
        {"stereo with 3D control", DSBUFFERDESC_RecordSize, DSBCAPS_CTRL3D, 64, Format(2, 22050), DSERR_INVALIDPARAM},
        {"24-bit", DSBUFFERDESC_RecordSize, 0, 64, Format(1, 22050, 24), DSERR_BADFORMAT},
        {"block alignment off", DSBUFFERDESC_RecordSize, 0, 64, odd, DSERR_BADFORMAT},
        {"rate below the range", DSBUFFERDESC_RecordSize, 0, 64, Format(1, 99), DSERR_BADFORMAT},
        {"too small", DSBUFFERDESC_RecordSize, 0, 3, Format(1, 22050), DSERR_INVALIDPARAM},
        {"record size unknown", 40, 0, 64, Format(1, 22050), DSERR_INVALIDPARAM},
        {"in hardware", DSBUFFERDESC_RecordSize, DSBCAPS_LOCHARDWARE, 64, Format(1, 22050), DSERR_INVALIDCALL},
        {"first record size", DSBUFFERDESC1_RecordSize, 0, 64, Format(1, 22050), DS_OK},
        {"mono 3D", DSBUFFERDESC_RecordSize, DSBCAPS_CTRL3D, 64, Format(1, 22050), DS_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied because the description takes a pointer to a non-const format while the cases are
        // const.
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC desc{};
        desc.dwSize = c.size;
        desc.dwFlags = c.flags;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = &format;
        ComPtr<IDirectSoundBuffer> buffer;
        EXPECT_EQ(m_directSound->CreateSoundBuffer(&desc, buffer.Out(), nullptr), c.result);
        // A refused creation must leave the caller's pointer empty, and a successful one must fill
        // it.
        EXPECT_EQ(static_cast<bool>(buffer), c.result == DS_OK);
    }
}

} // namespace
