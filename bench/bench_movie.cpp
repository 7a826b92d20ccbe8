// 100 frames of a 640 x 480 movie through the player's DecodeFrame and the movie object's
// PresentFrame: MPEG-4 frames kept in the player's YV12 planes and converted into a 5-6-5 and
// a 32-bit surface, beside xvidcore decoding the same frames straight into RGB565 and BGRA
// (the yardstick); JPEG frames as 3-byte pixels through the 24-bit row converters, beside our
// JPEG layer's decode of the same pictures alone; the video item's frames of the JPEG movie
// with a subtitle on an 800 x 600 screen, beside the movie object's frames alone. The frame clock is driven by the
// benchmark: the output is stepped and never stepped, so the player's own timer stays quiet. Run interleaved for ratios
// on a shared machine: --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true.

#include "core/CoreFolder.h"

#include "display/image/ImageBuffer.h"
#include "pictures/JpegWriter.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/ijl/Ijl.h"
#include "qmvpack/QmvWriter.h"
#include "qmvpack/XvidEncoder.h"
#include "sound/SoundLibrary.h"
#include "ui/video/QmvMovie.h"
#include "ui/video/VideoItem.h"

#include <benchmark/benchmark.h>
#include <xvid.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Frames = 100;

// Frame k: a gradient with a bright bar moving across it and some noise, so that the P-frames
// carry motion and the JPEG blocks detail.
std::vector<std::uint8_t> FramePicture(int frame)
{
    std::vector<std::uint8_t> rgb(std::size_t(Width) * Height * 3);
    std::uint32_t noise = 12345u + std::uint32_t(frame);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            noise = noise * 1103515245u + 12345u;
            std::uint8_t* p = &rgb[(std::size_t(y) * Width + x) * 3];
            const bool bar = (x - frame * 6 + Width) % Width < 40;
            p[0] = static_cast<std::uint8_t>(bar ? 250 : x * 255 / Width);
            p[1] = static_cast<std::uint8_t>(bar ? 240 : y * 255 / Height);
            p[2] = static_cast<std::uint8_t>(((x + y) / 5) ^ (noise >> 29));
        }
    return rgb;
}

enum class Pictures { Mpeg4, Jpeg };

// The frames' picture chunks and the silent movie made of them.
struct BenchMovie {
    std::vector<std::vector<std::uint8_t>> chunks;
    std::vector<std::uint8_t> bytes;
    QmvMemoryMovie record{};

    explicit BenchMovie(Pictures kind)
    {
        QmvXvidEncoder encoder;
        if (kind == Pictures::Mpeg4 && !encoder.Create(Width, Height, 15))
            return;
        QmvWriterHeader header;
        header.width = Width;
        header.height = Height;
        header.period = 0;
        header.audio = false;
        QmvWriter writer(header);
        for (int frame = 0; frame < Frames; ++frame) {
            const std::vector<std::uint8_t> rgb = FramePicture(frame);
            chunks.push_back(kind == Pictures::Mpeg4 ? encoder.Encode(rgb) : EncodeJpeg(rgb, Width, Height, 3));
            writer.AddFrame({{kind == Pictures::Mpeg4 ? "XV" : "JP", 0, chunks.back(), false}});
        }
        bytes = writer.Finish();
        record = {bytes.data(), bytes.size()};
    }
    const char* Name() const { return reinterpret_cast<const char*>(&record); }

    static const BenchMovie& Get(Pictures kind)
    {
        static const BenchMovie mpeg4(Pictures::Mpeg4);
        static const BenchMovie jpeg(Pictures::Jpeg);
        return kind == Pictures::Mpeg4 ? mpeg4 : jpeg;
    }
};

// One core for the program (the movie object reads the screen's size from it), and a sound
// library on the stepped output, which holds the multimedia timers to the stepped clock.
class MovieScreen {
public:
    MovieScreen()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, 22050);
        m_ready = library.Open(CSoundLibrary::LibraryVersion, 0) &&
                  library.OpenDevice(nullptr, library.GetDevice(0),
                                     CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread |
                                         CSoundLibrary::NotifyByTimer);
        m_folder.MakeCore();
        m_folder.Set("bScreenResolution", "1");
        m_ready = m_ready && m_folder.Create();
    }
    bool Ready() const { return m_ready; }
    // A file where developer mode finds it by its engine name.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        m_folder.root.Write("Datas/CMN/CMN/" + name, std::string(bytes.begin(), bytes.end()));
    }
    CCore& Core() const { return *m_folder.core; }

    static MovieScreen& Get()
    {
        static MovieScreen screen;
        return screen;
    }

    CSoundLibrary library;

private:
    CoreFolder m_folder;
    bool m_ready = false;
};

// The whole movie, frame after frame: the clock's tick decodes, Update takes the frame and
// PresentFrame converts it into the surface.
void PlayMovie(benchmark::State& state, Pictures kind, EPixelFormat format)
{
    MovieScreen& screen = MovieScreen::Get();
    const BenchMovie& source = BenchMovie::Get(kind);
    if (!screen.Ready() || source.bytes.empty()) {
        state.SkipWithError("no core or no movie");
        return;
    }
    CImageBuffer surface(Width, Height, format, 0, 1);
    const CClipRect whole(0, 0, Width - 1, Height - 1);
    CQmvMovie movie(&screen.library);
    movie.SetSource(2, nullptr);
    for (auto _ : state) {
        movie.Open(source.Name());
        movie.Play();
        QmvPlayer* player = movie.GetPlayer();
        const auto self = reinterpret_cast<DWORD_PTR>(player);
        for (int frame = 1; frame <= Frames; ++frame) {
            // The first tick after the start only starts the clock.
            for (int tick = 0; tick < 3 && player->GetCurrentFrame() < frame && player->IsRunning(); ++tick)
                QmvPlayer::OnTimer(0, 0, self, 0, 0);
            movie.Update();
            movie.PresentFrame(&surface, whole, false);
        }
        if (movie.GetCurrentFrame() < Frames - 1)
            state.SkipWithError("the movie stopped early");
        benchmark::DoNotOptimize(surface.bits);
        movie.Close();
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}

void MovieMpeg4Into565(benchmark::State& state) { PlayMovie(state, Pictures::Mpeg4, PF_R5G6B5); }

void MovieMpeg4Into32(benchmark::State& state) { PlayMovie(state, Pictures::Mpeg4, PF_X8R8G8B8); }

void MovieJpegInto565(benchmark::State& state) { PlayMovie(state, Pictures::Jpeg, PF_R5G6B5); }

void MovieJpegInto32(benchmark::State& state) { PlayMovie(state, Pictures::Jpeg, PF_X8R8G8B8); }

// The yardstick: xvidcore decoding the movie's frames straight into pixels of the colour space.
void XvidDecodeInto(benchmark::State& state, int colourSpace, int bytesPerPixel)
{
    const BenchMovie& source = BenchMovie::Get(Pictures::Mpeg4);
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    std::vector<std::uint8_t> pixels(std::size_t(Width) * Height * std::size_t(bytesPerPixel));
    for (auto _ : state) {
        xvid_dec_create_t create{};
        create.version = XVID_VERSION;
        if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0) {
            state.SkipWithError("no decoder");
            return;
        }
        for (const std::vector<std::uint8_t>& chunk : source.chunks)
            for (std::size_t at = 0; at < chunk.size();) {
                xvid_dec_frame_t frame{};
                frame.version = XVID_VERSION;
                frame.bitstream = const_cast<std::uint8_t*>(chunk.data() + at);
                frame.length = int(chunk.size() - at);
                frame.output.csp = colourSpace;
                frame.output.plane[0] = pixels.data();
                frame.output.stride[0] = Width * bytesPerPixel;
                xvid_dec_stats_t stats{};
                stats.version = XVID_VERSION;
                const int used = xvid_decore(create.handle, XVID_DEC_DECODE, &frame, &stats);
                if (used <= 0 || stats.type > 0)
                    break;
                at += std::size_t(used);
            }
        benchmark::DoNotOptimize(pixels.data());
        xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}

void XvidDecodeInto565(benchmark::State& state) { XvidDecodeInto(state, XVID_CSP_RGB565, 2); }

void XvidDecodeIntoBGRA(benchmark::State& state) { XvidDecodeInto(state, XVID_CSP_BGRA, 4); }

// Our JPEG layer alone on the movie's pictures, into 3-byte pixels as the player decodes them.
void JpegLayerDecode(benchmark::State& state)
{
    const BenchMovie& source = BenchMovie::Get(Pictures::Jpeg);
    std::vector<std::uint8_t> pixels(std::size_t(Width) * Height * 3);
    JPEG_CORE_PROPERTIES properties;
    ijlInit(&properties);
    for (auto _ : state) {
        for (const std::vector<std::uint8_t>& chunk : source.chunks) {
            properties.JPGBytes = chunk.data();
            properties.JPGSizeBytes = static_cast<std::uint32_t>(chunk.size());
            ijlRead(&properties, IJL_JBUFF_READPARAMS);
            properties.DIBWidth = properties.JPGWidth;
            properties.DIBHeight = properties.JPGHeight;
            properties.DIBChannels = 3;
            properties.DIBPadBytes = 0;
            properties.DIBBytes = pixels.data();
            properties.DIBColor = IJL_BGR;
            if (ijlRead(&properties, IJL_JBUFF_READWHOLEIMAGE) != IJL_OK)
                state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    ijlFree(&properties);
    state.SetItemsProcessed(state.iterations() * Frames);
}

// The JPEG movie from a file of the data folder, with a subtitle shown over the whole of it.
bool WriteFileMovie(MovieScreen& screen)
{
    static const bool written = [&screen] {
        screen.Write("Vid/Bench.qmv", BenchMovie::Get(Pictures::Jpeg).bytes);
        const std::string subtitle = "1\r\n00:00:00,000 --> 01:00:00,000\r\n@1\r\n\r\n";
        screen.Write("Vid/Bench.srt", std::vector<std::uint8_t>(subtitle.begin(), subtitle.end()));
        return true;
    }();
    return written;
}

// Runs the movie's frames: the player's clock ticked until it has the frame, then step.
template <typename Step>
void RunFrames(QmvPlayer* player, Step step)
{
    const auto self = reinterpret_cast<DWORD_PTR>(player);
    for (int frame = 1; frame <= Frames; ++frame) {
        for (int tick = 0; tick < 3 && player->GetCurrentFrame() < frame && player->IsRunning(); ++tick)
            QmvPlayer::OnTimer(0, 0, self, 0, 0);
        step(frame);
    }
}

// The video item's UpdateTime and OnPaint of the 640 x 480 JPEG movie on the 800 x 600 screen,
// the movie centred with its borders cleared and a subtitle drawn in the bottom band.
void VideoItemFrames(benchmark::State& state)
{
    MovieScreen& screen = MovieScreen::Get();
    if (!screen.Ready() || !WriteFileMovie(screen)) {
        state.SkipWithError("no core or no movie");
        return;
    }
    for (auto _ : state) {
        CVideoItem video;
        if (!video.Create("Video", screen.Core().GetWindowHandle(), "Vid\\Bench.qmv", CVideoItem::Centred,
                          CVideoItem::Centred, 1.0f, 1.0f, 1, 1) ||
            !video.SetSubTitle("Vid\\Bench.srt", 0) || !video.Play()) {
            state.SkipWithError("the video item was not made");
            break;
        }
        RunFrames(video.GetMovie()->GetPlayer(), [&video](int frame) {
            video.UpdateTime(frame * 66);
            video.OnPaint();
        });
        if (video.GetMovie()->GetCurrentFrame() < Frames - 1)
            state.SkipWithError("the movie stopped early");
        video.Stop();
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}

// The yardstick: the movie object's Update and PresentFrame of the same frames on the same
// rectangle of the screen, without the item or the subtitle.
void MovieFramesAlone(benchmark::State& state)
{
    MovieScreen& screen = MovieScreen::Get();
    if (!screen.Ready() || !WriteFileMovie(screen)) {
        state.SkipWithError("no core or no movie");
        return;
    }
    std::string path;
    screen.Core().GetFileManager().LocateFile(path, "Vid\\Bench.qmv");
    const CClipRect centred(80, 60, 719, 539);
    for (auto _ : state) {
        CQmvMovie movie;
        movie.Open(path.c_str());
        movie.Play();
        RunFrames(movie.GetPlayer(), [&](int) {
            movie.Update();
            movie.PresentFrame(screen.Core().GetScreenSurface(), centred, true);
        });
        if (movie.GetCurrentFrame() < Frames - 1)
            state.SkipWithError("the movie stopped early");
        movie.Stop();
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}

BENCHMARK(MovieMpeg4Into565)->Unit(benchmark::kMillisecond);
BENCHMARK(XvidDecodeInto565)->Unit(benchmark::kMillisecond);
BENCHMARK(MovieMpeg4Into32)->Unit(benchmark::kMillisecond);
BENCHMARK(XvidDecodeIntoBGRA)->Unit(benchmark::kMillisecond);
BENCHMARK(MovieJpegInto565)->Unit(benchmark::kMillisecond);
BENCHMARK(MovieJpegInto32)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLayerDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(VideoItemFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(MovieFramesAlone)->Unit(benchmark::kMillisecond);

} // namespace
