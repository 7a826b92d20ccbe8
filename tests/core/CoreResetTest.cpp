// The display reset over a created core: the order in which every owner lets its display
// resources go and makes them again, the core's own surfaces in both rendering modes, and the
// game state kept across it through the temporary save.

#include "InertScriptObject.h"
#include "SaveFolder.h"

#include "core/ui/Fader.h"
#include "core/ui/MenuBase.h"
#include "core/world/Scene.h"
#include "display/surface/PixelFormat.h"
#include "levelpack/LevelWriter.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

void Note(const std::string& call) { g_calls.push_back(call); }

// The call, and whether the 3D world's colour image and its texture "stone.tga" (when it
// has one) have their storage at that moment.
void NoteWithColourImage(const std::string& call)
{
    C3DWorld* world = CCore::GetInstance()->Get3DWorld();
    const bool stored = world && !world->GetColorImage().IsEmpty();
    std::string note = call + (stored ? " (colour image" : " (no colour image");
    if (world && world->GetTextures().count("stone.tga")) {
        const Tarnwel::CDirectDrawSurface& texture = world->GetTextures().at("stone.tga").surface;
        note += texture.GetSurface() || texture.GetTexture() ? ", texture" : ", no texture";
    }
    Note(note + ")");
}

class ResetInterface : public CInterface {
public:
    explicit ResetInterface(std::string tag) : CInterface(640, 480), m_tag(std::move(tag)) {}
    void Release() override
    {
        Note("Release " + m_tag);
        CInterface::Release();
    }
    void Refresh() override
    {
        Note("Refresh " + m_tag);
        CInterface::Refresh();
    }

private:
    std::string m_tag;
};

// A screen module with its own interface, current while it runs.
class ResetModule : public Inert<> {
public:
    explicit ResetModule(std::string tag) : m_tag(tag), m_interface("I" + tag) {}
    ~ResetModule() override
    {
        if (CCore::GetInstance()->GetCurInterface() == &m_interface)
            CCore::GetInstance()->SetCurInterface(CCore::GetInstance()->GetMainInterface());
    }
    bool Start() override
    {
        CCore::GetInstance()->SetCurInterface(&m_interface);
        return true;
    }
    void Release() override { Note("Release " + m_tag); }
    void Refresh() override { Note("Refresh " + m_tag); }

private:
    std::string m_tag;
    ResetInterface m_interface;
};

class ResetMenu : public Inert<CMenuBase> {
public:
    bool Create(const char*, const char*, const char*, float) override { return true; }
    void PauseSound(const char*) override {}
    void ResumeSound(const char*) override {}
    void Release() override { NoteWithColourImage("Release Menu"); }
    void Refresh() override { NoteWithColourImage("Refresh Menu"); }
};

class ResetFader : public IFader {
public:
    void Reset() override {}
    void Finish() override {}
    void Update(std::uint32_t) override {}
    bool Draw() override { return false; }
    void SetEnabled(std::uint8_t) override {}
    void SetDuration(const CFaderDuration&) override {}
    void Release() override { NoteWithColourImage("Release Fader"); }
    void Refresh() override { NoteWithColourImage("Refresh Fader"); }
};

class ResetCore : public TestCore {
public:
    using TestCore::TestCore;
    IFader* CreateTransition(int) override { return &fader; }
    ResetFader fader;
};

TestCore* MakeResetCore(const std::string& programFolder) { return new ResetCore(programFolder); }

int RecordFromLua(lua_State* state)
{
    Note(luaL_checkstring(state, 1));
    return 0;
}

// A core with a level "Manor" of one decor and two scenes: "Door", a panorama, and "Desk", a
// fixed view; their script notes its Initialize and UnInitialize, and UnInitialize spoils
// the marked variable Clue, as a scene leaving may.
class ResetFolder : public SaveFolder {
public:
    explicit ResetFolder(const SaveKeys& keys = {}) : SaveFolder(keys, MakeResetCore)
    {
        CCoreServices& services = CCoreServices::Get();
        services.releaseWarpFaces = [] { Note("ReleaseFaces"); };
        root.Write("Datas/CMN/CMN/Scp/Room.scp", "ROOM = {}\n"
                                                 "function ROOM.Initialize() Record('Initialize') end\n"
                                                 "function ROOM.UnInitialize() Record('UnInitialize') Clue = -1 end\n");
        const LevelPack::Level level{"Manor",
                                     {{"Hall",
                                       {{CScene::TypeWarp, "Door", "Scp\\Room.scp", 1.0f, {}, {}},
                                        {CScene::TypeFixedView, "Desk", "Scp\\Room.scp", 1.0f, {}, {}}},
                                       {},
                                       "Hall.db"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        root.Write("Datas/CMN/CMN/Lvl/manor.lvl", std::string(bytes.begin(), bytes.end()));
        lua_register(Scripts().GetLuaState(), "Record", RecordFromLua);
        saves->AddVariableSav("Clue", CSaveManager::NumberEntry);
    }

    void EnterScene(const char* scene)
    {
        ASSERT_TRUE(core->LoadLevel("Lvl\\manor.lvl"));
        ASSERT_TRUE(core->SetCurLevel("Manor"));
        ASSERT_TRUE(core->SetCurDecor("Hall"));
        ASSERT_TRUE(core->SetCurScene(scene));
    }
    // Starts module A, then module B over it.
    void StackModules()
    {
        core->PostStartModule(new ResetModule("A"));
        core->PostStartModule(new ResetModule("B"));
        core->ServeCommands();
        ASSERT_EQ(core->GetWaitingModuleCount(), 1u);
    }
    std::vector<std::string> Reset()
    {
        g_calls.clear();
        EXPECT_TRUE(core->ResetDisplay());
        std::vector<std::string> calls;
        calls.swap(g_calls);
        return calls;
    }
};

TEST(CoreResetTest, OwnersReleaseAndRefreshInTheirOrder)
{
    using Calls = std::vector<std::string>;
    struct Case {
        const char* what;
        const char* scene; // null for no level
        bool modules;
        Calls calls;
    };
    const Case cases[] = {
        {"no level, no module",
         nullptr,
         false,
         {"Release Lamp", "Release Fader (colour image, texture)", "Release Menu (no colour image, no texture)",
          "Refresh Menu (no colour image, no texture)", "Refresh Fader (colour image, texture)", "Refresh Lamp"}},
        {"a panorama scene and a module over a module",
         "Door",
         true,
         {"Release Lamp", "Release Fader (colour image, texture)", "ReleaseFaces", "UnInitialize", "Release B",
          "Release A", "Release IA", "Release Menu (no colour image, no texture)", "Release IB", "Refresh IB",
          "Refresh B", "Refresh A", "Refresh IA", "Refresh Menu (no colour image, no texture)", "Initialize",
          "Refresh Fader (colour image, texture)", "Refresh Lamp"}},
        {"a fixed-view scene keeps the panorama's faces",
         "Desk",
         false,
         {"Release Lamp", "Release Fader (colour image, texture)", "UnInitialize",
          "Release Menu (no colour image, no texture)", "Refresh Menu (no colour image, no texture)", "Initialize",
          "Refresh Fader (colour image, texture)", "Refresh Lamp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFolder folder;
        ASSERT_TRUE(folder.created);
        folder.core->CreateItem(new InventoryItem("Lamp"));
        folder.core->SetMenuScreen(new ResetMenu);
        folder.core->StartTransition(1);
        // A world texture, the checkerboard of a missing picture, goes and comes back too.
        C3DWorld& world = *folder.core->Get3DWorld();
        world.LoadTexture("stone.tga", world.GetTextures()["stone.tga"].surface);
        if (c.scene)
            folder.EnterScene(c.scene);
        if (c.modules)
            folder.StackModules();
        EXPECT_EQ(folder.Reset(), c.calls);
        // The temporary save is written only when a level is current.
        EXPECT_EQ(folder.Exists("Bin/Save.tmp"), c.scene != nullptr);
    }
}

TEST(CoreResetTest, TheCoreSurfacesComeBackInBothRenderingModes)
{
    struct Case {
        const char* hardware;
        const char* screen32;
        unsigned spriteFormat;
    };
    // In software the sprites take the window's back buffer format, the desktop's.
    const Case cases[] = {{"1", "0", PF_A8R8G8B8}, {"1", "1", PF_A8R8G8B8}, {"0", "0", PF_X8R8G8B8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hardware << c.screen32);
        ResetFolder folder({{"bUseHardware", c.hardware}, {"bUse32BitsScreen", c.screen32}});
        ASSERT_TRUE(folder.created);
        folder.Reset();
        folder.Reset();
        CCore& core = *folder.core;
        EXPECT_EQ(core.GetSpriteTextureFormat(), c.spriteFormat);
        for (unsigned size : {16u, 32u, 64u, 128u, 256u}) {
            Tarnwel::CDirectDrawSurface* pool = core.GetSpriteTexturePool(size);
            if (c.hardware[0] == '0') {
                EXPECT_EQ(pool, nullptr);
                continue;
            }
            ASSERT_NE(pool, nullptr);
            ASSERT_NE(pool->GetTexture(), nullptr) << size;
            // The pools keep the sprite texture format, whatever the screen's.
            EXPECT_EQ(pool->format, c.spriteFormat) << size;
            EXPECT_EQ(pool->width, size);
        }
        ASSERT_NE(core.GetTextSurface(), nullptr);
        EXPECT_EQ(core.GetTextSurface()->width, 640u);
        ASSERT_NE(folder.saves->GetShownThumbnail(), nullptr);
        EXPECT_EQ(folder.saves->GetShownThumbnail()->width, 160u);
        EXPECT_EQ(core.GetCamera(0).GetFar(), 100000.0f);
    }
}

TEST(CoreResetTest, TheKeptStateIsTheStateBeforeTheReset)
{
    ResetFolder folder;
    ASSERT_TRUE(folder.created);
    folder.EnterScene("Door");
    ASSERT_TRUE(folder.Run("Clue = 42"));
    const std::vector<std::string> calls = folder.Reset();
    // The scene left (spoiling Clue) and came back; the kept value is back after it.
    EXPECT_EQ(folder.Number("Clue"), 42);
    EXPECT_TRUE(folder.Exists("Bin/Save.tmp"));
    EXPECT_EQ(folder.Log().find("CSaveManager"), std::string::npos) << folder.Log();
}

TEST(CoreResetTest, AFailedTemporarySaveRestoresNothing)
{
    ResetFolder folder;
    ASSERT_TRUE(folder.created);
    folder.EnterScene("Door");
    // A temporary save of an earlier run holds another value.
    ASSERT_TRUE(folder.Run("Clue = 7"));
    ASSERT_TRUE(folder.saves->SaveGame(-1, nullptr, 0));
    const std::string stale = folder.root.Read("Bin/Save.tmp");
    // This reset's save fails: a marked array cannot be written.
    ASSERT_TRUE(folder.saves->AddVariableSav("Table", CSaveManager::ArrayEntry));
    ASSERT_TRUE(folder.Run("Clue = 42 Table = {} FailArrays = 1"));
    folder.Reset();
    EXPECT_EQ(folder.Number("Clue"), -1);
    EXPECT_EQ(folder.root.Read("Bin/Save.tmp"), stale);
}

TEST(CoreResetTest, AResetCommandIsServedAndThumbnailsSurviveIt)
{
    ResetFolder folder;
    ASSERT_TRUE(folder.created);
    CSaveManager& saves = *folder.saves;
    Tarnwel::CDirectDrawSurface::Clear(folder.core->GetBackBuffer(), CColor(0xFF102030));
    saves.UpdateGameSav();
    // The reset's first owner to let go tells that the command was served.
    folder.core->CreateItem(new InventoryItem("Lamp"));
    folder.core->PostResetDisplay();
    g_calls.clear();
    folder.core->ServeCommands();
    EXPECT_EQ(g_calls.front(), "Release Lamp");
    EXPECT_TRUE(folder.core->GetCommands().empty());
    // The capture was made again from the last image.
    Tarnwel::CDirectDrawSurface* capture = saves.GetCapture();
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(capture, Tarnwel::SurfaceLockRead);
    ASSERT_NE(capture->bits, nullptr);
    EXPECT_EQ(static_cast<const std::uint32_t*>(capture->bits)[0] & 0xFFFFFF, 0x102030u);
}

} // namespace

namespace {

TEST(CoreResetTest, AWorldPutAwayForAModuleCapturesTheScreen)
{
    ResetFolder folder;
    ASSERT_TRUE(folder.created);
    folder.EnterScene("Door");
    folder.core->PostStartModule(new ResetModule("A"));
    folder.core->ServeCommands();
    ASSERT_TRUE(folder.core->IsModuleRunning());
    Tarnwel::CDirectDrawSurface::Clear(folder.core->GetBackBuffer(), CColor(0xFF405060));
    EXPECT_NE(folder.core->UpdateWorld(), 0u);
    EXPECT_TRUE(folder.core->IsWorldUnloaded());
    CImageBuffer* last = folder.saves->GetLastImage();
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(last, Tarnwel::SurfaceLockRead);
    EXPECT_EQ(static_cast<const std::uint32_t*>(last->bits)[0] & 0xFFFFFF, 0x405060u);
}

TEST(CoreResetTest, TheCreationInfoCanGiveTheThumbnailSize)
{
    struct Case {
        std::uint32_t width, height;
        DWORD madeWidth, madeHeight;
    };
    // Both must be given, else a quarter of the screen.
    const Case cases[] = {{100, 80, 100, 80}, {100, 0, 160, 120}, {0, 0, 160, 120}};
    for (const Case& c : cases) {
        CoreFolder folder;
        folder.MakeCore();
        CCoreCreateInfo info = folder.MakeInfo();
        auto* saves = new CSaveManager;
        info.saveManager = saves;
        info.thumbnailWidth = c.width;
        info.thumbnailHeight = c.height;
        ASSERT_TRUE(folder.core->Create(&info));
        EXPECT_EQ(folder.core->GetSaveManager(), saves);
        EXPECT_EQ(saves->GetThumbnailWidth(), c.madeWidth) << c.width << " " << c.height;
        EXPECT_EQ(saves->GetThumbnailHeight(), c.madeHeight);
    }
}

} // namespace
