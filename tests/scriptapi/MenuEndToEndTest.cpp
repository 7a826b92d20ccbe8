// The menus, widgets and message boxes end to end, headless: the core started with the
// program's registrations, real fonts and the binding over data written by our writers (the
// JPEG background, the sprites of sprconv, a level of the level writer). The menu script
// makes and shows a page whose build script creates its widgets; the frames show them; a
// click on the button and the slider's level reach the page script; the world comes back.
// In a panorama a zone's click opens a message box over the world, which closes again, and a
// mask is laid over the world.

#include "app/WidgetServices.h"
#include "app/ZoneServices.h"
#include "core/CoreServices.h"
#include "core/save/SaveManager.h"
#include "core/ui/MsgBox.h"
#include "demogen/DemoMenu.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "levelpack/WarpRecordWriter.h"
#include "levelpack/ZoneRecordWriter.h"
#include "pictures/TgaWriter.h"
#include "script/ScriptApiEntry.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"
#include "sound/Sound.h"
#include "sprconv/SpriteWriter.h"
#include "strtab/StringTableWriter.h"
#include "ui/widgets/ButtonItem.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/menu/Menu.h"
#include "ui/menu/Page.h"
#include "ui/widgets/TgaItem.h"

#include "items/ItemEndToEndFolder.h"
#include "items/PanoramaFixture.h"
#include "support/BackBufferPixel.h"
#include "support/JpegFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr ScriptApiEntry Api[] = {{3, tolua_ScriptFunction_open, tolua_ScriptFunction_close}};

constexpr std::uint32_t ButtonColour = 0xFFE02020;
constexpr std::uint32_t PanelColour = 0xFF2040A0;
constexpr std::uint32_t BoxColour = 0xFFC0C0C0;
constexpr std::uint32_t MaskColour = 0xFF2020E0;

const char* const MenuScript = R"lua(
BUILDMENU = {}
function BUILDMENU.Initialize()
  CreatePageMenu(GetMenuPtr(), 'Title', 'Pic\\Title.jpg', 'Scp\\BuildTitle.scp', 'Scp\\Title.scp')
  ActivatePage(GetMenuPtr(), 'Title')
  DisplayMenu(1)
end
)lua";

// The page's widgets, each put on the page; the button and the slider notify the page script.
const char* const BuildScript = R"lua(
BUILDTITLE = {}
function BUILDTITLE.Initialize()
  local menu = GetMenuPtr()
  local page = GetScriptPage(menu, 'Title')
  CreateTextItem('Caption', 1, 0, 0.05, 0.05, 0.5, 0.1, 255, 255, 0, 'HA_LEFT', 'VA_TOP')
  CreateButtonItem('Play', 'Spr\\Button.spr', -1, 0, 0, 0.1, 0.3, 0, ScreenWidth, ScreenHeight)
  CreateLstBoxItem('Saves', 'Spr\\List.spr', 0, 0.5, 0.3, 0.4, 0.4)
  AddLstLine('Saves', 'First save')
  AddLstLine('Saves', 'Second save')
  AddLstLine('Saves', 'Third save')
  CreateVerticalSliderItem('Volume', 'Spr\\Knob.spr', 0.9, 0.1, 0.05, 0.5)
  CreateSaveItem('Slot', 0.1, 0.7)
  for _, name in ipairs({'Caption', 'Play', 'Saves', 'Volume', 'Slot'}) do AddItemMenu(menu, 'Title', name) end
  for _, name in ipairs({'Play', 'Volume'}) do
    SetScriptItem(name, page)
    SetNotifyItem(name, menu, 1)
  end
end
)lua";

const char* const PageScript = R"lua(
TITLE = {}
Events = Events or {}
function TITLE.Initialize() end
function TITLE.ActionNotify(name, action, menu, number)
  if action ~= 'Focus' then table.insert(Events, name .. ' ' .. action) end
  return 0
end
)lua";

const char* const PanoScript = R"lua(
PANO = {}
Events = Events or {}
function PANO.Initialize() end
function PANO.UnInitialize() end
function PANO.ZoneClicNotify(zone, a, b)
  table.insert(Events, 'ZONE ' .. zone .. ' ' .. a .. b)
  if b == 1 then ShowMessageTBox(0, 'Spr\\Box.spr', 'Hello there', 0, 0) end
  return 0
end
function DefaultZoneClicNotify() end
)lua";

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Plate(int width, int height, std::uint32_t colour)
{
    return Text(SprConv::BuildSprite(
        {{{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), colour)}, 0, 0}}));
}

std::uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }

bool Near(std::uint32_t seen, std::uint32_t colour)
{
    int distance = 0;
    for (int shift : {0, 8, 16})
        distance += std::abs(int((seen >> shift) & 255) - int((colour >> shift) & 255));
    return distance <= 40;
}

LevelPack::Item WarpRecord()
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\e0zz0000.tga");
    return item;
}

// A door straight ahead.
LevelPack::Item DoorRecord()
{
    LevelPack::ZoneRecord zone{"door",
                               {-1000, -1000, 5000, 1000, -1000, 5000, 1000, 1000, 5000, -1000, 1000, 5000},
                               {"Hall", "Landing", "", "", ""}};
    LevelPack::Item item{"door", "CZoneItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteZoneRecordBody(out, zone);
    return item;
}

class MenuEndToEndTest : public testing::Test, public ItemEndToEndFolder {
protected:
    MenuEndToEndTest()
    {
        UsePanoramasAndSprites();
        CCoreServices& services = CCoreServices::Get();
        RegisterZoneServices(services);
        SkipRegisteredLoader(services, "CZoneItem", CCoreServices::ZoneLoader);
        RegisterWidgetServices(services);
        CScriptManager::SetApi(Api);
        // The box's sprites are the process's: they are given back at the end.
        m_background = CMsgBox::GetBackground();
        for (auto setting : {CMsgBox::SettingC, CMsgBox::SettingD}) {
            m_buttons.push_back(CMsgBox::GetButton(setting));
            CMsgBox::SetButton(setting, "Spr\\Button.spr", 1);
        }
    }
    ~MenuEndToEndTest() override
    {
        CMsgBox::SetBackground(m_background.c_str());
        CMsgBox::SetButton(CMsgBox::SettingC, m_buttons[0].spriteFile.c_str(), m_buttons[0].labelId);
        CMsgBox::SetButton(CMsgBox::SettingD, m_buttons[1].spriteFile.c_str(), m_buttons[1].labelId);
        // The options' slider sets the effects' volume, which is the sounds' class-wide factor.
        CSound::SetSfxFactor(m_sfxFactor);
        CWarpItem::ReleaseFaces();
        CScriptManager::SetApi({});
    }

    // fonts copies of the test's font in the core's table.
    void Start(std::uint32_t fonts = 1)
    {
        Set("bUseHardware", "0");
        Set("bUse32BitsScreen", "1");
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Spr\\Button.spr", Plate(64, 32, ButtonColour));
        Store("Spr\\List.spr", Plate(200, 120, PanelColour));
        Store("Spr\\Box.spr", Plate(240, 120, BoxColour));
        for (const char* part : {"Knob", "Test_ButtonUp", "Test_ButtonDown", "Test_Slider"})
            Store(std::string("Spr\\") + part + ".spr", Plate(16, 16, 0xFF808080));
        // The save slot needs the core's save manager.
        ui = new CInterface(640, 480);
        CCoreCreateInfo info = MakeInfo(ui);
        info.saveManager = new CSaveManager;
        m_fonts.assign(fonts, font);
        info.fontCount = fonts;
        info.fonts = m_fonts.data();
        ASSERT_TRUE(frameCore->Create(&info)) << Log();
        for (RecordingFader& fader : frameCore->faders)
            fader.finished = true;
        width = frameCore->GetScreenWidth();
        height = frameCore->GetScreenHeight();
        Lua("ScreenWidth = " + std::to_string(width) + " ScreenHeight = " + std::to_string(height));
    }

    std::string Lua(const std::string& chunk)
    {
        CScriptManager& scripts = frameCore->GetScriptManager();
        if (scripts.ExecuteString(("LuaResult = nil " + chunk).c_str()) != 0)
            return "failed";
        lua_State* state = scripts.GetLuaState();
        lua_getglobal(state, "LuaResult");
        const std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "nil";
        lua_pop(state, 1);
        return text;
    }
    Strings Events() { return TakeScriptEvents(frameCore->GetScriptManager()); }
    // The pixels of an item's rectangle that pass the test.
    int Count(CItem& item, const std::function<bool(std::uint32_t)>& test) const
    {
        int count = 0;
        for (int y = int(item.GetY() * float(height)); y < int((item.GetY() + item.GetHeight()) * float(height)); ++y)
            for (int x = int(item.GetX() * float(width)); x < int((item.GetX() + item.GetWidth()) * float(width)); ++x)
                count += test(Pixel(x, y)) ? 1 : 0;
        return count;
    }
    void Click(int x, int y)
    {
        MoveMouseTo(x, y);
        Pass();
        SetLeftButton(true);
        Pass();
        SetLeftButton(false);
        Pass();
    }

    // The pixels of the message box's background colour and their bounds.
    struct Box {
        int pixels = 0;
        int left = 0, top = 0, right = -1, bottom = -1;
    };
    Box FindBox() const
    {
        Box box{0, width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Near(Pixel(x, y), BoxColour)) {
                    ++box.pixels;
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    int CountScreen(std::uint32_t colour) const
    {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                count += Near(Pixel(x, y), colour) ? 1 : 0;
        return count;
    }

    int width = 0;
    int height = 0;

private:
    std::vector<CMsgBox::ButtonSetting> m_buttons;
    std::string m_background;
    float m_sfxFactor = CSound::GetSfxFactor();
    std::vector<FontDescriptor> m_fonts;
};

TEST_F(MenuEndToEndTest, TheMenuScriptBuildsAPageOfWidgetsThatAnswerThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Store("Scp\\BUILDMENU.scp", MenuScript);
    Store("Scp\\BuildTitle.scp", BuildScript);
    Store("Scp\\Title.scp", PageScript);
    Store("Pic\\Title.jpg", Text(FlatJpeg(width, height, 40, 120, 40)));
    ASSERT_TRUE(frameCore->BuildMenuScreen()) << Log();
    auto* menu = dynamic_cast<CMenu*>(frameCore->GetMenuScreen());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetActivePage(), nullptr) << Log();
    EXPECT_TRUE(frameCore->IsMenuScreenMode());
    MoveMouseTo(width - 4, height - 30);
    for (int i = 0; i < 3; ++i)
        Pass();

    CPage& page = *menu->GetActivePage();
    CItem* caption = page.FindItemPtr("Caption");
    CItem* play = page.FindItemPtr("Play");
    auto* saves = dynamic_cast<CLstBoxItem*>(page.FindItemPtr("Saves"));
    ASSERT_NE(caption, nullptr) << Log();
    ASSERT_NE(play, nullptr);
    ASSERT_NE(saves, nullptr);
    ASSERT_NE(page.FindItemPtr("Volume"), nullptr);
    ASSERT_NE(page.FindItemPtr("Slot"), nullptr);
    EXPECT_EQ(saves->GetCount(), 3);
    // The background where no widget is, the caption's yellow letters, the button's sprite.
    EXPECT_TRUE(Near(Pixel(width / 2, height - 8), 0x287828)) << std::hex << Pixel(width / 2, height - 8);
    EXPECT_GT(Count(*caption, [](std::uint32_t p) { return Near(p, 0xFFFF00); }), 8);
    const int playX = int((play->GetX() + play->GetWidth() / 2) * float(width));
    const int playY = int((play->GetY() + play->GetHeight() / 2) * float(height));
    EXPECT_TRUE(Near(Pixel(playX, playY), ButtonColour)) << std::hex << Pixel(playX, playY);
    // The list's lines over its panel: black, the selected one white.
    const int panel = Count(*saves, [](std::uint32_t p) { return Near(p, PanelColour); });
    const int lines = Count(*saves, [](std::uint32_t p) { return Near(p, 0x000000) || Near(p, 0xFFFFFF); });
    EXPECT_GT(panel, 1000);
    EXPECT_GT(lines, 30);
    EXPECT_EQ(Lua("ClearLstLines('Saves')"), "nil");
    Pass();
    EXPECT_LT(Count(*saves, [](std::uint32_t p) { return Near(p, 0x000000) || Near(p, 0xFFFFFF); }), lines / 4);

    // The button's click and the slider's level reach the page script.
    Events();
    Click(playX, playY);
    EXPECT_EQ(Events(), Strings{"Play Clic"});
    EXPECT_EQ(Lua("LuaResult = SetSliderLevel(GetMenuPtr(), 'Title', 'Volume', 50)"), "0");
    Pass();
    EXPECT_EQ(Events(), Strings{"Volume Scroll"});

    // The world again: no level, nothing of the page drawn.
    EXPECT_EQ(Lua("LuaResult = DisplayMenu(0)"), "0");
    Pass();
    EXPECT_FALSE(frameCore->IsMenuScreenMode());
    EXPECT_FALSE(Near(Pixel(width / 2, height - 8), 0x287828)) << std::hex << Pixel(width / 2, height - 8);
    EXPECT_FALSE(Near(Pixel(playX, playY), ButtonColour));
    TakeCalls();
}

TEST_F(MenuEndToEndTest, AZoneOpensAMessageBoxOverThePanoramaAndAMaskIsLaidOverTheWorld)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Store("Scp\\Pano.scp", PanoScript);
    for (int k = 0; k < 6; ++k)
        Store(std::string("Warp\\e0") + FaceCodes[k] + "0000.tga", FlatTga(64, 64, FaceColors[std::size_t(k)]));
    const LevelPack::Level level{
        "Manor",
        {{"Hall", {{CScene::TypeWarp, "Landing", "Scp\\Pano.scp", 1.0f, {WarpRecord(), DoorRecord()}, {}}}, {}, ""}}};
    PostLevel("Lvl\\manor.lvl", level);
    MoveMouseTo(width / 2, height / 2);
    ASSERT_TRUE(PassUntilScene("Landing")) << Log();
    Pass();
    Events();
    const std::uint32_t face = Pixel(width / 2 - 150, height / 2 - 70);
    ASSERT_FALSE(Near(face, BoxColour)) << std::hex << face;

    const int darkBefore = CountScreen(0x000000);
    // The zone's click opens the box: its background and its text over the world, the
    // panorama's mouse steering off.
    SetLeftButton(true);
    Pass();
    SetLeftButton(false);
    EXPECT_EQ(Events(), (Strings{"INTERFACE Root|Clic||1", "ZONE door 11"}));
    Pass();
    EXPECT_EQ(CWarpItem::GetCameraScreen(), (std::array<float, 4>{0, 0, 0, 0}));
    ASSERT_NE(frameCore->GetCurInterface(), nullptr);
    EXPECT_TRUE(frameCore->GetCurInterface()->IsMessageBoxOpen());
    EXPECT_GT(FindBox().pixels, 20000) << "the box's background";
    EXPECT_GT(CountScreen(0x000000), darkBefore + 20) << "the text";

    EXPECT_EQ(Lua("LuaResult = CloseMessageBox()"), "0");
    Pass();
    EXPECT_FALSE(frameCore->GetCurInterface()->IsMessageBoxOpen());
    EXPECT_EQ(CWarpItem::GetCameraScreen(), (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(FindBox().pixels, 0);

    // The mask: a keyed TGA named "Mask" the core draws over the world; a second replaces
    // the first, and one whose file is missing is still the one mask.
    CTgaPicture mask;
    mask.width = 64;
    mask.height = 32;
    for (int i = 0; i < 64 * 32; ++i)
        mask.pixels.push_back(i % 64 < 32 ? MaskColour : 0xFFFF00FF);
    Store("Pic\\Mask.tga", Text(WriteTgaFile(mask)));
    EXPECT_EQ(Lua("CreateMask('Pic\\\\Mask.tga')"), "nil");
    const CTgaItemBase* first = frameCore->GetMask();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Lua("CreateMask('Pic\\\\Mask.tga')"), "nil");
    auto* laid = dynamic_cast<CTgaItem*>(frameCore->GetMask());
    ASSERT_NE(laid, nullptr);
    EXPECT_EQ(laid->GetName(), "Mask");
    EXPECT_EQ(laid->GetKeyColour(), 0xFFFF00FFu);
    EXPECT_FLOAT_EQ(laid->GetWidth(), 64.0f / float(width));
    Pass();
    EXPECT_EQ(Lua("CreateMask('Pic\\\\Absent.tga')"), "nil");
    ASSERT_NE(frameCore->GetMask(), nullptr);
    EXPECT_EQ(frameCore->GetMask()->GetName(), "Mask");
    Pass();
    EXPECT_EQ(Lua("DestroyMask()"), "nil");
    Pass();
    EXPECT_EQ(frameCore->GetMask(), nullptr);
    TakeCalls();
}

} // namespace

namespace {

std::string DemoFile(const std::string& name)
{
    std::ifstream in(std::string(FENDRAL_DEMO_SOURCE) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A core over the demo's own menu scripts, its menu picture and its sprites, the menu screen
// built: the menus' buttons drawn by the demo's generator, the others described.
class DemoMenuTest : public MenuEndToEndTest {
protected:
    void StartDemoMenu()
    {
        root.Write("Datas/CMN/CMN/Txt/Fendral.bin", Text(WriteStringTable({{400, "Fendral", ""},
                                                                           {401, "New game", ""},
                                                                           {403, "Options", ""},
                                                                           {404, "Back", ""},
                                                                           {405, "Volume", ""}})));
        ASSERT_NO_FATAL_FAILURE(Start(7));
        for (const char* script : {"BUILDMENU", "MenuTitle", "MenuTitlePage", "MenuOptions", "MenuOptionsPage"})
            Store(std::string("Scp\\") + script + ".scp", DemoFile(std::string("CMN/CMN/Scp/") + script + ".scp"));
        Store("Pic\\Menu.jpg", DemoFile("CMN/CMN/Pic/Menu.jpg"));
        for (const DemoGen::DemoSound& file : DemoGen::MenuFiles())
            Store(file.name, std::string(file.bytes.begin(), file.bytes.end()));
        for (const char* sprite : {"Test_LstBox", "Test_Slider", "Test_ButtonUp", "Test_ButtonDown"}) {
            std::string error;
            const auto bytes = SprConv::BuildFromDescription(
                std::string(FENDRAL_DEMO_SOURCE) + "/sprites/spr/" + sprite + ".txt", error);
            ASSERT_TRUE(bytes) << sprite << ": " << error;
            Store(std::string("Spr\\") + sprite + ".spr", Text(*bytes));
        }
        ASSERT_TRUE(frameCore->BuildMenuScreen()) << Log();
    }
};

// The demo's own menu scripts over its menu picture and its sprites: the title page leads to
// the options page, the options' slider sets the effects' volume, "Back" gives the screen to
// the game's title menu, "Play" leaves.
TEST_F(DemoMenuTest, TheDemosMenuScreenGoesFromItsTitleToItsOptionsAndBack)
{
    ASSERT_NO_FATAL_FAILURE(StartDemoMenu());
    auto* menu = dynamic_cast<CMenu*>(frameCore->GetMenuScreen());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(frameCore->IsMenuScreenMode());
    const auto centre = [this](CItem& item) {
        return std::pair{int((item.GetX() + item.GetWidth() / 2) * float(width)),
                         int((item.GetY() + item.GetHeight() / 2) * float(height))};
    };
    const auto press = [&](const char* page, const char* name) {
        ASSERT_EQ(menu->GetActivePage(), menu->FindPagePtr(page)) << Log();
        CItem* button = menu->GetActivePage()->FindItemPtr(name);
        ASSERT_NE(button, nullptr) << name << Log();
        const auto [x, y] = centre(*button);
        Click(x, y);
        MoveMouseTo(2, 2);
        Pass();
    };
    MoveMouseTo(2, 2);
    Pass();
    ASSERT_NE(menu->GetActivePage(), nullptr);
    EXPECT_NE(menu->GetActivePage()->FindItemPtr("Caption"), nullptr);

    ASSERT_NO_FATAL_FAILURE(press("Title", "Options"));
    CPage* options = menu->FindPagePtr("Options");
    ASSERT_EQ(menu->GetActivePage(), options) << Log();
    auto* saves = dynamic_cast<CLstBoxItem*>(options->FindItemPtr("Saves"));
    ASSERT_NE(saves, nullptr);
    EXPECT_EQ(saves->GetCount(), 3);
    EXPECT_NE(options->FindItemPtr("Volume"), nullptr) << Log();
    EXPECT_EQ(Lua("SetSliderLevel(GetMenuPtr(), 'Options', 'Volume', 40)"), "nil");
    Pass();
    EXPECT_EQ(Lua("LuaResult = math.floor(GetVolumeSfx() + 0.5)"), "40");

    ASSERT_NO_FATAL_FAILURE(press("Options", "Back"));
    EXPECT_FALSE(frameCore->IsMenuScreenMode());
    EXPECT_EQ(Lua("DisplayMenu(1) ActivatePage(GetMenuPtr(), 'Title')"), "nil");
    Pass();
    ASSERT_NO_FATAL_FAILURE(press("Title", "Play"));
    EXPECT_FALSE(frameCore->IsMenuScreenMode());
    TakeCalls();
}

// On both screens the menu lays its 1024 by 768 layout out for, each button's picture lies where
// its click area begins: a picture drawn round the button's place would leave its top-left
// quarter outside the click area and the click area's far corner off the picture.
class DemoMenuScreenTest : public DemoMenuTest, public testing::WithParamInterface<const char*> {};

TEST_P(DemoMenuScreenTest, EveryButtonsPictureLiesOverItsClickArea)
{
    Set("bScreenResolution", GetParam());
    ASSERT_NO_FATAL_FAILURE(StartDemoMenu());
    auto* menu = dynamic_cast<CMenu*>(frameCore->GetMenuScreen());
    ASSERT_NE(menu, nullptr);
    MoveMouseTo(2, 2);
    Pass();
    const struct {
        const char* page;
        const char* button;
    } buttons[] = {{"Title", "Play"}, {"Title", "Options"}, {"Options", "Back"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << b.page << " " << b.button);
        EXPECT_EQ(Lua(std::string("ActivatePage(GetMenuPtr(), '") + b.page + "')"), "nil");
        Pass();
        auto* button = dynamic_cast<CButtonItem*>(menu->GetActivePage()->FindItemPtr(b.button));
        ASSERT_NE(button, nullptr);
        // The picture: the rim of the button's normal look, looked for round the button as far as
        // half its size, short of the next button down.
        const int left = int(button->GetX() * float(width));
        const int top = int(button->GetY() * float(height));
        const int w = int(button->GetWidth() * float(width));
        const int h = int(button->GetHeight() * float(height));
        Box picture{0, width, height, -1, -1};
        for (int y = std::max(0, top - h / 2 - 2); y < std::min(height, top + h + 2); ++y)
            for (int x = std::max(0, left - w); x < std::min(width, left + w); ++x)
                if (Near(Pixel(x, y), 0xDCB45A)) {
                    ++picture.pixels;
                    picture.left = std::min(picture.left, x);
                    picture.top = std::min(picture.top, y);
                    picture.right = std::max(picture.right, x);
                    picture.bottom = std::max(picture.bottom, y);
                }
        ASSERT_GT(picture.pixels, 0);
        const auto inside = [&](int x, int y) {
            return button->IsInside((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
        };
        EXPECT_NEAR(picture.left, left, 1);
        EXPECT_NEAR(picture.top, top, 1);
        EXPECT_TRUE(inside(picture.left + 1, picture.top + 1));
        EXPECT_TRUE(inside(picture.right - 1, picture.bottom - 1));
        EXPECT_FALSE(inside(picture.left - 2, (picture.top + picture.bottom) / 2));
        EXPECT_FALSE(inside((picture.left + picture.right) / 2, picture.top - 2));
    }
    EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoMenuScreenTest, testing::Values("1", "2"));

} // namespace
