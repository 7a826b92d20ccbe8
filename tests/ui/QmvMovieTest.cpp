// The ".qmv" movie object over the real core and display, headless, with the sound library
// on the stepped output: opening and its failures, the getters, and frames presented on the
// screen surface, JPEG pictures with ADPCM sound, one new frame each
// Update, black borders around the centred rectangle.

#include "ui/QmvMovie.h"

#include "WidgetCore.h"

#include "bfpack/BigFileWriter.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/BigFile.h"
#include "platform/dsound/SoundOutput.h"
#include "qmvpack/QmvWriter.h"
#include "sound/Adpcm.h"
#include "sound/SoundLibrary.h"
#include "support/JpegFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr DWORD OutputRate = 22050;
// One frame of a 15 fps movie on the stepped output.
constexpr std::size_t FrameSteps = OutputRate / 15;

struct Colour {
    std::uint8_t r, g, b;
};
constexpr Colour Colours[] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}};

enum class Kind { JpegAdpcm, Silent };

// A movie of frames frames at 15 per second whose frame k is all Colours[k % 3].
std::vector<std::uint8_t> MakeMovie(Kind kind, int width, int height, int frames)
{
    QmvWriterHeader header;
    header.width = static_cast<std::uint16_t>(width);
    header.height = static_cast<std::uint16_t>(height);
    header.period = 0;
    header.audio = kind != Kind::Silent;
    std::vector<std::int16_t> samples(std::size_t(FrameSteps) * std::size_t(frames + 32), 0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i % 40 < 20 ? 3000 : -3000);
    std::vector<std::vector<std::uint8_t>> sound;
    if (kind == Kind::JpegAdpcm) {
        Adpcm_Init(AdpcmLibraryVersion);
        sound = SplitQmvAdpcm(samples, OutputRate, false, std::uint32_t(frames), 15.0f);
    }
    QmvWriter writer(header);
    for (int frame = 0; frame < frames; ++frame) {
        const Colour& c = Colours[frame % 3];
        std::vector<std::uint8_t> rgb;
        for (int i = 0; i < width * height; ++i)
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        std::vector<QmvWriterChunk> chunks;
        chunks.push_back({"JP", 0, EncodeJpeg(rgb, width, height, 3), false});
        if (!sound.empty() && !sound[std::size_t(frame)].empty())
            chunks.push_back({"AA", 0, sound[std::size_t(frame)], false});
        writer.AddFrame(chunks);
    }
    return writer.Finish();
}

// The red, green, blue of a back-buffer value of the screen's depth.
Colour ColourOf(DWORD value, bool bits32)
{
    if (bits32)
        return {std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
    return {std::uint8_t((value >> 11) << 3), std::uint8_t(((value >> 5) & 63) << 2), std::uint8_t((value & 31) << 3)};
}

// The screen surface's pixel values as its format stores them (32-bit ones without alpha).
std::vector<DWORD> SurfacePixels(Tarnwel::CSurface& surface)
{
    std::vector<DWORD> pixels;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockRead);
    if (!surface.bits)
        return pixels;
    const bool wide = surface.format == PF_X8R8G8B8 || surface.format == PF_A8R8G8B8;
    for (DWORD y = 0; y < surface.height; ++y)
        for (DWORD x = 0; x < surface.width; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(surface.pitch) + x;
            pixels.push_back(wide ? static_cast<const std::uint32_t*>(surface.bits)[at] & 0xFFFFFF
                                  : static_cast<const std::uint16_t*>(surface.bits)[at]);
        }
    return pixels;
}

// Fills the surface with white.
void Whiten(Tarnwel::CSurface& surface)
{
    SurfaceFillRect(surface, CClipRect(0, 0, LONG(surface.width) - 1, LONG(surface.height) - 1), CColor(0xFFFFFFFFu));
}

bool Near(const Colour& a, const Colour& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class QmvMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, OutputRate);
        ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
        ASSERT_TRUE(m_library.OpenDevice(nullptr, m_library.GetDevice(0),
                                         CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread |
                                             CSoundLibrary::NotifyByTimer));
    }
    void TearDown() override
    {
        m_library.Close();
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
    }

    // A movie stored in an archive of the temporary folder, the movie's source set to it.
    void Store(CQmvMovie& movie, const std::vector<std::uint8_t>& bytes)
    {
        CBigFileWriter writer;
        writer.AddFile("Vid\\Test.qmv", bytes, CBigFileWriter::Storage::Compressed);
        const std::string path = m_folder.Path() + "/movies.bf";
        ASSERT_TRUE(writer.Save(path));
        m_archive = std::make_unique<CBigFile>();
        ASSERT_TRUE(m_archive->Init(CBigFile::LibraryVersion));
        ASSERT_TRUE(m_archive->OpenArchive(path.c_str(), 0));
        movie.SetSource(1, m_archive.get());
    }

    static std::vector<std::int16_t> Step(std::size_t frames)
    {
        std::vector<std::int16_t> out(2 * frames);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
        return out;
    }

    // Steps the output in quarter frames until the player has decoded the movie's next frame
    // (or ended), then lets the movie take it; the mixed sound is kept.
    void NextFrame(CQmvMovie& movie)
    {
        for (int step = 0; step < 400; ++step) {
            QmvPlayer* player = movie.GetPlayer();
            if (!player || !player->IsRunning() || player->GetCurrentFrame() > movie.GetCurrentFrame())
                break;
            std::vector<std::int16_t> out = Step(FrameSteps / 4);
            m_sound.insert(m_sound.end(), out.begin(), out.end());
        }
        movie.Update();
    }

    std::vector<std::int16_t> m_sound;
    TempFolder m_folder;
    std::unique_ptr<CBigFile> m_archive;
    CSoundLibrary m_library;
};

TEST_F(QmvMovieTest, OpeningAndTheGetters)
{
    EXPECT_EQ(CMovie::TextureRectangle(640, 480), CVector4(0.0f, 0.0f, 0.625f, 0.9375f));
    EXPECT_EQ(CMovie::TextureRectangle(1, 1), CVector4(0.0f, 0.0f, 1.0f, 1.0f));
    CQmvMovie movie(&m_library);
    EXPECT_EQ(movie.GetState(), CMovie::Stopped);
    EXPECT_EQ(movie.GetSoundTrack(), 1);
    // Every base of the thrown type catches it.
    EXPECT_THROW(movie.Open("Vid\\Missing.qmv"), Tarnwel::CQmvMovieException);
    EXPECT_THROW(movie.Open("Vid\\Missing.qmv"), Tarnwel::CMovieException);
    EXPECT_THROW(movie.Open("Vid\\Missing.qmv"), Tarnwel::CException);
    EXPECT_THROW(movie.Open("Vid\\Missing.qmv"), std::runtime_error);
    try {
        movie.Open("Vid\\Missing.qmv");
    } catch (const std::exception& failure) {
        EXPECT_STREQ(failure.what(), "CQmvMovie::Open : error opening Qmv file");
    }
    EXPECT_EQ(movie.GetImage(), nullptr);
    Store(movie, MakeMovie(Kind::Silent, 32, 16, 32));
    ASSERT_NO_THROW(movie.Open("Vid\\Test.qmv"));
    EXPECT_EQ(movie.GetWidth(), 32);
    EXPECT_EQ(movie.GetHeight(), 16);
    EXPECT_EQ(movie.GetFrameCount(), 32);
    EXPECT_EQ(movie.GetFrameRate(), 15.0f);
    EXPECT_FLOAT_EQ(movie.GetDuration(), 32.0f / 15.0f);
    ASSERT_NE(movie.GetImage(), nullptr);
    EXPECT_EQ(movie.GetImage()->format, DWORD(PF_A8R8G8B8));
    movie.SetVolume(100.0f);
    EXPECT_EQ(movie.GetVolume(), 100.0f);
    movie.SetFlags(6);
    try {
        movie.SoundTrack(3);
        ADD_FAILURE() << "SoundTrack did not throw";
    } catch (const Tarnwel::CQmvMovieException& failure) {
        EXPECT_STREQ(failure.what(), "CQmvMovie::SoundTrack : not supported");
    }
    EXPECT_EQ(movie.GetSoundTrack(), 3);
    EXPECT_EQ(movie.GetFlags(), 4u);
    movie.Play();
    EXPECT_EQ(movie.GetState(), CMovie::Playing);
    CVector4 rectangle;
    movie.GetTexRect(rectangle);
    EXPECT_EQ(rectangle, CVector4(0.0f, 0.0f, 1.0f, 1.0f));
    // The frame timer at 15 a second: frame 30 is 2 seconds in.
    for (int step = 0; step < 100 && movie.GetCurrentFrame() < 30; ++step)
        NextFrame(movie);
    EXPECT_EQ(movie.GetCurrentFrame(), 30);
    EXPECT_FLOAT_EQ(movie.GetCurrentTime(), 2.0f);
    movie.Pause(true);
    EXPECT_EQ(movie.GetState(), CMovie::Paused);
    movie.Pause(false);
    while (movie.GetState() == CMovie::Playing)
        NextFrame(movie);
    EXPECT_EQ(movie.GetState(), CMovie::Stopped);
    movie.Close();
    EXPECT_EQ(movie.GetImage(), nullptr);
    EXPECT_EQ(movie.GetFlags(), 0u);
}

struct Case {
    const char* name;
    Screen screen;
    Kind kind;
};

class QmvMoviePresentTest : public QmvMovieTest, public ::testing::WithParamInterface<Case> {};

TEST_P(QmvMoviePresentTest, FramesOnTheScreenWithTheirSound)
{
    const Case& c = GetParam();
    WidgetCore core(c.screen);
    ASSERT_TRUE(core.created);
    constexpr int Frames = 12;
    CQmvMovie movie(&m_library);
    Store(movie, MakeMovie(c.kind, 640, 480, Frames));
    ASSERT_NO_THROW(movie.Open("Vid\\Test.qmv"));
    Tarnwel::CSurface* screen = core.core->GetScreenSurface();
    ASSERT_NE(screen, nullptr);
    // Centred on 800 x 600.
    const CClipRect centred(80, 60, 719, 539);
    Whiten(*screen);
    // Nothing before the first frame, not even the borders.
    movie.PresentFrame(screen, centred, true);
    EXPECT_EQ(SurfacePixels(*screen)[0], c.screen.bits32 ? 0xFFFFFFu : 0xFFFFu);
    movie.Play();
    int shown = 0;
    while (movie.GetState() == CMovie::Playing) {
        NextFrame(movie);
        if (movie.GetState() != CMovie::Playing)
            break;
        const int frame = movie.GetCurrentFrame() - 1;
        EXPECT_EQ(frame, shown) << "one new frame each Update";
        movie.PresentFrame(screen, centred, true);
        const std::vector<DWORD> pixels = SurfacePixels(*screen);
        const Colour seen = ColourOf(pixels[300 * 800 + 400], c.screen.bits32);
        EXPECT_TRUE(Near(seen, Colours[frame % 3], 12))
            << frame << ": " << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
        EXPECT_TRUE(Near(ColourOf(pixels[60 * 800 + 80], c.screen.bits32), Colours[frame % 3], 12)) << frame;
        EXPECT_EQ(pixels[0], 0u);
        EXPECT_EQ(pixels[300 * 800 + 79], 0u);
        EXPECT_EQ(pixels[598 * 800 + 400], 0u);
        // A second presentation of the same frame draws nothing.
        Whiten(*screen);
        movie.PresentFrame(screen, centred, true);
        EXPECT_NE(SurfacePixels(*screen)[0], 0u);
        ++shown;
    }
    EXPECT_EQ(shown, Frames);
    EXPECT_EQ(movie.GetState(), CMovie::Stopped);
    // The movie's sound is in the mix from the start: 32 frames ahead of the pictures.
    const long loud = std::count_if(m_sound.begin(), m_sound.end(), [](std::int16_t v) { return std::abs(v) > 1500; });
    EXPECT_GT(loud, static_cast<long>(m_sound.size() / 4));
}

INSTANTIATE_TEST_SUITE_P(Movies, QmvMoviePresentTest,
                         ::testing::Values(Case{"JpegAdpcm565", {1, false}, Kind::JpegAdpcm},
                                           Case{"JpegAdpcm32", {1, true}, Kind::JpegAdpcm}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST_F(QmvMovieTest, AClippedRectangleAndAFullScreenOne)
{
    WidgetCore core({1, true});
    ASSERT_TRUE(core.created);
    CQmvMovie movie(&m_library);
    Store(movie, MakeMovie(Kind::Silent, 64, 32, 4));
    ASSERT_NO_THROW(movie.Open("Vid\\Test.qmv"));
    Tarnwel::CSurface* screen = core.core->GetScreenSurface();
    movie.Play();
    NextFrame(movie);
    ASSERT_EQ(movie.GetCurrentFrame(), 1);
    Whiten(*screen);
    // Hanging off the top-left corner: the copy is cut to the screen.
    movie.PresentFrame(screen, CClipRect(-20, -10, 33, 21), false);
    std::vector<DWORD> pixels = SurfacePixels(*screen);
    EXPECT_TRUE(Near(ColourOf(pixels[0], true), Colours[0], 12));
    EXPECT_TRUE(Near(ColourOf(pixels[21 * 800 + 33], true), Colours[0], 12));
    EXPECT_EQ(pixels[22 * 800], 0xFFFFFFu);
    EXPECT_EQ(pixels[34], 0xFFFFFFu);
    // A rectangle over the whole screen leaves no border to fill.
    NextFrame(movie);
    Whiten(*screen);
    movie.PresentFrame(screen, CClipRect(0, 0, 799, 599), true);
    pixels = SurfacePixels(*screen);
    EXPECT_EQ(pixels[599 * 800 + 799], 0xFFFFFFu);
    EXPECT_TRUE(Near(ColourOf(pixels[0], true), Colours[1], 12));
}

} // namespace
