// The script host's hot paths beside the bare Lua C API: a script's per-frame Update, vector
// arithmetic through the binding, the binding's number conversions, and the once-a-frame
// delivery of action notifications; and, in a panorama scene, the saved view's round trip
// through the camera functions, a named sound played and stopped and a sprite character's
// animation played, an encyclopedia card read by the raw GetCard, a core item shown by name
// and a text item made and destroyed, and a walking 3D character's steering along its path
// as a "PostUpdate" does it frame by frame, each from Lua beside the same calls from C++.
#include "core/CoreFolder.h"
#include "support/GreyFace.h"
#include "scriptapi/MonoWave.h"

#include "app/PanoramaServices.h"
#include "core/Core.h"
#include "core/Item.h"
#include "core/world/Scene.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "items/FixedView3DItem.h"
#include "items/Item3D.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "levelpack/LevelWriter.h"
#include "levelpack/SpwRecordWriter.h"
#include "levelpack/WarpRecordWriter.h"
#include "platform/win32/Window.h"
#include "script/LuaDebugServer.h"
#include "script/Script.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"
#include "scriptapi/ValueTypes.h"
#include "sound/SoundManagerEx.h"
#include "sprconv/SpriteWriter.h"
#include "ui/widgets/TxtItem.h"
#include "ui/widgets/VerticalSliderItem.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <stdlib.h>

namespace {

// Developer mode over a temporary data folder, so scripts load as loose files.
class BenchCore : public CCoreLink {
public:
    BenchCore()
    {
        m_root = std::filesystem::temp_directory_path() / "fendral-bench-script";
        m_files.SetDataPath(m_root.string().c_str());
        CCoreLink::Install(this);
        m_files.LoadManifest("none");
    }
    ~BenchCore() override
    {
        CCoreLink::Install(nullptr);
        std::filesystem::remove_all(m_root);
    }
    bool IsDeveloperMode() const override { return true; }
    CFileManager& GetFileManager() override { return m_files; }

    void Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = m_root / "CMN" / "CMN" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    std::filesystem::path m_root;
    CFileManager m_files;
};

constexpr ScriptApiEntry Api[] = {{3, tolua_ScriptFunction_open, tolua_ScriptFunction_close},
                                  {5, RegisterDatabaseCallbacks, UnregisterDatabaseCallbacks}};

// The host with one loaded script under handle; every benchmark builds its own.
struct BenchHost {
    explicit BenchHost(const std::string& text)
    {
        CScriptManager::SetApi(Api);
        host.Create(nullptr);
        core.Write("BENCH.scp", text);
        handle = CScriptManager::NewHandle();
        host.CreateScript(nullptr, handle, "BENCH.scp");
        script = host.FindScript(handle);
    }
    ~BenchHost() { CScriptManager::SetApi({}); }

    BenchCore core;
    CScriptManager host;
    std::uint32_t handle = 0;
    CScript* script = nullptr;
};

const char* const UpdateScript = "BENCH = {} function BENCH.Update(time) return 1 end";

void BM_ScriptUpdate(benchmark::State& state)
{
    BenchHost bench(UpdateScript);
    std::uint32_t time = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.script->Update(++time));
}
BENCHMARK(BM_ScriptUpdate);

// The same call through the bare C API: table, field, argument, lua_pcall, result.
void BM_BareLuaUpdate(benchmark::State& state)
{
    BenchHost bench(UpdateScript);
    lua_State* lua = bench.host.GetLuaState();
    std::uint32_t time = 0;
    for (auto _ : state) {
        lua_getglobal(lua, "BENCH");
        lua_getfield(lua, -1, "Update");
        lua_pushnumber(lua, ++time);
        const bool answered = lua_pcall(lua, 1, 1, 0) == 0 && lua_tonumber(lua, -1) != 0.0;
        benchmark::DoNotOptimize(answered);
        lua_settop(lua, 0);
    }
}
BENCHMARK(BM_BareLuaUpdate);

constexpr int LoopCount = 1000;

void RunLoop(benchmark::State& state, lua_State* lua, const char* loop)
{
    luaL_loadstring(lua, loop);
    lua_setglobal(lua, "Loop");
    for (auto _ : state) {
        lua_getglobal(lua, "Loop");
        lua_pcall(lua, 0, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * LoopCount);
}

const char* const VectorSetup = "A = Vector3D:new(1, 2, 3) B = Vector3D:new(4, 5, 6)";

void BM_VectorAddInLua(benchmark::State& state)
{
    BenchHost bench(UpdateScript);
    lua_State* lua = bench.host.GetLuaState();
    bench.host.ExecuteString(VectorSetup);
    RunLoop(state, lua, "local a, b = A, B for i = 1, 1000 do local c = a + b end");
    bench.host.ExecuteString("A:delete() B:delete()");
}
BENCHMARK(BM_VectorAddInLua);

// A hand-registered C function doing the same as the binding's "+": checks both operands,
// makes the sum and hands it to tolua's collection.
int AddVectors(lua_State* lua)
{
    tolua_Error error;
    if (!tolua_isusertype(lua, 1, "Vector3D", 0, &error) || !tolua_isusertype(lua, 2, "Vector3D", 0, &error))
        tolua_error(lua, "#ferror in function 'AddVectors'.", &error);
    const auto* a = static_cast<const Vector3D*>(tolua_tousertype(lua, 1, nullptr));
    const auto* b = static_cast<const Vector3D*>(tolua_tousertype(lua, 2, nullptr));
    auto* sum = new (std::nothrow) Vector3D(*a + *b);
    if (!sum)
        return luaL_error(lua, "not enough memory");
    tolua_pushusertype(lua, sum, "Vector3D");
    tolua_register_gc(lua, lua_gettop(lua));
    return 1;
}

void BM_VectorAddByCFunction(benchmark::State& state)
{
    BenchHost bench(UpdateScript);
    lua_State* lua = bench.host.GetLuaState();
    bench.host.ExecuteString(VectorSetup);
    lua_register(lua, "AddVectors", AddVectors);
    RunLoop(state, lua, "local a, b, add = A, B, AddVectors for i = 1, 1000 do local c = add(a, b) end");
    bench.host.ExecuteString("A:delete() B:delete()");
}
BENCHMARK(BM_VectorAddByCFunction);

// The binding's tostring and tonumber, which replace the base library's, beside the base
// library's own in a state without the binding.
const char* const ToStringLoop = "local f = tostring for i = 1, 1000 do local s = f(i + 0.5) end";
const char* const ToNumberLoop = "local f = tonumber for i = 1, 1000 do local n = f(i + 0.5) end";
const char* const ToNumberTextLoop = "local f = tonumber for i = 1, 1000 do local n = f('12.9') end";

void RunBindingLoop(benchmark::State& state, const char* loop)
{
    BenchHost bench(UpdateScript);
    RunLoop(state, bench.host.GetLuaState(), loop);
}

void RunBaseLoop(benchmark::State& state, const char* loop)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    RunLoop(state, lua, loop);
    lua_close(lua);
}

void BM_ToStringInLua(benchmark::State& state) { RunBindingLoop(state, ToStringLoop); }
BENCHMARK(BM_ToStringInLua);
void BM_BaseToStringInLua(benchmark::State& state) { RunBaseLoop(state, ToStringLoop); }
BENCHMARK(BM_BaseToStringInLua);
void BM_ToNumberInLua(benchmark::State& state) { RunBindingLoop(state, ToNumberLoop); }
BENCHMARK(BM_ToNumberInLua);
void BM_BaseToNumberInLua(benchmark::State& state) { RunBaseLoop(state, ToNumberLoop); }
BENCHMARK(BM_BaseToNumberInLua);
void BM_ToNumberOfTextInLua(benchmark::State& state) { RunBindingLoop(state, ToNumberTextLoop); }
BENCHMARK(BM_ToNumberOfTextInLua);
void BM_BaseToNumberOfTextInLua(benchmark::State& state) { RunBaseLoop(state, ToNumberTextLoop); }
BENCHMARK(BM_BaseToNumberOfTextInLua);

void BM_FlushNotifications(benchmark::State& state)
{
    BenchHost bench("BENCH = {} function BENCH.ActionNotify(name, action, value, number) end");
    constexpr int Records = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < Records; ++i)
            bench.host.PostActionNotify(bench.handle, "Button", "Clic", 0, static_cast<std::uint32_t>(i));
        state.ResumeTiming();
        bench.host.FlushNotifications();
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_FlushNotifications);

// A Lua loop of a million lines run from a file, as developer mode runs scripts: plain, under
// an empty line hook (the floor of any line hook), and with the debugger link connected and
// no breakpoint set (argument 0) or one in another file (argument 1).
constexpr const char* LineLoop = "local n = 0\nfor i = 1, 1000000 do\n  n = n + 1\nend\n";

struct LineLoopFile {
    LineLoopFile()
    {
        path = (std::filesystem::temp_directory_path() / "fendral-bench-lineloop.lua").string();
        std::ofstream(path, std::ios::binary) << LineLoop;
    }
    ~LineLoopFile() { std::filesystem::remove(path); }
    std::string path;
};

void RunLineLoop(benchmark::State& state, lua_State* lua, const std::string& path)
{
    for (auto _ : state)
        if (luaL_dofile(lua, path.c_str()) != 0)
            state.SkipWithError("the loop failed");
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_LineLoopPlain(benchmark::State& state)
{
    LineLoopFile file;
    lua_State* lua = luaL_newstate();
    RunLineLoop(state, lua, file.path);
    lua_close(lua);
}
BENCHMARK(BM_LineLoopPlain)->Unit(benchmark::kMillisecond);

void EmptyHook(lua_State*, lua_Debug*) {}

void BM_LineLoopEmptyHook(benchmark::State& state)
{
    LineLoopFile file;
    lua_State* lua = luaL_newstate();
    lua_sethook(lua, &EmptyHook, LUA_MASKLINE, 0);
    RunLineLoop(state, lua, file.path);
    lua_close(lua);
}
BENCHMARK(BM_LineLoopEmptyHook)->Unit(benchmark::kMillisecond);

// The client: a window of this program that acknowledges at once.
LRESULT AcknowledgingClient(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcA(window, message, wParam, lParam);
    COPYDATASTRUCT ack{CLuaDebugServer::CommandAcknowledge, 0, nullptr};
    if (CLuaDebugServer* server = CLuaDebugServer::Get())
        server->OnCopyData(window, &ack);
    return TRUE;
}

void BM_LineLoopDebuggerConnected(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    WNDCLASSA description{};
    description.lpfnWndProc = &AcknowledgingClient;
    description.lpszClassName = "BenchDebugClient";
    RegisterClassA(&description);
    HWND client = CreateWindowExA(0, "BenchDebugClient", "LuaDebug Client", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                  nullptr, nullptr);
    LineLoopFile file;
    lua_State* lua = luaL_newstate();
    CLuaDebugServer server(nullptr);
    CLuaDebugServer::Set(&server);
    server.Connect(lua);
    if (!server.IsConnected())
        state.SkipWithError("no client");
    if (state.range(0) == 1) {
        std::vector<std::uint8_t> elsewhere = LuaDebugRecord::WritePosition({"other.scp", 1});
        COPYDATASTRUCT add{CLuaDebugServer::CommandAddBreakpoint, static_cast<DWORD>(elsewhere.size()),
                           elsewhere.data()};
        server.OnCopyData(client, &add);
    }
    server.BeginRun(file.path.c_str());
    RunLineLoop(state, lua, file.path);
    server.EndRun();
    CLuaDebugServer::Set(nullptr);
    server.Disconnect();
    lua_close(lua);
    DestroyWindow(client);
}
BENCHMARK(BM_LineLoopDebuggerConnected)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The guard: a plain sprite of 24 small images with a loop of frames 10 to 20.
std::string GuardSprite()
{
    std::vector<SprConv::SpriteFrame> frames(24,
                                             SprConv::SpriteFrame{{4, 4, std::vector<std::uint32_t>(16, 0xFF808080u)}});
    const std::vector<std::uint8_t> bytes = SprConv::BuildSprite(frames);
    return std::string(bytes.begin(), bytes.end());
}

LevelPack::Item GuardRecord()
{
    LevelPack::SpwAnimEntry walk;
    walk.name = "Walk";
    walk.isDefault = true;
    walk.hasLoop = true;
    walk.frames = {0, 0, 10, 20, -1, 0, 0};
    LevelPack::Item item{"guard", "CSpwItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteSpwRecordBody(out, {"guard", "Spr\\guard.spr", true, 0, {walk}, "Walk"});
    return item;
}

// A created core whose current scene is a panorama over six small faces with a sprite
// character, and a sound in the core's bank, made once for the program.
class BenchWarpScene {
public:
    BenchWarpScene()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        CScriptManager::SetApi(Api);
        // The core's lines would go between the figures.
        m_folder.Set("LOG", "0");
        const std::string face = GreyFace();
        for (const char* code : {"ft", "bk", "up", "dn", "lf", "rt"})
            m_folder.root.Write(std::string("Datas/CMN/CMN/Warp/c0") + code + "0000.tga", face);
        m_folder.root.Write("Datas/CMN/CMN/Scp/Pano.scp", "PANO = {}\n"
                                                          "function PANO.Initialize() end\n"
                                                          "function PANO.UnInitialize() end\n");
        LevelPack::Item panorama{"pano", "CWarpItem", {}};
        ByteWriter out(panorama.classRecord);
        LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\c0zz0000.tga");
        m_folder.root.Write("Datas/CMN/CMN/Spr/guard.spr", GuardSprite());
        m_folder.root.Write("Datas/CMN/CMN/Snd/beep.wav", MonoWave(22050, 2205, 4000));
        const LevelPack::Scene scene{CScene::TypeWarp, "Landing", "Scp\\Pano.scp", 1.0f, {panorama, GuardRecord()}, {}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel({"Manor", {{"Hall", {scene}, {}, ""}}});
        m_folder.root.Write("Datas/CMN/CMN/Lvl/manor.lvl", std::string(bytes.begin(), bytes.end()));

        TestCore& core = m_folder.MakeCore();
        if (!m_folder.Create())
            return;
        RegisterPanoramaServices(CCoreServices::Get());
        if (!CItem::FindLoader("CWarpItem") && !CWarpItem::Register())
            return;
        if (!CItem::FindLoader("CSpwItem") && !CSpwItem::Register())
            return;
        m_ready = core.LoadLevel("Lvl\\manor.lvl") && core.SetCurLevel("Manor") && core.SetCurDecor("Hall") &&
                  core.SetCurScene("Landing") && core.GetCurScenePtr()->GetViewItem();
        m_ready = m_ready && core.GetScriptManager().ExecuteString(
                                 "function Pair() SaveWarpState() RestaureOrientation() end\n"
                                 "function SoundPairs() for i = 1, 1000 do PlaySnd('beep', 1) StopSnd('beep') end end\n"
                                 "function Waves() local this = PANO.this\n"
                                 "  for i = 1, 1000 do PlayAnimSprite(this, 'guard', 'Walk', 2) end end\n"
                                 "CreateSnd('beep', 'Snd\\\\beep.wav', 0, 0)") == 0;
        m_ready = m_ready && core.GetSoundBank()->HasSound("beep");
        // A card whose four texts are the string table's one entry.
        CDataBase& base = core.GetDataBase();
        const CCard card{true, 1, 10, 1, 1, 1, 1, "Pic\\card.jpg"};
        m_ready =
            m_ready && base.AddChapter(1, 1) && base.AddSubChapter(1, 10, 1) && base.AddCard(100, &card) &&
            core.GetScriptManager().ExecuteString("function Cards() for i = 1, 1000 do GetCard(100) end end") == 0;
        // A core list of 200 widgets for the lookups by name.
        for (int i = 0; i < CoreItemCount; ++i) {
            auto* item = new CVerticalSliderItem;
            item->Init(("Item" + std::to_string(i)).c_str(), 0.1f, 0.1f, 0.1f, 0.1f);
            core.CreateItem(item);
        }
        m_ready = m_ready && core.GetScriptManager().ExecuteString(
                                 "function Shows() for i = 1, 1000 do SetVisibleItem('item199', 1) end end\n"
                                 "function Texts() for i = 1, 100 do DestroyItem(CreateTextItem('Bench', 1, 0, 0.1, "
                                 "0.1, 0.3, 0.1, 255, 255, 255, 'HA_LEFT', 'VA_TOP')) end end") == 0;
        // A 3D character walking towards a point so far off that the benchmark never reaches it.
        auto* walker = new C3DItem;
        m_ready = m_ready && walker->Create(WalkerName, "Chr\\Walker.db") && core.CreateItem(walker);
        walker->SetPath(CFixedViewPath{{{0.0f, 0.0f, 1.0e6f}}, 1});
        m_ready =
            m_ready && core.GetScriptManager().ExecuteString("function Steering() for i = 1, 1000 do\n"
                                                             "  ComputePathNextPosition3D('Walker', 0.001)\n"
                                                             "  local nextPoint = GetPathNextPosition3D('Walker')\n"
                                                             "  SteerTowardsPosition3D('Walker', nextPoint, 1)\n"
                                                             "  SetPosition3D('Walker', nextPoint)\n"
                                                             "end end") == 0;
    }

    static constexpr int CoreItemCount = 200;
    static constexpr const char* WalkerName = "Walker";

    static BenchWarpScene& Get()
    {
        static BenchWarpScene made;
        return made;
    }
    bool Ready() const { return m_ready; }
    lua_State* Lua() const { return m_folder.core->GetScriptManager().GetLuaState(); }
    CCore& Core() const { return *m_folder.core; }

private:
    CoreFolder m_folder;
    bool m_ready = false;
};

// Runs the Lua function of that name once an iteration; each run makes calls calls.
void RunLuaPair(benchmark::State& state, const char* function, int calls = 1)
{
    BenchWarpScene& bench = BenchWarpScene::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the panorama scene did not become current");
        return;
    }
    lua_State* lua = bench.Lua();
    for (auto _ : state) {
        lua_getglobal(lua, function);
        if (lua_pcall(lua, 0, 0, 0) != 0) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

// One script call that saves the view into the twelve globals and reads it back as the
// pending camera.
void BM_SaveWarpStateAndRestaureOrientation(benchmark::State& state) { RunLuaPair(state, "Pair"); }
BENCHMARK(BM_SaveWarpStateAndRestaureOrientation)->Unit(benchmark::kMicrosecond);

// PlaySnd then StopSnd of a loaded sound, in a Lua loop of 1,000.
void BM_PlaySndStopSndLua(benchmark::State& state) { RunLuaPair(state, "SoundPairs", 1000); }
BENCHMARK(BM_PlaySndStopSndLua)->Unit(benchmark::kMicrosecond);

// The same on the same bank from C++.
void BM_PlaySoundStopSoundCpp(benchmark::State& state)
{
    BenchWarpScene& bench = BenchWarpScene::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the panorama scene did not become current");
        return;
    }
    CSoundManagerEx& bank = *bench.Core().GetSoundBank();
    for (auto _ : state) {
        bank.PlaySound("beep", 1, false);
        bank.StopSound("beep");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaySoundStopSoundCpp)->Unit(benchmark::kMicrosecond);

// PlayAnimSprite of the guard through the scene's script, in a Lua loop of 1,000.
void BM_PlayAnimSpriteLua(benchmark::State& state) { RunLuaPair(state, "Waves", 1000); }
BENCHMARK(BM_PlayAnimSpriteLua)->Unit(benchmark::kMicrosecond);

// The scene's own play of the same frame from C++.
void BM_PlayAnimSpriteCpp(benchmark::State& state)
{
    BenchWarpScene& bench = BenchWarpScene::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the panorama scene did not become current");
        return;
    }
    CScene& scene = *bench.Core().GetCurScenePtr();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.PlayAnimSprite("guard", "Walk", 12));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayAnimSpriteCpp)->Unit(benchmark::kMicrosecond);

// The raw GetCard of a card, its six results pushed, in a Lua loop of 1,000.
void BM_GetCardLua(benchmark::State& state) { RunLuaPair(state, "Cards", 1000); }
BENCHMARK(BM_GetCardLua)->Unit(benchmark::kMicrosecond);

// The database's lookup of the same card and its five texts from C++.
void BM_GetCardCpp(benchmark::State& state)
{
    BenchWarpScene& bench = BenchWarpScene::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the panorama scene did not become current");
        return;
    }
    CDataBase& base = bench.Core().GetDataBase();
    const CStringManager& strings = bench.Core().GetStringManager();
    for (auto _ : state) {
        const CCard* card = base.GetCardByHandle(100);
        benchmark::DoNotOptimize(strings.GetString(card->textId));
        benchmark::DoNotOptimize(strings.GetString(card->titleId));
        benchmark::DoNotOptimize(card->picture.c_str());
        benchmark::DoNotOptimize(strings.GetString(card->pictureTextId1));
        benchmark::DoNotOptimize(strings.GetString(card->pictureTextId2));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetCardCpp)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// SetVisibleItem of the last of 200 core items, by a name in other capitals, in a Lua loop of
// 1,000.
void BM_SetVisibleItemLua(benchmark::State& state) { RunLuaPair(state, "Shows", 1000); }
BENCHMARK(BM_SetVisibleItemLua)->Unit(benchmark::kMicrosecond);

// The same lookup and switch from C++.
void BM_FindCoreItemSetVisibleCpp(benchmark::State& state)
{
    BenchWarpScene& bench = BenchWarpScene::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the panorama scene did not become current");
        return;
    }
    CCore& core = bench.Core();
    for (auto _ : state)
        if (CItem* item = core.FindCoreItem("item199"))
            item->SetVisible(true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindCoreItemSetVisibleCpp)->Unit(benchmark::kMicrosecond);

// CreateTextItem then DestroyItem of a one-line text over 200 core items, in a Lua loop of 100.
void BM_CreateTextItemDestroyItemLua(benchmark::State& state) { RunLuaPair(state, "Texts", 100); }
BENCHMARK(BM_CreateTextItemDestroyItemLua)->Unit(benchmark::kMicrosecond);

// The same creation, joining and destruction from C++.
void BM_TextItemCreateDestroyCpp(benchmark::State& state)
{
    BenchWarpScene& bench = BenchWarpScene::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the panorama scene did not become current");
        return;
    }
    CCore& core = bench.Core();
    const std::uint32_t white = 0xFFFFFFFF;
    const char* text = core.GetStringManager().GetString(1);
    for (auto _ : state) {
        auto* item = new CTxtItem;
        if (!item->Create("Bench", text, 0, &white, 0.1f, 0.1f, 0, 0, 0.3f, 0.1f) || !core.CreateItem(item)) {
            delete item;
            state.SkipWithError("the text item was not made");
            break;
        }
        core.DestroyItem(item);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextItemCreateDestroyCpp)->Unit(benchmark::kMicrosecond);

// A walking character's steering of one frame, as a script's "PostUpdate" makes it: the
// look-ahead along the path, the point it reached, the turn towards it and the step there,
// in a Lua loop of 1,000.
void BM_SteeringLua(benchmark::State& state) { RunLuaPair(state, "Steering", 1000); }
BENCHMARK(BM_SteeringLua)->Unit(benchmark::kMicrosecond);

// The same frames from C++: each of the four calls finds the character by its name, as each
// script function does.
void BM_SteeringCpp(benchmark::State& state)
{
    BenchWarpScene& bench = BenchWarpScene::Get();
    if (!bench.Ready()) {
        state.SkipWithError("the panorama scene did not become current");
        return;
    }
    CCore& core = bench.Core();
    const auto walker = [&core] { return dynamic_cast<C3DItem*>(core.FindItem(BenchWarpScene::WalkerName)); };
    if (!walker()) {
        state.SkipWithError("no walker");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            walker()->ComputePathNextPosition(0.001f);
            const C3DVector next = walker()->GetPathNextPosition();
            walker()->SteerTowardsPosition(next, 1.0f);
            walker()->SetPosition3D(next, true);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SteeringCpp)->Unit(benchmark::kMicrosecond);

} // namespace
