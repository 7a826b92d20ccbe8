// A dialogue as the program plays it, headless: the game started over its run tree with a
// panorama scene holding a sprite character, frames run by scheduler passes on the software
// device and the stepped sound output, the mouse and the keyboard fed through SDL. A click on
// the guard starts a dialogue script through the engine's dialogue words; its subjects show
// as links in the band, a click on a link plays the retorts with their voices and subtitles,
// and the scene's script hears of the subject and of each retort's end.

#include "game/interface/BandFolder.h"
#include "game/SchedulerPasses.h"

#include "app/PanoramaServices.h"
#include "app/ScriptApiTable.h"
#include "app/SpriteServices.h"
#include "app/ZoneServices.h"
#include "display/device/Display.h"
#include "game/interface/ChoiceLinkText.h"
#include "game/interface/DialogArea.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "levelpack/SpwRecordWriter.h"
#include "levelpack/WarpRecordWriter.h"
#include "levelpack/ZoneRecordWriter.h"
#include "sound/SoundFiles.h"
#include "items/PanoramaFixture.h"
#include "sprconv/SpriteWriter.h"
#include "ui/widgets/TxtItem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr std::uint32_t GuardColour = 0xFF40C040;
// The subject links' colour at rest, which the band gives its list.
constexpr std::uint32_t LinkColour = 0xE6E6E6;
constexpr int BandTop = 630; // 768 - 138

// The landing: its guard starts the dialogue when clicked; the scene keeps what it hears in
// Events (the guard's cursor tells that he answers the mouse) and shows the cursor again when
// the dialogue ends.
const char* const LandingScript = R"lua(
LANDING = {}
Events = Events or {}
function LANDING.Initialize()
  SetExaminable('guard')
  ShowCursor(1)
end
function LANDING.UnInitialize() end
function LANDING.SpriteNotify(sprite, over, click)
  table.insert(Events, 'Sprite ' .. sprite .. ' ' .. over .. click)
  if click == 1 then SendCommand('StartDial', 'Scp\\GuardDial.scp') end
end
function LANDING.ActionNotify(name, action, object, number)
  -- Of the cursor changes, only the guard's: the panorama sets its own at every frame.
  if action ~= 'SetCursor' or name == 'guard' then
    table.insert(Events, action .. ' ' .. name .. ' ' .. number)
  end
  if action == 'EndOfDial' then ShowCursor(1) end
  return 1
end
)lua";

// The dialogue: two subjects of the guard's; each retort holds the screen for LineFrames
// updates, and the farewell ends the dialogue.
const char* const DialogueScript = R"lua(
GUARDDIAL = {}
LineFrames = 30
function GUARDDIAL.Initialize()
  SendCommand('AddSpeaker', 'Guard 64 192 64')
  SendCommand('AddSubject', 'Q_Who 310 0')
  SendCommand('AddSubjectRetort', 'Q_Who Guard 300')
  SendCommand('AddSubjectRetort', 'Q_Who Guard 301')
  SendCommand('AddSubject', 'Q_Bye 311 0')
  SendCommand('AddSubjectRetort', 'Q_Bye Guard 302')
  SendCommand('ProposeSubjects', '')
end
function GUARDDIAL.ActionNotify(name, action, object, number) return 1 end
function GUARDDIAL.Update(seconds)
  local who = SendCommand('WhoHasToTalk', '')
  if who == 'Guard' then
    SendCommand('ContinueRetort', '')
    LineLeft = LineFrames
  elseif who == 'Running' then
    LineLeft = LineLeft - 1
    if LineLeft <= 0 then SendCommand('EndCurrentRetort', SendCommand('CurrentRetort', '')) end
  elseif who == 'SubjectEnd' then
    local subject = SendCommand('CurrentSubject', '')
    SendCommand('EndSubject', '')
    if subject == 'Q_Bye' then SendCommand('StopDial', '') else SendCommand('ProposeSubjects', '') end
  end
end
)lua";

// A click on a subject's link plays that subject.
const char* const ChoosingInterfaceScript = R"lua(
INTERFACE = {}
function INTERFACE.Initialize() end
function INTERFACE.WidgetNotify(area, event, item, parameter) end
function INTERFACE.ActionNotify(name, action, object, number)
  if action == 'Goto' then SendCommand('PlaySubjectId', tostring(number)) end
  return 0
end
)lua";

constexpr int FaceSide = 512;
// Where the guard stands: the middle of the front face, which the landing looks at.
constexpr int GuardX = 512;
constexpr int GuardY = 384;

// The guard's sprite world: two frames, each a square over the middle of the front face.
std::string GuardWorld()
{
    const int side = 64;
    std::vector<SprConv::WorldFrame> frames(2);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SprConv::Picture square{side, side, std::vector<std::uint32_t>(side * side, 0xFF604020u + 0x10u * i)};
        frames[i].faces[0] = SprConv::FacePart{square, FaceSide / 2 - side / 2, FaceSide / 2 - side / 2};
    }
    const std::vector<std::uint8_t> bytes = SprConv::BuildWorld(FaceSide, frames);
    return std::string(bytes.begin(), bytes.end());
}

LevelPack::Item GuardItem()
{
    LevelPack::SpwAnimEntry idle;
    idle.name = "Idle";
    idle.isDefault = true;
    idle.hasLoop = true;
    idle.frames = {0, 0, 0, 1, -1, 0, 0};
    const LevelPack::SpwRecord sprite{"guard", "Spw\\guard.spw", true, 8, {idle}, "Idle"};
    LevelPack::Item item{sprite.name, "CSpwItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteSpwRecordBody(out, sprite);
    return item;
}

LevelPack::Item PanoramaItem()
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\d0zz0000.tga");
    return item;
}

LevelPack::Item DoorItem()
{
    const LevelPack::ZoneRecord zone{
        "door", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {"Hall", "Landing", "", "", ""}, false};
    LevelPack::Item item{zone.name, "CZoneItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteZoneRecordBody(out, zone);
    return item;
}

// The game of the run, which answers a recording module for the inventory screen.
class DialogueGame : public TestGame {
public:
    using TestGame::TestGame;
    CScriptObject* CreateModule(const char* name) override
    {
        if (std::string(name) != "Atelier")
            return TestGame::CreateModule(name);
        g_calls.push_back(std::string("CreateModule ") + name);
        auto* module = new RecordingModule(name);
        PostStartModule(module);
        return module;
    }
};

// The back buffer's pixels of one colour (alpha aside) in the rows [top, bottom).
int CountColour(std::uint32_t colour, int top, int bottom)
{
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(CDisplay::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
        return -1;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    int count = 0;
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (int y = top; y < bottom; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + std::ptrdiff_t(y) * locked.Pitch;
            for (UINT x = 0; x < desc.Width; ++x) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, row + 4 * x, 4);
                count += (pixel & 0xFFFFFF) == (colour & 0xFFFFFF);
            }
        }
        surface->UnlockRect();
    }
    surface->Release();
    return count;
}

class GameDialogueEndToEndTest : public testing::Test, public BandFolder, public SchedulerPasses {
protected:
    GameDialogueEndToEndTest() : SchedulerPasses(g_gameSeconds)
    {
        CCoreServices& services = CCoreServices::Get();
        for (auto registerServices : {RegisterPanoramaServices, RegisterSpriteServices, RegisterZoneServices})
            registerServices(services);
        CScriptManager::SetApi(GetScriptApiTable());
        // No title menu: the world and its band are current from the start.
        Set("sLoadAndSet", "1");
        Set("bScreenResolution", "2");
        std::vector<StringTableEntry> texts = GameTexts;
        const std::vector<StringTableEntry> lines = {
            {300, "I guard this door.", "Guard01"},
            {301, "Nobody passes.", "Guard02"},
            {302, "Farewell.", "Guard03"},
            {310, "Who are you?", ""},
            {311, "Goodbye.", ""},
        };
        texts.insert(texts.end(), lines.begin(), lines.end());
        WriteTexts(texts);
        // Each voice a loud tone shorter than its line; the placeholder a quiet one.
        const Bytes voice = VorbisFile(Tone(GameFolder::SoundRate * 2 / 5, 1, 12000), 1, GameFolder::SoundRate);
        for (const char* name : {"OGG\\Guard01.ogg", "OGG\\Guard02.ogg", "OGG\\Guard03.ogg"})
            Store(name, std::string(voice.begin(), voice.end()));
        const Bytes placeholder = WaveFile(Tone(GameFolder::SoundRate / 5, 1, 500), 1, GameFolder::SoundRate);
        Store("wav\\Blabla.wav", std::string(placeholder.begin(), placeholder.end()));
        Store("Scp\\Interface.scp", ChoosingInterfaceScript);
        Store("Scp\\Landing.scp", LandingScript);
        Store("Scp\\GuardDial.scp", DialogueScript);
        for (const char* code : FaceCodes)
            Store(std::string("Warp\\d0") + code + "0000.tga", FlatTga(FaceSide, FaceSide, {0x80, 0x80, 0x80}));
        Store("Spw\\guard.spw", GuardWorld());
        const LevelPack::Level level{
            "Manor",
            {{"Hall",
              {{CScene::TypeWarp, "Landing", "Scp\\Landing.scp", 1.0f, {PanoramaItem(), GuardItem(), DoorItem()}, {}}},
              {},
              ""}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\manor.lvl", std::string(bytes.begin(), bytes.end()));
    }
    ~GameDialogueEndToEndTest() override { CWarpItem::ReleaseFaces(); }

    // The game made as DialogueGame, started, and in the landing.
    void Start()
    {
        game = new DialogueGame(ProgramFolder());
        CCore::SetInstance(game);
        ASSERT_TRUE(game->Start()) << Log();
        clock.now = 1000;
        SetTestClock(&clock);
        game->PostLoadLevel("Lvl\\manor.lvl");
        game->PostSetCurLevel("Manor", "Hall", "Landing", "");
        Passes(3);
        ASSERT_NE(game->GetCurScenePtr(), nullptr) << Log();
        ASSERT_EQ(game->GetScreenWidth(), 1024u);
        for (int i = 0; i < 100 && game->IsTransitionRunning(); ++i)
            Passes(1);
        Band().SetDialogDisplayEnabled(true);
        Events();
    }

    // Passes with the test's clock moving along; the loudest sample of them.
    int Passes(int count)
    {
        int loudest = 0;
        for (int i = 0; i < count; ++i) {
            clock.now += 20;
            loudest = std::max(loudest, Pass());
        }
        return loudest;
    }
    void Send(SDL_Event event) { Push(game->GetWindowHandle(), event); }
    void MoveMouse(int x, int y)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - g_mouse.x;
        motion.motion.yrel = y - g_mouse.y;
        Send(motion);
    }
    void Button(Uint8 button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        Send(event);
    }
    void Click(Uint8 button)
    {
        Button(button, true);
        Passes(1);
        Button(button, false);
        Passes(1);
    }
    void Space(bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = SDL_SCANCODE_SPACE;
        Send(event);
    }

    CChoiceLinkText& Links() const { return *static_cast<CChoiceLinkText*>(Band().GetTextArea(2)->item); }
    CTxtItem& Line() const { return *static_cast<CTxtItem*>(Band().GetTextArea(0)->item); }
    // Moves onto the middle of the subject link of that card and clicks it.
    void ClickSubject(std::int32_t card)
    {
        for (std::size_t i = 0; i < Links().GetLinkCount(); ++i) {
            const CLinkTextEntry& link = Links().GetLink(i);
            if (link.card != card)
                continue;
            MoveMouse(static_cast<int>(Links().GetX() * 1024) + (link.left + link.right) / 2,
                      static_cast<int>(Links().GetY() * 768) + (link.top + link.bottom) / 2);
            Passes(1);
            Click(SDL_BUTTON_LEFT);
            return;
        }
        ADD_FAILURE() << "no link of card " << card;
    }
    // Passes until the line shows that text, 100 at most.
    bool WaitForLine(const char* text)
    {
        for (int i = 0; i < 100; ++i) {
            if (Band().GetTextArea(0)->visible && std::strcmp(Line().GetText(), text) == 0)
                return true;
            Passes(1);
        }
        return false;
    }
    bool WaitForSubjects()
    {
        for (int i = 0; i < 100 && Band().GetDialogMode() != 2; ++i)
            Passes(1);
        Passes(1);
        return Band().GetDialogMode() == 2;
    }
    bool AtelierOpened() const
    {
        return std::find(g_calls.begin(), g_calls.end(), "Module::Start Atelier") != g_calls.end();
    }
};

TEST_F(GameDialogueEndToEndTest, TheGuardsDialogueSpeaksInTheBand)
{
    Start();
    for (const char* name :
         {"FondDuTexte", "Dialogue1", "Dialogue2", "Dialogue3", "BackToGame", "Taken", "InHand", "BoutonWarpQuitter"})
        EXPECT_NE(Area(name), nullptr) << name;
    const CLayoutContainer* band = Band().GetBand();
    ASSERT_NE(band, nullptr);
    Strings bandAreas;
    for (std::size_t i = 0; i < band->GetChildCount(); ++i)
        bandAreas.push_back(band->GetChild(i)->GetName());
    EXPECT_EQ(bandAreas, (Strings{"FondDuTexte", "Dialogue1", "Dialogue2", "Dialogue3", "BackToGame", "TxtPgUp",
                                  "TxtUp", "TxtDown", "TxtPgDown"}));

    // The guard clicked: the dialogue proposes its subjects as links in the band.
    MoveMouse(GuardX, GuardY);
    Passes(1);
    Click(SDL_BUTTON_LEFT);
    ASSERT_TRUE(WaitForSubjects()) << Log();
    EXPECT_EQ(Links().GetSource(), "@310[Who are you?]\r\n@311[Goodbye.]\r\n");
    EXPECT_GT(CountColour(LinkColour, BandTop, 768), 20);
    EXPECT_EQ(CountColour(LinkColour, 0, BandTop), 0);
    EXPECT_TRUE(Band().IsCursorVisible());
    Events();

    // The first link: its subject starts and the guard speaks its first retort.
    ClickSubject(310);
    ASSERT_TRUE(WaitForLine("I guard this door.")) << Log();
    EXPECT_EQ(Events(), (Strings{"StartSubject Q_Who 0"}));
    EXPECT_GT(Passes(3), 4000);
    EXPECT_EQ(Line().GetColour(), GuardColour);
    Passes(1);
    EXPECT_GT(CountColour(GuardColour, BandTop, 768), 10);
    EXPECT_EQ(CountColour(GuardColour, 0, BandTop), 0);
    // The band is darkened behind the line: the grey panorama at half its level.
    EXPECT_NEAR(static_cast<int>(BackBufferPixel(1000, 300) & 0xFF), 0x80, 2) << std::hex << BackBufferPixel(1000, 300);
    EXPECT_NEAR(static_cast<int>(BackBufferPixel(1000, 700) & 0xFF), 0x40, 2) << std::hex << BackBufferPixel(1000, 700);
    EXPECT_FALSE(Band().IsCursorVisible());
    EXPECT_TRUE(Band().IsWorldLocked());

    // The world is deaf meanwhile, and a right click does nothing.
    MoveMouse(GuardX, GuardY);
    Passes(2);
    g_calls.clear();
    Click(SDL_BUTTON_RIGHT);
    EXPECT_FALSE(AtelierOpened());
    EXPECT_EQ(Events(), Strings{});

    // Space skips the first line; held into the second, it leaves that one.
    Space(true);
    Passes(2);
    EXPECT_LT(Passes(2), 100);
    EXPECT_STREQ(Line().GetText(), " ");
    ASSERT_TRUE(WaitForLine("Nobody passes.")) << Log();
    EXPECT_GT(Passes(3), 4000);
    Space(false);
    EXPECT_GT(Passes(2), 4000);

    // The subject ends and the subjects come back; the scene heard both retorts end.
    ASSERT_TRUE(WaitForSubjects()) << Log();
    EXPECT_EQ(Events(), (Strings{"EndRetort Q_Who 300", "EndRetort Q_Who 301"}));
    EXPECT_EQ(Links().GetSource(), "_310[Who are you?]\r\n@311[Goodbye.]\r\n");

    // The farewell ends the dialogue; the world answers again, and a right click opens the
    // inventory screen.
    ClickSubject(311);
    ASSERT_TRUE(WaitForLine("Farewell.")) << Log();
    for (int i = 0; i < 100 && Band().IsWorldLocked(); ++i)
        Passes(1);
    EXPECT_FALSE(Band().IsWorldLocked());
    Passes(2);
    // The world hears the mouse again at once: what follows the end is the guard's.
    const Strings ending = Events();
    ASSERT_GE(ending.size(), 3u);
    EXPECT_EQ(Strings(ending.begin(), ending.begin() + 3),
              (Strings{"StartSubject Q_Bye 0", "EndRetort Q_Bye 302", "EndOfDial Scp\\GuardDial.scp 0"}));
    EXPECT_TRUE(Band().IsCursorVisible());
    MoveMouse(GuardX + 1, GuardY + 1);
    Passes(2);
    const Strings heard = Events();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "SetCursor guard 11"), heard.end())
        << testing::PrintToString(heard);
    MoveMouse(500, 300);
    Passes(1);
    g_calls.clear();
    Click(SDL_BUTTON_RIGHT);
    Passes(1);
    EXPECT_TRUE(AtelierOpened());
    EXPECT_EQ(Log().find("LUA ERROR"), std::string::npos) << Log();
}

} // namespace
