/*
 * Tests how sounds are loaded and how the library hands out its pool of buffers. A loaded sound
 * lists the indices of its buffers in slots, and the library keeps the records under those indices
 * together with a count of the memory used. A play takes an idle buffer of the same sound if there
 * is one, recycles an idle buffer of another sound at the memory limit, and otherwise makes a new
 * one. Plays that return a handle reserve their buffer until the handle expires or is collected.
 * The tests follow these choices through indices, memory totals, trace text on stderr and the
 * mixed samples.
 */
#include "SoundTestLibrary.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <string>

namespace {

using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Adds nothing to the base class; it gives these tests a suite name of their own.
class SoundPoolTest : public SoundTestLibrary {};

// As mono 16-bit sound this is 4000 bytes. Stepping SoundFrames + 10 goes past the end, so a play
// without looping becomes idle.
constexpr std::size_t SoundFrames = 2000;

TEST_F(SoundPoolTest, LoadSoundReadsTheWholeSourceAndDescribesItsBuffers)
{
    // No device is open here: loading needs none, and buffers are made when the sound is played.
    PcmSource source = Constant(SoundFrames, 1000, 2);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, source, "ramp"));
    EXPECT_EQ(sound.tag, 96u);
    EXPECT_EQ(sound.name, "ramp");
    EXPECT_EQ(sound.desc.dwSize, 36u);
    EXPECT_EQ(sound.desc.dwFlags, 0x100E2u);
    EXPECT_EQ(sound.desc.dwBufferBytes, source.Bytes());
    // The description points at the format that the sound itself owns, so it is valid only as long
    // as that format is.
    ASSERT_EQ(sound.desc.lpwfxFormat, sound.format.get());
    EXPECT_EQ(sound.format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(sound.format->nChannels, 2);
    EXPECT_EQ(sound.format->nBlockAlign, 4);
    // Two channels of 16 bits make a block of 4 bytes, and 22050 * 4 = 88200.
    EXPECT_EQ(sound.format->nAvgBytesPerSec, 88200u);
    ASSERT_NE(sound.data, nullptr);
    EXPECT_EQ(std::memcmp(sound.data.get(), source.samples.data(), source.Bytes()), 0);
    EXPECT_EQ(source.closes, 1);

    // A sound whose data is not kept reads its source again for each buffer.
    OpenDevice(0x2);
    PcmSource again = Constant(SoundFrames, 2000);
    SoundRecord unkept;
    ASSERT_TRUE(Load(unkept, again, "unkept", SoundRecord::DataNotKept));
    EXPECT_EQ(unkept.data, nullptr);
    // The load asks for the information and closes the source without reading. The play below
    // reads once and closes again, which makes two closes.
    EXPECT_EQ(again.reads, 0);
    ASSERT_TRUE(m_library.Play2D(&unkept, 0));
    EXPECT_EQ(again.reads, 1);
    EXPECT_EQ(again.closes, 2);
    std::vector<std::int16_t> out = Step(10);
    EXPECT_GT(out[0], 0);
}

TEST_F(SoundPoolTest, LoadingRefusesBadArgumentsAndFailedSources)
{
    PcmSource source = Constant(100, 5);
    SoundRecord sound;
    struct Case {
        const char* name;
        const char* soundName;
        SoundInfoCallback info;
        SoundReadCallback read;
        SoundCloseCallback close;
        DWORD detail;
    };
    // Each row spoils one argument, and the detail is its position in the call. The sound is
    // second, but it is a pointer to the record itself, so it gets a separate check after the
    // loop.
    const Case cases[] = {
        {"no name", nullptr, &PcmSource::Info, &PcmSource::Read, &PcmSource::Close, 1},
        {"no information", "a", nullptr, &PcmSource::Read, &PcmSource::Close, 3},
        {"no read", "a", &PcmSource::Info, nullptr, &PcmSource::Close, 4},
        {"no close", "a", &PcmSource::Info, &PcmSource::Read, nullptr, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(m_library.LoadSound(c.soundName, &sound, c.info, c.read, c.close, &source, 0));
        ExpectError(-1360, c.detail);
    }
    EXPECT_FALSE(m_library.LoadSound("a", nullptr, &PcmSource::Info, &PcmSource::Read, &PcmSource::Close, &source, 0));
    ExpectError(-1360, 2);

    source.failInfo = true;
    EXPECT_FALSE(Load(sound, source, "info"));
    ExpectError(-1370, 0);
    // A failed load leaves an empty record, so the same one can be passed to the next load, as is
    // done here.
    EXPECT_EQ(sound.tag, 0u);
    source.failInfo = false;
    source.failRead = true;
    EXPECT_FALSE(Load(sound, source, "read"));
    ExpectError(-1380, 2);
    EXPECT_EQ(sound.tag, 0u);
    EXPECT_EQ(sound.data, nullptr);
    EXPECT_EQ(sound.format, nullptr);
    // The refused and failed loads above close the source once between them.
    EXPECT_EQ(source.closes, 1);
}

// A source block of 8-bit values that fill widens into the buffer's 16-bit PCM.
struct WideningSource {
    // Has to stay alive and unchanged while the library may still call Read.
    std::vector<std::int8_t> block;
    int fills = 0;

    // Reports two sizes: the block as it is read and the buffer it widens into. One source byte
    // becomes one 16-bit sample, so the buffer needs twice the bytes.
    static int Open(const char*, DWORD* bufferBytes, DWORD* sourceBytes, DWORD* rate, DWORD* bits, DWORD* channels,
                    void* user)
    {
        auto* source = static_cast<WideningSource*>(user);
        *sourceBytes = static_cast<DWORD>(source->block.size());
        *bufferBytes = 2 * *sourceBytes;
        *rate = 22050;
        *bits = 16;
        *channels = 1;
        return 1;
    }
    // Copies without a check, so bytes must not be larger than the block; Open reports the block's
    // size as the source size.
    static int Read(void* destination, DWORD bytes, void* user)
    {
        std::memcpy(destination, static_cast<WideningSource*>(user)->block.data(), bytes);
        return 1;
    }
    static int Close(void*) { return 1; }
    // Runs when a new buffer gets its data. The counter lets the test see whether a play uploaded
    // anything.
    static int Fill(void* destination, const void* block, DWORD bufferBytes, void* user)
    {
        ++static_cast<WideningSource*>(user)->fills;
        auto* out = static_cast<std::int16_t*>(destination);
        const auto* in = static_cast<const std::int8_t*>(block);
        // bufferBytes / 2 is the number of samples, and one input byte is read for each.
        // Multiplying by 256 maps -128 to -32768 and 127 to 32512, so every value fits.
        for (DWORD i = 0; i < bufferBytes / 2; ++i)
            out[i] = static_cast<std::int16_t>(in[i] * 256);
        return 1;
    }
};

TEST_F(SoundPoolTest, LoadSoundExFillsEachNewBufferFromTheSourceBlock)
{
    OpenDevice(0x2);
    WideningSource source;
    source.block.assign(SoundFrames, 40);
    SoundRecord sound;
    // Tracing is on for this one call, so the captured text can be compared whole.
    m_library.SetTrace(true);
    CaptureStderr();
    ASSERT_TRUE(m_library.LoadSoundEx("wide", &sound, &WideningSource::Open, &WideningSource::Read,
                                      &WideningSource::Close, &WideningSource::Fill, &source, 0));
    EXPECT_EQ(GetCapturedStderr(), "\tSound (wide) just loaded...\n");
    m_library.SetTrace(false);
    EXPECT_EQ(sound.flags, SoundRecord::LoadedEx);
    EXPECT_EQ(sound.desc.dwBufferBytes, 2 * SoundFrames);

    ASSERT_TRUE(m_library.Play2D(&sound, 0));
    EXPECT_EQ(source.fills, 1);
    std::vector<std::int16_t> out = Step(4);
    // The source byte 40 is heard as 40 * 256 = 10240, which shows that the filled data was played
    // and not the raw block.
    EXPECT_NEAR(out[0], 40 * 256, 2);
    // A replay on the idle buffer uploads nothing.
    Step(SoundFrames + 10);
    ASSERT_TRUE(m_library.Play2D(&sound, 0));
    EXPECT_EQ(source.fills, 1);

    EXPECT_FALSE(m_library.LoadSoundEx("wide", &sound, &WideningSource::Open, &WideningSource::Read,
                                       &WideningSource::Close, nullptr, &source, 0));
    ExpectError(-1360, 6);
}

TEST_F(SoundPoolTest, FreeSoundReleasesItsBuffersAndEmptiesTheRecord)
{
    OpenDevice(0x2);
    PcmSource a = Constant(SoundFrames, 100);
    PcmSource b = Constant(SoundFrames, 200);
    SoundRecord first;
    SoundRecord second;
    ASSERT_TRUE(Load(first, a, "a"));
    ASSERT_TRUE(Load(second, b, "b"));
    ASSERT_TRUE(m_library.Play2D(&first, 0));
    ASSERT_TRUE(m_library.Play2D(&second, 0));
    // The first sound is still playing, so this overlapping play gets a buffer of its own at index
    // 2. The second sound sits between the two at index 1.
    ASSERT_TRUE(m_library.Play2D(&first, 0));
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), 3 * a.Bytes());

    ASSERT_TRUE(m_library.FreeSound(&first));
    EXPECT_EQ(first.tag, 0u);
    EXPECT_TRUE(first.slots.empty());
    EXPECT_EQ(first.data, nullptr);
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), b.Bytes());
    // Freeing empties indices 0 and 2 but does not move the record at 1, so indices held elsewhere
    // stay correct.
    EXPECT_EQ(m_library.GetInstance(0), nullptr);
    EXPECT_NE(m_library.GetInstance(1), nullptr);
    EXPECT_EQ(m_library.GetInstance(2), nullptr);
    // Only the other sound is heard.
    std::vector<std::int16_t> out = Step(4);
    EXPECT_NEAR(out[0], 200, 2);

    // The tag was cleared by the first call, so a second free is refused as a bad argument.
    EXPECT_FALSE(m_library.FreeSound(&first));
    ExpectError(-1360, 1);
    // The freed slots serve the next sound.
    ASSERT_TRUE(m_library.Play2D(&second, 0));
    // The sound's own buffer at index 1 is still playing, so it needs another and takes the lowest
    // free index.
    EXPECT_EQ(m_library.GetLastPlayedIndex(), 0);
}

TEST_F(SoundPoolTest, AnOverlappingPlayGetsASecondBufferAndAReplayReusesTheFirst)
{
    struct Case {
        DWORD flags;
        DWORD bytesOfTwo;
        bool duplicates;
    };
    PcmSource source = Constant(SoundFrames, 300);
    // With flag 0x200000 the second buffer is a duplicate that shares the first one's sample
    // memory, so two buffers count 4000 bytes instead of 8000.
    const Case cases[] = {{0x2, 2 * source.Bytes(), false}, {0x200002, source.Bytes(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        OpenDevice(c.flags);
        SoundRecord sound;
        ASSERT_TRUE(Load(sound, source, "overlap"));
        ASSERT_TRUE(m_library.Play2D(&sound, 0));
        EXPECT_EQ(m_library.GetLastPlayedIndex(), 0);
        // Only the overlapping play is traced, so the log shows how its buffer was found.
        m_library.SetTrace(true);
        CaptureStderr();
        ASSERT_TRUE(m_library.Play2D(&sound, 0));
        std::string log = GetCapturedStderr();
        m_library.SetTrace(false);
        EXPECT_EQ(m_library.GetLastPlayedIndex(), 1);
        EXPECT_EQ(m_library.GetInstanceCount(), 2);
        EXPECT_EQ(m_library.GetBufferMemoryUsed(), c.bytesOfTwo);
        EXPECT_THAT(log, HasSubstr("Can't find ready CSM buffer of specified type with that sound\n"));
        EXPECT_EQ(log.find("Duplicating similar buffer.\n") != std::string::npos, c.duplicates);
        EXPECT_THAT(log, HasSubstr("Adding buffer 1 for sound overlap (current=2,max=2)\n"));
        // Both play at once.
        EXPECT_NEAR(Step(4)[0], 600, 4);

        Step(SoundFrames + 10);
        ASSERT_TRUE(m_library.Play2D(&sound, 0));
        // Both buffers have ended by now, and the first in order is taken.
        EXPECT_EQ(m_library.GetLastPlayedIndex(), 0);
        EXPECT_EQ(m_library.GetInstanceCount(), 2);
        ASSERT_TRUE(m_library.FreeSound(&sound));
        // For the duplicated pair the shared memory is taken off the total once.
        EXPECT_EQ(m_library.GetBufferMemoryUsed(), 0u);
        ASSERT_TRUE(m_library.CloseDevice());
    }
}

TEST_F(SoundPoolTest, AtTheMemoryLimitTheBufferStartedLongestAgoIsRecycled)
{
    OpenDevice(0x2);
    PcmSource sources[4] = {Constant(SoundFrames, 10), Constant(SoundFrames, 20), Constant(SoundFrames, 30),
                            Constant(SoundFrames, 40)};
    const char* names[4] = {"a", "b", "c", "d"};
    SoundRecord sounds[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Load(sounds[i], sources[i], names[i]));
    *m_library.GetBufferMemoryLimit() = 3 * sources[0].Bytes();
    // Started at 30, 10 and 20: the second is the oldest.
    const DWORD starts[3] = {30, 10, 20};
    for (int i = 0; i < 3; ++i) {
        // The record keeps the time of its start from this clock, and recycling compares those
        // times.
        s_now = starts[i];
        ASSERT_TRUE(m_library.Play2D(&sounds[i], 0));
    }
    // Nothing is idle yet: the limit is passed with a new buffer.
    EXPECT_EQ(m_library.GetInstanceCount(), 3);
    Step(SoundFrames + 10);

    // Any later time will do; it makes the new play the most recent one.
    s_now = 100;
    m_library.SetTrace(true);
    CaptureStderr();
    ASSERT_TRUE(m_library.Play2D(&sounds[3], 0));
    std::string log = GetCapturedStderr();
    m_library.SetTrace(false);
    EXPECT_EQ(m_library.GetLastPlayedIndex(), 1);
    EXPECT_EQ(m_library.GetInstanceCount(), 3);
    // Usage is 12000 bytes and the limit is also 12000. A fourth buffer would make 16000, so the
    // idle one started at 10 gives up its 4000 first and the total stays the same.
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), 3 * sources[0].Bytes());
    char founded[64];
    // The trace prints the low 32 bits of the record's address, so the expected text is cut in the
    // same way.
    std::snprintf(founded, sizeof founded, "Founded other CSM 2D/3D buffer no more used %x\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_library.GetInstance(1))));
    EXPECT_THAT(log, HasSubstr(founded));
    EXPECT_THAT(log, HasSubstr("Suppressing buffer 1 for sound b (current=0,max=1)\n"));
    EXPECT_THAT(log, HasSubstr("Adding buffer 1 for sound d (current=1,max=1)\n"));
    EXPECT_EQ(log.find("Creating new CSM buffer"), std::string::npos);
    // The slot of the sound that lost its buffer is marked -1 and kept, ready to be filled again,
    // while the count of buffers drops to 0.
    EXPECT_EQ(sounds[1].slots, std::vector<int>{-1});
    EXPECT_EQ(sounds[1].bufferCount, 0);
    EXPECT_NEAR(Step(4)[0], 40, 2);

    // Below the limit a new buffer is made even though idle ones exist.
    *m_library.GetBufferMemoryLimit() = 0x200000;
    CaptureStderr();
    m_library.SetTrace(true);
    // The limit is now far above the 12000 bytes in use, so recycling is not tried. Sound b lost
    // its buffer above and gets a new record at index 3, listed again in its one slot.
    ASSERT_TRUE(m_library.Play2D(&sounds[1], 0));
    log = GetCapturedStderr();
    m_library.SetTrace(false);
    EXPECT_EQ(m_library.GetInstanceCount(), 4);
    EXPECT_THAT(log, HasSubstr("cannot find another CSM 2D/3D buffer\n"));
    char creating[64];
    // The number in brackets is the count of records after the new one was added.
    std::snprintf(creating, sizeof creating, "Creating new CSM buffer of specified type at %x (4)\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_library.GetInstance(3))));
    EXPECT_THAT(log, HasSubstr(creating));
    EXPECT_THAT(log, HasSubstr("Adding buffer 3 for sound b (current=1,max=1)\n"));
}

TEST_F(SoundPoolTest, PausedBuffersAreNeverChosenAndCountAsAliveForExpiry)
{
    OpenDevice(0x2);
    PcmSource source = Constant(SoundFrames, 50);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, source, "paused"));
    int handle = -1;
    ASSERT_TRUE(m_library.Play2DHandle(&sound, 0, &handle));
    EXPECT_EQ(handle, 0);
    ASSERT_TRUE(m_library.PauseIndex(handle));
    // Recycling would not take it either.
    *m_library.GetBufferMemoryLimit() = 1;
    // With a limit of 1 byte the library would recycle if it could, but the sole other buffer is
    // paused, so it makes a new one.
    ASSERT_TRUE(m_library.Play2D(&sound, 0));
    EXPECT_EQ(m_library.GetLastPlayedIndex(), 1);
    Step(2 * SoundFrames);

    // Neither buffer is playing at this point. The paused one still counts as alive and accepts
    // the change; the other has ended, so addressing it gives -1510.
    EXPECT_TRUE(m_library.SetIndexVolume(handle, 50));
    EXPECT_FALSE(m_library.SetIndexVolume(1, 50));
    ExpectError(-1510, 0);
    ASSERT_TRUE(m_library.ContinueIndex(handle));
    EXPECT_TRUE(m_library.IsIndexPlaying(handle));
    // Continuing applies to paused buffers; this one is already running again.
    EXPECT_FALSE(m_library.ContinueBuffer(m_library.GetInstance(handle)));
    ExpectError(-1470, 0);
}

TEST_F(SoundPoolTest, AnEndedHandleExpiresAndItsBufferReturnsToThePool)
{
    OpenDevice(0x2);
    PcmSource source = Constant(SoundFrames, 60);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, source, "handle"));
    int handle = -1;
    ASSERT_TRUE(m_library.Play2DHandle(&sound, 0, &handle));
    // Comparing with the whole mask checks that both bits are set, not just one of them.
    EXPECT_EQ(m_library.GetInstance(handle)->flags & 0x80080u, 0x80080u);
    Step(SoundFrames + 10);
    // Reserved: an ended handle is not taken by another play.
    ASSERT_TRUE(m_library.Play2D(&sound, 0));
    EXPECT_EQ(m_library.GetLastPlayedIndex(), 1);
    ASSERT_TRUE(m_library.StopIndex(1));

    // Expiry is noticed when the handle is used: this call fails with -1510 and also clears the
    // two flags that kept the buffer reserved.
    EXPECT_FALSE(m_library.SetIndexPan(handle, 10));
    ExpectError(-1510, 0);
    EXPECT_EQ(m_library.GetInstance(handle)->flags & 0x80080u, 0u);
    ASSERT_TRUE(m_library.Play2D(&sound, 0));
    // Both buffers are idle and unreserved now, so the lower index is chosen.
    EXPECT_EQ(m_library.GetLastPlayedIndex(), handle);

    struct Case {
        int index;
        DWORD detail;
    };
    // Two records exist, at 0 and 1, so 2 is the first index past the end and -1 lies before the
    // start.
    const Case cases[] = {{2, 1}, {-1, 1}};
    for (const Case& c : cases) {
        EXPECT_FALSE(m_library.StopIndex(c.index));
        ExpectError(-1360, c.detail);
        EXPECT_FALSE(m_library.ReleaseHandle(c.index));
        ExpectError(-1360, c.detail);
    }
    EXPECT_FALSE(m_library.Play2DHandle(&sound, 0, nullptr));
    ExpectError(-1360, 3);

    // With handles that never expire, an ended one is still addressed, and collected once.
    ASSERT_TRUE(m_library.CloseDevice());
    // Flag 0x10 added to the 2D mode turns expiry off. The loaded sound is used again without a
    // reload.
    OpenDevice(0x12);
    ASSERT_TRUE(m_library.Play2DHandle(&sound, 0, &handle));
    Step(SoundFrames + 10);
    EXPECT_TRUE(m_library.SetIndexVolume(handle, 20));
    EXPECT_FALSE(m_library.IsIndexPlaying(handle));
    EXPECT_EQ(m_library.GetLastError(), 0);
}

TEST_F(SoundPoolTest, CollectEndedHandlesReleasesUpToTheCapacity)
{
    OpenDevice(0x12);
    PcmSource source = Constant(SoundFrames, 70);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, source, "collect"));
    int first = -1;
    int second = -1;
    ASSERT_TRUE(m_library.Play2DHandle(&sound, 0, &first));
    ASSERT_TRUE(m_library.Play2DHandle(&sound, 0, &second));
    int looping = -1;
    // The looping handle does not end, so it must be passed over by each of the collections below.
    ASSERT_TRUE(m_library.Play2DHandle(&sound, CSoundLibrary::PlayLooped, &looping));
    Step(SoundFrames + 10);

    int indices[1] = {-1};
    int count = -1;
    m_library.SetTrace(true);
    CaptureStderr();
    // Two handles have ended but the array holds one. The call still succeeds, writes the first,
    // logs the shortage and leaves the second for the next call.
    ASSERT_TRUE(m_library.CollectEndedHandles(indices, &count, 1));
    // The spelling is that of the library's message and has to match it exactly.
    EXPECT_EQ(GetCapturedStderr(), "FreeAllInstaces : No enough memory to store freed instances\n");
    m_library.SetTrace(false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(indices[0], first);
    ASSERT_TRUE(m_library.CollectEndedHandles(indices, &count, 1));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(indices[0], second);
    ASSERT_TRUE(m_library.CollectEndedHandles(indices, &count, 1));
    // Nothing left to collect is a success with a count of 0, not a failure.
    EXPECT_EQ(count, 0);
    // The looping handle plays on.
    EXPECT_TRUE(m_library.IsIndexPlaying(looping));

    EXPECT_FALSE(m_library.CollectEndedHandles(nullptr, &count, 1));
    ExpectError(-1360, 1);
    EXPECT_FALSE(m_library.CollectEndedHandles(indices, nullptr, 1));
    ExpectError(-1360, 2);
    ASSERT_TRUE(m_library.CloseDevice());
    OpenDevice(0x2);
    // On a device whose handles expire by themselves there is nothing to collect, so the call
    // returns false but records no error.
    EXPECT_FALSE(m_library.CollectEndedHandles(indices, &count, 1));
    EXPECT_EQ(m_library.GetLastError(), 0);
}

TEST_F(SoundPoolTest, AFailedCreationLeavesAnEmptyRecordThatTheNextPlayReuses)
{
    OpenDevice(0x1);
    PcmSource stereo = Constant(SoundFrames, 80, 2);
    PcmSource mono = Constant(SoundFrames, 90);
    SoundRecord wide;
    SoundRecord narrow;
    ASSERT_TRUE(Load(wide, stereo, "stereo"));
    ASSERT_TRUE(Load(narrow, mono, "mono"));
    Sound3DParams params;
    m_library.Init3DParams(&params);
    // DirectSound accepts only mono data for a 3D buffer, so the stereo sound fails at creation.
    // The detail of -1180 is the DirectSound result code, not an argument position.
    EXPECT_FALSE(m_library.Play3D(&wide, &params, 0));
    ExpectError(-1180, static_cast<DWORD>(DSERR_INVALIDPARAM));
    // The record made for the attempt stays in the pool without a buffer, while the sound gets no
    // slot and no memory is counted.
    EXPECT_EQ(m_library.GetInstanceCount(), 1);
    ASSERT_NE(m_library.GetInstance(0), nullptr);
    EXPECT_EQ(Buffer(0), nullptr);
    EXPECT_TRUE(wide.slots.empty());
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), 0u);
    // The empty record is neither addressed nor played.
    EXPECT_FALSE(m_library.SetIndexVolume(0, 10));
    // By index, an empty record is passed over without an error. Passed directly to StartBuffer it
    // is refused as the first argument.
    EXPECT_EQ(m_library.GetLastError(), 0);
    EXPECT_FALSE(m_library.StartBuffer(m_library.GetInstance(0), 0, 0));
    ExpectError(-1360, 1);

    ASSERT_TRUE(m_library.Play2D(&narrow, 0));
    EXPECT_EQ(m_library.GetLastPlayedIndex(), 0);
    EXPECT_EQ(m_library.GetInstanceCount(), 1);
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), mono.Bytes());
    EXPECT_NEAR(Step(4)[0], 90, 2);
}

TEST_F(SoundPoolTest, ASoundKeptAcrossADeviceNeverPlaysAnotherSoundsBuffer)
{
    OpenDevice(0x2);
    PcmSource a = Constant(SoundFrames, 111);
    PcmSource b = Constant(SoundFrames, 222);
    SoundRecord first;
    SoundRecord second;
    ASSERT_TRUE(Load(first, a, "a"));
    ASSERT_TRUE(Load(second, b, "b"));
    ASSERT_TRUE(m_library.Play2D(&first, 0));
    ASSERT_TRUE(m_library.CloseDevice());
    OpenDevice(0x2);
    ASSERT_TRUE(m_library.Play2D(&second, 0));
    // Stopping makes index 0 idle, so the record's owner is the one thing that keeps the first
    // sound from taking it.
    ASSERT_TRUE(m_library.StopIndex(0));
    // The first sound's slot still names index 0, which now holds the second sound.
    ASSERT_TRUE(m_library.Play2D(&first, 0));
    EXPECT_EQ(m_library.GetLastPlayedIndex(), 1);
    EXPECT_NEAR(Step(4)[0], 111, 2);
}

TEST_F(SoundPoolTest, GetBufferRefusesBadArguments)
{
    PcmSource source = Constant(100, 1);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, source, "kinds"));
    // The sound is loaded and the kind is valid, so this refusal is about the missing device.
    EXPECT_EQ(m_library.GetBuffer(&sound, 0x2), nullptr);
    ExpectError(-1060, 0);
    OpenDevice(0x2);
    SoundRecord foreign;
    struct Case {
        SoundRecord* sound;
        DWORD kind;
        DWORD detail;
    };
    // The kind has to name exactly one type of buffer: 0x3 asks for two at once, and 0x8 is not
    // one the call accepts.
    const Case cases[] = {{&foreign, 0x2, 1}, {nullptr, 0x2, 1}, {&sound, 0x3, 2}, {&sound, 0x8, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_library.GetBuffer(c.sound, c.kind), nullptr);
        ExpectError(-1360, c.detail);
    }
    EXPECT_EQ(m_library.GetInstanceCount(), 0);
}

TEST_F(SoundPoolTest, FindAnyBufferGivesTheFirstBufferOfTheKindAsked)
{
    PcmSource source = Constant(100, 1);
    SoundRecord sound;
    OpenDevice(0x2);
    ASSERT_TRUE(Load(sound, source, "kinds"));
    EXPECT_EQ(m_library.FindAnyBuffer(CSoundBufferRecord::Kind2D), nullptr);
    CSoundBufferRecord* flat = m_library.GetBuffer(&sound, CSoundBufferRecord::Kind2D);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(m_library.FindAnyBuffer(CSoundBufferRecord::Kind3D), nullptr);
    // The flat buffer is idle but of the other kind, so a second record is made for the same
    // sound.
    CSoundBufferRecord* spatial = m_library.GetBuffer(&sound, CSoundBufferRecord::Kind3D);
    ASSERT_NE(spatial, nullptr);
    ASSERT_NE(spatial, flat);
    EXPECT_EQ(m_library.FindAnyBuffer(CSoundBufferRecord::Kind2D), flat);
    EXPECT_EQ(m_library.FindAnyBuffer(CSoundBufferRecord::Kind3D), spatial);
    // The mask must equal the kind of the buffer. Sharing one bit is not enough, so asking for
    // both kinds finds nothing although each exists.
    EXPECT_EQ(m_library.FindAnyBuffer(CSoundBufferRecord::Kind2D | CSoundBufferRecord::Kind3D), nullptr);
    EXPECT_EQ(m_library.FindAnyBuffer(0), nullptr);
    ASSERT_TRUE(m_library.FreeSound(&sound));
    EXPECT_EQ(m_library.FindAnyBuffer(CSoundBufferRecord::Kind2D), nullptr);
}

TEST_F(SoundPoolTest, FillBufferRestoresALostBufferOnce)
{
    OpenDevice(0x2);
    PcmSource source = Constant(SoundFrames, 100);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, source, "lost"));
    CSoundBufferRecord* record = m_library.GetBuffer(&sound, 0x2);
    ASSERT_NE(record, nullptr);
    // Puts the buffer in DirectSound's lost state, in which it has to be restored before it can be
    // locked and written.
    DSoundOutput::LoseBuffer(record->buffer);
    std::vector<std::int16_t> loud(SoundFrames, 5000);
    ASSERT_TRUE(m_library.FillBuffer(record, 0, source.Bytes(), loud.data())) << m_library.GetErrorText();
    ASSERT_TRUE(m_library.StartBuffer(record, 0, 0));
    // Hearing 5000 and not the sound's own 100 shows that the caller's data was written after the
    // restore.
    EXPECT_NEAR(Step(4)[0], 5000, 2);

    EXPECT_FALSE(m_library.FillBuffer(record, 0, 4, nullptr));
    ExpectError(-1360, 4);
    EXPECT_FALSE(m_library.FillBuffer(nullptr, 0, 4, loud.data()));
    ExpectError(-1360, 1);
}

} // namespace
