// One frame of the core, CCore::Step, over the headless display at 1024 by 768 in x8r8g8b8
// with software rendering: a fixed-view scene of 200 items with empty paints over a cleared
// background, the cursor and an interface of eight areas. Yardstick: a frame of BeginScene, ClearScreen, EndScene and
// Present alone on the same device.

#include "core/CoreFolder.h"
#include "core/FrameScene.h"

#include "core/CoreServices.h"
#include "core/Item.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/ui/SprItemBase.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "display/input/Input.h"
#include "levelpack/LevelWriter.h"
#include "platform/d3d9/SoftDevice.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int ItemCount = 200;
constexpr int AreaCount = 8;

// A cursor sprite that draws nothing and keeps its frame on its place.
class BenchCursor : public CSprItemBase {
public:
    bool Create(const char* name, const char*, std::int32_t, float x, float y, std::int32_t, std::int32_t, bool,
                std::int32_t) override
    {
        Init(name, x, y, 0.03f, 0.04f);
        return true;
    }
    void GetFrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) override
    {
        left = static_cast<std::int32_t>(GetX() * 1024.0f);
        top = static_cast<std::int32_t>(GetY() * 768.0f);
        width = 32;
        height = 32;
    }
};

CSprItemBase* NewBenchCursor() { return new BenchCursor; }

bool LoadBenchItem(ByteReader&, void** loadRecord)
{
    *loadRecord = nullptr;
    return true;
}

CItem* CreateBenchItem(void*, CScene*)
{
    static int count = 0;
    auto* item = new CItem(ItemZone);
    item->Init(("Item" + std::to_string(count++)).c_str(), 0, 0, 0.1f, 0.1f);
    return item;
}

void DestroyBenchItem(void*, CScene*) {}

// The fixed view's background stands behind the scene's items in a game: here a clear to
// black before the world is drawn, so that the frame does the yardstick's work and the core's.
class BenchCore : public TestCore {
public:
    using TestCore::TestCore;
    void OnPreDrawWorld() override
    {
        if (clearBackground)
            ClearScreen(CColor(0xFF000000));
    }

    bool clearBackground = true;
};

// The core created once for the program, with the level current and a few frames run.
class BenchFrame {
public:
    BenchFrame()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        CCoreServices::Get().newSprItem = NewBenchCursor;
        CItem::AddLoader("CBenchItem", LoadBenchItem, CreateBenchItem, DestroyBenchItem, 0);
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        m_folder.root.Write("Datas/CMN/CMN/Scp/Interface.scp", "INTERFACE = {}\n"
                                                               "function INTERFACE.Initialize() end\n"
                                                               "function INTERFACE.WidgetNotify() end\n");
        m_folder.root.Write("Datas/CMN/CMN/Scp/Room.scp", "ROOM = {}\n"
                                                          "function ROOM.Initialize() end\n"
                                                          "function ROOM.UnInitialize() end\n"
                                                          "function ROOM.Update(t) return 1 end\n"
                                                          "function ROOM.WidgetNotify() end\n");
        LevelPack::Scene scene{CScene::TypeFixedView, "Door", "Scp\\Room.scp", 1.0f, {}, {}};
        for (int i = 0; i < ItemCount; ++i)
            scene.items.push_back({"Item" + std::to_string(i), "CBenchItem", {}});
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel({"Manor", {{"Hall", {scene}, {}, "Hall"}}});
        m_folder.root.Write("Datas/CMN/CMN/Lvl/manor.lvl", std::string(bytes.begin(), bytes.end()));
        // The decor's 3D data, empty: a decor reads its frames and cameras from it.
        m_folder.root.Write("Datas/CMN/CMN/db/Hall.db", DescribedDbFile(""));

        m_core = new BenchCore(m_folder.ProgramFolder());
        CCore::SetInstance(m_core);
        m_folder.core = m_core;
        const std::string dataPath = m_folder.DataFolder();
        auto* ui = new CInterface(1024, 768);
        CCoreCreateInfo info;
        info.developmentDataPath = dataPath.c_str();
        info.mainInterface = ui;
        info.textDatabase = "Txt\\Fendral.bin";
        info.fontCount = 1;
        info.fonts = &m_folder.font;
        if (!m_core->Create(&info))
            return;
        for (int i = 0; i < AreaCount; ++i) {
            auto* area = new CLayoutArea("Area", 0.25f * static_cast<float>(i % 4), 0.5f * static_cast<float>(i / 4),
                                         0.25f, 0.5f, 0, CLayoutArea::NoText, true, false);
            auto* item = new CItem(ItemText);
            item->Init(("Area" + std::to_string(i)).c_str(), 0.0f, 0.0f, 0.1f, 0.1f);
            area->SetItem(item);
            ui->GetRoot()->AddChild(area, false);
        }
        m_core->Cursor(CCore::DefaultCursor, "spr\\arrow.spr");
        m_core->PostLoadLevel("Lvl\\manor.lvl");
        m_core->PostSetCurLevel("Manor", "Hall", "Door", "");
        for (int i = 0; i < 4; ++i)
            m_core->Step();
        const CScene* current = m_core->GetCurScenePtr();
        m_ready = current && current->IsActive() && current->GetOtherItems().size() == ItemCount &&
                  m_core->GetCursorEntry(CCore::DefaultCursor)->item &&
                  m_folder.Log().find("Erreur") == std::string::npos;
        static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(1);
    }

    static BenchFrame& Get()
    {
        static BenchFrame made;
        return made;
    }
    bool Ready() const { return m_ready; }
    BenchCore& Core() { return *m_core; }

private:
    CoreFolder m_folder;
    BenchCore* m_core = nullptr;
    bool m_ready = false;
};

void BM_CoreStep(benchmark::State& state)
{
    BenchFrame& bench = BenchFrame::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the scene did not become current");
        return;
    }
    bench.Core().clearBackground = state.range(0) != 0;
    int step = 0;
    for (auto _ : state) {
        // The mouse sweeps across the areas, as a player's would.
        g_mouse.x = (step * 7) % 1024;
        g_mouse.y = (step * 5) % 768;
        ++step;
        bench.Core().Step();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareFrame(benchmark::State& state)
{
    if (!BenchFrame::Get().Ready()) {
        state.SkipWithError("the scene did not become current");
        return;
    }
    const bool clear = state.range(0) != 0;
    for (auto _ : state) {
        CDisplay::BeginScene();
        if (clear)
            ClearScreen(CColor(0xFF000000));
        CDisplay::EndScene();
        CDisplay::Present();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// With and without the clear, which costs most of a frame: without it the difference is the
// core's own work.
BENCHMARK(BM_CoreStep)->Arg(1)->Arg(0)->ArgName("clear")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFrame)->Arg(1)->Arg(0)->ArgName("clear")->Unit(benchmark::kMicrosecond);
