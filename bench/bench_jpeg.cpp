// A 1024 x 768 JPEG decoded through our JPEG layer into the engine's 24-bit buffer, straight
// into an "x8r8g8b8" one, and into the 24-bit buffer then through the row converter (the
// road the 32-bit decode replaces), beside TurboJPEG's own decode of the same stream. And the
// picture widget's Create of that file into an "r5g6b5" texture (read, decode, texture,
// dithered rows, upload), beside the layer's decode of the file followed by the generic
// conversion into one texture made beforehand. Run interleaved for ratios on a shared
// machine: --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.

#include "core/CoreFolder.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/image/ImageBuffer.h"
#include "display/image/JpegDecoder.h"
#include "display/surface/PixelConvert.h"
#include "platform/ijl/Ijl.h"
#include "ui/widgets/JpegItem.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

namespace {

// The encoded picture, the target buffers and the pixel counts all use this one size. LayerDecode
// takes its dimensions from the JPEG header while its callers size the buffers from these
// constants, so the two must agree.
constexpr int Width = 1024;
constexpr int Height = 768;

// A picture with detail in every block, so the entropy decoder has real work.
const std::vector<std::uint8_t>& Jpeg()
{
    // The encoding runs once, on the first call, and all later callers share the stream. The
    // benchmarks reach it before their timed loops, so its cost stays out of the results.
    static const std::vector<std::uint8_t> jpeg = [] {
        std::vector<std::uint8_t> pixels(std::size_t(Width) * Height * 3);
        // A fixed seed gives the same pixels on each run, which keeps timings comparable.
        std::uint32_t noise = 12345;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // The unsigned product wraps modulo 2^32, as this generator expects. Its high bits
                // vary best, hence the shifts by 28 and 27 below.
                noise = noise * 1103515245u + 12345u;
                std::uint8_t* p = &pixels[(std::size_t(y) * Width + x) * 3];
                // The noise adds 0 to 15 to a ramp of 0 to 255, and the cast wraps the sum: at x =
                // 1023 with noise 15, 270 becomes 14. Such jumps add sharp edges to the picture.
                p[0] = static_cast<std::uint8_t>(x / 4 + (noise >> 28));
                p[1] = static_cast<std::uint8_t>(y / 3 + (noise >> 27 & 7));
                p[2] = static_cast<std::uint8_t>((x + y) / 8);
            }
        tjhandle encoder = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // A pitch of 0 means tightly packed rows. With a null output pointer TurboJPEG allocates
        // the buffer itself, so it must go back through tjFree, after the copy into the vector.
        tjCompress2(encoder, pixels.data(), Width, 0, Height, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
        std::vector<std::uint8_t> file(out, out + size);
        tjFree(out);
        tjDestroy(encoder);
        return file;
    }();
    return jpeg;
}

// Decodes in two reads, first the header for the size, then the pixels. The caller's buffer must
// already fit the picture at the given number of bytes per pixel.
void LayerDecode(const std::vector<std::uint8_t>& jpeg, CImageBuffer& decoded, int channels, benchmark::State& state)
{
    JPEG_CORE_PROPERTIES p;
    ijlInit(&p);
    p.JPGBytes = jpeg.data();
    p.JPGSizeBytes = static_cast<std::uint32_t>(jpeg.size());
    ijlRead(&p, IJL_JBUFF_READPARAMS);
    p.DIBWidth = p.JPGWidth;
    p.DIBHeight = p.JPGHeight;
    // This must match the buffer's format: 4 for PF_X8R8G8B8, 3 for PF_R8G8B8.
    p.DIBChannels = channels;
    p.DIBColor = IJL_BGR;
    p.DIBBytes = static_cast<std::uint8_t*>(decoded.bits);
    // SkipWithError only marks the run as failed and returns, so ijlFree below is still reached.
    if (ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE) != IJL_OK)
        state.SkipWithError("decode failed");
    ijlFree(&p);
}

void LayerIntoX8R8G8B8(benchmark::State& state)
{
    const auto& jpeg = Jpeg();
    CImageBuffer screen(Width, Height, PF_X8R8G8B8, 0, 1);
    for (auto _ : state) {
        LayerDecode(jpeg, screen, 4, state);
        benchmark::DoNotOptimize(screen.bits);
    }
    // An item is a pixel, 786,432 per iteration, so the reported rates compare directly between
    // the benchmarks.
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void LayerThenConverterIntoX8R8G8B8(benchmark::State& state)
{
    const auto& jpeg = Jpeg();
    // Both buffers are made outside the loop, so only the decode and the conversion are timed, not
    // the allocation.
    CImageBuffer decoded(Width, Height, PF_R8G8B8, 0, 1);
    CImageBuffer screen(Width, Height, PF_X8R8G8B8, 0, 1);
    for (auto _ : state) {
        LayerDecode(jpeg, decoded, 3, state);
        ConvertSurface(&screen, &decoded);
        benchmark::DoNotOptimize(screen.bits);
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void LayerIntoR8G8B8(benchmark::State& state)
{
    const auto& jpeg = Jpeg();
    CImageBuffer decoded(Width, Height, PF_R8G8B8, 0, 1);
    for (auto _ : state) {
        LayerDecode(jpeg, decoded, 3, state);
        benchmark::DoNotOptimize(decoded.bits);
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

// The decompressor is created once for all iterations, whereas LayerDecode sets up and frees its
// state on each pass. The pixel format also picks the buffer's size, 4 bytes per pixel for
// TJPF_BGRX and 3 for TJPF_BGR.
void TurboJpegInto(benchmark::State& state, int pixelFormat)
{
    const auto& jpeg = Jpeg();
    std::vector<std::uint8_t> buffer(std::size_t(Width) * Height * tjPixelSize[pixelFormat]);
    tjhandle decoder = tjInitDecompress();
    for (auto _ : state) {
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        // The header is parsed within the timed loop, to mirror the layer's own separate header
        // read.
        tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace);
        if (tjDecompress2(decoder, jpeg.data(), jpeg.size(), buffer.data(), width, 0, height, pixelFormat, 0) != 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    tjDestroy(decoder);
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void TurboJpegIntoBGRX(benchmark::State& state) { TurboJpegInto(state, TJPF_BGRX); }

void TurboJpegIntoBGR(benchmark::State& state) { TurboJpegInto(state, TJPF_BGR); }

// One core for the whole program, on a 16-bit 1024 x 768 screen in software rendering, so
// pictures become "r5g6b5" textures; the JPEG in its data folder.
class PictureScreen {
public:
    static constexpr const char* File = "Pic\\Still.jpg";

    PictureScreen()
    {
        // The last argument 0 keeps a value already in the environment, so another driver can be
        // chosen from outside. Both variables are set before the core is made.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder.MakeCore();
        m_folder.Set("bUse32BitsScreen", "0");
        m_folder.Set("bScreenResolution", "2");
        const auto& jpeg = Jpeg();
        m_folder.root.Write("Datas/CMN/CMN/Pic/Still.jpg", std::string(jpeg.begin(), jpeg.end()));
        // The format is asked for only once Create has succeeded. Any format other than PF_R5G6B5
        // also leaves the screen not ready, and the benchmarks then skip instead of timing a
        // different conversion.
        m_ready = m_folder.Create() && m_folder.core->GetSpriteTextureFormat() == PF_R5G6B5;
    }
    bool Ready() const { return m_ready; }
    CCore& Core() { return *m_folder.core; }

    // Built on first use and kept until the program ends, so both picture benchmarks share one
    // core, and a run that selects neither never creates it.
    static PictureScreen& Get()
    {
        static PictureScreen screen;
        return screen;
    }

private:
    CoreFolder m_folder;
    bool m_ready = false;
};

void JpegItemCreateInto565(benchmark::State& state)
{
    PictureScreen& screen = PictureScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    // One item serves all iterations, so from the second pass on Create is called on an item that
    // has already been created.
    CJpegItem item;
    for (auto _ : state) {
        if (!item.Create("Still", PictureScreen::File, screen.Core().GetScreenSurface(), 0.0f, 0.0f))
            state.SkipWithError("create failed");
        benchmark::DoNotOptimize(item.GetTexture());
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void LayerDecodeThenConvertSurfaceInto565(benchmark::State& state)
{
    PictureScreen& screen = PictureScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CFileManager& files = screen.Core().GetFileManager();
    CDirect3D2DTexture* texture = CDisplay::Create2DTexture(Width, Height, PF_R5G6B5, 1, 0, nullptr);
    // Holds a reference across the whole loop, balanced by the decrement after it.
    texture->IncrementReferenceCount();
    for (auto _ : state) {
        std::uint32_t id = 0;
        files.Open(id, PictureScreen::File, "rb");
        CJpegDecoder decoder;
        decoder.OpenDataFile(id);
        decoder.Open();
        // The buffer takes its size from the opened decoder, so Open must come first. It is
        // allocated anew on each pass, and that cost is part of the measured time.
        CImageBuffer decoded(decoder.GetWidth(), decoder.GetHeight(), PF_R8G8B8, 0, 1);
        // Declared after the buffer, so it is destroyed before it at the end of each pass.
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(&decoded, Tarnwel::SurfaceLockWrite);
        decoder.Decode(&decoded);
        // The file is closed only after Decode has returned.
        files.Close(id);
        // The texture's upload is the generic conversion from the decoded pixels.
        texture->UpdateLevel(0, decoded);
        benchmark::DoNotOptimize(decoded.bits);
    }
    texture->DecrementReferenceCount();
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

} // namespace

BENCHMARK(JpegItemCreateInto565)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerDecodeThenConvertSurfaceInto565)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerIntoX8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerThenConverterIntoX8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerIntoR8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(TurboJpegIntoBGRX)->Unit(benchmark::kMillisecond);
BENCHMARK(TurboJpegIntoBGR)->Unit(benchmark::kMillisecond);
