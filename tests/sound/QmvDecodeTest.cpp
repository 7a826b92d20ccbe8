// The player's frame decoding: pictures from MPEG-4 and JPEG chunks into the target, the
// ADPCM sound with its pre-roll and its replay at each loop, the Vorbis sound through the
// ring, and frames that cannot be decoded moving on. The sound is read back from the stepped
// output on the waveOut road, where each step of one frame's length mixes one buffer.

#include "MovieFixture.h"
#include "SoundTestLibrary.h"

#include "qmvpack/XvidEncoder.h"
#include "sound/movie/QmvPlayer.h"

#include <mutex>

namespace {

constexpr std::size_t FrameSteps = 882;
constexpr DWORD Patience = 20000;
constexpr int Width = 32;
constexpr int Height = 16;

std::vector<std::uint8_t> FlatRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < Width * Height; ++i)
        rgb.insert(rgb.end(), {r, g, b});
    return rgb;
}

// The level of frame s of the test sound: each frame's sound is one constant.
std::int16_t Level(int frame) { return static_cast<std::int16_t>(200 + 50 * frame); }

// Mono 22050 Hz at 25 frames a second: frames of sound, each of its own level.
std::vector<std::int16_t> SteppedSound(int frames)
{
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < frames; ++frame)
        samples.insert(samples.end(), FrameSteps, Level(frame));
    return samples;
}

// What each decoded frame left: the error at its data callback, and its frame number.
struct Decoded {
    QmvPlayer* player = nullptr;
    std::mutex lock;
    std::vector<int> frames;
    std::vector<int> errors;

    static void OnChunk(const std::uint8_t* header, const std::uint8_t* data, std::uint32_t, void* context)
    {
        if (header[0] != 'N' || header[1] != 'B')
            return;
        auto* self = static_cast<Decoded*>(context);
        std::lock_guard hold(self->lock);
        self->frames.push_back(data[0]);
        self->errors.push_back(self->player->GetError());
    }

    // Copies taken under the lock: a looping movie's threads go on pushing while a test reads.
    std::vector<int> Frames()
    {
        std::lock_guard hold(lock);
        return frames;
    }
    std::vector<int> Errors()
    {
        std::lock_guard hold(lock);
        return errors;
    }
};

class QmvDecodeTest : public SoundTestLibrary {
protected:
    void SetUp() override
    {
        SoundTestLibrary::SetUp();
        OpenDevice(CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread | CSoundLibrary::NotifyByTimer);
        ASSERT_EQ(m_player.Initialize(QmvPlayer::InterfaceVersion, 0, &m_library, nullptr), 0);
        ASSERT_TRUE(m_player.SetSource(2, nullptr));
        m_decoded.player = &m_player;
    }

    void TearDown() override
    {
        m_player.Close();
        SoundTestLibrary::TearDown();
    }

    // The player's reader thread reads its movie from memory: a test's closer, made right after
    // the movie, stops the player before the movie goes, even when an assertion ends the test.
    struct PlayerCloser {
        QmvPlayer& player;
        ~PlayerCloser() { player.Close(); }
    };

    // Opens in BGRA, watches the frames, and plays with sound through waveOut.
    void Play(const MemoryMovie& movie, bool loop = false)
    {
        ASSERT_EQ(m_player.Open(movie.Name(), 1), 0);
        ASSERT_TRUE(m_player.SetUseSoundLibrary(false));
        ASSERT_TRUE(m_player.SetLoop(loop));
        m_event = m_player.GetFrameEvent();
        ASSERT_TRUE(m_player.SetDataCallback(&Decoded::OnChunk, &m_decoded));
        m_player.Play(m_pixels.data(), QmvPlayer::BufferMode, 0, 16);
    }

    // The middle sample of each of count buffers mixed one after the other; each played buffer
    // has its refill decoded before the next step.
    std::vector<int> MixBuffers(int count)
    {
        std::vector<int> middles;
        for (int step = 0; step < count; ++step) {
            std::vector<std::int16_t> out = Step(FrameSteps);
            middles.push_back(out[FrameSteps]);
            if (step > 0 && m_player.IsRunning()) {
                EXPECT_EQ(WaitForSingleObject(m_event, Patience), WAIT_OBJECT_0);
            }
        }
        return middles;
    }

    // Steps the frame timer of a silent movie until the end.
    void RunToTheEnd()
    {
        for (int step = 0; step < 100 && m_player.IsRunning(); ++step)
            Step(FrameSteps);
        while (m_player.IsRunning())
            ASSERT_EQ(WaitForSingleObject(m_event, Patience), WAIT_OBJECT_0);
    }

    std::uint8_t Pixel(int x, int y, int channel) const { return m_pixels[(std::size_t(y) * Width + x) * 4 + channel]; }

    QmvPlayer m_player;
    HANDLE m_event = nullptr;
    Decoded m_decoded;
    std::vector<std::uint8_t> m_pixels = std::vector<std::uint8_t>(Width * Height * 4);
};

// A movie of frames whose chunks the builder gives, each with its frame number.
template <typename Chunks>
std::vector<std::uint8_t> Movie(int frames, bool audio, Chunks chunksOf)
{
    QmvWriterHeader header;
    header.width = Width;
    header.height = Height;
    header.period = 8;
    header.audio = audio;
    header.rgbOrder = 1;
    QmvWriter writer(header);
    for (int frame = 0; frame < frames; ++frame) {
        std::vector<QmvWriterChunk> chunks = chunksOf(frame);
        chunks.push_back({"NB", 0, {static_cast<std::uint8_t>(frame)}, true});
        writer.AddFrame(chunks);
    }
    return writer.Finish();
}

TEST_F(QmvDecodeTest, PicturesFromMpeg4BeforeJpegAndOfTheirOwnSize)
{
    QmvXvidEncoder encoder;
    ASSERT_TRUE(encoder.Create(Width, Height, 25));
    std::vector<std::vector<std::uint8_t>> mpeg4;
    for (int frame = 0; frame < 3; ++frame)
        mpeg4.push_back(encoder.Encode(FlatRgb(40, 200, 40)));
    const std::vector<std::uint8_t> red = FlatJpeg(Width, Height, 220, 30, 30);
    const std::vector<std::uint8_t> small = FlatJpeg(16, 16, 30, 30, 220);
    MemoryMovie movie(Movie(6, false, [&](int frame) {
        std::vector<QmvWriterChunk> chunks;
        if (frame < 3)
            chunks.push_back({"XV", 0, mpeg4[std::size_t(frame)], false});
        chunks.push_back({"JP", 0, frame == 4 ? small : red, false});
        return chunks;
    }));
    const PlayerCloser closer{m_player};
    ASSERT_EQ(m_player.Open(movie.Name(), 1), 0);
    m_event = m_player.GetFrameEvent();
    ASSERT_TRUE(m_player.SetDataCallback(&Decoded::OnChunk, &m_decoded));
    ASSERT_EQ(m_player.Play(m_pixels.data(), QmvPlayer::BufferMode, 0, 16), 0);
    // Frame 0 is shown by the second tick: the MPEG-4 picture, in blue, green, red, alpha.
    Step(2 * FrameSteps);
    ASSERT_EQ(WaitForSingleObject(m_event, Patience), WAIT_OBJECT_0);
    EXPECT_NEAR(Pixel(5, 5, 1), 200, 8);
    EXPECT_NEAR(Pixel(5, 5, 2), 40, 8);
    EXPECT_NE(m_player.GetVideoImage().plane[0], nullptr);
    RunToTheEnd();
    EXPECT_EQ(m_decoded.Frames(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Frame 4's picture is not the movie's size: refused, and the movie went on.
    EXPECT_EQ(m_decoded.Errors(), (std::vector<int>{0, 0, 0, 0, QmvPlayer::NoPicture, 0}));
    // The JPEG picture of frame 5 as 3-byte pixels, red first by the header's colour flag.
    EXPECT_NEAR(m_pixels[0], 220, 3);
    EXPECT_NEAR(m_pixels[1], 30, 3);
    EXPECT_NEAR(m_pixels[2], 30, 3);
}

TEST_F(QmvDecodeTest, Mpeg4PicturesOfAnotherSizeAreRefusedAndTheMovieGoesOn)
{
    // Frames twice the movie's size, decoded into the player's planes (format 0) or into the
    // 32-bit target (format 1): either would be written past its buffer.
    QmvXvidEncoder encoder;
    ASSERT_TRUE(encoder.Create(2 * Width, 2 * Height, 25));
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 4 * Width * Height; ++i)
        rgb.insert(rgb.end(), {40, 200, 40});
    std::vector<std::vector<std::uint8_t>> mpeg4;
    for (int frame = 0; frame < 3; ++frame)
        mpeg4.push_back(encoder.Encode(rgb));
    MemoryMovie movie(Movie(3, false, [&](int frame) {
        return std::vector<QmvWriterChunk>{{"XV", 0, mpeg4[std::size_t(frame)], false}};
    }));
    const PlayerCloser closer{m_player};
    for (const int format : {0, 1}) {
        SCOPED_TRACE(format);
        m_decoded.frames.clear();
        m_decoded.errors.clear();
        std::fill(m_pixels.begin(), m_pixels.end(), std::uint8_t(0x11));
        ASSERT_EQ(m_player.Open(movie.Name(), format), 0);
        m_event = m_player.GetFrameEvent();
        ASSERT_TRUE(m_player.SetDataCallback(&Decoded::OnChunk, &m_decoded));
        m_player.Play(m_pixels.data(), QmvPlayer::BufferMode, 0, 16);
        RunToTheEnd();
        EXPECT_EQ(m_decoded.Frames(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(m_decoded.Errors(), std::vector<int>(3, QmvPlayer::NoPicture));
        EXPECT_EQ(m_player.GetVideoImage().plane[0], nullptr);
        EXPECT_EQ(m_pixels, std::vector<std::uint8_t>(m_pixels.size(), 0x11));
        m_player.Close();
    }
}

TEST_F(QmvDecodeTest, AdpcmSoundRunsAheadAndAMissingChunkIsSilence)
{
    Adpcm_Init(AdpcmLibraryVersion);
    const std::vector<std::vector<std::uint8_t>> sound = SplitQmvAdpcm(SteppedSound(60), 22050, false, 30, 25.0f);
    ASSERT_EQ(sound.size(), 30u);
    const std::vector<std::uint8_t> picture = FlatJpeg(Width, Height, 10, 10, 10);
    MemoryMovie movie(Movie(30, true, [&](int frame) {
        std::vector<QmvWriterChunk> chunks{{"JP", 0, picture, false}};
        if (frame != 5)
            chunks.push_back({"AA", 0, sound[std::size_t(frame)], false});
        return chunks;
    }));
    const PlayerCloser closer{m_player};
    Play(movie);
    ASSERT_NE(m_player.GetWaveOut(), nullptr);
    const std::vector<int> middles = MixBuffers(50);
    // Buffer b holds the sound of frame b: frame 0's 32, then one for each frame decoded.
    // Frame 5's chunk would have brought the sound of frame 36. The codes are differences, so
    // after the gap the sound goes on one step lower.
    for (int buffer = 0; buffer < 50; ++buffer) {
        SCOPED_TRACE(buffer);
        if (buffer == 36)
            EXPECT_EQ(middles[std::size_t(buffer)], 0);
        else
            EXPECT_NEAR(middles[std::size_t(buffer)], Level(buffer) - (buffer > 36 ? 50 : 0), 40);
    }
    const std::vector<int> errors = m_decoded.Errors();
    EXPECT_EQ(errors, std::vector<int>(errors.size(), 0));
}

TEST_F(QmvDecodeTest, LoopingAdpcmReplaysThePreRollAtTheEndOfEachPass)
{
    Adpcm_Init(AdpcmLibraryVersion);
    const std::vector<std::vector<std::uint8_t>> sound = SplitQmvAdpcm(SteppedSound(100), 22050, false, 100, 25.0f);
    const std::vector<std::uint8_t> picture = FlatJpeg(Width, Height, 10, 10, 10);
    MemoryMovie movie(Movie(100, true, [&](int frame) {
        return std::vector<QmvWriterChunk>{{"JP", 0, picture, false}, {"AA", 0, sound[std::size_t(frame)], false}};
    }));
    const PlayerCloser closer{m_player};
    Play(movie, true);
    // Frames 69 to 99 replay the saved frames 0 to 30 (buffers 100 to 130), frame 0 of the
    // next pass the saved frame 31, then frame 1's chunk frame 32 again: the sound loops.
    const std::vector<int> middles = MixBuffers(150);
    for (int buffer = 0; buffer < 150; ++buffer) {
        SCOPED_TRACE(buffer);
        EXPECT_NEAR(middles[std::size_t(buffer)], Level(buffer % 100), 60);
    }
    EXPECT_EQ(m_player.GetLoopPasses(), 1);
}

TEST_F(QmvDecodeTest, LoopingVorbisReplaysItsSoundFromTheStart)
{
    std::vector<std::int16_t> samples(FrameSteps * 40);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i / 40) % 2 ? 4000 : -4000);
    const std::vector<std::vector<std::uint8_t>> sound =
        SplitQmvVorbis(EncodeVorbis(samples, 1, 22050), 22050, 40, 25.0f);
    ASSERT_EQ(sound.size(), 40u);
    const std::vector<std::uint8_t> picture = FlatJpeg(Width, Height, 10, 10, 10);
    MemoryMovie movie(Movie(40, true, [&](int frame) {
        std::vector<QmvWriterChunk> chunks{{"JP", 0, picture, false}};
        if (!sound[std::size_t(frame)].empty())
            chunks.push_back({"OG", 0, sound[std::size_t(frame)], false});
        return chunks;
    }));
    const PlayerCloser closer{m_player};
    Play(movie, true);
    std::vector<std::vector<std::int16_t>> buffers;
    for (int step = 0; step < 80; ++step) {
        buffers.push_back(Step(FrameSteps));
        if (step > 0) {
            ASSERT_EQ(WaitForSingleObject(m_event, Patience), WAIT_OBJECT_0);
        }
    }
    // The first buffers hold sound, decoded: not silence.
    EXPECT_GT(std::count_if(buffers[1].begin(), buffers[1].end(), [](std::int16_t v) { return std::abs(v) > 1000; }),
              100);
    // Frame 0 of the second pass (buffer 32 + 39) starts the stream again.
    EXPECT_EQ(buffers[71], buffers[0]);
    EXPECT_EQ(buffers[72], buffers[1]);
    const std::vector<int> errors = m_decoded.Errors();
    EXPECT_EQ(errors, std::vector<int>(errors.size(), 0));
}

} // namespace
