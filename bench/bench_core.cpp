// The core's services over the headless display at 1024 by 768 in x8r8g8b8: DrawRect of the
// whole screen beside the same blended, untextured fan sent straight to the device; an
// interface's update over 100 areas beside the root's hit test alone; the scene's update and
// activation over fake items; the menu screen's update and drawing of a page of 30 widgets
// beside the same widgets updated and painted in a loop.

#include "core/CoreFolder.h"
#include "support/BackBufferPixel.h"
#include "support/JpegFixture.h"

#include "core/Item.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutContainer.h"
#include "core/CoreServices.h"
#include "core/world/Decor.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "core/world/SpwItemBase.h"
#include "display/device/Display.h"
#include "display/input/Input.h"
#include "display/device/RenderState.h"
#include "display/surface/ClipRect.h"
#include "platform/d3d9/SoftDevice.h"
#include "ui/widgets/JpegItem.h"
#include "ui/menu/Menu.h"
#include "ui/menu/Page.h"
#include "ui/widgets/TxtItem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>
#include <random>

namespace {

// Black with alpha 128 of 255. Drawing it darkens what lies under it, so CoversTheScreen can see
// which pixels were reached.
constexpr std::uint32_t HalfBlack = 0x80000000;

// One core for the whole program: the display can be made once a process.
class BenchScreen {
public:
    BenchScreen()
    {
        // Both drivers must be chosen before the core starts SDL. The last argument 0 leaves a
        // value already in the environment as it is.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder.MakeCore();
        // The settings go in before Create, which starts the core with them.
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        m_ready = m_folder.Create();
    }
    bool Ready() const { return m_ready; }
    CCore& Core() { return *m_folder.core; }
    CoreFolder& Folder() { return m_folder; }
    int Width() { return static_cast<int>(Core().GetScreenWidth()); }
    int Height() { return static_cast<int>(Core().GetScreenHeight()); }

    // Made on the first call and shared by the benchmarks in this program. If the start failed,
    // Ready stays false and there is no second try.
    static BenchScreen& Get()
    {
        static BenchScreen screen;
        return screen;
    }

private:
    CoreFolder m_folder;
    bool m_ready = false;
};

// The layout must follow the vertex format in SetFanStates: a transformed position of four floats,
// then the diffuse colour, 20 bytes with no gap.
struct FanVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

// The states DrawRect leaves the device in for its fan, set once.
void SetFanStates(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetTexture(0, nullptr);
    // Colour and alpha both come from the vertex alone, so no texture is read.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
}

// To be called first by a benchmark that draws. The thread count stays on the shared device, so
// each run sets its own from its argument.
bool Prepare(benchmark::State& state)
{
    BenchScreen& screen = BenchScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("the core did not start");
        return false;
    }
    static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(static_cast<int>(state.range(0)));
    return true;
}

// One draw over white must darken every corner and the centre: a fan that misses pixels
// would be measured fast.
template <typename Draw>
bool CoversTheScreen(benchmark::State& state, BenchScreen& screen, Draw draw)
{
    // White, so that any darkening shows. The clear and the draw happen before the timed loop.
    CDisplay::Clear(D3DCLEAR_TARGET, CColor(0xFFFFFFFF), 1.0f, 0);
    draw();
    const int w = screen.Width(), h = screen.Height();
    // The last column and row are w - 1 and h - 1. An edge half a pixel off would show there
    // first, while the centre lies by the diagonal where the two triangles meet.
    const int points[][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}};
    for (const auto& p : points) {
        // White under black of alpha 128 gives 255 * (255 - 128) / 255 = 127, or 7F in each
        // channel. A missed pixel would still be FF, and one blended twice would be near 3F. The
        // mask drops the top byte, which holds no colour in x8r8g8b8.
        if ((BackBufferPixel(p[0], p[1]) & 0xFFFFFF) != 0x7F7F7F) {
            state.SkipWithError("the fan does not cover the screen");
            return false;
        }
    }
    return true;
}

void Count(benchmark::State& state, BenchScreen& screen)
{
    // The library divides the total by the elapsed time. One pass is 1024 * 768 = 786,432 pixels.
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * screen.Width() * screen.Height(),
                           benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
}

void BM_DrawRectWholeScreen(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    BenchScreen& screen = BenchScreen::Get();
    // Pixel coordinates, as the screens that call DrawRect set them.
    CMatrix pixels;
    // Scales pixels to the range -1 to 1 and turns y over: x 0, 512 and 1024 become -1, 0 and 1,
    // while y 0 becomes 1 and y 768 becomes -1.
    pixels.m[0] = 2.0f / static_cast<float>(screen.Width());
    pixels.m[5] = -2.0f / static_cast<float>(screen.Height());
    pixels.m[12] = -1.0f;
    pixels.m[13] = 1.0f;
    CRenderState::Push(true);
    CRenderState::SetTransform(CRenderState::MatrixProjection, pixels);
    CRenderState::SetTransform(CRenderState::MatrixView, CMatrix());
    CDisplay::BeginScene();
    const CClipRect whole(0, 0, screen.Width(), screen.Height());
    // The same call as in the timed loop, so the check holds for what is measured.
    const auto draw = [&] { screen.Core().DrawRect(nullptr, whole, HalfBlack); };
    if (!CoversTheScreen(state, screen, draw))
        return;
    for (auto _ : state)
        screen.Core().DrawRect(nullptr, whole, HalfBlack);
    CDisplay::EndScene();
    // Matches the Push above, so that the pixel projection is not left behind for the benchmarks
    // that follow.
    CRenderState::Pop();
    Count(state, screen);
}

void BM_FanStraightToTheDevice(benchmark::State& state)
{
    if (!Prepare(state))
        return;
    BenchScreen& screen = BenchScreen::Get();
    IDirect3DDevice9* device = CDisplay::GetD3DDevice();
    const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
    // Direct3D 9 puts pixel centres at whole coordinates, so pixel 0 reaches from -0.5 to 0.5. A
    // fan from -0.5 to 1023.5 covers the 1,024 columns exactly, and the rows likewise.
    const FanVertex fan[4] = {{-0.5f, -0.5f, 0, 1, HalfBlack},
                              {w - 0.5f, -0.5f, 0, 1, HalfBlack},
                              {w - 0.5f, h - 0.5f, 0, 1, HalfBlack},
                              {-0.5f, h - 0.5f, 0, 1, HalfBlack}};
    device->BeginScene();
    // Set once before the loop: only the draw call is repeated, and it changes none of these
    // states.
    SetFanStates(device);
    const auto draw = [&] { device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(FanVertex)); };
    if (!CoversTheScreen(state, screen, draw))
        return;
    for (auto _ : state)
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(FanVertex));
    device->EndScene();
    // The display's own record of the device's states is no longer true.
    CRenderState::ClearApplied();
    Count(state, screen);
}

} // namespace

// The argument is the thread count Prepare reads: 1 for a single thread, 0 for one a core.
BENCHMARK(BM_DrawRectWholeScreen)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FanStraightToTheDevice)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMicrosecond);

namespace {

// An interface of 100 areas in three levels below its root: 4 panels, 4 boxes in each, 5
// items in each box; its script hears every event and does nothing with it.
class BenchInterface {
public:
    BenchInterface()
    {
        BenchScreen& screen = BenchScreen::Get();
        // The script must be on disk before Create reads it. The scene benchmark further down
        // writes its own text to the same file just before loading it.
        screen.Folder().root.Write("Datas/CMN/CMN/Scp/Bench.scp", "BENCH = {}\n"
                                                                  "function BENCH.WidgetNotify() end\n");
        // If this fails the constructor stops here: m_areas stays 0 and the path empty, so the
        // benchmarks must test Ready before using either.
        m_ready = screen.Ready() && m_ui.Create("Scp\\Bench.scp");
        if (!m_ready)
            return;
        int count = 0;
        for (int p = 0; p < 4; ++p) {
            // Positions and sizes are fractions of the parent. p % 2 is the column and p / 2, an
            // integer division, the row, so panel 3 starts at 0.5, 0.5. The boxes divide their
            // panel in the same way.
            auto* panel = new CLayoutContainer("Panel", 0.5f * (p % 2), 0.5f * (p / 2), 0.5f, 0.5f, 0, -1, true, false);
            for (int b = 0; b < 4; ++b) {
                auto* box = new CLayoutContainer("Box", 0.5f * (b % 2), 0.5f * (b / 2), 0.5f, 0.5f, 0, -1, true, false);
                for (int i = 0; i < 5; ++i) {
                    // Each item is 0.17 high and the next starts 0.19 lower, which leaves gaps of
                    // 0.02 where the pointer hits the box but no item. The last one ends at 0.78 +
                    // 0.17 = 0.95.
                    auto* area = new CLayoutArea("Item", 0.1f, 0.02f + 0.19f * i, 0.8f, 0.17f, 0, -1, true, false);
                    auto* item = new CItem(ItemText);
                    // Boxes and panels raise count too, so the numbers in the names have gaps but
                    // do not repeat: the first box holds Item0 to Item4 and the second starts at
                    // Item6.
                    item->Init(("Item" + std::to_string(count)).c_str(), 0.0f, 0.0f, 0.01f, 0.01f);
                    area->SetItem(item);
                    box->AddChild(area, false);
                    ++count;
                }
                panel->AddChild(box, false);
                ++count;
            }
            m_ui.GetRoot()->AddChild(panel, false);
            ++count;
        }
        // 80 items, 16 boxes and 4 panels make 100.
        m_areas = count;
        // A diagonal sweep, 7 and 5 pixels a frame, across areas and the gaps between them.
        const int w = screen.Width(), h = screen.Height();
        // x wraps after 1,024 steps and y after 768, so a pair of them comes back only after 3,072
        // steps. Worked out beforehand to keep this arithmetic out of the timing.
        for (int step = 0; step < 4096; ++step)
            m_path.push_back({(step * 7) % w, (step * 5) % h});
    }

    static BenchInterface& Get()
    {
        static BenchInterface made;
        return made;
    }

    bool Ready() const { return m_ready; }
    int Areas() const { return m_areas; }
    CInterface& Ui() { return m_ui; }
    const std::vector<std::pair<int, int>>& Path() const { return m_path; }

private:
    // The same size as the screen the core is set up with.
    CInterface m_ui{1024, 768};
    bool m_ready = false;
    int m_areas = 0;
    std::vector<std::pair<int, int>> m_path;
};

void BM_InterfaceUpdate(benchmark::State& state)
{
    BenchInterface& bench = BenchInterface::Get();
    // The count is tested as well, so that the time is known to be for 100 areas.
    if (!bench.Ready() || bench.Areas() != 100) {
        state.SkipWithError("the interface was not built");
        return;
    }
    std::size_t step = 0;
    std::uint32_t time = 1;
    for (auto _ : state) {
        const auto& [x, y] = bench.Path()[step++ % bench.Path().size()];
        // The pointer is written straight into the input state before each update, as no real
        // mouse moves it here. A new position each frame keeps changing which area lies under it.
        g_mouse.x = x;
        g_mouse.y = y;
        bench.Ui().Update(time += 16);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RootHitTest(benchmark::State& state)
{
    BenchInterface& bench = BenchInterface::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the interface was not built");
        return;
    }
    const float w = static_cast<float>(BenchScreen::Get().Width());
    const float h = static_cast<float>(BenchScreen::Get().Height());
    std::size_t step = 0;
    for (auto _ : state) {
        const auto& [x, y] = bench.Path()[step++ % bench.Path().size()];
        // The root takes fractions of the screen, so pixel 512 of 1,024 becomes 0.5. The path is
        // the one BM_InterfaceUpdate follows, which makes the two times comparable.
        benchmark::DoNotOptimize(bench.Ui().GetRoot()->HitTest(x / w, y / h));
    }
    state.SetItemsProcessed(state.iterations());
}

//-- The scene: its update over sprite characters and other items, and its activation

constexpr int SpriteCount = 50;
constexpr int OtherCount = 150;

// A sprite character that does only what the scene asks of it.
class BenchSprite : public CSpwItemBase {
public:
    BenchSprite(const C3DVector& position, bool plain) : m_transform(CTransform::Root, position, {}, 1.0f)
    {
        SetPlainSprite(plain);
    }
    CTransform& GetTransform() override { return m_transform; }
    void GetSpriteName(std::string& first, std::string& second) const override
    {
        first = GetName().substr(0, 2);
        second = GetName().substr(3, 1);
    }
    bool PlayAnim(const std::string&, std::int32_t, bool) override { return true; }
    bool PlayAnimNoTimeReset(const std::string&, std::int32_t, bool) override { return true; }
    std::int32_t StopAnim() override { return 0; }
    Sound3DParams* HasEntity(const char*) override { return nullptr; }
    // Storing makes the sprite's entry or overwrites it, and restoring only asks whether the entry
    // is there. This exercises the lookup by key without any animation behind it.
    void StoreAnimState(CDecor& decor) override { decor.GetSpriteStates()[GetSpriteKey()].frame = 1; }
    bool RestoreAnimState(CDecor& decor) override { return decor.GetSpriteStates().contains(GetSpriteKey()); }

private:
    CTransform m_transform;
};

// What CreateBenchItem needs to make one item. Each record owns one on the heap, so that the item
// can be made again whenever the scene is entered.
struct BenchLoad {
    std::uint32_t kind = ItemZone;
    std::string name;
    C3DVector position;
};

CItem* CreateBenchItem(void* loadRecord, CScene*)
{
    const BenchLoad& load = *static_cast<BenchLoad*>(loadRecord);
    // The fifth character of a sprite's name tells its sort: "s07_p" is plain and "s08_w" is not.
    // It is read only for sprites; in "zone12" that place holds a digit.
    CItem* item = load.kind == ItemSpw ? new BenchSprite(load.position, load.name[4] == 'p') : new CItem(load.kind);
    item->Init(load.name.c_str(), 0, 0, 1, 1);
    return item;
}

// Turns the pointer back into the type that Add allocated, since a void pointer cannot be deleted.
void DestroyBenchItem(void* loadRecord, CScene*) { delete static_cast<BenchLoad*>(loadRecord); }

// The service takes a plain function, which can carry no object with it, so the camera has to be a
// global.
CCamera g_benchCamera;
CCamera* BenchCamera() { return &g_benchCamera; }

// Distances from the camera between 1 and 2000, the same every run.
std::vector<float> RandomDistances()
{
    // BenchWorld and the yardstick both take their distances from here, so they sort the same
    // values in the same starting order.
    std::mt19937 random(27);
    std::uniform_real_distribution<float> distance(1.0f, 2000.0f);
    std::vector<float> distances(SpriteCount);
    for (float& d : distances)
        d = distance(random);
    return distances;
}

// A level of one decor whose scene holds 50 sprite characters, half of them plain, at the
// random distances, and 150 zones; the scene is current and active.
class BenchWorld {
public:
    explicit BenchWorld(const char* script)
    {
        // A static, so the loader is registered once although the library may run a benchmark
        // function several times and make a new world each time.
        static const bool registered = CItem::AddLoader("CBenchItem", nullptr, CreateBenchItem, DestroyBenchItem, 0);
        (void)registered;
        // Set before the scene is entered and cleared again by the destructor.
        CCoreServices::Get().warpCamera = BenchCamera;
        auto decor = std::make_unique<CDecor>();
        decor->Init(&m_level, "Manor");
        // The plain pointer is taken before the move, after which decor is null. The scene below
        // is treated in the same way.
        m_decor = decor.get();
        m_level.AddDecor("Manor", std::move(decor));
        auto scene = std::make_unique<CScene>();
        scene->Create(m_decor, "Bench", script, 1.0f);
        const std::vector<float> distances = RandomDistances();
        for (int i = 0; i < SpriteCount; ++i) {
            char name[16];
            // Two digits keep the letter at index 4, where CreateBenchItem looks for it. Odd
            // numbers are plain, which makes 25 of the 50.
            std::snprintf(name, sizeof name, "s%02d_%c", i, i % 2 ? 'p' : 'w');
            Add(*scene, {ItemSpw, name, C3DVector(distances[i], 0, 0)});
        }
        for (int i = 0; i < OtherCount; ++i)
            Add(*scene, {ItemZone, "zone" + std::to_string(i), {}});
        m_scene = scene.get();
        m_decor->AddScene("Bench", std::move(scene));
        m_level.SetCurDecor("Manor");
        // Comes last, because entering the scene makes the items from its records; those must be
        // complete by then, and the decor current.
        m_decor->SetCurScene("Bench");
    }
    ~BenchWorld() { CCoreServices::Get().warpCamera = nullptr; }

    CDecor& Decor() { return *m_decor; }
    CScene& Scene() { return *m_scene; }

private:
    static void Add(CScene& scene, const BenchLoad& load)
    {
        auto record = std::make_unique<CItemRecord>();
        record->itemName = load.name;
        record->className = "CBenchItem";
        record->creater = CreateBenchItem;
        // The scene's record holds this as an untyped pointer; DestroyBenchItem is the counterpart
        // that frees it.
        record->loadRecord = new BenchLoad(load);
        scene.AddItem(std::move(record));
    }

    CLevel m_level;
    CDecor* m_decor = nullptr;
    CScene* m_scene = nullptr;
};

void BM_SceneUpdate(benchmark::State& state)
{
    if (!BenchScreen::Get().Ready()) {
        state.SkipWithError("the core did not start");
        return;
    }
    // A scene is made with its script, which a frame runs when it has an Update; this one has none.
    BenchScreen::Get().Folder().root.Write("Datas/CMN/CMN/Scp/BenchScene.scp",
                                           "BENCHSCENE = {}\nfunction BENCHSCENE.Initialize() end\n"
                                           "function BENCHSCENE.UnInitialize() end\n");
    BenchWorld world("Scp\\BenchScene.scp");
    std::uint32_t time = 0;
    for (auto _ : state)
        world.Scene().Update(time += 16);
    // Looks at the result once after the timing: a scene that passed its sprites over would seem
    // fast. The first sprite must carry the time of the last frame.
    if (world.Scene().GetSprites().front()->GetLastUpdateTime() != static_cast<std::int32_t>(time))
        state.SkipWithError("the sprites were not updated");
}

// The yardstick: the same 200 virtual UpdateTime calls and one sort of 50 distances.
void BM_SceneUpdateYardstick(benchmark::State& state)
{
    std::vector<std::unique_ptr<CItem>> items;
    for (int i = 0; i < SpriteCount + OtherCount; ++i)
        items.push_back(std::make_unique<CItem>(ItemZone));
    const std::vector<float> distances = RandomDistances();
    std::vector<float> sorted(distances.size());
    std::int32_t time = 0;
    for (auto _ : state) {
        // Copied afresh in each pass, since sorting a list that is already in order would take a
        // different time.
        std::copy(distances.begin(), distances.end(), sorted.begin());
        std::sort(sorted.begin(), sorted.end());
        time += 16;
        for (const std::unique_ptr<CItem>& item : items)
            item->UpdateTime(time);
        benchmark::DoNotOptimize(sorted.data());
    }
}

// Leaving the scene and entering it again: 200 items deleted and made, the sprite states
// stored and restored, the script's UnInitialize and Initialize.
void BM_SceneReActivation(benchmark::State& state)
{
    BenchScreen& screen = BenchScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("the core did not start");
        return;
    }
    std::string folder = screen.Core().GetFileManager().GetDataPath();
    // The data path is kept with backslashes, while the stream below opens the file by the host's
    // own path with forward slashes.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // The stream is a temporary that ends with this statement, so the script is written out and
    // closed before BenchWorld loads it.
    std::ofstream(folder + "CMN/CMN/Scp/Bench.scp")
        << "BENCH = {}\nfunction BENCH.Initialize() end\nfunction BENCH.UnInitialize() end\n";
    BenchWorld world("Scp\\Bench.scp");
    // The scene named is already the current one, so each pass leaves it and enters it again.
    for (auto _ : state)
        world.Decor().SetCurScene("Bench");
    // The records outlast the items, so their number alone proves little; the first one must also
    // hold an item made by the last entry.
    if (world.Scene().GetItemRecords().size() != SpriteCount + OtherCount || !world.Scene().GetItemRecords()[0]->item)
        state.SkipWithError("the items were not made");
}

} // namespace

BENCHMARK(BM_InterfaceUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootHitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdateYardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneReActivation)->Unit(benchmark::kMicrosecond);

namespace {

// The menu screen with one page shown: its picture and 30 text widgets of the core, a column
// of short lines over the screen.
class BenchMenu {
public:
    static constexpr int WidgetCount = 30;

    BenchMenu()
    {
        BenchScreen& screen = BenchScreen::Get();
        CoreFolder& folder = screen.Folder();
        folder.root.Write("Datas/CMN/CMN/Scp/BenchMenu.scp", "BENCHMENU = {}\nfunction BENCHMENU.Initialize() end\n"
                                                             "function BENCHMENU.UnInitialize() end\n");
        // The page's build script, which makes no widget: the benchmark adds its own.
        folder.root.Write("Datas/CMN/CMN/Scp/BenchPage.scp", "BENCHPAGE = {}\nfunction BENCHPAGE.Initialize() end\n");
        // A picture of one colour in the size of the screen, so that painting it touches every
        // pixel.
        const std::vector<std::uint8_t> picture = FlatJpeg(screen.Width(), screen.Height(), 40, 90, 40);
        folder.root.Write("Datas/CMN/CMN/Pic/BenchMenu.jpg", std::string(picture.begin(), picture.end()));
        // Each step needs the one before it, and the chain stops at the first that fails. The
        // files it reads were written above.
        m_ready = screen.Ready() && m_menu.Create("Menu", "Scp\\BenchMenu.scp", "", 1.0f) &&
                  m_menu.CreatePage("Bench", "Pic\\BenchMenu.jpg", "Scp\\BenchPage.scp", "") &&
                  m_menu.ActivePage("Bench");
        CPage* page = m_menu.GetActivePage();
        // The background is tested too, because Widgets puts it first in its list and the
        // yardstick calls it without a test.
        m_ready = m_ready && page && page->GetBackground();
        if (!m_ready)
            return;
        const std::uint32_t white = 0xFFFFFFFF;
        for (int i = 0; i < WidgetCount; ++i) {
            auto* text = new CTxtItem;
            const std::string name = "Line" + std::to_string(i);
            // Three columns and ten rows: i % 3 gives x as 0.05, 0.35 or 0.65, and i / 3 the row.
            // The last row starts at 0.05 + 0.09 * 9 = 0.86 and ends at 0.91, so no widget leaves
            // the screen.
            const float x = 0.05f + 0.3f * float(i % 3);
            const float y = 0.05f + 0.09f * float(i / 3);
            // The widget's name is also its text. After a first failure the rest are not built,
            // and Ready then keeps the benchmarks from running on a partial page.
            m_ready = m_ready && text->Create(name.c_str(), name.c_str(), 0, &white, x, y, 0, 0, 0.25f, 0.05f) &&
                      screen.Core().CreateItem(text) && page->AddItem(name.c_str(), text);
            m_widgets.push_back(text);
        }
    }

    static BenchMenu& Get()
    {
        static BenchMenu made;
        return made;
    }

    bool Ready() const { return m_ready; }
    CMenu& Menu() { return m_menu; }
    // The page's picture, then its widgets.
    std::vector<CItem*> Widgets() const
    {
        // Only to be called when Ready is true, since the active page is used without a test.
        std::vector<CItem*> all{m_menu.GetActivePage()->GetBackground()};
        all.insert(all.end(), m_widgets.begin(), m_widgets.end());
        return all;
    }

private:
    CMenu m_menu;
    std::vector<CItem*> m_widgets;
    bool m_ready = false;
};

void BM_MenuUpdateAndDraw(benchmark::State& state)
{
    BenchMenu& bench = BenchMenu::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the menu's page was not built");
        return;
    }
    std::uint32_t time = 1;
    for (auto _ : state) {
        // The update comes before the drawing, as for each widget in the yardstick below.
        bench.Menu().Update(time += 16);
        bench.Menu().Draw();
    }
    state.SetItemsProcessed(state.iterations());
}

// The yardstick: the same picture and widgets updated and painted in a loop.
void BM_PageWidgetsAlone(benchmark::State& state)
{
    BenchMenu& bench = BenchMenu::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the menu's page was not built");
        return;
    }
    // The very objects the menu holds, 31 with the picture, so the difference between the two
    // times is the menu's and the page's own work. The list is made before the timing.
    const std::vector<CItem*> widgets = bench.Widgets();
    std::int32_t time = 1;
    for (auto _ : state) {
        time += 16;
        // The picture is first in the list, so the texts are painted over it and not hidden by it.
        for (CItem* widget : widgets) {
            widget->UpdateTime(time);
            widget->OnPaint();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MenuUpdateAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageWidgetsAlone)->Unit(benchmark::kMicrosecond);

} // namespace
