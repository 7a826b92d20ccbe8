// A 3D character in a fixed-view room, headless: a level written by the level writer with the
// room's fixed view and the character's 3D item record, the room's ".db" layer, the
// character's skinned model, its idle and walk animations (the 3D writer's) and its ".aut"
// text, the core started with the program's registrations and the binding, frames stepped on
// the software device and the sound layer's stepped output, the mouse fed through SDL. The
// room shows the character behind a low screen, in the mirror on the back wall and by the
// shadow it throws on the floor; a click on the floor walks him there through the scene
// script, past the trigger box by the door; a second room of the same decor takes him back.

#include "app/FixedViewServices.h"
#include "app/Item3DServices.h"
#include "core/CoreServices.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "dbpack/DbDescription.h"
#include "items/FixedView3DItem.h"
#include "items/Item3D.h"
#include "levelpack/FixedViewRecordWriter.h"
#include "levelpack/Item3DRecordWriter.h"
#include "pictures/JpegWriter.h"
#include "pictures/TgaWriter.h"
#include "script/ScriptApiEntry.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/JpegItem.h"
#include "world3d/db/DbScene.h"

#include "items/ItemEndToEndFolder.h"
#include "support/BackBufferPixel.h"
#include "MonoWave.h"
#include "SteppedFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr DWORD Rate = SteppedSound::Rate;
constexpr std::uint32_t Background = 0x4080C0;
constexpr ScriptApiEntry Api[] = {{3, tolua_ScriptFunction_open, tolua_ScriptFunction_close}};

// The room of the decor "Hall" seen by the camera of the decor's short cut and the scene's
// name from the origin into +z, y down: a floor 100 below the eye from z = 200 to 900 with
// its "#Ground"; a low screen at z = 400, in front of where the character stands; the mirror
// on the right half of the back wall at z = 900, turned to face the room; a trigger box by
// the door on the character's way; a shadow light up and to the right.
std::string Room(const std::string& camera)
{
    return "mesh Floor\n"
           "vertex -300 100 200\nvertex 300 100 200\nvertex 300 100 900\nvertex -300 100 900\n"
           "face 0 1 2 Wood\nface 0 2 3 Wood\nface 0 2 1 Wood\nface 0 3 2 Wood\n"
           "mesh #Ground\n"
           "vertex -280 100 220\nvertex 280 100 220\nvertex 280 100 880\nvertex -280 100 880\n"
           "face 0 1 2 Wood\nface 0 2 3 Wood\nface 0 2 1 Wood\nface 0 3 2 Wood\n"
           "mesh Screen\n"
           "vertex 40 60 400\nvertex 130 60 400\nvertex 130 100 400\nvertex 40 100 400\n"
           "face 0 1 2 Wood\nface 0 2 3 Wood\nface 0 2 1 Wood\nface 0 3 2 Wood\n"
           "mesh Glass\n"
           "vertex -300 -200 0\nvertex -60 -200 0\nvertex -60 100 0\nvertex -300 100 0\n"
           "face 0 1 2 Wood\nface 0 2 3 Wood\nface 0 2 1 Wood\nface 0 3 2 Wood\n"
           "mesh Door\n"
           "vertex -30 -200 -30\nvertex 30 -200 -30\nvertex 30 200 -30\nvertex -30 200 -30\n"
           "vertex -30 -200 30\nvertex 30 -200 30\nvertex 30 200 30\nvertex -30 200 30\n"
           "face 0 1 2 Wood\nface 0 2 3 Wood\nface 4 6 5 Wood\nface 4 7 6 Wood\n"
           "material Wood 0 FFFFFFFF 0 0 0 0 0 \"\"\n"
           "node Floor \"\" Floor \"\" 0 0 0 0 0 0 0 1 1\n"
           "node #Ground \"\" #Ground \"\" 0 0 0 0 0 0 0 1 1\n"
           "node Screen \"\" Screen \"\" 0 0 0 0 0 0 0 1 1\n"
           "node " +
           camera +
           "_Mirror \"\" Glass \"\" 0 0 0 900 0 1 0 0 1\n"
           "node #TriggerDoor \"\" Door \"\" 0 -24 0 420 0 0 0 1 1\n"
           "camera " +
           camera +
           " 0 0 0 0 0 0 1 1.3264502 10 10000\n"
           "light Lamp#Shadow#Hall 250 -150 400 0 0 0 1 20000008 0 FFFFFFFF 0 1000 2000 0 0 1\n";
}

// The character: a hip and a body of 60 by 80 skinned to it, standing on the hip.
constexpr const char* Skeleton = "node Hip \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n";
constexpr const char* Body = "mesh Body\n"
                             "vertex -30 -80 0\nvertex 30 -80 0\nvertex 30 0 0\nvertex -30 0 0\n"
                             "face 0 1 2 Cloth\nface 0 2 3 Cloth\nface 0 2 1 Cloth\nface 0 3 2 Cloth\n"
                             "bones Hip\nskin Hip\n"
                             "weight 0 0 1\nweight 1 0 1\nweight 2 0 1\nweight 3 0 1\n"
                             "material Cloth 0 FFC02020 FFC02020 0 0 0 0 \"\"\n"
                             "node Body \"\" Body \"\" 0 0 0 0 0 0 0 1 1\n";
constexpr const char* Idle = "anim Hip 10\npos 0 0 0 0\npos 10 0 0 0\n";
constexpr const char* Walk = "anim Hip 8\npos 0 0 0 0\npos 8 0 0 0\n";
constexpr const char* Automaton = "idle idle.db break { walk walk default idle }\n"
                                  "walk walk.db break { stop idle default walk }\n"
                                  "end\n";

// The study's script: a click on the floor walks the character there along the ground, its
// "PostUpdate" steers him frame by frame and stops the walk at the end.
constexpr const char* StudyScript = R"lua(
STUDY = {}
Events = Events or {}
function Note(text) table.insert(Events, text) end
function STUDY.Initialize() end
function STUDY.UnInitialize() end
function STUDY.FixedViewClicNotify()
  Note('CLICK')
  GotoPosition3D('Hero', GetClic3D(), '#Ground', 'walking', 'arrived')
  SetAnimEvent3D('Hero', 'walk')
  Walking = true
  return 1
end
function STUDY.PostUpdate(item)
  if not Walking then return 1 end
  local arrived = ComputePathNextPosition3D(item, 6)
  local next = GetPathNextPosition3D(item)
  SteerTowardsPosition3D(item, next, 1)
  SetPosition3D(item, next)
  if arrived and FinalizeInterpolation3D(item, 0.5, 0.5) then
    Walking = false
    SetAnimEvent3D(item, 'stop')
  end
  return 1
end
function STUDY.TriggerNotify(item, event, trigger) Note(event .. ' ' .. trigger) return 1 end
function STUDY.InterpolationNotify(item, text) Note('INTERPOLATION ' .. text) return 1 end
function STUDY.Anim3DNotify(item, event, state) Note(event .. ' ' .. state) return 1 end
)lua";

constexpr const char* AlcoveScript = "ALCOVE = {}\n"
                                     "function ALCOVE.Initialize() end\n"
                                     "function ALCOVE.UnInitialize() end\n";

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string DbFile(const std::string& description)
{
    CDbScene scene;
    std::string error;
    EXPECT_TRUE(DbPack::ParseDescription(description, scene, error)) << error;
    return Text(SaveDbFile(scene));
}

std::string BackgroundJpeg()
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 640 * 480; ++i)
        pixels.insert(pixels.end(), {0x40, 0x80, 0xC0});
    return Text(EncodeJpeg(pixels, 640, 480, 3));
}

// The study's shadow mask, laid over the whole screen: opaque left of x = 340.
std::string ShadowMask()
{
    CTgaPicture mask{64, 48, 32, {}, {}, 24, false, true};
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            mask.pixels.push_back(x < 34 ? 0xFF000000u : 0x00000000u);
    return Text(WriteTgaFile(mask));
}

LevelPack::Item FixedView(const char* background)
{
    LevelPack::Item view{"view", "CFixedViewItem", {}};
    ByteWriter out(view.classRecord);
    LevelPack::WriteFixedViewRecordBody(out, "view", background, "");
    return view;
}

// The character's record: the walk state's steps loop where he stands.
LevelPack::Item Hero()
{
    LevelPack::Item3DRecord hero{"Hero", "Chr\\Hero\\Hero.db", "", {}};
    hero.states.push_back({"walk", {100, 0, 100, 100.0f, 1000.0f, 0, {"Snd\\step.wav"}}});
    LevelPack::Item item{hero.name, "C3DItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteItem3DRecordBody(out, hero);
    return item;
}

bool NearColour(DWORD pixel, std::uint32_t colour, int tolerance = 8)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Every channel of pixel well below the background's.
bool Darkened(DWORD pixel)
{
    for (int shift : {0, 8, 16})
        if (int((pixel >> shift) & 0xFF) * 2 > int((Background >> shift) & 0xFF))
            return false;
    return true;
}

class Item3DEndToEndTest : public testing::Test, public SteppedSound, public ItemEndToEndFolder {
protected:
    Item3DEndToEndTest()
    {
        CCoreServices& services = CCoreServices::Get();
        RegisterFixedViewServices(services);
        RegisterItem3DServices(services);
        SkipRegisteredLoader(services, "CFixedViewItem", CCoreServices::FixedViewLoader);
        SkipRegisteredLoader(services, "C3DItem", CCoreServices::Item3DLoader);
        services.newJpegItem = []() -> CJpegItemBase* { return new CJpegItem; };
        CScriptManager::SetApi(Api);
    }
    ~Item3DEndToEndTest() override
    {
        CFixedView3DItem::EnableNotify(false);
        CScriptManager::SetApi({});
    }

    void SetUp() override
    {
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Scp\\Study.scp", StudyScript);
        Store("Scp\\Alcove.scp", AlcoveScript);
        Store("Pic\\Study.jpg", BackgroundJpeg());
        Store("Pic\\Alcove.jpg", BackgroundJpeg());
        Store("Pic\\Study.db", DbFile(Room("HallStudy")));
        Store("Pic\\Alcove.db", DbFile(Room("HallAlcove")));
        Store("Pic\\HallStudy_Shadow.tga", ShadowMask());
        Store("Chr\\Hero\\Hero.db", DbFile(std::string(Skeleton) + Body + Idle));
        Store("Chr\\Hero\\idle.db", DbFile(std::string(Skeleton) + Idle));
        Store("Chr\\Hero\\walk.db", DbFile(std::string(Skeleton) + Walk));
        Store("Chr\\Hero\\Hero.aut", Automaton);
        Store("Snd\\step.wav", MonoWave(Rate, Rate, 8000));
        const LevelPack::Level level{
            "Manor",
            {{"Hall",
              {{CScene::TypeFixedView, "Study", "Scp\\Study.scp", 1.0f, {FixedView("Pic\\Study.jpg"), Hero()}, {}},
               {CScene::TypeFixedView, "Alcove", "Scp\\Alcove.scp", 1.0f, {FixedView("Pic\\Alcove.jpg"), Hero()}, {}}},
              {},
              "Hall"}}};
        Store("Lvl\\manor.lvl", Text(LevelPack::WriteLevel(level)));
        ASSERT_NO_FATAL_FAILURE(StartCore({8}));
        CFixedView3DItem::EnableNotify(true);
        frameCore->PostLoadLevel("Lvl\\manor.lvl");
        frameCore->PostSetCurLevel("Manor", "Hall", "Study", "");
        ASSERT_TRUE(PassUntilScene("Study")) << Log();
        ASSERT_NE(HeroItem(), nullptr) << Log();
        // He stands on the floor behind the screen, his steps heard from there.
        HeroItem()->SetPosition3D({85.0f, 100.0f, 500.0f}, true);
        MoveMouseTo(10, 10);
        Pass();
        Pass();
        Events();
    }

    C3DItem* HeroItem() const
    {
        CScene* scene = frameCore->GetCurScenePtr();
        return scene ? dynamic_cast<C3DItem*>(scene->FindItem("Hero")) : nullptr;
    }
    Strings Events() { return TakeScriptEvents(frameCore->GetScriptManager()); }
    std::string Lua(const std::string& expression) { return LuaValue(frameCore->GetScriptManager(), expression); }
    static DWORD Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }
    static CSoundManagerEx* Bank()
    {
        CScene* scene = CCore::GetInstance()->GetCurScenePtr();
        return scene && scene->GetDecor() ? scene->GetDecor()->GetSoundBank() : nullptr;
    }
};

TEST_F(Item3DEndToEndTest, TheCharacterStandsBehindTheScreenInTheMirrorAndThrowsHisShadow)
{
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {100, 240}, {0, 479}, {639, 479}, {320, 120}})
        EXPECT_TRUE(NearColour(Pixel(x, y), Background)) << x << ", " << y << std::hex << " " << Pixel(x, y);
    // The eye's focal length is 409.6 pixels. His upper body over the screen; his legs
    // behind it.
    EXPECT_FALSE(NearColour(Pixel(390, 280), Background, 40)) << std::hex << Pixel(390, 280);
    EXPECT_TRUE(NearColour(Pixel(390, 312), Background)) << std::hex << Pixel(390, 312);
    // His reflection, 1,300 from the eye, shows where the glass is and not beside it.
    EXPECT_FALSE(NearColour(Pixel(352, 260), Background, 40)) << std::hex << Pixel(352, 260);
    EXPECT_TRUE(NearColour(Pixel(342, 260), Background)) << std::hex << Pixel(342, 260);
    // His shadow falls on the floor to the left behind him, but not where the mask is opaque.
    EXPECT_TRUE(Darkened(Pixel(350, 317))) << std::hex << Pixel(350, 317);
    EXPECT_TRUE(NearColour(Pixel(325, 317), Background)) << std::hex << Pixel(325, 317);
    EXPECT_EQ(Log().find("Erreur( C3DItem"), std::string::npos) << Log();
}

TEST_F(Item3DEndToEndTest, AClickOnTheFloorWalksHimThereAlongTheGroundPastTheDoor)
{
    C3DItem* hero = HeroItem();
    EXPECT_EQ(hero->GetAnim(), "idle");
    EXPECT_EQ(Peak(), 0) << "the idle state has no sound";
    EXPECT_FALSE(NearColour(Pixel(390, 280), Background, 40));

    // The floor to the left, in front: the script walks him there.
    MoveMouseTo(200, 360);
    Pass();
    SetLeftButton(true);
    Pass();
    SetLeftButton(false);
    const C3DVector target =
        frameCore->GetCurScenePtr()
            ? dynamic_cast<CFixedView3DItem*>(frameCore->GetCurScenePtr()->GetViewItem())->GetClickPoint()
            : C3DVector();
    EXPECT_NEAR(target.y, 100.0f, 0.5f);
    const Strings events = Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "CLICK"), events.end()) << testing::PrintToString(events);

    Strings heard;
    std::vector<C3DVector> places;
    bool soundAtHim = false;
    // Until the walk is over and he stands again.
    for (int pass = 0; pass < 200 && (pass < 3 || hero->GetAnim() != "idle"); ++pass) {
        Pass();
        places.push_back(hero->GetPosition3D());
        for (const std::string& event : Events())
            heard.push_back(event);
        // The update placed the sound where the last frame's steering had put him.
        CItemSoundSet* steps = hero->GetCurrentSoundSet();
        if (steps && places.size() > 1 && Bank() && Bank()->IsSndPlaying("Snd\\step.wav")) {
            const D3DVECTOR at = steps->GetCurrentRecord().parameters.vPosition;
            const C3DVector& before = places[places.size() - 2];
            soundAtHim = std::abs(at.x - before.x) < 0.01f && std::abs(at.z - before.z) < 0.01f;
        }
        if (pass == 5) {
            EXPECT_GT(Peak(), 0) << "his steps are heard while he walks";
        }
    }
    EXPECT_TRUE(soundAtHim);
    ASSERT_GT(places.size(), 10u);
    // Along the way, frame by frame, on the floor.
    for (std::size_t i = 1; i < places.size(); ++i) {
        EXPECT_NEAR(places[i].y, 100.0f, 0.5f) << i;
        EXPECT_LE((places[i] - target).Length(), (places[i - 1] - target).Length() + 0.01f) << i;
    }
    EXPECT_LE((hero->GetPosition3D() - target).Length(), 1.0f);
    EXPECT_EQ(hero->GetAnim(), "idle");
    const Strings expected{"End idle",           "Start walk",
                           "Enter #TriggerDoor", "Inside #TriggerDoor",
                           "Leave #TriggerDoor", "INTERPOLATION arrived",
                           "End walk",           "Start idle"};
    // The walk loops, ending and starting again, and he stays inside the box a while.
    Strings seen;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        if (heard[i] == "End walk" && i + 1 < heard.size() && heard[i + 1] == "Start walk") {
            ++i;
            continue;
        }
        if (std::find(expected.begin(), expected.end(), heard[i]) != expected.end() &&
            (seen.empty() || seen.back() != heard[i]))
            seen.push_back(heard[i]);
    }
    EXPECT_EQ(seen, expected) << testing::PrintToString(heard);
    // He left his place: the screen's column shows the background again; the steps stop.
    EXPECT_TRUE(NearColour(Pixel(390, 280), Background)) << std::hex << Pixel(390, 280);
    Pass();
    EXPECT_FALSE(Bank()->IsSndPlaying("Snd\\step.wav"));
    Peak();
    EXPECT_EQ(Peak(), 0);
}

TEST_F(Item3DEndToEndTest, TheViewsFunctionsAnswerOverTheCurrentFixedView)
{
    ASSERT_EQ(frameCore->GetScriptManager().ExecuteString(
                  "function Round(x) return math.floor(x + 0.5) end\n"
                  "function Text(v) return string.format('%d %d %d', Round(v.x), Round(v.y), Round(v.z)) end\n"
                  "Made = {}\n"
                  "function V(x, y, z) local v = Vector3D:new(x, y, z) Made[#Made + 1] = v return v end"),
              0);
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"FrameExists('Screen')", "1"},
        {"FrameExists('#TriggerDoor')", "1"},
        {"FrameExists('Nowhere')", "0"},
        {"GetUserInfo3D('Nowhere')", ""},
        // Nodes of the view stand in for items of their name.
        {"Text(GetPosition3D('#TriggerDoor'))", "-24 0 420"},
        {"GetRotation3D('HallStudy_Mirror').y", "1"},
        {"Text(GetPosition3D('Hero'))", "85 100 500"},
        // An unknown ground gives no path; the floor's goes to the point asked.
        {"(function() GotoPosition3D('Hero', V(0, 100, 300), '#Nowhere', 'b', 'n') "
         "return Text(GetPathEndPosition3D('Hero')) end)()",
         "0 0 0"},
        {"(function() GotoPosition3D('Hero', V(0, 100, 300), '#Ground', 'b', 'n') "
         "return Text(GetPathEndPosition3D('Hero')) end)()",
         "0 100 300"},
        {"ComputePathNextPosition3D('Hero', 10)", "nil"},
        {"ComputePathNextPosition3D('Hero', 10000)", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lua(c.expression), c.value) << c.expression << "\n" << Log();
    EXPECT_EQ(frameCore->GetScriptManager().ExecuteString("for _, v in ipairs(Made) do v:delete() end"), 0);
    // The point under the mouse is on the floor.
    MoveMouseTo(320, 400);
    Pass();
    const std::string ray = Lua("GetRay3D().y");
    EXPECT_NEAR(std::atof(ray.c_str()), 100.0f, 0.5f) << ray;
}

TEST_F(Item3DEndToEndTest, TheAlcoveOfTheSameDecorTakesHimBackAtHisPlaceAndState)
{
    C3DItem* hero = HeroItem();
    frameCore->GetScriptManager().ExecuteString("SetAnimEvent3D('Hero', 'walk')");
    Pass();
    Pass();
    ASSERT_EQ(hero->GetAnim(), "walk");
    hero->SetPosition3D({-50.0f, 100.0f, 600.0f}, true);
    frameCore->PostSetCurLevel("Manor", "Hall", "Alcove", "");
    ASSERT_TRUE(PassUntilScene("Alcove")) << Log();
    EXPECT_EQ(HeroItem(), hero);
    EXPECT_EQ(hero->GetAnim(), "walk");
    const C3DVector at = hero->GetPosition3D();
    EXPECT_NEAR(at.x, -50.0f, 0.5f);
    EXPECT_NEAR(at.z, 600.0f, 0.5f);
    EXPECT_TRUE(hero->GetPath().empty());
    EXPECT_EQ(hero->GetScene(), frameCore->GetCurScenePtr());
    EXPECT_EQ(hero->GetView(), frameCore->GetCurScenePtr()->GetViewItem());
}

} // namespace
