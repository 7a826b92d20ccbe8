// Streams and position notifications in caller mode over the stepped output: what the source
// gives plays at the right offsets, without a gap or a repeat, and ends or loops as it should.

#include "SoundTestLibrary.h"
#include "StreamSource.h"

#include "foundation/DebugLog.h"

#include <cstring>
#include <string>

namespace {

// Runs streams, one-shots and position notifications on an output that moves only when a test
// steps it, so the samples heard can be compared frame by frame. In the first fixture nothing is
// refilled or ended until a test polls the library; Play does both by turns and moves the shared
// clock s_now along. The RampSource counts its reads, refills, loops, ends and closes, which shows
// what the library asked of it besides what was heard. The second fixture leaves the checks to
// timers that run inside Step, so its tests neither poll nor move the clock.
class SoundStreamTest : public SoundTestLibrary {
protected:
    // 5 ms of the stepped output between two polls.
    static constexpr std::size_t PollFrames = 110;

    void SetUp() override
    {
        SoundTestLibrary::SetUp();
        OpenDevice(CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread);
    }

    // A failed creation is recorded here but does not leave the test, so callers check the handle
    // for null. The library gets the address of source and still calls Close through it in
    // StopStream: source has to outlive the handle.
    StreamHandleRecord* Stream(RampSource& source, DWORD flags)
    {
        StreamHandleRecord* handle = nullptr;
        EXPECT_TRUE(m_library.CreateStream2DEx(RampSource::Callbacks, "ramp", flags, &handle, &RampSource::Info,
                                               &RampSource::Read, &RampSource::Seek, &RampSource::Close, &source))
            << m_library.GetErrorText();
        return handle;
    }

    // Plays frames in polled steps and gives back the left and right channels, frame by frame.
    std::vector<std::int16_t> Play(std::size_t frames)
    {
        std::vector<std::int16_t> played;
        for (std::size_t done = 0; done < frames; done += PollFrames) {
            std::vector<std::int16_t> out = Step(PollFrames);
            played.insert(played.end(), out.begin(), out.end());
            // The clock has to move with the output, since polls measure time by it. 110 frames at
            // 22,050 Hz last just under 5 ms, so 6 ms keeps it slightly ahead.
            s_now += 6;
            EXPECT_TRUE(m_library.PollNotifications());
        }
        // Steps are whole, so the output may have run past what is returned: Play(3000) makes 28
        // steps, 3,080 frames, and drops the last 80.
        played.resize(2 * frames);
        return played;
    }

    // The first frame whose samples do not tell expected(frame), or frames when all do.
    template <class Expected>
    static std::size_t FirstMismatch(const std::vector<std::int16_t>& played, std::size_t frames, Expected expected)
    {
        // The samples are interleaved, left then right, so played has to hold at least 2 * frames
        // of them.
        for (std::size_t i = 0; i < frames; ++i) {
            auto [left, right] = expected(static_cast<DWORD>(i));
            if (played[2 * i] != left || played[2 * i + 1] != right)
                return i;
        }
        return frames;
    }

    static std::pair<std::int16_t, std::int16_t> Ramp(DWORD frame)
    {
        return {RampSource::Left(frame), RampSource::Right(frame)};
    }
};

TEST_F(SoundStreamTest, ChunkGeometryFollowsTheBytesPerSecond)
{
    struct Case {
        DWORD rate;
        DWORD bits;
        DWORD channels;
        DWORD flags;
        DWORD chunkCount;
        DWORD chunkSize;
    };
    // Without flag 0x20 a buffer is 32 chunks of a thirty-second of a second, rounded up to a
    // multiple of four bytes: 88,200 / 32 = 2,756.25 gives 2,760, and 11,025 / 32 = 344.5 gives
    // 348. With the flag, the values of SetStreamChunks count.
    const Case cases[] = {
        {22050, 16, 2, 0, 32, 2760},
        {44100, 16, 2, 0, 32, 5516},
        {11025, 8, 1, 0, 32, 348},
        {22050, 16, 2, 0x20, 4, 1000},
    };
    // Set once for the whole table: the rows without 0x20 also show that these values leave
    // ordinary streams alone.
    m_library.SetStreamChunks(4, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bits << " bits " << c.channels << " channels");
        RampSource source;
        source.rate = c.rate;
        source.bits = c.bits;
        source.channels = c.channels;
        // More than a buffer-full in every row, even at one byte a frame (200,000 bytes against
        // 11,136), so a stream buffer is made and not a whole sound.
        source.frames = 200000;
        StreamHandleRecord* handle = Stream(source, c.flags);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->chunkCount, c.chunkCount);
        EXPECT_EQ(handle->chunkSize, c.chunkSize);
        ASSERT_NE(handle->buffer, nullptr);
        EXPECT_EQ(handle->buffer->countedBytes, c.chunkCount * c.chunkSize);
        // One entry for each chunk, and one more for the end of the data.
        EXPECT_EQ(handle->buffer->count, c.chunkCount + 1);
        EXPECT_TRUE(m_library.StopStream(handle));
        EXPECT_EQ(source.closes, 1);
    }
}

TEST_F(SoundStreamTest, StreamPlaysTheWholeRampThenSilenceAndEndsOnce)
{
    struct Case {
        const char* name;
        DWORD frames;
    };
    // 88,320 bytes a buffer: 22,080 frames.
    const Case cases[] = {
        {"two and a half buffers", 55200},
        {"exactly two buffers", 44160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RampSource source;
        source.frames = c.frames;
        StreamHandleRecord* handle = Stream(source, 0);
        ASSERT_NE(handle, nullptr);
        // Whole buffers in the data: 55,200 / 22,080 gives 2 with half a buffer over, and 44,160
        // gives exactly 2. In the second case the end falls on offset 0 of the ring.
        EXPECT_EQ(handle->passesLeft, static_cast<long>(c.frames / 22080));
        if (c.frames % 22080 == 0) {
            // The end entry sits at 0 and sorts first.
            EXPECT_EQ(handle->buffer->entries[0].position, 0);
        }
        // One buffer more than the data, so that the end is noticed and a second end or a replay
        // of old data would show.
        std::vector<std::int16_t> played = Play(c.frames + 22080);
        EXPECT_EQ(FirstMismatch(played, c.frames, Ramp), c.frames);
        // The rest of the last chunk is silence; the end has come by the next buffer's end.
        for (std::size_t i = c.frames; i < c.frames + 600; ++i)
            EXPECT_EQ(played[2 * i], 0) << "frame " << i;
        EXPECT_EQ(source.ends, 1);
        EXPECT_FALSE(handle->buffer->active);
        DWORD read = 0;
        // The position counts bytes of the source, four a frame. The silence put after the data is
        // not part of it.
        EXPECT_EQ(m_library.GetStreamReadPosition(handle, &read), static_cast<long>(c.frames * 4));
        DWORD length = 0;
        EXPECT_EQ(m_library.GetStreamLength(handle, &length), static_cast<long>(c.frames * 4));
        EXPECT_TRUE(m_library.StopStream(handle));
    }
}

TEST_F(SoundStreamTest, LoopingStreamReadsTailAndHeadIntoOneChunkOncePerPass)
{
    // 30,000 frames are 120,000 bytes, no whole number of chunks: after 43 chunks (118,680 bytes)
    // the next takes the last 1,320 bytes of the pass and the first 1,440 of the following one.
    RampSource source;
    source.frames = 30000;
    StreamHandleRecord* handle = Stream(source, 0x1);
    ASSERT_NE(handle, nullptr);
    std::vector<std::int16_t> played = Play(3 * 30000 + 1000);
    EXPECT_EQ(FirstMismatch(played, 3 * 30000, [](DWORD frame) { return Ramp(frame % 30000); }), 3u * 30000);
    // Three passes have been read by then, the fourth begun: three loops.
    EXPECT_EQ(source.loops, 3);
    EXPECT_EQ(source.ends, 0);
    EXPECT_TRUE(handle->buffer->active);
    EXPECT_TRUE(m_library.StopStream(handle));
}

TEST_F(SoundStreamTest, RefillLateByAWholeBufferMovesTheCursor)
{
    RampSource source;
    source.frames = 200000;
    StreamHandleRecord* handle = Stream(source, 0);
    ASSERT_NE(handle, nullptr);
    // The first poll of the library only starts its count of time.
    ASSERT_TRUE(m_library.PollNotifications());
    // A chunk is 690 frames, so 700 put the play cursor 10 frames into the second one. Step does
    // not poll, so the refill stays due.
    Step(700);
    // The first refill is due (the cursor left the first chunk), but comes a buffer late.
    s_now += handle->durationMs + 10;
    ASSERT_TRUE(m_library.PollNotifications());
    DWORD play = 0;
    ASSERT_EQ(handle->buffer->buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    // The cursor is set back to the last whole frame of the first chunk, byte 2,756. Without the
    // move it would stand near 2,800, inside the chunk being refilled.
    EXPECT_EQ(play, 2759u / 4 * 4);
    EXPECT_EQ(source.refills, 1);
    EXPECT_TRUE(m_library.StopStream(handle));
}

TEST_F(SoundStreamTest, FailedRefillReadEndsTheStreamWithOneLine)
{
    m_core.logEnabled = true;
    InitDebugLog(nullptr, false, true);
    RampSource source;
    source.frames = 200000;
    // The first buffer-full is read during creation, which succeeds here, so the third read falls
    // in a refill while Play runs.
    source.failingRead = 3;
    StreamHandleRecord* handle = Stream(source, 0);
    ASSERT_NE(handle, nullptr);
    // Capturing starts after the creation, so only lines written while playing are counted.
    testing::internal::CaptureStderr();
    Play(10000);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(source.ends, 1);
    // 10,000 frames pass 14 chunks, so a stream that went on after the failure would have read
    // more than three times.
    EXPECT_EQ(source.reads, 3);
    EXPECT_FALSE(handle->buffer->active);
    EXPECT_FALSE(m_library.IsHandlePlaying(handle));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("lecture du flux ramp"), std::string::npos) << log;
    EXPECT_TRUE(m_library.StopStream(handle));
    EXPECT_EQ(source.closes, 1);
}

TEST_F(SoundStreamTest, CreationFailuresLeaveNothingBehind)
{
    struct Case {
        const char* name;
        bool failInfo;
        DWORD channels;
        int failingRead;
        int code;
    };
    const Case cases[] = {
        {"information fails", true, 2, 0, CSoundLibrary::ErrorSourceInfo},
        {"a format without bytes", false, 0, 0, CSoundLibrary::ErrorSourceInfo},
        {"the first buffer-full comes up short", false, 2, 1, CSoundLibrary::ErrorSourceReadFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RampSource source;
        source.frames = 200000;
        source.failInfo = c.failInfo;
        source.channels = c.channels;
        source.failingRead = c.failingRead;
        // A value that is not null shows that a failed creation clears the caller's handle and
        // does not merely leave it as it was.
        StreamHandleRecord* handle = reinterpret_cast<StreamHandleRecord*>(1);
        EXPECT_FALSE(m_library.CreateStream2D("ramp", 0, &handle, &RampSource::Info, &RampSource::Read,
                                              &RampSource::Seek, &RampSource::Close, &source));
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(m_library.GetLastError(), c.code);
        // A source whose Info fails was never opened, so it gets no Close. Once Info has
        // succeeded, every later failure has to close it exactly once.
        EXPECT_EQ(source.closes, c.failInfo ? 0 : 1);
        EXPECT_EQ(m_library.GetBufferMemoryUsed(), 0u);
    }
    StreamHandleRecord* handle = nullptr;
    EXPECT_FALSE(m_library.CreateStream2D(nullptr, 0, &handle, &RampSource::Info, &RampSource::Read, &RampSource::Seek,
                                          &RampSource::Close, nullptr));
    ExpectError(CSoundLibrary::ErrorBadArgument, 1);
    EXPECT_FALSE(m_library.CreateStream2D("ramp", 0, &handle, &RampSource::Info, &RampSource::Read, nullptr,
                                          &RampSource::Close, nullptr));
    // Seek is the sixth argument, but a missing callback is reported as 4, the place where the
    // callbacks begin.
    ExpectError(CSoundLibrary::ErrorBadArgument, 4);
    EXPECT_FALSE(m_library.StopStream(nullptr));
    ExpectError(CSoundLibrary::ErrorBadArgument, 1);
}

TEST_F(SoundStreamTest, ShortStreamPlaysAsAWholeSound)
{
    RampSource source;
    source.frames = 1000;
    StreamHandleRecord* handle = Stream(source, 0);
    ASSERT_NE(handle, nullptr);
    // 1,000 frames are 4,000 bytes, less than one buffer of 88,320, so the handle holds a sound
    // instead of a stream buffer. It needs no refills, which is why Step without polls is enough.
    EXPECT_EQ(handle->buffer, nullptr);
    ASSERT_NE(handle->sound, nullptr);
    std::vector<std::int16_t> played = Step(1000);
    EXPECT_EQ(FirstMismatch(played, 1000, Ramp), 1000u);
    EXPECT_TRUE(m_library.StopStream(handle));
}

// Shared by the whole program, so a test clears it before it counts what fires.
std::vector<LONG> g_fired;

// The saved value is the position as the caller gave it, before any conversion: an entry at 50 %
// would record 50, not 7,996.
void RecordFired(CSoundLibrary*, CSoundBufferRecord*, LONG saved) { g_fired.push_back(saved); }

TEST_F(SoundStreamTest, EntriesAreSortedAndCloseOnesFireOnSuccessiveChecks)
{
    PcmSource pcm = Constant(4000, 1000, 2);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, pcm, "entries"));
    CSoundBufferRecord* record =
        m_library.GetBuffer(&sound, CSoundBufferRecord::Kind2D | CSoundBufferRecord::KindNotify);
    ASSERT_NE(record, nullptr);
    // A percentage converts to bytes of the sound, less a frame: 50 % of 16,000 bytes.
    NotificationEntry half{NotificationEntry::Percent, 50, &RecordFired, nullptr, 0};
    ASSERT_TRUE(m_library.SetNotifications(record, 1, &half));
    EXPECT_EQ(record->entries[0].position, 7996);
    EXPECT_EQ(record->entries[0].savedPosition, 50);
    // Given out of order, with 400 and 404 only one frame apart, closer than two polls could tell.
    // Setting this list replaces the one above.
    NotificationEntry entries[3] = {
        {NotificationEntry::Bytes, 1604, &RecordFired, nullptr, 0},
        {NotificationEntry::Bytes, 400, &RecordFired, nullptr, 0},
        {NotificationEntry::Bytes, 404, &RecordFired, nullptr, 0},
    };
    g_fired.clear();
    ASSERT_TRUE(m_library.SetNotifications(record, 3, entries));
    // Sorted in the caller's array too.
    EXPECT_EQ(entries[0].position, 400);
    EXPECT_EQ(entries[2].position, 1604);
    ASSERT_TRUE(m_library.StartBuffer(record, 0, 0));
    // Past all three at once: one fires a check.
    Step(2100);
    // Checked directly, without polls, so neither the clock nor the interval between polls plays a
    // part.
    for (int check = 0; check < 3; ++check) {
        m_library.CheckNotifications(record);
        EXPECT_EQ(g_fired.size(), static_cast<std::size_t>(check + 1));
    }
    EXPECT_EQ(g_fired, (std::vector<LONG>{400, 404, 1604}));
    // The end of a list that does not loop stops the checks in place.
    EXPECT_FALSE(record->active);
    // A list needs at least one entry; the count is the second argument.
    EXPECT_FALSE(m_library.SetNotifications(record, 0, entries));
    ExpectError(CSoundLibrary::ErrorBadArgument, 2);
    EXPECT_TRUE(m_library.FreeSound(&sound));
}

TEST_F(SoundStreamTest, PlayOnceFreesItsSoundAtTheEnd)
{
    PcmSource pcm = Constant(2000, 500, 1);
    ASSERT_TRUE(m_library.PlayOnce("once", &PcmSource::Info, &PcmSource::Read, &PcmSource::Close, &pcm));
    EXPECT_GT(m_library.GetBufferMemoryUsed(), 0u);
    // The 400 frames after the sound's end leave room for several polls, one of which finds the
    // end and frees the sound.
    Play(2400);
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), 0u);
    EXPECT_EQ(pcm.closes, 1);
}

TEST_F(SoundStreamTest, TheFormatOfAHandleComesFromItsSoundOrItsBuffer)
{
    struct Case {
        const char* name;
        DWORD frames;
        DWORD bufferBytes;
    };
    // The first row fits in one buffer and takes its format from the sound (1,000 * 4 bytes). The
    // second is a real stream and reports its ring, 32 * 2,760 bytes.
    const Case cases[] = {{"a whole sound", 1000, 4000}, {"a stream", 200000, 88320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RampSource source;
        source.frames = c.frames;
        StreamHandleRecord* handle = Stream(source, 0);
        ASSERT_NE(handle, nullptr);
        BYTE block[CSoundLibrary::FormatBlockSize] = {};
        ASSERT_TRUE(m_library.GetHandleFormat(handle, block)) << m_library.GetErrorText();
        WAVEFORMATEX format{};
        // Copied out, not cast: a byte array promises no alignment for these structures.
        std::memcpy(&format, block, sizeof format);
        DSBCAPS caps{};
        std::memcpy(&caps, block + CSoundLibrary::FormatCapsOffset, sizeof caps);
        EXPECT_EQ(format.nSamplesPerSec, 22050u);
        EXPECT_EQ(format.nChannels, 2u);
        EXPECT_EQ(format.wBitsPerSample, 16u);
        EXPECT_EQ(caps.dwBufferBytes, c.bufferBytes);
        EXPECT_TRUE(m_library.StopStream(handle));
    }
}

TEST_F(SoundStreamTest, AStreamHandleOutlivesTheDeviceItPlayedOn)
{
    struct Case {
        const char* name;
        void (*end)(CSoundLibrary& library);
    };
    const Case cases[] = {
        {"CloseDevice", [](CSoundLibrary& library) { EXPECT_TRUE(library.CloseDevice()); }},
        {"Reset", [](CSoundLibrary& library) { library.Reset(); }},
        {"Close", [](CSoundLibrary& library) { library.Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp opened the device for the first row; the row before has closed it for the others.
        if (!m_library.IsDeviceOpen())
            OpenDevice(CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread);
        RampSource source;
        source.frames = 200000;
        StreamHandleRecord* handle = Stream(source, 0);
        ASSERT_NE(handle, nullptr);
        // 3,000 frames pass four chunks, so the device ends under a stream already being refilled.
        Play(3000);
        c.end(m_library);
        // The buffer went with the device; the source stays open until the caller stops the stream.
        EXPECT_EQ(handle->buffer, nullptr);
        EXPECT_EQ(source.closes, 0);
        EXPECT_TRUE(m_library.StopStream(handle));
        EXPECT_EQ(source.closes, 1);
    }
}

// The timer thread's checks on the stepped output: each step runs the timers due by its end.
class SoundSteppedTimerTest : public SoundTestLibrary {
protected:
    void SetUp() override
    {
        SoundTestLibrary::SetUp();
        // The timers take the place of the polls, and Step runs them on the way.
        OpenDevice(CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread | CSoundLibrary::NotifyByTimer);
    }

    bool PlayOnce(PcmSource& source)
    {
        return m_library.PlayOnce("once", &PcmSource::Info, &PcmSource::Read, &PcmSource::Close, &source);
    }
};

TEST_F(SoundSteppedTimerTest, AnEndedOneShotIsFreedOnTheMainThreadAtItsNextCall)
{
    PcmSource pcm = Constant(2000, 500);
    ASSERT_TRUE(PlayOnce(pcm)) << m_library.GetErrorText();
    ASSERT_EQ(m_library.GetBufferMemoryUsed(), 4000u);
    // The sound ends at frame 2,000. Frame 1,000 below is inside it and frame 2,300 is in the
    // silence after it.
    std::vector<std::int16_t> played = Step(2400);
    EXPECT_EQ(played[2 * 1000], 500);
    EXPECT_EQ(played[2 * 2300], 0);
    // The timer thread only stopped it and ended its list: the table is the main thread's.
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), 4000u);
    CSoundBufferRecord* record = m_library.GetInstance(0);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->buffer, nullptr);
    EXPECT_FALSE(record->active);

    PcmSource other = Constant(500, 100);
    SoundRecord sound;
    ASSERT_TRUE(Load(sound, other, "other"));
    ASSERT_TRUE(m_library.Play2D(&sound, 0)) << m_library.GetErrorText();
    // Only the 500 mono frames of the new sound are left: the 4,000 bytes of the ended one-shot
    // were freed by the calls above on the main thread.
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), 1000u);
    EXPECT_TRUE(m_library.FreeSound(&sound));

    // One still playing goes with the device.
    ASSERT_TRUE(PlayOnce(pcm)) << m_library.GetErrorText();
    Step(500);
    EXPECT_TRUE(m_library.CloseDevice());
    EXPECT_EQ(m_library.GetBufferMemoryUsed(), 0u);
}

TEST_F(SoundSteppedTimerTest, RefillsOnTheTimerThreadLeaveTheCallersErrorAlone)
{
    RampSource source;
    source.frames = 200000;
    StreamHandleRecord* handle = nullptr;
    ASSERT_TRUE(m_library.CreateStream2DEx(RampSource::Callbacks, "ramp", 0, &handle, &RampSource::Info,
                                           &RampSource::Read, &RampSource::Seek, &RampSource::Close, &source))
        << m_library.GetErrorText();
    // Leaves a known error behind on purpose. The refills that follow succeed, and they must
    // neither clear nor replace it.
    EXPECT_FALSE(m_library.SetBufferVolume(nullptr, 50));
    ExpectError(CSoundLibrary::ErrorBadArgument, 1);
    // 30,000 frames pass 43 chunks of 690 frames, well over the 30 refills asked for below, and
    // the source is far from its end.
    Step(30000);
    EXPECT_GT(source.refills, 30);
    ExpectError(CSoundLibrary::ErrorBadArgument, 1);
    EXPECT_TRUE(m_library.StopStream(handle));
}

} // namespace
