// The movie player over memory and archive sources, driven by the stepped output: the frame
// timer of a silent movie and the sound library's stream, with the reader thread running
// ahead into the slots. Every frame event comes from a step of the test, never from waiting.

#include "MovieFixture.h"
#include "SoundTestLibrary.h"

#include "bfpack/BigFileWriter.h"
#include "foundation/BigFile.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/PresentedFrame.h"
#include "platform/win32/Window.h"
#include "sound/movie/QmvPlayer.h"
#include "support/ComPtr.h"
#include "support/FontconfigLeak.h"
#include "support/TempFolder.h"
#include "support/WindowScreen.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// 40 ms of the stepped output at 22050 frames a second: one frame of a 25 fps movie.
constexpr std::size_t FrameSteps = 882;
// Long enough for any machine, never reached when the player works.
constexpr DWORD Patience = 20000;

// What the clocks hand out, from whichever thread decodes.
struct Seen {
    std::mutex lock;
    std::vector<int> frames;
    int callbacks = 0;

    static void OnChunk(const std::uint8_t* header, const std::uint8_t* data, std::uint32_t, void* context)
    {
        if (header[0] != 'N' || header[1] != 'B')
            return;
        auto* seen = static_cast<Seen*>(context);
        std::lock_guard hold(seen->lock);
        seen->frames.push_back(data[0] | data[1] << 8);
    }
    static void OnFrame(void* context)
    {
        auto* seen = static_cast<Seen*>(context);
        std::lock_guard hold(seen->lock);
        ++seen->callbacks;
    }
    std::vector<int> Frames()
    {
        std::lock_guard hold(lock);
        return frames;
    }
    int Callbacks()
    {
        std::lock_guard hold(lock);
        return callbacks;
    }
};

// Every sample within tolerance of value.
bool AllNear(const std::vector<std::int16_t>& samples, int value, int tolerance)
{
    return std::all_of(samples.begin(), samples.end(),
                       [&](std::int16_t sample) { return std::abs(sample - value) <= tolerance; });
}

// A header of one frame, the frame's size field and nothing in it.
std::vector<std::uint8_t> EmptyFrameMovie()
{
    QmvWriterHeader header;
    header.width = 16;
    header.height = 8;
    QmvWriter writer(header);
    writer.AddFrame({});
    return writer.Finish(false);
}

// Whether a pixel is within a few levels of rgb (0x00RRGGBB), as 5-5-5 pixels keep it.
bool Near(std::uint32_t pixel, std::uint32_t rgb)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(pixel >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > 8)
            return false;
    return true;
}

// Whether every pixel the window shows is near rgb.
bool Shows(HWND window, std::uint32_t rgb)
{
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!CopyPresentedFrame(window, pixels, width, height) || pixels.empty())
        return false;
    return std::all_of(pixels.begin(), pixels.end(), [rgb](std::uint32_t pixel) { return Near(pixel, rgb); });
}

// Polls until the window shows rgb; false when patience runs out.
bool WaitUntilShown(HWND window, std::uint32_t rgb)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Patience);
    while (!Shows(window, rgb)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A hidden window of 64 by 32 to play movies in.
HWND MovieParent()
{
    WNDCLASSA description{};
    description.lpfnWndProc = DefWindowProcA;
    description.lpszClassName = "MovieParent";
    RegisterClassA(&description); // fails harmlessly when an earlier test registered it
    return CreateWindowExA(0, "MovieParent", "Movie", WS_POPUP, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
}

std::vector<int> Sequence(int from, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(from + i);
    return out;
}

class QmvPlayerTest : public SoundTestLibrary {
protected:
    void SetUp() override
    {
        SoundTestLibrary::SetUp();
        OpenDevice(CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread | CSoundLibrary::NotifyByTimer);
        ASSERT_EQ(m_player.Initialize(QmvPlayer::InterfaceVersion, 0, &m_library, nullptr), 0);
        ASSERT_TRUE(m_player.SetSource(2, nullptr));
    }

    void TearDown() override
    {
        m_player.Close();
        SoundTestLibrary::TearDown();
    }

    int Open(const MemoryMovie& movie) { return m_player.Open(movie.Name(), 1); }

    int Play(int slots = 16) { return m_player.Play(m_pixels.data(), QmvPlayer::BufferMode, 0, slots); }

    // Whether the frame event was set by what the last step decoded.
    bool FrameSignalled() { return WaitForSingleObject(m_event, 0) == WAIT_OBJECT_0; }

    // Waits for the reader to see the end of the movie.
    void WaitForTheEnd()
    {
        while (m_player.IsRunning())
            ASSERT_EQ(WaitForSingleObject(m_event, Patience), WAIT_OBJECT_0);
    }

    void Watch()
    {
        m_event = m_player.GetFrameEvent();
        ASSERT_NE(m_event, nullptr);
        ASSERT_TRUE(m_player.SetDataCallback(&Seen::OnChunk, &m_seen));
    }

    QmvPlayer m_player;
    HANDLE m_event = nullptr;
    Seen m_seen;
    std::vector<std::uint8_t> m_pixels = std::vector<std::uint8_t>(16 * 8 * 4);
};

TEST_F(QmvPlayerTest, VersionSourceAndRunStateRefusals)
{
    QmvPlayer other;
    EXPECT_EQ(other.Initialize(9999, 0, &m_library, nullptr), QmvPlayer::WrongVersion);
    EXPECT_FALSE(m_player.SetSource(3, nullptr));
    EXPECT_EQ(m_player.GetError(), QmvPlayer::BadArgument);
    EXPECT_FALSE(m_player.SetSource(1, nullptr));
    EXPECT_EQ(Play(), QmvPlayer::ReadError);

    MemoryMovie movie(MakeMovie({.frames = 40}));
    ASSERT_EQ(Open(movie), 0);
    EXPECT_EQ(Open(movie), QmvPlayer::Refused);
    EXPECT_FALSE(m_player.SetSource(0, nullptr));
    EXPECT_FALSE(m_player.SetFrameLimit(40));
    EXPECT_FALSE(m_player.SetFullScreenSize(640));
    EXPECT_EQ(m_player.GetError(), QmvPlayer::BadArgument);
    EXPECT_FALSE(m_player.SetVolume(100));
    EXPECT_TRUE(m_player.SetVolume(99));
    Watch();
    ASSERT_EQ(Play(), 0);
    EXPECT_TRUE(m_player.IsRunning());
    EXPECT_EQ(Play(), QmvPlayer::ReadError);
    EXPECT_TRUE(m_player.IsRunning());
    EXPECT_FALSE(m_player.SetLoop(true));
    EXPECT_FALSE(m_player.SetUseSoundLibrary(false));
    EXPECT_FALSE(m_player.SetFrameCallback(&Seen::OnFrame, &m_seen));
    EXPECT_FALSE(m_player.SetDataCallback(nullptr, nullptr));
    EXPECT_FALSE(m_player.SetWindowOptions(true, 1, 2));
    EXPECT_EQ(m_player.GetFrameEvent(), nullptr);
    EXPECT_EQ(m_player.SetPixelFormat(4), QmvPlayer::BadArgument);
    // The movie's bytes are borrowed: they go only after the playback.
    m_player.Close();
}

TEST_F(QmvPlayerTest, PixelFormatsAndTheirWorkBuffers)
{
    MemoryMovie movie(MakeMovie({.frames = 2}));
    EXPECT_EQ(m_player.SetPixelFormat(1), QmvPlayer::Refused);
    ASSERT_EQ(Open(movie), 0);
    EXPECT_EQ(m_player.GetWidth(), 16);
    EXPECT_EQ(m_player.GetHeight(), 8);
    struct Case {
        int format;
        int bytesPerPixel;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{2, 2}, Case{3, 2}}) {
        EXPECT_EQ(m_player.SetPixelFormat(c.format), 0);
        EXPECT_EQ(m_player.GetBytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(m_player.GetOutputWidth(), 16);
    }
    EXPECT_TRUE(m_player.SetFullScreenSize(800));
    EXPECT_EQ(m_player.GetOutputWidth(), 800);
    EXPECT_EQ(m_player.GetOutputHeight(), 600);
}

TEST_F(QmvPlayerTest, SilentMovieTicksOnTheFrameTimer)
{
    MemoryMovie movie(MakeMovie({.frames = 40}));
    ASSERT_EQ(Open(movie), 0);
    Watch();
    ASSERT_EQ(Play(), 0);
    EXPECT_FALSE(m_player.HasSound());
    EXPECT_EQ(m_player.GetTimerPeriod(), 40u);
    // The first tick after Play decodes nothing.
    Step(FrameSteps);
    EXPECT_FALSE(FrameSignalled());
    EXPECT_EQ(m_player.GetCurrentFrame(), 0);
    for (int frame = 1; frame <= 20; ++frame) {
        Step(FrameSteps);
        ASSERT_TRUE(FrameSignalled()) << frame;
        ASSERT_EQ(m_player.GetCurrentFrame(), frame);
    }
    // Paused, no tick decodes; the first tick after Resume does not either.
    m_player.Pause();
    Step(4 * FrameSteps);
    EXPECT_FALSE(FrameSignalled());
    m_player.Resume();
    Step(FrameSteps);
    EXPECT_FALSE(FrameSignalled());
    for (int frame = 21; frame <= 40; ++frame) {
        Step(FrameSteps);
        ASSERT_TRUE(FrameSignalled()) << frame;
    }
    WaitForTheEnd();
    EXPECT_EQ(m_seen.Frames(), Sequence(0, 40));
    EXPECT_EQ(m_player.GetError(), 0);
    Step(4 * FrameSteps);
    EXPECT_EQ(m_seen.Frames().size(), 40u);
}

TEST_F(QmvPlayerTest, FrameLimitSlotCountAndTheFrameCallback)
{
    MemoryMovie movie(MakeMovie({.frames = 10}));
    ASSERT_EQ(Open(movie), 0);
    ASSERT_TRUE(m_player.SetFrameCallback(&Seen::OnFrame, &m_seen));
    ASSERT_TRUE(m_player.SetDataCallback(&Seen::OnChunk, &m_seen));
    ASSERT_EQ(Play(16), 0);
    EXPECT_EQ(m_player.GetSlotCount(), 10);
    Step(11 * FrameSteps);
    EXPECT_EQ(m_seen.Callbacks(), 10);
    m_player.Close();
    EXPECT_FALSE(m_player.IsRunning());

    ASSERT_EQ(Open(movie), 0);
    ASSERT_TRUE(m_player.SetFrameLimit(1));
    Watch();
    ASSERT_EQ(Play(16), 0);
    EXPECT_EQ(m_player.GetSlotCount(), 1);
    Step(2 * FrameSteps);
    WaitForTheEnd();
    EXPECT_EQ(m_seen.Frames().size(), 11u);
    EXPECT_EQ(m_seen.Frames().back(), 0);
}

TEST_F(QmvPlayerTest, LoopingWrapsTheReaderAndCountsThePasses)
{
    struct Case {
        int slots;
        const char* name;
    };
    for (const Case& c : {Case{4, "re-read from byte 64"}, Case{16, "every frame kept in its slot"}}) {
        SCOPED_TRACE(c.name);
        Seen seen;
        MemoryMovie movie(MakeMovie({.frames = 10}));
        ASSERT_EQ(Open(movie), 0);
        ASSERT_TRUE(m_player.SetLoop(true));
        ASSERT_TRUE(m_player.SetDataCallback(&Seen::OnChunk, &seen));
        ASSERT_EQ(Play(c.slots), 0);
        Step(26 * FrameSteps);
        EXPECT_EQ(m_player.GetLoopPasses(), 2);
        EXPECT_EQ(m_player.GetCurrentFrame(), 5);
        std::vector<int> expected = Sequence(0, 10);
        for (int frame : Sequence(0, 10))
            expected.push_back(frame);
        for (int frame : Sequence(0, 5))
            expected.push_back(frame);
        // The frame numbers come from the frames' own chunks: after frame 9 the reader
        // read frame 0 again from the start of the frames.
        EXPECT_EQ(seen.Frames(), expected);
        EXPECT_TRUE(m_player.IsRunning());
        m_player.Close();
        ASSERT_TRUE(m_player.SetLoop(false));
    }
}

TEST_F(QmvPlayerTest, MovieOnTheSoundLibrarysStream)
{
    MemoryMovie movie(MakeMovie({.frames = 40, .sound = true}));
    ASSERT_EQ(Open(movie), 0);
    Watch();
    ASSERT_EQ(Play(), 0);
    ASSERT_TRUE(m_player.HasSound());
    EXPECT_TRUE(m_player.IsAudioViaLibrary());
    EXPECT_EQ(m_player.GetPcmBytesPerFrame(), 1764u);
    EXPECT_EQ(m_player.GetTotalPcmBytes(), 72u * 1764u);
    bool stereo = true;
    int rate = 0;
    ASSERT_TRUE(m_player.GetAudioFormat(&stereo, &rate));
    EXPECT_FALSE(stereo);
    EXPECT_EQ(rate, 22050);
    // The first fill of the stream took frame 0 with its 32 frames of sound.
    EXPECT_TRUE(FrameSignalled());
    EXPECT_EQ(m_seen.Frames(), Sequence(0, 1));
    std::size_t before = 1;
    for (int step = 0; step < 60 && m_player.IsRunning(); ++step) {
        std::vector<std::int16_t> out = Step(FrameSteps);
        std::size_t now = m_seen.Frames().size();
        // At most one refill, so one frame, a frame's worth of sound.
        EXPECT_LE(now - before, 1u);
        before = now;
        // The fixture's two seconds of 1000 last 50 frames of the 72 the stream holds.
        if (step < 40) {
            EXPECT_TRUE(AllNear(out, 1000, 100)) << step;
        }
    }
    WaitForTheEnd();
    EXPECT_EQ(m_seen.Frames(), Sequence(0, 40));
    EXPECT_FALSE(m_player.GetAudioFormat(&stereo, &rate));
}

TEST_F(QmvPlayerTest, VorbisMovieOnTheSoundLibrarysStream)
{
    MemoryMovie movie(MakeMovie({.frames = 40, .sound = true, .vorbis = true}));
    ASSERT_EQ(Open(movie), 0);
    Watch();
    ASSERT_EQ(Play(), 0);
    ASSERT_TRUE(m_player.HasSound());
    EXPECT_TRUE(m_player.IsAudioViaLibrary());
    // trunc(22050 / 25) samples of one channel a frame.
    EXPECT_EQ(m_player.GetPcmBytesPerFrame(), 882u * 2u);
    // The frames' sound and the 32 frames it runs ahead, as for ADPCM.
    EXPECT_EQ(m_player.GetTotalPcmBytes(), 72u * 1764u);
    for (int step = 0; step < 60 && m_player.IsRunning(); ++step)
        Step(FrameSteps);
    WaitForTheEnd();
    EXPECT_EQ(m_seen.Frames(), Sequence(0, 40));
}

TEST_F(QmvPlayerTest, VorbisSoundPastTheBoundOfAFrameFailsThePlay)
{
    // 22050 Hz at 0.003 frames a second: 14 MB of sound a frame, and 32 frames of it ahead.
    MemoryMovie movie(MakeMovie({.frames = 6, .period = 0xFF0D, .sound = true, .vorbis = true}));
    for (bool library : {true, false}) {
        SCOPED_TRACE(library ? "sound library" : "waveOut");
        ASSERT_EQ(Open(movie), 0);
        ASSERT_TRUE(m_player.SetUseSoundLibrary(library));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Play(), QmvPlayer::ReadError);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Erreur( QmvPlayer \\ Play ) : son d'une image au-dela de 2097144 octets (22050 Hz, 0.003 images "
                  "par seconde) !\n");
        EXPECT_EQ(m_player.GetError(), QmvPlayer::ReadError);
        EXPECT_FALSE(m_player.IsRunning());
        EXPECT_FALSE(m_player.HasSound());
        EXPECT_FALSE(m_player.IsAudioViaLibrary());
        EXPECT_EQ(m_player.GetWaveOut(), nullptr);
    }
}

TEST_F(QmvPlayerTest, MovieOnWaveOut)
{
    MemoryMovie movie(MakeMovie({.frames = 40, .sound = true}));
    ASSERT_EQ(Open(movie), 0);
    ASSERT_TRUE(m_player.SetUseSoundLibrary(false));
    Watch();
    ASSERT_EQ(Play(), 0);
    ASSERT_TRUE(m_player.HasSound());
    EXPECT_FALSE(m_player.IsAudioViaLibrary());
    HWAVEOUT device = m_player.GetWaveOut();
    ASSERT_NE(device, nullptr);
    // Frame 0 came with its 32 frames of sound, one buffer each.
    EXPECT_TRUE(FrameSignalled());
    EXPECT_EQ(m_seen.Frames(), Sequence(0, 1));
    EXPECT_TRUE(m_player.SetVolume(99));
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(device, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume & 0xFFFF, 64845u);
    EXPECT_EQ(volume >> 16, 64845u);
    // Each buffer played comes back with WOM_DONE: the audio thread decodes one more frame
    // into it. The first block is done once the mixer passes its end.
    std::vector<std::int16_t> out = Step(FrameSteps + 1);
    for (int frame = 1; frame < 40; ++frame) {
        ASSERT_EQ(WaitForSingleObject(m_event, Patience), WAIT_OBJECT_0);
        ASSERT_EQ(m_seen.Frames(), Sequence(0, frame + 1));
        EXPECT_TRUE(AllNear(out, 990, 100)) << frame;
        out = Step(FrameSteps);
    }
    WaitForTheEnd();
    EXPECT_EQ(m_seen.Frames(), Sequence(0, 40));
    m_player.Close();
    EXPECT_EQ(m_player.GetWaveOut(), nullptr);
}

TEST_F(QmvPlayerTest, OwnLibraryFlag)
{
    MemoryMovie movie(MakeMovie({.frames = 10, .sound = true}));
    struct Case {
        const char* name;
        std::uint8_t flags;
        bool owns;
    };
    const Case cases[] = {{"own library", QmvPlayer::OwnLibraryFlag, true}, {"none: waveOut", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QmvPlayer player;
        ASSERT_EQ(player.Initialize(QmvPlayer::InterfaceVersion, c.flags, nullptr, nullptr), 0);
        EXPECT_EQ(player.OwnsSoundLibrary(), c.owns);
        EXPECT_EQ(player.GetSoundLibrary() != nullptr, c.owns);
        ASSERT_TRUE(player.SetSource(2, nullptr));
        ASSERT_EQ(player.Open(movie.Name(), 1), 0);
        HANDLE event = player.GetFrameEvent();
        ASSERT_EQ(player.Play(m_pixels.data(), QmvPlayer::BufferMode, 0, 16), 0);
        EXPECT_EQ(player.IsAudioViaLibrary(), c.owns);
        EXPECT_EQ(player.GetWaveOut() != nullptr, !c.owns);
        for (int step = 0; step < 30 && player.IsRunning(); ++step) {
            Step(FrameSteps);
            if (player.GetCurrentFrame() < 10 && !c.owns) {
                ASSERT_EQ(WaitForSingleObject(event, Patience), WAIT_OBJECT_0);
            }
        }
        while (player.IsRunning())
            ASSERT_EQ(WaitForSingleObject(event, Patience), WAIT_OBJECT_0);
        EXPECT_EQ(player.GetCurrentFrame(), 10);
        player.Close();
    }
    // A lent library is never owned, whatever the flag.
    QmvPlayer lent;
    ASSERT_EQ(lent.Initialize(QmvPlayer::InterfaceVersion, QmvPlayer::OwnLibraryFlag, &m_library, nullptr), 0);
    EXPECT_FALSE(lent.OwnsSoundLibrary());
    EXPECT_EQ(lent.GetSoundLibrary(), &m_library);
}

TEST_F(QmvPlayerTest, SoundFlagWithoutSoundChunksPlaysOnTheTimer)
{
    MemoryMovie movie(MakeMovie({.frames = 5, .soundFlagOnly = true}));
    ASSERT_EQ(Open(movie), 0);
    EXPECT_TRUE(m_player.HasSound());
    Watch();
    ASSERT_EQ(Play(), 0);
    EXPECT_FALSE(m_player.HasSound());
    EXPECT_FALSE(m_player.IsAudioViaLibrary());
    Step(6 * FrameSteps);
    WaitForTheEnd();
    EXPECT_EQ(m_seen.Frames(), Sequence(0, 5));
}

TEST_F(QmvPlayerTest, AudioTrackSelection)
{
    std::vector<std::uint8_t> file = MakeMovie({.frames = 2});
    file[5] = 3;
    MemoryMovie movie(file);
    ASSERT_EQ(Open(movie), 0);
    EXPECT_EQ(m_player.GetSelectedStream(), 2);
    EXPECT_TRUE(m_player.SelectAudioTrack(1));
    EXPECT_EQ(m_player.GetSelectedStream(), 1);
    EXPECT_FALSE(m_player.SelectAudioTrack(3));
    EXPECT_EQ(m_player.GetSelectedStream(), 1);
}

TEST_F(QmvPlayerTest, BadMoviesFailOpenOrEndThePlayback)
{
    const std::vector<std::uint8_t> good = MakeMovie({.frames = 6});
    const std::size_t frameSize = good[64] | good[65] << 8;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int open;
        int play;
        int decoded;
        int error;
    };
    auto patched = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> file = good;
        file[at] = value;
        return file;
    };
    auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
    std::vector<Case> cases = {
        {"header cut", cut(63), QmvPlayer::ReadError, 0, 0, QmvPlayer::ReadError},
        {"width 0", patched(8, 0), QmvPlayer::ReadError, 0, 0, QmvPlayer::ReadError},
        {"height above 8192",
         [&] {
             auto f = patched(10, 0x01);
             f[11] = 0x20;
             return f;
         }(),
         QmvPlayer::ReadError, 0, 0, QmvPlayer::ReadError},
        {"frame size high byte ignored", patched(64 + 3, 5), 0, 0, 6, 0},
        {"first frame cut", cut(64 + frameSize / 2), 0, QmvPlayer::ReadError, 0, QmvPlayer::ReadError},
        {"cut in frame 3", cut(64 + 3 * frameSize + 10), 0, 0, 3, QmvPlayer::ReadError},
        {"frame size larger than the file", patched(64 + frameSize + 2, 0x7F), 0, 0, 1, QmvPlayer::ReadError},
        {"frame size below 4",
         [&] {
             auto f = patched(64 + 2 * frameSize, 3);
             f[64 + 2 * frameSize + 1] = 0;
             return f;
         }(),
         0, 0, 2, QmvPlayer::ReadError},
        // Its picture cannot be shown, yet it moves on with the error kept.
        {"last frame without a picture", patched(64 + 5 * frameSize + 4 + 4, 'X'), 0, 0, 6, QmvPlayer::NoPicture},
        {"no end marker", cut(good.size() - 4), 0, 0, 6, 0},
        {"end marker before the count", patched(16, 9), 0, 0, 6, QmvPlayer::EndOfFrames},
        {"one empty frame", EmptyFrameMovie(), 0, 0, 0, QmvPlayer::NoPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        MemoryMovie movie(c.file);
        ASSERT_EQ(Open(movie), c.open);
        if (c.open != 0) {
            EXPECT_EQ(m_player.GetError(), c.error);
            continue;
        }
        m_event = m_player.GetFrameEvent();
        ASSERT_TRUE(m_player.SetDataCallback(&Seen::OnChunk, &seen));
        // One slot: the reader reaches a bad frame only after the frames before it played.
        ASSERT_EQ(Play(1), c.play);
        if (c.play == 0) {
            Step(12 * FrameSteps);
            WaitForTheEnd();
        }
        EXPECT_EQ(static_cast<int>(seen.Frames().size()), c.decoded);
        EXPECT_EQ(m_player.GetError(), c.error);
        m_player.Close();
    }
}

TEST_F(QmvPlayerTest, CloseFromEveryState)
{
    MemoryMovie movie(MakeMovie({.frames = 40, .sound = true}));
    m_player.Close();
    ASSERT_EQ(Open(movie), 0);
    m_player.Close();
    m_player.Close();
    EXPECT_EQ(Play(), QmvPlayer::ReadError);
    // Running on the stream, with the reader waiting for a free slot.
    ASSERT_EQ(Open(movie), 0);
    ASSERT_EQ(Play(4), 0);
    Step(3 * FrameSteps);
    m_player.Close();
    EXPECT_FALSE(m_player.IsRunning());
    // Running on waveOut, and paused.
    ASSERT_TRUE(m_player.SetUseSoundLibrary(false));
    ASSERT_EQ(Open(movie), 0);
    ASSERT_EQ(Play(), 0);
    EXPECT_NE(m_player.GetWaveOut(), nullptr);
    Step(3 * FrameSteps);
    m_player.Pause();
    m_player.Close();
    EXPECT_EQ(m_player.GetWaveOut(), nullptr);
    ASSERT_TRUE(m_player.SetUseSoundLibrary(true));
    // Running on the timer, and paused.
    MemoryMovie silent(MakeMovie({.frames = 40}));
    ASSERT_EQ(Open(silent), 0);
    ASSERT_EQ(Play(), 0);
    EXPECT_TRUE(m_player.IsRunning());
    Step(3 * FrameSteps);
    m_player.Pause();
    m_player.Close();
    // Ended, with its resources still held.
    ASSERT_EQ(Open(silent), 0);
    ASSERT_TRUE(m_player.SetFrameLimit(2));
    m_event = m_player.GetFrameEvent();
    ASSERT_EQ(Play(), 0);
    Step(4 * FrameSteps);
    WaitForTheEnd();
    m_player.Close();
    // Window mode without a window to show into.
    ASSERT_EQ(Open(movie), 0);
    EXPECT_EQ(m_player.Play(nullptr, QmvPlayer::WindowMode, 0, 16), QmvPlayer::WindowFailure);
    EXPECT_FALSE(m_player.IsRunning());
    EXPECT_EQ(m_player.Play(nullptr, QmvPlayer::WindowMode, 0, 16), QmvPlayer::ReadError);
    EXPECT_EQ(m_player.PlayInWindow(movie.Name(), nullptr, 0), QmvPlayer::WindowFailure);
    EXPECT_EQ(m_player.GetMovieWindow(), nullptr);
}

TEST_F(QmvPlayerTest, PlayInWindowShowsEachFrameInAChildOfTheParent)
{
    HWND parent = MovieParent();
    ASSERT_NE(parent, nullptr);
    // The fixture's frames are one colour.
    constexpr std::uint32_t Colour = 200u << 16 | 100u << 8 | 50u;
    struct Case {
        bool keepDisplay;
        bool sound;
    };
    // On the frame timer with the display kept; on the library's stream with a display switch
    // to the movie's size, which the desktop refuses.
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.sound);
        MemoryMovie movie(MakeMovie({.frames = 40, .sound = c.sound}));
        ASSERT_TRUE(m_player.SetWindowOptions(c.keepDisplay, 5, 3));
        ASSERT_EQ(m_player.PlayInWindow(movie.Name(), parent, 0), 0);
        HWND window = m_player.GetMovieWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(GetParent(window), parent);
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_EQ(rect.left, 5);
        EXPECT_EQ(rect.top, 3);
        EXPECT_EQ(rect.right, 5 + 16);
        EXPECT_EQ(rect.bottom, 3 + 8);
        // Black until a frame is decoded (the stream's first fill decodes frame 0 at once).
        if (!c.sound) {
            EXPECT_TRUE(Shows(window, 0));
        }
        // The first tick decodes nothing; the second decodes frame 0 into the window's bitmap,
        // which the window thread copies into the window.
        Step(2 * FrameSteps);
        ASSERT_TRUE(WaitUntilShown(window, Colour));
        EXPECT_GE(m_player.GetCurrentFrame(), 1);
        m_player.Close();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(m_player.GetMovieWindow(), nullptr);
        EXPECT_EQ(m_player.GetError(), 0);
    }
    DestroyWindow(parent);
}

TEST_F(QmvPlayerTest, AMovieInAWindowShowsOnTheScreenOfItsParent)
{
    HWND parent = MovieParent();
    ASSERT_NE(parent, nullptr);
    // The game's device presents a blue frame into the parent.
    ComPtr<IDirect3D9> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 32;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = parent;
    parameters.Windowed = TRUE;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ComPtr<IDirect3DDevice9> device;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, parent, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device.Out()),
        D3D_OK);
    constexpr std::uint32_t Blue = 0x0000FF;
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000 | Blue, 1.0f, 0), D3D_OK);
    // The pixels of the screen outside the movie's place that are not blue, and those inside it
    // that do not show the movie's colour.
    const auto wrongPixels = [&](const RECT& movie, std::uint32_t colour) {
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> screen = WindowScreen(parent, width, height);
        EXPECT_EQ(screen.size(), 64u * 32u);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= movie.left && x < movie.right && y >= movie.top && y < movie.bottom;
                wrong += !Near(screen[std::size_t(y) * width + x], inside ? colour : Blue);
            }
        return wrong;
    };
    constexpr std::uint32_t Colour = 200u << 16 | 100u << 8 | 50u;
    const RECT place{5, 3, 5 + 16, 3 + 8};
    const RECT nowhere{};

    MemoryMovie movie(MakeMovie({.frames = 40}));
    ASSERT_TRUE(m_player.SetWindowOptions(true, place.left, place.top));
    ASSERT_EQ(m_player.PlayInWindow(movie.Name(), parent, 0), 0);
    HWND window = m_player.GetMovieWindow();
    ASSERT_NE(window, nullptr);
    // Black until its first frame is decoded.
    EXPECT_EQ(wrongPixels(place, 0), 0);
    Step(2 * FrameSteps);
    ASSERT_TRUE(WaitUntilShown(window, Colour));
    EXPECT_EQ(wrongPixels(place, Colour), 0);
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(wrongPixels(nowhere, Colour), 0);
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(wrongPixels(place, Colour), 0);
    // Closing takes the window off the screen.
    m_player.Close();
    EXPECT_EQ(wrongPixels(nowhere, Colour), 0);
    device.Reset();
    DestroyWindow(parent);
}

TEST_F(QmvPlayerTest, ArchiveSourceEndToEnd)
{
    TempFolder data;
    CBigFileWriter archive;
    std::vector<std::uint8_t> sound = MakeMovie({.frames = 40, .sound = true});
    std::vector<std::uint8_t> silent = MakeMovie({.frames = 40});
    archive.AddFile("Vid\\Intro.qmv", sound, CBigFileWriter::Storage::Compressed);
    archive.AddFile("Vid\\Silent.qmv", silent, CBigFileWriter::Storage::Stored);
    const std::string path = data.Path() + "/movies.bf";
    ASSERT_TRUE(archive.Save(path));
    CBigFile file;
    ASSERT_TRUE(file.Init(CBigFile::LibraryVersion));
    ASSERT_TRUE(file.OpenArchive(path.c_str(), 0));
    ASSERT_TRUE(m_player.SetSource(1, &file));

    ASSERT_EQ(m_player.Open("Vid\\Intro.qmv", 1), 0);
    ASSERT_TRUE(m_player.SetLoop(true));
    Watch();
    ASSERT_EQ(Play(), 0);
    ASSERT_TRUE(m_player.IsAudioViaLibrary());
    for (int step = 0; step < 100 && m_player.GetLoopPasses() < 2; ++step)
        Step(FrameSteps);
    EXPECT_EQ(m_player.GetLoopPasses(), 2);
    std::vector<int> frames = m_seen.Frames();
    ASSERT_GE(frames.size(), 80u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], static_cast<int>(i % 40)) << i;
    m_player.Close();

    Seen seen;
    ASSERT_EQ(m_player.Open("Vid\\Silent.qmv", 1), 0);
    ASSERT_TRUE(m_player.SetLoop(false));
    m_event = m_player.GetFrameEvent();
    ASSERT_TRUE(m_player.SetDataCallback(&Seen::OnChunk, &seen));
    ASSERT_EQ(Play(), 0);
    Step(FrameSteps);
    EXPECT_FALSE(FrameSignalled());
    for (int frame = 0; frame < 40; ++frame) {
        Step(FrameSteps);
        ASSERT_TRUE(FrameSignalled());
    }
    WaitForTheEnd();
    EXPECT_EQ(seen.Frames(), Sequence(0, 40));
    m_player.Close();
    EXPECT_EQ(m_player.Open("Vid\\None.qmv", 3), QmvPlayer::Refused);
}

} // namespace
