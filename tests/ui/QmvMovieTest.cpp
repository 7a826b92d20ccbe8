// The ".qmv" movie object over the real core and display, headless, with the sound library
// on the stepped output: opening and its failures, the getters, and frames presented on the
// screen surface, JPEG pictures with ADPCM sound and MPEG-4 pictures with Vorbis sound, one new
// frame each Update, black borders around the centred rectangle, and a looping movie.

#include "ui/video/QmvMovie.h"

#include "WidgetCore.h"

#include "bfpack/BigFileWriter.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/BigFile.h"
#include "platform/dsound/SoundOutput.h"
#include "apcenc/VorbisWriter.h"
#include "qmvpack/QmvWriter.h"
#include "qmvpack/XvidEncoder.h"
#include "sound/Adpcm.h"
#include "sound/SoundLibrary.h"
#include "support/JpegFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <xvid.h>

#include <cmath>
#include <memory>

namespace {

// Divides evenly by 15, giving 1470 sample frames for each picture, so picture and sound
// boundaries stay aligned over a whole movie.
constexpr DWORD OutputRate = 22050;
// One frame of a 15 fps movie on the stepped output.
constexpr std::size_t FrameSteps = OutputRate / 15;

struct Colour {
    std::uint8_t r, g, b;
};
// Neighbouring frames differ by 160 in two channels, far beyond the tolerance of 12 used below, so
// a frame shown too early or too late is noticed.
constexpr Colour Colours[] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}};

// Silent movies have JPEG pictures too; they differ from JpegAdpcm in having no sound chunks.
enum class Kind { JpegAdpcm, Mpeg4Vorbis, Silent };

// The test sound: a square wave, loud everywhere.
std::vector<std::int16_t> SquareWave(std::size_t samples)
{
    // The wave flips between 3000 and -3000 every 20 samples. The tests count values beyond 1500,
    // half that height, as loud, which leaves room for coding loss.
    std::vector<std::int16_t> wave(samples);
    for (std::size_t i = 0; i < samples; ++i)
        wave[i] = static_cast<std::int16_t>(i % 40 < 20 ? 3000 : -3000);
    return wave;
}

// A movie of frames frames at 15 per second whose frame k is all Colours[k % 3].
// mpeg4, when given, receives the MPEG-4 frames.
std::vector<std::uint8_t> MakeMovie(Kind kind, int width, int height, int frames,
                                    std::vector<std::vector<std::uint8_t>>* mpeg4 = nullptr)
{
    QmvWriterHeader header;
    header.width = static_cast<std::uint16_t>(width);
    header.height = static_cast<std::uint16_t>(height);
    header.period = 0;
    header.audio = kind != Kind::Silent;
    std::vector<std::vector<std::uint8_t>> sound;
    if (kind == Kind::JpegAdpcm) {
        Adpcm_Init(AdpcmLibraryVersion);
        // The wave is 32 frames longer than the pictures because the sound runs 32 frames ahead of
        // them: a movie of 12 frames gets 44 x 1470 = 64680 samples. The result has one entry for
        // each picture.
        sound = SplitQmvAdpcm(SquareWave(FrameSteps * std::size_t(frames + 32)), OutputRate, false,
                              std::uint32_t(frames), 15.0f);
    } else if (kind == Kind::Mpeg4Vorbis) {
        sound = SplitQmvVorbis(EncodeVorbis(SquareWave(FrameSteps * std::size_t(frames + 32)), 1, OutputRate),
                               OutputRate, std::uint32_t(frames), 15.0f);
    }
    QmvXvidEncoder encoder;
    // The encoder is created for MPEG-4 movies alone. If that fails, the caller gets an empty
    // vector instead of a movie.
    if (kind == Kind::Mpeg4Vorbis && !encoder.Create(width, height, 15))
        return {};
    QmvWriter writer(header);
    for (int frame = 0; frame < frames; ++frame) {
        const Colour& c = Colours[frame % 3];
        std::vector<std::uint8_t> rgb;
        for (int i = 0; i < width * height; ++i)
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        std::vector<QmvWriterChunk> chunks;
        if (kind == Kind::Mpeg4Vorbis) {
            // The picture chunk goes in before the frame's sound chunk. Frames are encoded in
            // playing order because an MPEG-4 frame may be predicted from the one before; the
            // copies handed out through mpeg4 keep that order for the reference decoder.
            chunks.push_back({"XV", 0, encoder.Encode(rgb), false});
            if (mpeg4)
                mpeg4->push_back(chunks.back().data);
        } else
            chunks.push_back({"JP", 0, EncodeJpeg(rgb, width, height, 3), false});
        // A frame whose share of the sound is empty gets no sound chunk at all.
        if (!sound.empty() && !sound[std::size_t(frame)].empty())
            chunks.push_back({kind == Kind::Mpeg4Vorbis ? "OG" : "AA", 0, sound[std::size_t(frame)], false});
        writer.AddFrame(chunks);
    }
    return writer.Finish();
}

// xvidcore decoding MPEG-4 frames one after the other straight into 5-6-5 or BGRA pixels: what
// the movie must present.
class XvidReference {
public:
    // The library is initialised before the decoder is created, and each structure carries the
    // version, which xvidcore checks. Width and height stay 0, so the decoder takes them from the
    // stream. If creation fails, the handle stays null and Decode returns an empty vector.
    XvidReference()
    {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
        xvid_dec_create_t create{};
        create.version = XVID_VERSION;
        if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) >= 0)
            m_handle = create.handle;
    }
    ~XvidReference()
    {
        if (m_handle)
            xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
    }
    // A copy would share the handle, and both destructors would destroy it.
    XvidReference(const XvidReference&) = delete;
    XvidReference& operator=(const XvidReference&) = delete;

    // The frame's pixel values as the screen stores them (32-bit ones without alpha); empty
    // when xvidcore fails.
    std::vector<DWORD> Decode(const std::vector<std::uint8_t>& frame, int width, int height, bool bits32)
    {
        const int bytes = bits32 ? 4 : 2;
        std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height) * std::size_t(bytes));
        // One call may use up bytes without yielding a picture, for instance on the stream header,
        // so decoding goes on from the first unused byte. A result of 0 or less ends the loop,
        // which would otherwise not advance. The decoder keeps its state between calls, so frames
        // must be passed in stream order.
        for (std::size_t at = 0; m_handle && at < frame.size();) {
            xvid_dec_frame_t decode{};
            decode.version = XVID_VERSION;
            decode.bitstream = const_cast<std::uint8_t*>(frame.data() + at);
            decode.length = int(frame.size() - at);
            decode.output.csp = bits32 ? XVID_CSP_BGRA : XVID_CSP_RGB565;
            decode.output.plane[0] = out.data();
            decode.output.stride[0] = width * bytes;
            xvid_dec_stats_t stats{};
            stats.version = XVID_VERSION;
            const int used = xvid_decore(m_handle, XVID_DEC_DECODE, &decode, &stats);
            if (used <= 0)
                break;
            // Positive types are pictures; the header and "nothing decoded" have types of 0 or
            // below.
            if (stats.type > 0) {
                std::vector<DWORD> pixels(std::size_t(width) * std::size_t(height));
                // The bytes come as blue, green, red, alpha. Leaving out the fourth gives
                // 0x00RRGGBB, the same form that SurfacePixels returns, so the two can be compared
                // directly.
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = bits32 ? (DWORD(out[4 * i]) | DWORD(out[4 * i + 1]) << 8 | DWORD(out[4 * i + 2]) << 16)
                                       : DWORD(out[2 * i] | out[2 * i + 1] << 8);
                return pixels;
            }
            at += std::size_t(used);
        }
        return {};
    }

private:
    void* m_handle = nullptr;
};

// The red, green, blue of a back-buffer value of the screen's depth.
Colour ColourOf(DWORD value, bool bits32)
{
    if (bits32)
        return {std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
    // The low bits lost in 5-6-5 come back as 0, an error of at most 7 and so within the tolerance
    // of 12. The test colours lose nothing: 200 is 25 x 8 or 50 x 4, and 40 is 5 x 8 or 10 x 4.
    return {std::uint8_t((value >> 11) << 3), std::uint8_t(((value >> 5) & 63) << 2), std::uint8_t((value & 31) << 3)};
}

// The screen surface's pixel values as its format stores them (32-bit ones without alpha).
std::vector<DWORD> SurfacePixels(Tarnwel::CSurface& surface)
{
    std::vector<DWORD> pixels;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockRead);
    // Without readable pixels the result is empty, so a caller that indexes it relies on the lock
    // having worked.
    if (!surface.bits)
        return pixels;
    const bool wide = surface.format == PF_X8R8G8B8 || surface.format == PF_A8R8G8B8;
    for (DWORD y = 0; y < surface.height; ++y)
        for (DWORD x = 0; x < surface.width; ++x) {
            // The pitch is used as a count of pixels, not bytes: it indexes an array already typed
            // to the pixel size.
            const std::size_t at = std::size_t(y) * std::size_t(surface.pitch) + x;
            pixels.push_back(wide ? static_cast<const std::uint32_t*>(surface.bits)[at] & 0xFFFFFF
                                  : static_cast<const std::uint16_t*>(surface.bits)[at]);
        }
    return pixels;
}

// Fills the surface with white.
void Whiten(Tarnwel::CSurface& surface)
{
    // Clip rectangles include their right and bottom edges, hence the - 1: an 800 x 600 surface is
    // 0, 0, 799, 599.
    SurfaceFillRect(surface, CClipRect(0, 0, LONG(surface.width) - 1, LONG(surface.height) - 1), CColor(0xFFFFFFFFu));
}

bool Near(const Colour& a, const Colour& b, int tolerance)
{
    // The bytes are promoted to int before subtracting, so a negative difference does not wrap.
    // Each channel must pass on its own.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class QmvMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mode is chosen before the library opens its device. On the stepped output sound
        // advances when Step is called, so the tests control the movie's clock instead of waiting
        // for real time.
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, OutputRate);
        ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
        ASSERT_TRUE(m_library.OpenDevice(nullptr, m_library.GetDevice(0),
                                         CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread |
                                             CSoundLibrary::NotifyByTimer));
    }
    void TearDown() override
    {
        // The library lets go of the device before the output mode changes back. Movies are locals
        // of the test bodies, so they are already gone here.
        m_library.Close();
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
    }

    // A movie stored in an archive of the temporary folder, the movie's source set to it.
    void Store(CQmvMovie& movie, const std::vector<std::uint8_t>& bytes)
    {
        // The movie gets a plain pointer while the fixture owns the archive. A second call
        // replaces the archive, so a movie from an earlier call must be finished with by then. The
        // assertions leave this helper, not the calling test.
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
        // Two values for each frame, left and right.
        std::vector<std::int16_t> out(2 * frames);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
        return out;
    }

    // Steps the output in quarter frames until the player has decoded the movie's next frame
    // (or ended), then lets the movie take it; the mixed sound is kept.
    void NextFrame(CQmvMovie& movie)
    {
        // The player's frame number runs ahead as sound is stepped, while the movie's changes in
        // Update; a difference means a picture is waiting. A quarter step is 1470 / 4 = 367 sample
        // frames, small enough not to skip a picture. The limit of 400 steps, about 6.6 seconds of
        // sound, keeps a stuck player from hanging the test.
        for (int step = 0; step < 400; ++step) {
            QmvPlayer* player = movie.GetPlayer();
            if (!player || !player->IsRunning() || player->GetCurrentFrame() != movie.GetCurrentFrame())
                break;
            std::vector<std::int16_t> out = Step(FrameSteps / 4);
            m_sound.insert(m_sound.end(), out.begin(), out.end());
        }
        // Called even when the player has ended: the tests that loop while the state is Playing
        // depend on this to see it become Stopped.
        movie.Update();
    }

    std::vector<std::int16_t> m_sound;
    TempFolder m_folder;
    std::unique_ptr<CBigFile> m_archive;
    CSoundLibrary m_library;
};

TEST_F(QmvMovieTest, OpeningAndTheGetters)
{
    // The picture's share of a texture whose sides are rounded up to powers of two: 640 / 1024 =
    // 0.625 and 480 / 512 = 0.9375.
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
    // Both sides are powers of two, so the texture rectangle read later covers the full 0 to 1
    // range.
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
    // Of the two bits set here, 4 and 2, GetFlags is expected to report 4 alone further down.
    movie.SetFlags(6);
    try {
        // Throws, yet the track number is stored: the getter returns 3 afterwards.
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

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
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
    std::vector<std::vector<std::uint8_t>> mpeg4;
    Store(movie, MakeMovie(c.kind, 640, 480, Frames, &mpeg4));
    ASSERT_NO_THROW(movie.Open("Vid\\Test.qmv"));
    Tarnwel::CSurface* screen = core.core->GetScreenSurface();
    ASSERT_NE(screen, nullptr);
    // One decoder serves the whole movie, since later frames may build on earlier ones; the loop
    // below passes it each MPEG-4 frame once and in order.
    XvidReference reference;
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
        // The Update that finds the end of the movie brings no new picture, so nothing is compared
        // after it.
        if (movie.GetState() != CMovie::Playing)
            break;
        // The current frame number is one past the picture on show: it is 1 while picture 0 is
        // presented.
        const int frame = movie.GetCurrentFrame() - 1;
        EXPECT_EQ(frame, shown) << "one new frame each Update";
        movie.PresentFrame(screen, centred, true);
        const std::vector<DWORD> pixels = SurfacePixels(*screen);
        const Colour seen = ColourOf(pixels[300 * 800 + 400], c.screen.bits32);
        EXPECT_TRUE(Near(seen, Colours[frame % 3], 12))
            << frame << ": " << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
        EXPECT_TRUE(Near(ColourOf(pixels[60 * 800 + 80], c.screen.bits32), Colours[frame % 3], 12)) << frame;
        EXPECT_TRUE(Near(ColourOf(pixels[539 * 800 + 719], c.screen.bits32), Colours[frame % 3], 12)) << frame;
        // The screen was white before, so black here proves that the borders were filled. Columns
        // 79 and 720 are the neighbours of the picture's edges at 80 and 719, which catches a
        // border or a copy that is off by one.
        EXPECT_EQ(pixels[0], 0u);
        EXPECT_EQ(pixels[300 * 800 + 79], 0u);
        EXPECT_EQ(pixels[300 * 800 + 720], 0u);
        EXPECT_EQ(pixels[598 * 800 + 400], 0u);
        if (c.kind == Kind::Mpeg4Vorbis && std::size_t(frame) < mpeg4.size()) {
            // Pixel for pixel what xvidcore itself makes of the frame in the screen's format.
            const std::vector<DWORD> expected = reference.Decode(mpeg4[std::size_t(frame)], 640, 480, c.screen.bits32);
            ASSERT_EQ(expected.size(), 640u * 480u);
            int wrong = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    wrong += pixels[std::size_t(y + 60) * 800 + std::size_t(x + 80)] !=
                             expected[std::size_t(y) * 640 + std::size_t(x)];
            EXPECT_EQ(wrong, 0) << frame;
        }
        // A second presentation of the same frame draws nothing.
        Whiten(*screen);
        movie.PresentFrame(screen, centred, true);
        // Pixel 0 belongs to the border. Had the call drawn again it would be black; it is still
        // white from the fill just above.
        EXPECT_NE(SurfacePixels(*screen)[0], 0u);
        ++shown;
    }
    EXPECT_EQ(shown, Frames);
    EXPECT_EQ(movie.GetState(), CMovie::Stopped);
    // The movie's sound is in the mix from the start: 32 frames ahead of the pictures.
    const long loud = std::count_if(m_sound.begin(), m_sound.end(), [](std::int16_t v) { return std::abs(v) > 1500; });
    // A quarter of the mixed values must be loud. Silence would give none, while the limit stays
    // well below what a full square wave reaches.
    EXPECT_GT(loud, static_cast<long>(m_sound.size() / 4));
}

INSTANTIATE_TEST_SUITE_P(Movies, QmvMoviePresentTest,
                         ::testing::Values(Case{"JpegAdpcm565", {1, false}, Kind::JpegAdpcm},
                                           Case{"JpegAdpcm32", {1, true}, Kind::JpegAdpcm},
                                           Case{"Mpeg4Vorbis565", {1, false}, Kind::Mpeg4Vorbis},
                                           Case{"Mpeg4Vorbis32", {1, true}, Kind::Mpeg4Vorbis}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST_F(QmvMovieTest, ALoopingMovieShowsFrameZeroAgainWithItsSoundGoingOn)
{
    WidgetCore core({1, true});
    ASSERT_TRUE(core.created);
    constexpr int Frames = 40;
    CQmvMovie movie(&m_library);
    Store(movie, MakeMovie(Kind::JpegAdpcm, 64, 32, Frames));
    ASSERT_NO_THROW(movie.Open("Vid\\Test.qmv"));
    // Looping is set on the player, which can be reached once the movie is open.
    ASSERT_TRUE(movie.GetPlayer()->SetLoop(true));
    Tarnwel::CSurface* screen = core.core->GetScreenSurface();
    movie.Play();
    // Up to frame 0 of the second pass, shown once the player has moved on to frame 1.
    for (int step = 0; step < 2 * Frames && movie.GetPlayer()->GetLoopPasses() == 0; ++step)
        NextFrame(movie);
    NextFrame(movie);
    // Picture 39, the last of the first pass, has the same colour as picture 0, since 39 is a
    // multiple of 3. The pass count and the frame number therefore have to show that this is the
    // second pass.
    ASSERT_EQ(movie.GetPlayer()->GetLoopPasses(), 1);
    ASSERT_EQ(movie.GetCurrentFrame(), 1);
    Whiten(*screen);
    movie.PresentFrame(screen, CClipRect(0, 0, 63, 31), false);
    EXPECT_TRUE(Near(ColourOf(SurfacePixels(*screen)[0], true), Colours[0], 12));
    // Across the loop the sound goes on: every frame's share of the mix is loud.
    const std::size_t frameValues = 2 * FrameSteps;
    // Checks the sound one picture at a time, 2 x 1470 = 2940 values, of which more than 735 must
    // be loud. A gap at the loop would sink in a total over the whole movie. A remainder shorter
    // than one picture is not checked.
    for (std::size_t at = 0; at + frameValues <= m_sound.size(); at += frameValues) {
        const long loud = std::count_if(m_sound.begin() + long(at), m_sound.begin() + long(at + frameValues),
                                        [](std::int16_t v) { return std::abs(v) > 1500; });
        EXPECT_GT(loud, long(frameValues / 4)) << "frame " << at / frameValues;
    }
    movie.Stop();
    EXPECT_EQ(movie.GetState(), CMovie::Stopped);
}

// A movie object whose presentation is enlarged to a full-screen size.
class ScaledQmvMovie : public CQmvMovie {
public:
    using CQmvMovie::CQmvMovie;
    void SetScaleSetting(int size) { m_scaleSetting = size; }
};

TEST_F(QmvMovieTest, AnEnlargedPresentationFillsTheScreen)
{
    struct ScaledCase {
        const char* name;
        Screen screen;
        Kind kind;
        int size;
    };
    const ScaledCase cases[] = {
        {"Jpeg565To800", {1, false}, Kind::JpegAdpcm, 800},
        {"Mpeg4To800In32", {1, true}, Kind::Mpeg4Vorbis, 800},
        {"Mpeg4To1024In565", {2, false}, Kind::Mpeg4Vorbis, 1024},
        {"JpegTo1024In32", {2, true}, Kind::JpegAdpcm, 1024},
    };
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetCore core(c.screen);
        ASSERT_TRUE(core.created);
        ScaledQmvMovie movie(&m_library);
        // Three frames are enough because only the first is presented. This replaces the archive
        // of the previous case, whose movie was closed at the end of its pass.
        Store(movie, MakeMovie(c.kind, 640, 480, 3));
        ASSERT_NO_THROW(movie.Open("Vid\\Test.qmv"));
        movie.SetScaleSetting(c.size);
        Tarnwel::CSurface* screen = core.core->GetScreenSurface();
        const LONG width = LONG(screen->width);
        movie.Play();
        NextFrame(movie);
        ASSERT_EQ(movie.GetCurrentFrame(), 1);
        Whiten(*screen);
        movie.PresentFrame(screen, CClipRect(0, 0, width - 1, LONG(screen->height) - 1), false);
        const std::vector<DWORD> pixels = SurfacePixels(*screen);
        const int rows = c.size == 800 ? 600 : 768;
        // Samples the two ends of the first row, a point in the middle row and the last pixel. At
        // 800 x 600 the last one is 599 x 800 + 799, so a picture left at 640 x 480 would miss it.
        for (const std::size_t at :
             {std::size_t(0), std::size_t(c.size - 1), std::size_t(rows / 2) * std::size_t(width) + 300,
              std::size_t(rows - 1) * std::size_t(width) + std::size_t(c.size - 1)})
            EXPECT_TRUE(Near(ColourOf(pixels[at], c.screen.bits32), Colours[0], 12)) << at;
        movie.Close();
    }
}

// The base presentation over a still 32-bit picture of one colour, at frame 1.
class StillMovie : public CMovie {
public:
    // There is no player and Update does nothing, so the constructor itself puts the object at
    // frame 1 with its size and scale set. What gets presented then depends on the code of CMovie
    // and this picture alone.
    StillMovie(int width, int height, DWORD colour, int scaleSetting)
        : m_picture(DWORD(width), DWORD(height), PF_A8R8G8B8, 0, 1)
    {
        m_width = width;
        m_height = height;
        m_currentFrame = 1;
        m_scaleSetting = scaleSetting;
        SurfaceFillRect(m_picture, CClipRect(0, 0, width - 1, height - 1), CColor(colour));
    }
    DWORD GetFlags() const override { return m_flags; }
    void SetFlags(DWORD bits) override { m_flags |= bits; }
    int SoundTrack(int track) override { return m_soundTrack = track; }
    int GetSoundTrack() const override { return m_soundTrack; }
    float GetVolume() const override { return m_volume; }
    void SetVolume(float volume) override { m_volume = volume; }
    int GetFrameCount() const override { return 1; }
    int GetCurrentFrame() const override { return m_currentFrame; }
    float GetCurrentTime() const override { return 0.0f; }
    float GetDuration() const override { return 0.0f; }
    float GetFrameRate() const override { return 15.0f; }
    int GetHeight() const override { return m_height; }
    int GetWidth() const override { return m_width; }
    CImageBuffer* GetImage() override { return &m_picture; }
    void GetTexRect(CVector4& rectangle) const override { rectangle = m_texRect; }
    // Playback calls do nothing, so the picture and frame number stay as constructed.
    void Open(const char*) override {}
    void Close() override {}
    void Play() override {}
    void Pause(bool) override {}
    int GetState() const override { return m_state; }
    void Stop() override {}
    void Update() override {}

private:
    CImageBuffer m_picture;
};

TEST_F(QmvMovieTest, TheBasePresentationAtTheMoviesSizeAndEnlarged)
{
    struct BaseCase {
        const char* name;
        Screen screen;
        int scaleSetting;
        CClipRect rectangle;
        // Pixels of the picture's colour, then pixels of black.
        std::vector<std::size_t> coloured;
        std::vector<std::size_t> black;
    };
    // The colour given to StillMovie, 28 C8 28 in hexadecimal, is 40, 200, 40. The centred case
    // samples opposite corners of the picture and the border pixels next to it, at columns 79 and
    // 720. The enlarged cases cover the screen and so have no black pixels to list.
    const BaseCase cases[] = {
        // The bands go to the screen's edge, and the copy stops at the picture's size.
        {"Centred565",
         {1, false},
         0,
         CClipRect(80, 60, 719, 539),
         {60 * 800 + 80, 539 * 800 + 719},
         {0, 599 * 800 + 799, 300 * 800 + 79, 300 * 800 + 720}},
        {"Enlarged32", {1, true}, 800, CClipRect(0, 0, 799, 599), {0, 599 * 800 + 799, 300 * 800 + 400}, {}},
        {"Enlarged565To1024", {2, false}, 1024, CClipRect(0, 0, 1023, 767), {0, 767 * 1024 + 1023}, {}},
    };
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetCore core(c.screen);
        ASSERT_TRUE(core.created);
        Tarnwel::CSurface* screen = core.core->GetScreenSurface();
        StillMovie movie(640, 480, 0xFF28C828u, c.scaleSetting);
        Whiten(*screen);
        movie.PresentFrame(screen, c.rectangle, true);
        const std::vector<DWORD> pixels = SurfacePixels(*screen);
        for (const std::size_t at : c.coloured)
            EXPECT_TRUE(Near(ColourOf(pixels[at], c.screen.bits32), {40, 200, 40}, 12)) << at;
        for (const std::size_t at : c.black)
            EXPECT_EQ(pixels[at], 0u) << at;
    }
}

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
    // Both edges are inclusive, so the visible part is columns 0 to 33 and rows 0 to 21. Row 22
    // and column 34 are the first outside it and must still be white, as no borders were asked
    // for.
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
    // The rectangle covers the screen but the picture is 64 x 32 and not enlarged, so the far
    // corner stays white: it is neither copied to nor treated as border.
    EXPECT_EQ(pixels[599 * 800 + 799], 0xFFFFFFu);
    EXPECT_TRUE(Near(ColourOf(pixels[0], true), Colours[1], 12));
}

} // namespace
