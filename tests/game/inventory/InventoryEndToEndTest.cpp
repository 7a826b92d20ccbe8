// Objects taken, carried and given back in the world, headless: the game started over its run
// tree with the program's script API and a panorama level written by the level writer, frames
// run by scheduler passes with the mouse fed through SDL. The scene's script makes the object
// sprites with their text ids when it starts, drives everything else through the interface's
// action words and keeps what it is told.

#include "game/GameFolder.h"
#include "game/SchedulerPasses.h"
#include "app/PanoramaServices.h"
#include "app/ScriptApiTable.h"
#include "app/SpriteServices.h"
#include "base/ByteWriter.h"
#include "core/CoreServices.h"
#include "core/InterfaceDoubles.h"
#include "core/world/Decor.h"
#include "foundation/Transform.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "platform/win32/Time.h"
#include "support/BackBufferPixel.h"
#include "support/GreyFace.h"
#include "ui/widgets/SprItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Green and blue are 0x20, under the 0x30 limit in TakenRed, so a lantern pixel passes there and
// its red, at most 0xE0, tells how far it has faded in.
constexpr std::uint32_t LanternColour = 0xFFE02020u;
// One colour for each image of the key, in image order, so the colour of a drawn pixel tells which
// image was chosen.
constexpr std::uint32_t KeyColours[] = {0xFF2020E0u, 0xFF20E0E0u, 0xFFE0E020u, 0xFF20E020u};
// The mask overlay's first image, as the band's sprites are written.
constexpr std::uint32_t MaskColour = 0xFF101010u;
constexpr int ObjectSide = 24;

// Take and Carry leave the interface's answers in the globals Counted and Linked, where the tests
// read them with Global. ActionNotify writes the action before the name, as in "UndoDrag Cle", and
// Events() filters on that leading word.
constexpr const char* LandingScript = R"lua(
LANDING = {}
Events = Events or {}
function LANDING.Initialize()
  CreateSprItem('Lanterne', 'Spr\\lantern.spr', -1, 0, 0, 0)
  SetItemLocDescr('Lanterne', 501, -1)
  CreateSprItem('Cle', 'Spr\\key.spr', -1, 0, 0, 0)
end
function LANDING.UnInitialize() end
function LANDING.ActionNotify(name, action, object, number)
  table.insert(Events, action .. ' ' .. name)
  return 1
end
function Take(name)
  SendCommandInterface('AddItemToInventory', name)
  SendCommandInterface('DisplayTakenObject', '')
  Counted = SendCommandInterface('CountInventoryItem', name)
end
function Carry(source, name)
  SetVisibleItem(source, 0)
  Linked = SendCommandInterface('LinkItemToCursor', source .. ' unused ' .. name)
end
)lua";

SprConv::SpriteFrame Square(std::uint32_t colour)
{
    return {{ObjectSide, ObjectSide, std::vector<std::uint32_t>(ObjectSide * ObjectSide, colour)}, 0, 0};
}

// Allows 3 steps either way in a channel: 0xE0, which is 224, matches 221 to 227.
bool Near(int a, int b) { return std::abs(a - b) <= 3; }
// Compares red, green and blue only; the top byte of either value is ignored.
bool IsColour(DWORD pixel, std::uint32_t colour)
{
    return Near(int(pixel >> 16 & 0xFF), int(colour >> 16 & 0xFF)) &&
           Near(int(pixel >> 8 & 0xFF), int(colour >> 8 & 0xFF)) && Near(int(pixel & 0xFF), int(colour & 0xFF));
}

class InventoryEndToEndTest : public testing::Test, public GameFolder, public SchedulerPasses {
protected:
    InventoryEndToEndTest() : SchedulerPasses(g_gameSeconds)
    {
        CScriptManager::SetApi(GetScriptApiTable());
        CCoreServices& services = CCoreServices::Get();
        RegisterPanoramaServices(services);
        RegisterSpriteServices(services);
        // A slot is emptied only when a loader is already registered under its class name;
        // otherwise the core keeps what the slot holds.
        for (auto [name, slot] :
             {std::pair{"CWarpItem", CCoreServices::WarpLoader}, std::pair{"CSpwItem", CCoreServices::SpwLoader}})
            if (CItem::FindLoader(name))
                services.loaders[slot] = nullptr;
        Set("bScreenResolution", "2");
        Set("sLoadAndSet", "1");
        // GameTexts is copied and extended with 501, the id the landing script gives to the
        // lantern.
        std::vector<StringTableEntry> texts = GameTexts;
        texts.push_back({501, "Lanterne", ""});
        WriteTexts(texts);
        for (const char* code : {"ft", "bk", "up", "dn", "lf", "rt"})
            Store(std::string("Warp\\c0") + code + "0000.tga", GreyFace());
        StoreSprite("Spr\\guard.spr", NumberedImages(4));
        // The second image has another colour, with too much green for TakenRed, so both pixel
        // helpers see only the first image.
        StoreSprite("Spr\\lantern.spr", {Square(LanternColour), Square(0xFF808000u)});
        std::vector<SprConv::SpriteFrame> key;
        for (std::uint32_t colour : KeyColours)
            key.push_back(Square(colour));
        StoreSprite("Spr\\key.spr", key);
        Store("Scp\\Landing.scp", LandingScript);
        WriteLevel();
    }
    // Puts back what is shared by the whole process. The clock is a member of the fixture, so the
    // pointer to it must go before the member is destroyed.
    ~InventoryEndToEndTest() override
    {
        SetTestClock(nullptr);
        CScriptManager::SetApi({});
        CWarpItem::ReleaseFaces();
    }

    void WriteLevel() const { Store("Lvl\\manor.lvl", LandingWithGuardLevel()); }

    void SetUp() override
    {
        MakeGame();
        ASSERT_TRUE(game->Start()) << Log();
        clock.now = 5000;
        SetTestClock(&clock);
        game->PostLoadLevel("Lvl\\manor.lvl");
        game->PostSetCurLevel("Manor", "Hall", "Landing", "");
        SetMouse(500, 400);
        // The level and the scene are only posted above, so passes must run before the scene
        // exists. Ten are allowed, and the assertion below reports a scene that never came.
        for (int i = 0; i < 10 && !game->GetCurScenePtr(); ++i)
            Pass();
        ASSERT_NE(game->GetCurScenePtr(), nullptr) << Log();
        // The scene's fade-in ends first.
        PassFor(600);
        // The scene script's objects: core sprites with their text ids.
        auto* lantern = dynamic_cast<CSprItem*>(game->FindCoreItem("Lanterne"));
        ASSERT_NE(lantern, nullptr) << Log();
        EXPECT_EQ(lantern->GetShortTextId(), 501);
        ASSERT_NE(dynamic_cast<CSprItem*>(game->FindCoreItem("Cle")), nullptr) << Log();
        // The result is dropped on purpose: the call takes away what was heard during the start,
        // so that a test reads only its own events.
        Events();
    }
    CGameInterface& Band() const { return *dynamic_cast<CGameInterface*>(game->GetMainInterface()); }
    // 0 means the text ran without error. A failed ASSERT leaves only this helper, so the calling
    // test still runs on after it.
    void Lua(const std::string& text) { ASSERT_EQ(game->GetScriptManager().ExecuteString(text.c_str()), 0) << text; }
    std::string Global(const char* name) const
    {
        std::string value;
        ScriptGetGlobalString(name, value);
        return value;
    }
    // What the scene's script heard of objects given back.
    Strings Events()
    {
        Strings kept;
        // rfind with position 0 matches only at the start of the string, so an object whose name
        // contains the word would not be kept.
        for (const std::string& event : TakeScriptEvents(game->GetScriptManager()))
            if (event.rfind("UndoDrag", 0) == 0)
                kept.push_back(event);
        return kept;
    }
    void Push(SDL_Event event) { SchedulerPasses::Push(game->GetWindowHandle(), event); }
    // SDL is given a relative step measured from g_mouse: going from (500, 400) to (600, 300)
    // sends +100 and -100. Run a pass between two moves so that the second is measured from where
    // the first ended.
    void SetMouse(int x, int y)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - g_mouse.x;
        motion.motion.yrel = y - g_mouse.y;
        Push(motion);
    }
    void RightButton(bool down)
    {
        SDL_Event press{};
        press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = SDL_BUTTON_RIGHT;
        Push(press);
    }
    // Passes until the game clock has moved on by milliseconds.
    void PassFor(int milliseconds)
    {
        // Counts 20 ms for each pass and rounds up: 100 ms is 5 passes, 30 ms would be 2.
        for (int passed = 0; passed < milliseconds; passed += 20)
            Pass();
    }
    // The pixels of the colour in the "Taken" frame's place at the top right.
    static int TakenPixels(std::uint32_t colour)
    {
        // Every second pixel is read in both directions, so a 24 by 24 square drawn at its own
        // size gives about 12 * 12 = 144 hits.
        int count = 0;
        for (int y = 0; y < 145; y += 2)
            for (int x = 874; x < 1024; x += 2)
                count += IsColour(BackBufferPixel(x, y), colour);
        return count;
    }
    // The lantern's red in its frame as it fades: 0 none, up to its opaque red.
    static int TakenRed()
    {
        int red = 0;
        for (int y = 0; y < 145; y += 2)
            for (int x = 874; x < 1024; x += 2) {
                const DWORD pixel = BackBufferPixel(x, y);
                // Pixels with noticeable green or blue are skipped, so a bright background does
                // not pass for the lantern.
                if ((pixel >> 8 & 0xFF) < 0x30 && (pixel & 0xFF) < 0x30)
                    red = std::max(red, int(pixel >> 16 & 0xFF));
            }
        return red;
    }

    TestClock clock;
};

TEST_F(InventoryEndToEndTest, ATakenObjectFadesInAndOutInItsFrame)
{
    Lua("Take('Lanterne')");
    EXPECT_EQ(Global("Counted"), "1");
    const CInventory::Tab& tab = CInventory::GetTab(0);
    ASSERT_TRUE(tab.contains({0, 0}));
    EXPECT_EQ(tab.at({0, 0}).text, "Lanterne");
    // Still 5000 although SetUp ran 600 ms of passes: the passes move the game clock, while the
    // test clock stands until a test sets it.
    EXPECT_EQ(tab.at({0, 0}).startTime, 5000u);

    // The readings fall 100, 1000, 2300 and 2700 ms after the object was taken: fading in, opaque,
    // fading out and gone. The margin of 40 keeps small colour differences from passing as a fade.
    PassFor(100);
    const int early = TakenRed();
    PassFor(900);
    EXPECT_GT(TakenPixels(LanternColour), 100);
    const int opaque = TakenRed();
    EXPECT_LT(early, opaque - 40);
    PassFor(1300);
    const int late = TakenRed();
    EXPECT_LT(late, opaque - 40);
    PassFor(400);
    EXPECT_EQ(TakenPixels(LanternColour), 0);
}

TEST_F(InventoryEndToEndTest, ACarriedObjectFollowsTheMouseUntilARightClickGivesItBack)
{
    // The guard stands for the object in the scene and the key for its picture at the mouse; Carry
    // hides the first and links the second.
    Lua("Carry('guard', 'Cle')");
    EXPECT_EQ(Global("Linked"), "1");
    CItem* guard = game->GetCurScenePtr()->FindItem("guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_FALSE(guard->IsVisible());
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
    SetMouse(600, 300);
    Pass();
    // The fourth image of the key, drawn at the mouse.
    EXPECT_TRUE(IsColour(BackBufferPixel(600 + ObjectSide / 2, 300 + ObjectSide / 2), KeyColours[3]))
        << std::hex << BackBufferPixel(600 + ObjectSide / 2, 300 + ObjectSide / 2);

    // Press and release each get a pass of their own, so the game meets the button in both states.
    RightButton(true);
    Pass();
    RightButton(false);
    Pass();
    EXPECT_EQ(Events(), (Strings{"UndoDrag Cle"}));
    EXPECT_TRUE(guard->IsVisible());
    EXPECT_EQ(game->GetCursorItem(), nullptr);
    EXPECT_FALSE(IsColour(BackBufferPixel(600 + ObjectSide / 2, 300 + ObjectSide / 2), KeyColours[3]));
}

TEST_F(InventoryEndToEndTest, TheMaskShowsWhileValdoWearsIt)
{
    // Read before the variable is set, so that the later match can come only from the mask.
    Pass();
    EXPECT_FALSE(IsColour(BackBufferPixel(4, 4), MaskColour));
    Lua("nPortraitValdo = 8");
    Pass();
    EXPECT_TRUE(Band().IsMaskShown());
    EXPECT_TRUE(IsColour(BackBufferPixel(4, 4), MaskColour)) << std::hex << BackBufferPixel(4, 4);
}

TEST_F(InventoryEndToEndTest, LookAtTurnsTheCameraToTheCharacter)
{
    CItem* guard = game->GetCurScenePtr()->FindItem("guard");
    ASSERT_NE(guard, nullptr);
    const C3DVector place(-2.0f, 0.5f, 1.0f);
    // The static_cast is not checked at run time: the level must go on making "guard" a CSpwItem.
    static_cast<CSpwItem*>(guard)->GetTransform().SetPosition(CTransform::Root, place);
    Lua("SendCommandInterface('ImmediateLookAt', 'guard')");
    Pass();
    CQuaternion shown;
    game->GetCurScenePtr()->GetCameraRotation(shown);
    const C3DVector camera = game->GetCurScenePtr()->GetDecor()->SetWarpView().GetPosition(CTransform::Root);
    // The expected rotation is built from the direction camera to character, with (0, -1, 0) as
    // the second vector, and must follow the engine's own convention for up.
    const CQuaternion facing(place - camera, C3DVector(0.0f, -1.0f, 0.0f));
    const float dot = shown.x * facing.x + shown.y * facing.y + shown.z * facing.z + shown.w * facing.w;
    // A quaternion and its negative are the same rotation, so a dot product of 1 or -1 is a match,
    // hence the absolute value.
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-4);
}

} // namespace
