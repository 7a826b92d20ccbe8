// The cube panorama at 1024 by 768 in x8r8g8b8 over the headless software device, with six
// 1024-pixel faces and the camera looking at a cube corner: one frame of CWarpItem::OnPaint in
// hardware mode (compare with bench_scenes' BM_PanoramaCube1024), and in software mode with
// twenty 100 by 150 sprite rectangles marked, the save, the uploads of the changed rows and
// the restore included (compare with the hardware frame). Beside them, the save and restore
// of the masked face pixels for the same twenty rectangles, and memcpy of the same bytes twice,
// in one piece and run by run.

#include "core/CoreFolder.h"
#include "items/PanoramaFixture.h"

#include "base/ByteWriter.h"
#include "core/CoreServices.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "display/image/ImageBuffer.h"
#include "items/PanoramaFaces.h"
#include "items/WarpItem.h"
#include "platform/d3d9/SoftDevice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int FaceSide = 1024;
constexpr int SpriteCount = 20;
constexpr int SpriteWidth = 100;
constexpr int SpriteHeight = 150;

// Twenty sprite rectangles spread over the six faces.
void MarkSprites(std::array<CFaceCellMask, 6>& masks)
{
    for (int i = 0; i < SpriteCount; ++i) {
        const int left = (i * 193) % (FaceSide - SpriteWidth);
        const int top = (i * 131) % (FaceSide - SpriteHeight);
        masks[std::size_t(i % 6)].MarkRect({top, top + SpriteHeight - 1, left + SpriteWidth - 1, left});
    }
}

// One started core in one rendering mode; a new mode shuts the old core down first.
class BenchPanorama {
public:
    explicit BenchPanorama(bool hardware)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        CWarpItem::ReleaseFaces();
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        m_folder.Set("bUseHardware", hardware ? "1" : "0");
        for (int k = 0; k < 6; ++k)
            m_folder.root.Write(std::string("Datas/CMN/CMN/Warp/x0") + FaceCodes[k] + "0000.tga",
                                FlatTga(FaceSide, FaceSide, FaceColors[std::size_t(k)]));
        m_folder.MakeCore();
        if (!m_folder.Create())
            return;
        m_item = std::make_unique<CWarpItem>();
        const float w = float(m_folder.core->GetScreenWidth());
        const float h = float(m_folder.core->GetScreenHeight());
        if (!m_item->Create("pano", "Warp\\x0zz0000.tga", 0, 0, w, h)) {
            m_item.reset();
            return;
        }
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root,
                                                          CQuaternion(C3DVector(1, -1, 1), C3DVector(0, -1, 0)));
    }
    ~BenchPanorama()
    {
        m_item.reset();
        CWarpItem::ReleaseFaces();
    }

    static BenchPanorama* Get(bool hardware)
    {
        if (!s_current || s_currentHardware != hardware) {
            s_current.reset();
            s_current = std::make_unique<BenchPanorama>(hardware);
            s_currentHardware = hardware;
        }
        return s_current->m_item ? s_current.get() : nullptr;
    }
    // The core and its items are registered in tables that static destruction may already have
    // taken down, so they go before main returns.
    static void Release() { s_current.reset(); }

    CWarpItem& Item() { return *m_item; }

private:
    static inline std::unique_ptr<BenchPanorama> s_current;
    static inline bool s_currentHardware = false;

    CoreFolder m_folder;
    std::unique_ptr<CWarpItem> m_item;
};

void LockFaces(DWORD bits)
{
    for (int k = 0; k < 6; ++k) {
        Tarnwel::CSurface* face = CWarpItem::GetFaceSurface(k);
        face->flags |= bits;
        face->VirtualLock(0);
    }
}

void UnlockFaces()
{
    for (int k = 0; k < 6; ++k) {
        Tarnwel::CSurface* face = CWarpItem::GetFaceSurface(k);
        face->flags &= ~Tarnwel::SurfaceLockBits;
        face->VirtualUnlock();
    }
}

void Frames(benchmark::State& bench)
{
    bench.counters["frames/s"] = benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
}

void BM_PanoramaFrameHardware(benchmark::State& bench)
{
    BenchPanorama* panorama = BenchPanorama::Get(true);
    if (panorama == nullptr) {
        bench.SkipWithError("the panorama did not load");
        return;
    }
    static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(int(bench.range(0)));
    for (auto _ : bench) {
        CDisplay::BeginScene();
        panorama->Item().OnPaint();
        CDisplay::EndScene();
    }
    Frames(bench);
}

void BM_PanoramaFrameSoftware(benchmark::State& bench)
{
    BenchPanorama* panorama = BenchPanorama::Get(false);
    if (panorama == nullptr) {
        bench.SkipWithError("the panorama did not load");
        return;
    }
    static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(int(bench.range(0)));
    CWarpItem& item = panorama->Item();
    for (auto _ : bench) {
        MarkSprites(item.GetCellMasks());
        LockFaces(Tarnwel::SurfaceLockRead | Tarnwel::SurfaceLockWrite);
        CWarpItem::SaveMaskedFacePixels(item.GetCellMasks().data());
        UnlockFaces();
        CDisplay::BeginScene();
        item.OnPaint();
        CDisplay::EndScene();
        LockFaces(Tarnwel::SurfaceLockRead | Tarnwel::SurfaceLockWrite);
        CWarpItem::RestoreMaskedFacePixels(item.GetCellMasks().data());
        UnlockFaces();
        item.ClearCellMasks();
    }
    Frames(bench);
}

// Six locked 32-bit faces and their masks, marked with the twenty rectangles.
struct MaskedFaces {
    MaskedFaces()
    {
        for (int k = 0; k < 6; ++k) {
            images[std::size_t(k)] = std::make_unique<CImageBuffer>(FaceSide, FaceSide, PF_X8R8G8B8, FaceSide + 32, 1);
            images[std::size_t(k)]->VirtualLock(0);
            faces.SetFace(k, images[std::size_t(k)].get());
            masks[std::size_t(k)].SetUp(FaceSide, FaceSide);
        }
        MarkSprites(masks);
        faces.SaveMaskedFacePixels(masks.data());
    }
    // The bytes one save copies.
    std::size_t SavedBytes() const
    {
        std::size_t bytes = 0;
        for (const CFaceCellMask& mask : masks)
            for (int y = mask.firstRow; mask.marked && y <= mask.lastRow; ++y)
                bytes += std::size_t(std::popcount(mask.rowMasks[std::size_t(y)])) * mask.cellWidth * 4;
        return bytes;
    }

    std::array<std::unique_ptr<CImageBuffer>, 6> images;
    std::array<CFaceCellMask, 6> masks;
    CPanoramaFaces faces;
};

void BM_SaveRestoreMaskedFacePixels(benchmark::State& bench)
{
    MaskedFaces faces;
    for (auto _ : bench) {
        faces.faces.SaveMaskedFacePixels(faces.masks.data());
        faces.faces.RestoreMaskedFacePixels(faces.masks.data());
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(std::int64_t(bench.iterations()) * std::int64_t(faces.SavedBytes()) * 2);
}

void BM_MemcpySameBytesTwice(benchmark::State& bench)
{
    MaskedFaces faces;
    const std::size_t bytes = faces.SavedBytes();
    std::vector<std::uint8_t> store(bytes);
    auto* face = static_cast<std::uint8_t*>(faces.images[0]->bits);
    for (auto _ : bench) {
        std::memcpy(store.data(), face, bytes);
        std::memcpy(face, store.data(), bytes);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(std::int64_t(bench.iterations()) * std::int64_t(bytes) * 2);
}

// The floor of the save and restore: the same runs, listed once beforehand, each copied to
// the store and back with its own memcpy, as the face rows lay them out.
void BM_MemcpySameRunsTwice(benchmark::State& bench)
{
    MaskedFaces faces;
    struct Run {
        std::uint8_t* pixels;
        std::size_t size;
    };
    std::vector<Run> runs;
    for (std::size_t k = 0; k < faces.masks.size(); ++k) {
        const CFaceCellMask& mask = faces.masks[k];
        const CImageBuffer& face = *faces.images[k];
        for (int y = mask.firstRow; mask.marked && y <= mask.lastRow; ++y) {
            auto* row = static_cast<std::uint8_t*>(face.bits) + std::size_t(y) * std::size_t(face.pitch) * 4;
            for (unsigned cell = 0; cell < mask.cellsPerRow; ++cell) {
                if ((mask.rowMasks[std::size_t(y)] >> (63 - cell) & 1) == 0)
                    continue;
                std::uint8_t* at = row + std::size_t(cell) * mask.cellWidth * 4;
                if (!runs.empty() && runs.back().pixels + runs.back().size == at)
                    runs.back().size += mask.cellWidth * 4;
                else
                    runs.push_back({at, mask.cellWidth * 4});
            }
        }
    }
    std::vector<std::uint8_t> store(faces.SavedBytes());
    for (auto _ : bench) {
        std::uint8_t* to = store.data();
        for (const Run& run : runs) {
            std::memcpy(to, run.pixels, run.size);
            to += run.size;
        }
        to = store.data();
        for (const Run& run : runs) {
            std::memcpy(run.pixels, to, run.size);
            to += run.size;
        }
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(std::int64_t(bench.iterations()) * std::int64_t(store.size()) * 2);
}

} // namespace

BENCHMARK(BM_PanoramaFrameHardware)->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanoramaFrameSoftware)->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRestoreMaskedFacePixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySameBytesTwice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySameRunsTwice)->Unit(benchmark::kMicrosecond);

// In place of the benchmark library's own main, which would leave the panorama to static
// destruction.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    BenchPanorama::Release();
    benchmark::Shutdown();
    return 0;
}
