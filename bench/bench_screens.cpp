// The page viewer: its command scanner over the 34 commands with typical arguments beside
// sscanf of the same templates; showing a page of 30 items (texts, sprites, buttons) beside
// building the same widgets in their areas directly; and one viewer frame of those items on a
// 1024 x 768 software screen, drawing included. The comics screen's frame while a panel fades
// in over three built-up panels beside painting the same panels directly; the message box's
// frame with its veil beside one whole-screen rectangle and the popup's sprites painted
// directly. The notebook's frame over a double page with its tool strip beside painting its
// background, sheets and tools directly, and its thumbnail capture beside one scaled blit of the
// same rectangle. The older journal's page 10 of 200 entries laid out beside building the entries of
// its ten pages once each; the older menu's word splitter over 50 command lines beside strtok.
// The notebook's animated sprite item's time step through a looping animation of a 13-image
// sprite beside the plain sprite widget's.
// The gallery's "Media.ini" of 500 lines read into its entries beside fgets and sscanf of the
// same file; the gallery's frame of nine framed thumbnails beside painting the same nine
// pictures and frames directly.
// The castle map's check of its four wheels against its two solutions; a frame of page 9 verso
// (its update and its draw: eight turning arrows, four wheels of 72 images, the hiding place)
// beside painting the same thirteen sprites directly.
// The fountain page's frame, its update and its draw with the machine's parts animating,
// beside the time steps and paints of the same sprites as plain sprite widgets.
// The gear puzzle's train over its start layout and over eleven turning gears; the gear page's
// frame beside painting its twelve sprites directly.

#include "BenchGameCore.h"
#include "core/CoreFolder.h"
#include "scriptapi/MonoWave.h"

#include "core/ItemRegistry.h"
#include "core/ui/LayoutArea.h"
#include "display/input/Input.h"
#include "core/ui/LayoutContainer.h"
#include "display/device/Display.h"
#include "display/surface/ClipRect.h"
#include "foundation/Color.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/comics/ComicsInterface.h"
#include "game/screens/gallery/MediaEntry.h"
#include "game/screens/gallery/MediaViewerInterface.h"
#include "game/screens/msgbox/MsgBoxInterface.h"
#include "game/screens/notebook/AnimSprItem.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "game/screens/notebook/CarnetPages.h"
#include "game/screens/notebook/FountainPage.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/GearPuzzle.h"
#include "display/surface/DirectDrawSurface.h"
#include "game/state/JournalEntry.h"
#include "support/JpegFixture.h"
#include "ui/widgets/JpegItem.h"
#include "game/screens/older/JournalInterface.h"
#include "game/screens/older/MenuInterface.h"
#include "game/screens/viewer/CommandScanner.h"
#include "platform/win32/Time.h"
#include "script/ScriptGlobals.h"
#include "game/screens/viewer/MediaViewer2Interface.h"
#include "sprconv/SpriteWriter.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// One command's template and a typical argument text for it.
struct CommandCase {
    const char* format;
    const char* argument;
};

const CommandCase Commands[] = {
    {"BACK=%s", "BACK=Pic\\Menu.jpg"},
    {"BACK=%s PREV=%d NEXT=%d TIME=%d", "BACK=Pic\\Page.jpg PREV=-1 NEXT=1 TIME=5000"},
    {"NAME=%s X=%d Y=%d T=%d ID=%d W=%d H=%d F=%u A=%s", "NAME=Title X=0 Y=120 T=-1 ID=400 W=1024 H=80 F=6 A=CENTER"},
    {"NAME=%s X=%d Y=%d T=%d FILE=%s", "NAME=Photo X=100 Y=100 T=-1 FILE=Pic\\Photo.jpg"},
    {"NAME=%s X=%d Y=%d T=%d FILE=%s FPS=%d FRAME=%d",
     "NAME=Candle X=-1 Y=-1 T=-1 FILE=Spr\\Candle.spr FPS=80 FRAME=0"},
    {"NAME=%s X=%d Y=%d T=%d FILE=%s", "NAME=Start X=392 Y=380 T=401 FILE=Spr\\M_Button.spr"},
    {"X=%d Y=%d T=%d FILE=%s", "X=20 Y=700 T=-1 FILE=Spr\\First.spr"},
    {"X=%d Y=%d T=%d FILE=%s", "X=100 Y=700 T=-1 FILE=Spr\\Previous.spr"},
    {"X=%d Y=%d T=%d FILE=%s", "X=860 Y=700 T=-1 FILE=Spr\\Next.spr"},
    {"X=%d Y=%d T=%d FILE=%s", "X=940 Y=700 T=-1 FILE=Spr\\Last.spr"},
    {"NAME=%s X=%d Y=%d W=%d V=%d T=%d FILE=%s", "NAME=Volume X=100 Y=300 W=200 V=50 T=-1 FILE=Spr\\Knob.spr"},
    {"NAME=%s X=%d Y=%d W=%d H=%d F=%u T=%d", "NAME=Saves X=500 Y=300 W=300 H=90 F=0 T=-1"},
    {"NAME=%s X=%d Y=%d W=%d H=%d UP=%s SLIDER=%s DOWN=%s",
     "NAME=Saves X=800 Y=300 W=20 H=90 UP=Spr\\Up.spr SLIDER=Spr\\Thumb.spr DOWN=Spr\\Down.spr"},
    {"NAME=%s X=%d Y=%d W=%d H=%d T=%d", "NAME=Slot X=600 Y=200 W=160 H=120 T=-1"},
    {"%u", "2"},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", "1"},
    {"", "1"},
    {"", "0"},
    {"R=%d G=%d B=%d A=%d", "R=240 G=210 B=140 A=255"},
    {"R=%d G=%d B=%d A=%d", "R=255 G=255 B=0 A=255"},
    {"R=%d G=%d B=%d A=%d", "R=250 G=0 B=0 A=255"},
    {"R=%d G=%d B=%d A=%d", "R=150 G=150 B=150 A=255"},
    {"R=%d G=%d B=%d A=%d", "R=255 G=255 B=255 A=255"},
    {"NAME=%s NOTIFY=%d", "NAME=Start NOTIFY=1"},
    {"NAME=%s FRAME=%d", "NAME=Candle FRAME=3"},
    {"NAME=%s ID=%d", "NAME=Title ID=401"},
    {"NAME=%s", "NAME=Saves"},
    {"NAME=%s", "NAME=Saves TEXT=Slot 1 - empty"},
    {"NAME=%s ID=%u", "NAME=Saves ID=402"},
    {"NAME=%s POS=%d", "NAME=Saves POS=2"},
};

// The fields of every template, in conversion order, for both readers.
struct Fields {
    std::string words[4];
    char buffers[4][256];
    std::int32_t numbers[8];
    std::uint32_t unsignedNumber;
};

// Our scanner's fields for the template's conversions, in order.
std::vector<CCommandScanner::Field> FieldsOf(const CommandCase& c, Fields& f)
{
    std::vector<CCommandScanner::Field> fields;
    int word = 0;
    int number = 0;
    for (const char* p = c.format; *p; ++p) {
        if (*p != '%')
            continue;
        const char conversion = *++p;
        if (conversion == 's')
            fields.push_back(&f.words[word++]);
        else if (conversion == 'd')
            fields.push_back(&f.numbers[number++]);
        else
            fields.push_back(&f.unsignedNumber);
    }
    return fields;
}

// The same template for sscanf, each word held to its 255 characters.
std::string SscanfFormat(const char* format)
{
    std::string out;
    for (const char* p = format; *p; ++p) {
        out += *p;
        if (*p == '%' && p[1] == 's')
            out += "255";
    }
    return out;
}

void CommandScanner(benchmark::State& state)
{
    Fields fields{};
    std::vector<std::vector<CCommandScanner::Field>> targets;
    for (const CommandCase& c : Commands)
        targets.push_back(FieldsOf(c, fields));
    for (auto _ : state) {
        int read = 0;
        for (std::size_t i = 0; i < std::size(Commands); ++i)
            read += CCommandScanner::Scan(Commands[i].argument, Commands[i].format, targets[i]);
        benchmark::DoNotOptimize(read);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(std::size(Commands)));
}

// The yardstick: sscanf of the equivalent templates into fixed buffers.
void CommandSscanf(benchmark::State& state)
{
    std::vector<std::string> formats;
    for (const CommandCase& c : Commands)
        formats.push_back(SscanfFormat(c.format));
    Fields f{};
    for (auto _ : state) {
        int read = 0;
        for (std::size_t i = 0; i < std::size(Commands); ++i) {
            // Every conversion's target in the template's order; sscanf leaves the rest.
            void* targets[9];
            int word = 0;
            int number = 0;
            int n = 0;
            for (const char* p = Commands[i].format; *p; ++p) {
                if (*p != '%')
                    continue;
                const char conversion = *++p;
                targets[n++] = conversion == 's'   ? static_cast<void*>(f.buffers[word++])
                               : conversion == 'd' ? static_cast<void*>(&f.numbers[number++])
                                                   : static_cast<void*>(&f.unsignedNumber);
            }
            for (; n < 9; ++n)
                targets[n] = nullptr;
            read += std::sscanf(Commands[i].argument, formats[i].c_str(), targets[0], targets[1], targets[2],
                                targets[3], targets[4], targets[5], targets[6], targets[7], targets[8]);
        }
        benchmark::DoNotOptimize(read);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(std::size(Commands)));
}

// One core for the whole program, on a 32-bit 1024 x 768 screen in software rendering, and a
// viewer for each benchmark whose page holds 10 texts, 10 sprites and 10 buttons.
class ViewerScreen {
public:
    static constexpr int Items = 30;
    static constexpr std::uint32_t MachineImages = 13;

    ViewerScreen()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The item registry's table is made before the game, so that it outlives the game's
        // items when the program ends.
        CItemRegistry::GetGeneration();
        m_core = new BenchGameCore(m_folder.ProgramFolder());
        CCore::SetInstance(m_core);
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        std::vector<SprConv::SpriteFrame> looks;
        for (const std::uint32_t rgb : {0x806040u, 0xA08050u, 0x606060u, 0x403020u})
            looks.push_back({{96, 32, std::vector<std::uint32_t>(96 * 32, 0xFF000000 | rgb)}, 0, 0});
        const std::vector<std::uint8_t> sprite = SprConv::BuildSprite(looks);
        m_folder.root.Write("Datas/CMN/CMN/spr/Look.spr", std::string(sprite.begin(), sprite.end()));
        m_folder.root.Write("Datas/CMN/CMN/Scp/Bench.scp",
                            "BENCH = {}\nfunction BENCH.Initialize() end\nfunction BENCH.UnInitialize() end\n");
        // The game's scripts define the sound events that the screens' actions call.
        m_folder.root.Write("Datas/CMN/CMN/Scp/Global.scp",
                            std::string(GlobalScriptText) + "function FLSoundEvent() end\n");
        StoreScreenFiles();
        CCoreCreateInfo info = m_folder.MakeInfo();
        // The game's font table: the screens' texts name fonts beyond the first.
        m_fonts.assign(CGame::FontCount, m_folder.font);
        info.fonts = m_fonts.data();
        info.fontCount = static_cast<std::uint32_t>(m_fonts.size());
        m_ready = m_core->Create(&info) && !m_core->IsHardwareRendering();
    }
    bool Ready() const { return m_ready; }
    CCore& Core() { return *m_core; }
    // Where the gallery's benchmarks write their media list.
    std::string MediaListPath() const { return m_folder.root.Path() + "/Media.ini"; }

    static int X(int i) { return 20 + (i % 5) * 200; }
    static int Y(int i) { return 100 + (i / 5) * 300; }

    static ViewerScreen& Get()
    {
        static ViewerScreen screen;
        return screen;
    }

    // A sprite file where the core's file manager finds it by its engine name.
    void StoreSprite(const std::string& name, const std::vector<SprConv::SpriteFrame>& images)
    {
        const std::vector<std::uint8_t> bytes = SprConv::BuildSprite(images);
        m_folder.root.Write("Datas/CMN/CMN/" + name, std::string(bytes.begin(), bytes.end()));
    }

private:
    static SprConv::SpriteFrame Flat(int width, int height, std::uint32_t colour, bool centred)
    {
        return {{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), colour)},
                centred ? -width / 2 : 0,
                centred ? -height / 2 : 0};
    }
    // Four quarter-screen panels; the message box's background and its two 16-image buttons,
    // centred on their points; the two screens' scripts.
    void StoreScreenFiles()
    {
        std::vector<SprConv::SpriteFrame> panels;
        for (const std::uint32_t colour : {0xFF804020u, 0xFF208040u, 0xFF402080u, 0xFF808020u})
            panels.push_back(Flat(512, 384, colour, false));
        StoreSprite("Spr/Panels.spr", panels);
        StoreSprite("Spr/I_popup_fond.SPR", {Flat(320, 160, 0xFFC0A080u, true)});
        const std::vector<SprConv::SpriteFrame> button(16, Flat(96, 32, 0xFF604020u, true));
        StoreSprite("Spr/I_popup_oui.SPR", button);
        StoreSprite("Spr/I_popup_non.SPR", button);
        // The message box's opening and choice sounds.
        for (const char* name : {"WAV/ouverturemenu.wav", "WAV/choixmenu.wav"})
            m_folder.root.Write(std::string("Datas/CMN/CMN/") + name, MonoWave(22050, 2205, 0));
        m_folder.root.Write("Datas/CMN/CMN/Scp/MsgBox.scp", "MSGBOX = {}\nfunction MSGBOX.Initialize() return 1 end\n");
        m_folder.root.Write("Datas/CMN/CMN/Scp/MsgboxInterface.scp",
                            "MSGBOXINTERFACE = {}\nfunction MSGBOXINTERFACE.Initialize() return 1 end\n");
        // A movie entry's picture, a third of a journal column tall.
        StoreSprite("Spr/Entry.spr", {Flat(96, 140, 0xFF406080u, false)});
        m_folder.root.Write("Datas/CMN/CMN/Scp/JournalInterface.scp",
                            "JOURNALINTERFACE = {}\nfunction JOURNALINTERFACE.Initialize() return 1 end\n");
        // A machine part of the notebook: 13 images drawn at their place on the page.
        std::vector<SprConv::SpriteFrame> machine;
        for (std::uint32_t i = 0; i < MachineImages; ++i) {
            machine.push_back(Flat(120, 160, 0xFF204060u + i * 0x0C0804u, false));
            machine.back().offsetX = 600;
            machine.back().offsetY = 300;
        }
        StoreSprite("Spr/Machine.spr", machine);
        // The gallery's thumbnail and the frame around it, centred on its point.
        const std::vector<std::uint8_t> thumb = FlatJpeg(252, 190, 200, 120, 40);
        m_folder.root.Write("Datas/CMN/CMN/Jpg/Thumb.jpg", std::string(thumb.begin(), thumb.end()));
        StoreSprite("Spr/I_BD_Cadre.SPR", {Flat(262, 200, 0xFFFFFF00u, true)});
        // The gallery's and the journal's page buttons, their strip and the exit, and the
        // journal's background.
        const std::vector<SprConv::SpriteFrame> pageButton(4, Flat(31, 31, 0xFF605040u, false));
        for (const char* name : {"Spr/A_Bouton_zoom_retour_debut.SPR", "Spr/A_Bouton_zoom_retour.SPR",
                                 "Spr/A_Bouton_zoom_avance.SPR", "Spr/A_Bouton_zoom_avance_fin.SPR"})
            StoreSprite(name, pageButton);
        StoreSprite("spr/A_cadre_boutons.SPR", {Flat(177, 45, 0xFF403020u, false)});
        StoreSprite("Spr/A_quitter.SPR", std::vector<SprConv::SpriteFrame>(4, Flat(58, 59, 0xFF604030u, false)));
        const std::vector<std::uint8_t> journal = FlatJpeg(1024, 768, 180, 160, 120);
        m_folder.root.Write("Datas/CMN/CMN/Jpg/I_obj_background.jpg", std::string(journal.begin(), journal.end()));
        StoreCarnetFiles();
    }
    // The notebook's background, a 420 x 600 picture for each side of each sheet, the page
    // buttons and the three tools of five images each.
    void StoreCarnetFiles()
    {
        const std::vector<std::uint8_t> background = FlatJpeg(1024, 768, 200, 180, 120);
        m_folder.root.Write("Datas/CMN/CMN/Jpg/I_fond_carnet.jpg", std::string(background.begin(), background.end()));
        for (int sheet = 1; sheet <= 10; ++sheet) {
            SprConv::SpriteFrame recto = Flat(420, 600, 0xFFF0E0C0u, false);
            recto.offsetX = 512;
            recto.offsetY = 60;
            StoreSprite("SPR/Feuillet_" + std::to_string(sheet) + "_S.spr", {recto});
            SprConv::SpriteFrame verso = Flat(420, 600, 0xFFE0D0B0u, false);
            verso.offsetX = 92;
            verso.offsetY = 60;
            StoreSprite("SPR/Feuillet_" + std::to_string(sheet) + "_verso_S.spr", {verso});
            // The blank sides the notebook shows for the sheets not yet found.
            if (sheet == 1) {
                StoreSprite("SPR/Feuillet_vide_S.spr", {recto});
                StoreSprite("SPR/Feuillet_vide_verso_S.spr", {verso});
            }
        }
        for (const char* name : {"Spr/I_carnet_debut.SPR", "Spr/I_carnet_precedent.SPR", "Spr/I_carnet_suivant.SPR",
                                 "Spr/I_carnet_fin.SPR"})
            StoreSprite(name, std::vector<SprConv::SpriteFrame>(3, Flat(30, 30, 0xFF806040u, false)));
        for (const char* tool : {"Miroir", "Fusain", "Sanguine"})
            StoreSprite(std::string("Spr/") + tool + ".spr",
                        std::vector<SprConv::SpriteFrame>(5, Flat(60, 60, 0xFF405060u, false)));
        StoreCelestialMapFiles();
        // The gear board of sheet 5's recto: the two gears, centred, and the needle.
        StoreSprite("Spr/H_petit_S.SPR", std::vector<SprConv::SpriteFrame>(4, Flat(44, 41, 0xFF20C0E0u, true)));
        StoreSprite("Spr/H_Grand_S.SPR", std::vector<SprConv::SpriteFrame>(4, Flat(63, 60, 0xFFE0C020u, true)));
        // Page 7 verso's bombard, at its zone.
        SprConv::SpriteFrame bombard = Flat(121, 148, 0xFF503020u, false);
        bombard.offsetX = 311;
        bombard.offsetY = 413;
        StoreSprite("Spr/Bombarde.SPR", std::vector<SprConv::SpriteFrame>(4, bombard));
        StoreSprite("Spr/H_Aiguille_S.SPR", std::vector<SprConv::SpriteFrame>(4, Flat(12, 120, 0xFF202020u, false)));
    }
    // Page 9 verso's sprites, each image the size of its piece at the piece's place.
    void StoreCelestialMapFiles()
    {
        const CelestialMap::MapPieces pieces = CelestialMap::MakePieces();
        for (int i = 0; i < CelestialMap::FirstPlace; ++i) {
            const CPageRect& rect = pieces[std::size_t(i)].rect;
            const int images = i < CelestialMap::FirstWheel    ? 1
                               : i < CelestialMap::HidingPlace ? 2 * CelestialMap::PositionCount
                                                               : 2;
            std::vector<SprConv::SpriteFrame> frames;
            for (int image = 0; image < images; ++image) {
                frames.push_back(Flat(int(rect.right - rect.left), int(rect.bottom - rect.top),
                                      0xFF302010u + std::uint32_t(image) * 0x020301u, false));
                frames.back().offsetX = int(rect.left);
                frames.back().offsetY = int(rect.top);
            }
            StoreSprite("Spr/" + pieces[std::size_t(i)].spriteFile, frames);
        }
    }

    CoreFolder m_folder;
    std::vector<FontDescriptor> m_fonts;
    BenchGameCore* m_core = nullptr;
    bool m_ready = false;
};

// The viewer with its page declared, current while it lives.
class BenchViewer {
public:
    explicit BenchViewer(ViewerScreen& screen) : m_core(screen.Core())
    {
        m_core.SetCurInterface(&m_viewer);
        m_ready = m_viewer.Create("Scp\\Bench.scp");
        m_viewer.OnCommand("AddPage", "BACK=-");
        for (int i = 0; i < ViewerScreen::Items / 3; ++i) {
            const std::string place =
                " X=" + std::to_string(ViewerScreen::X(i)) + " Y=" + std::to_string(ViewerScreen::Y(i)) + " T=-1";
            const std::string id = std::to_string(i);
            m_viewer.OnCommand("AddText", ("NAME=Text" + id + place + " ID=1").c_str());
            m_viewer.OnCommand("AddSprite", ("NAME=Sprite" + id + place + " FILE=spr\\Look.spr").c_str());
            m_viewer.OnCommand("AddButton", ("NAME=Button" + id + place + " FILE=spr\\Look.spr").c_str());
        }
    }
    ~BenchViewer() { m_core.SetCurInterface(m_core.GetMainInterface()); }
    BenchViewer(const BenchViewer&) = delete;
    BenchViewer& operator=(const BenchViewer&) = delete;

    bool Ready() const { return m_ready; }
    CMediaViewer2Interface& Viewer() { return m_viewer; }

private:
    CCore& m_core;
    CMediaViewer2Interface m_viewer;
    bool m_ready = false;
};

// DisplayPage of the page again: its 30 areas taken out, rebuilt and added back.
void ViewerDisplayPage(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    BenchViewer viewer(screen);
    if (!viewer.Ready()) {
        state.SkipWithError("no viewer");
        return;
    }
    for (auto _ : state) {
        viewer.Viewer().DisplayPage(1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ViewerScreen::Items);
}

// The yardstick: the same widgets made, created and put in their areas in a root directly.
void WidgetsBuiltDirectly(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CCore& core = screen.Core();
    const float width = float(core.GetScreenWidth());
    const float height = float(core.GetScreenHeight());
    const std::uint32_t colour = 0xFF000000u;
    CLayoutContainer root("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, CLayoutArea::NoText, true, false);
    std::vector<std::unique_ptr<CLayoutArea>> areas;
    for (auto _ : state) {
        for (auto& area : areas)
            root.RemoveChild(area.get());
        areas.clear();
        for (int i = 0; i < ViewerScreen::Items / 3; ++i) {
            const float x = float(ViewerScreen::X(i)) / width;
            const float y = float(ViewerScreen::Y(i)) / height;
            auto* text = new CTxtItem;
            text->Create("T", core.GetStringManager().GetString(1), 0, &colour, 0.0f, 0.0f, 4, 0, -1.0f, -1.0f);
            auto* sprite = new CSprItem;
            sprite->Create("S", "spr\\Look.spr", -1, 0.0f, 0.0f, int(width), int(height), true, 0);
            auto* button = new CButtonItem2;
            button->Create("B", x, y, "spr\\Look.spr", nullptr, 0, -1.0f, 0, 0, 0.0f, false, false, true);
            for (CItem* item : {static_cast<CItem*>(text), static_cast<CItem*>(sprite), static_cast<CItem*>(button)}) {
                areas.push_back(std::make_unique<CLayoutArea>("A", x, y, -1.0f, -1.0f, 0, -1, true, false));
                areas.back()->SetItem(item);
                root.AddChild(areas.back().get(), false);
            }
        }
        benchmark::ClobberMemory();
    }
    for (auto& area : areas)
        root.RemoveChild(area.get());
    state.SetItemsProcessed(state.iterations() * ViewerScreen::Items);
}

// One frame of the viewer: its update (mouse, timer, script) and its drawing into the screen.
void ViewerFrame(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    BenchViewer viewer(screen);
    if (!viewer.Ready()) {
        state.SkipWithError("no viewer");
        return;
    }
    viewer.Viewer().DisplayPage(1);
    std::uint32_t now = 1000;
    for (auto _ : state) {
        now += 16;
        viewer.Viewer().Update(now);
        viewer.Viewer().Draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ViewerScreen::Items);
}

// The test clock behind timeGetTime and Sleep while it lives.
class FrozenClock {
public:
    FrozenClock()
    {
        m_clock.now = 1000;
        SetTestClock(&m_clock);
    }
    ~FrozenClock() { SetTestClock(nullptr); }
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;
    void Advance(DWORD ms) { m_clock.now += ms; }

private:
    TestClock m_clock;
};

constexpr int ComicPanels = 4;
constexpr LONG HalfFade = 16;

// The comics frame: panels 0 to 2 built up, panel 3 half faded in, the screen cleared first.
void ComicsFrame(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CCore& core = screen.Core();
    FrozenClock clock;
    CComics comic;
    comic.SetSpriteName("Spr\\Panels.spr");
    // The game's transitions run over frames the benchmarks do not step: one that a screen
    // started before is over, or the strip would wait for it.
    core.EndTransitionNow();
    {
        CComicsInterface strip;
        strip.SetOwner(&comic, nullptr);
        core.SetCurInterface(&strip);
        strip.Create("Scp\\Bench.scp");
        strip.OnEndFrame(true);
        strip.Update(0);
        for (int click = 0; click < ComicPanels; ++click) {
            core.GetPreviousMouseButtons() = CMouseButtons{};
            core.GetMouseButtons() = CMouseButtons{true, false, false};
            strip.Update(0);
            core.GetMouseButtons() = CMouseButtons{};
        }
        // Ten steps of 100 ms: half way in.
        for (int step = 0; step < 10; ++step) {
            clock.Advance(100);
            strip.Update(0);
        }
        if (strip.GetCurrentFrame() != ComicPanels - 1 || strip.GetFadeLevel() != HalfFade) {
            state.SkipWithError("the comic is not where the benchmark wants it");
        } else {
            for (auto _ : state) {
                strip.Draw();
                benchmark::ClobberMemory();
            }
        }
        core.SetCurInterface(core.GetMainInterface());
    }
    state.SetItemsProcessed(state.iterations() * ComicPanels);
}

// The yardstick: the screen cleared and the same four images painted through one sprite widget.
void ComicPanelsPaintedDirectly(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CCore& core = screen.Core();
    CSprItem sprite;
    sprite.Create("Panels", "Spr\\Panels.spr", 0, 0.5f, 0.5f, int(core.GetScreenWidth()), int(core.GetScreenHeight()),
                  true, 0);
    sprite.UseExportCoordinate(false);
    for (auto _ : state) {
        ClearScreen(CColor(0xFF000000u));
        for (int i = 0; i < ComicPanels; ++i) {
            sprite.SetTransparence(i == ComicPanels - 1 ? HalfFade : 31);
            sprite.SetCurFrame(i);
            sprite.OnPaint();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ComicPanels);
}

// The message box's frame once it is open: the root, the veil, the popup again.
void MsgBoxFrame(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CCore& core = screen.Core();
    FrozenClock clock;
    {
        CMsgBoxModule box;
        box.SetParams(1, 1, -1, 1);
        if (!box.Start()) {
            state.SkipWithError("no message box");
            return;
        }
        box.GetInterface()->Update(core.GetGameTime() + 600);
        for (auto _ : state) {
            box.GetInterface()->Draw();
            benchmark::ClobberMemory();
        }
    }
    core.SetCurInterface(core.GetMainInterface());
}

// The yardstick: one whole-screen rectangle of the veil's colour and the popup's three sprites.
void VeilAndPopupSpritesDirectly(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CCore& core = screen.Core();
    const int width = int(core.GetScreenWidth());
    const int height = int(core.GetScreenHeight());
    CSprItem background;
    background.Create("B", "Spr\\I_popup_fond.SPR", -1, 0.5f, 0.5f, width, height, true, 0);
    CSprItem yes;
    yes.Create("Y", "Spr\\I_popup_oui.SPR", -1, 0.4f, 0.58f, width, height, true, 0);
    CSprItem no;
    no.Create("N", "Spr\\I_popup_non.SPR", -1, 0.6f, 0.58f, width, height, true, 0);
    const CClipRect whole(0, 0, width, height);
    for (auto _ : state) {
        core.DrawRect(core.GetScreenSurface(), whole, CMsgBoxInterface::VeilColour);
        background.OnPaint();
        yes.OnPaint();
        no.OnPaint();
        benchmark::ClobberMemory();
    }
}

// The notebook's tools as core sprites, made once for the program.
bool MakeCarnetTools(CCore& core)
{
    for (const char* tool : {"Miroir", "Fusain", "Sanguine"}) {
        if (core.FindCoreItem(tool))
            continue;
        auto item = std::make_unique<CSprItem>();
        const std::string file = std::string("Spr\\") + tool + ".spr";
        if (!item->Create(tool, file.c_str(), -1, 0.0f, 0.0f, 1024, 768, true, 0) || !core.CreateItem(item.get()))
            return false;
        item.release();
    }
    CInventory::InitTools();
    for (int column = 0; column < 3; ++column)
        CInventory::GetPageEntries()[0][{0, column}].flag = true;
    return true;
}

// The notebook open at a spread (by default the second: sheet 1's verso, sheet 2's recto), current
// while it lives; its tool strip and page buttons are built.
class BenchCarnet {
public:
    // found: sheets found on both sides besides the first two.
    explicit BenchCarnet(ViewerScreen& screen, int spread = 1, std::initializer_list<int> found = {})
        : m_core(screen.Core())
    {
        if (!MakeCarnetTools(m_core))
            return;
        for (int sheet : found)
            *CInventory::GetSheetState(sheet - 1) = 3;
        *CInventory::GetCurrentSheet() = spread;
        m_notebook = std::make_unique<CCarnetInterface>(1024, 768);
        m_core.SetCurInterface(m_notebook.get());
        m_notebook->Create("Scp\\Bench.scp");
        m_ready = m_notebook->GetBackground() && m_notebook->GetBackground()->IsCreated() &&
                  CCarnetInterface::LastFilledSheet() == spread && CCarnetInterface::NextFilledSheet() == spread + 1;
    }
    ~BenchCarnet()
    {
        m_core.SetCurInterface(m_core.GetMainInterface());
        m_notebook.reset();
        *CInventory::GetCurrentSheet() = 0;
    }
    BenchCarnet(const BenchCarnet&) = delete;
    BenchCarnet& operator=(const BenchCarnet&) = delete;
    bool Ready() const { return m_ready; }
    CCarnetInterface& Notebook() { return *m_notebook; }

private:
    CCore& m_core;
    std::unique_ptr<CCarnetInterface> m_notebook;
    bool m_ready = false;
};

// One notebook frame: its update (the tool strip refreshed, the pages' handlers, the cursor)
// and its draw.
void CarnetFrame(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    FrozenClock clock;
    BenchCarnet carnet(screen);
    if (!carnet.Ready()) {
        state.SkipWithError("no notebook");
        return;
    }
    std::uint32_t time = 1000;
    for (auto _ : state) {
        carnet.Notebook().Update(time += 20);
        carnet.Notebook().Draw();
        screen.Core().GetScriptManager().FlushNotifications();
        benchmark::ClobberMemory();
    }
}

// The yardstick: the same background, two sheet pictures, four buttons and three tools painted
// directly.
void CarnetPaintedDirectly(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CCore& core = screen.Core();
    CJpegItem background;
    background.Create("JpgCarnet", "Jpg\\I_fond_carnet.jpg", core.GetBackBuffer(), 0.0f, 0.0f);
    std::vector<std::unique_ptr<CSprItem>> sprites;
    auto add = [&](const char* file, float x, float y) {
        auto sprite = std::make_unique<CSprItem>();
        sprite->Create(file, file, -1, x, y, 1024, 768, true, 0);
        sprites.push_back(std::move(sprite));
    };
    add("SPR\\Feuillet_2_S.spr", 0.0f, 0.0f);
    add("SPR\\Feuillet_1_verso_S.spr", 0.0f, 0.0f);
    for (const char* file : {"Spr\\I_carnet_debut.SPR", "Spr\\I_carnet_precedent.SPR", "Spr\\I_carnet_suivant.SPR",
                             "Spr\\I_carnet_fin.SPR"})
        add(file, 0.9f, 0.7f);
    for (int tool = 0; tool < 3; ++tool)
        add("Spr\\Fusain.spr", CCarnetInterface::SlotX + float(tool) * CCarnetInterface::SlotStep,
            CCarnetInterface::SlotY);
    for (auto _ : state) {
        background.OnPaint();
        for (const auto& sprite : sprites)
            sprite->OnPaint();
        benchmark::ClobberMemory();
    }
}

// The notebook's capture into its thumbnail.
void CarnetCaptureThumbnail(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    BenchCarnet carnet(screen);
    if (!carnet.Ready() || !*CInventory::GetCarnetThumbnail()) {
        state.SkipWithError("no notebook or thumbnail");
        return;
    }
    for (auto _ : state) {
        carnet.Notebook().CaptureThumbnail(0);
        benchmark::ClobberMemory();
    }
}

// The yardstick: one scaled blit of the same rectangle into the same surface.
void CarnetScaledBlt(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready() || !MakeCarnetTools(screen.Core()) || !*CInventory::GetCarnetThumbnail()) {
        state.SkipWithError("no thumbnail");
        return;
    }
    Tarnwel::CDirectDrawSurface* thumbnail = *CInventory::GetCarnetThumbnail();
    const CClipRect source(46, 16, 868, 610);
    const CClipRect target(0, 0, LONG(thumbnail->width) - 1, LONG(thumbnail->height) - 1);
    for (auto _ : state) {
        Tarnwel::CDirectDrawSurface::Blt(thumbnail, target, screen.Core().GetBackBuffer(), source, 0);
        benchmark::ClobberMemory();
    }
}

constexpr std::size_t JournalSize = 200;
constexpr std::int32_t JournalPage = 10;

// The journal screen over 200 entries, text and movie in turn, current while it lives.
class BenchJournal {
public:
    explicit BenchJournal(ViewerScreen& screen) : m_core(screen.Core())
    {
        ResetJournalEntries();
        // Straight into the list: every text entry shows the same string.
        for (std::size_t i = 0; i < JournalSize; ++i)
            JournalEntries().push_back(i % 2 == 0 ? CJournalEntry{CJournalEntry::Text, 1, "", ""}
                                                  : CJournalEntry{CJournalEntry::Movie, 1, "Spr\\Entry.spr", "m"});
        m_core.SetCurInterface(&m_journal);
        m_ready = m_journal.Create("Scp\\JournalInterface.scp") && JournalPageCount() > JournalPage;
    }
    ~BenchJournal()
    {
        m_core.SetCurInterface(m_core.GetMainInterface());
        m_journal.Destroy();
        ResetJournalEntries();
    }
    BenchJournal(const BenchJournal&) = delete;
    BenchJournal& operator=(const BenchJournal&) = delete;

    bool Ready() const { return m_ready; }
    CJournalInterface& Journal() { return m_journal; }

    // The list position after the last entry the page shows: its last area's name holds it.
    std::size_t EndOfPage(std::int32_t page)
    {
        JournalPageNumber() = page;
        m_journal.FillPage();
        for (int column : {CJournalInterface::RightColumn, CJournalInterface::LeftColumn}) {
            const CLayoutContainer* areas = m_journal.GetColumn(column);
            if (areas->GetChildCount() == 0)
                continue;
            const std::string& name = areas->GetChild(areas->GetChildCount() - 1)->GetName();
            const std::size_t digit = name.find_first_of("0123456789");
            if (digit != std::string::npos)
                return std::size_t(std::strtoul(name.c_str() + digit, nullptr, 10)) + 1;
        }
        return 0;
    }

private:
    CCore& m_core;
    CJournalInterface m_journal{1024, 768};
    bool m_ready = false;
};

// FillPage of page 10: every page before it laid out again to find where it starts.
void JournalFillPage(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    BenchJournal journal(screen);
    if (!journal.Ready()) {
        state.SkipWithError("no journal of ten pages");
        return;
    }
    const std::size_t shown = journal.EndOfPage(JournalPage);
    for (auto _ : state) {
        JournalPageNumber() = JournalPage;
        journal.Journal().FillPage();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(shown));
}

// The yardstick: the entries of those ten pages built once each by the same builders into one
// column, then taken out and deleted.
void JournalEntriesBuiltOnce(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    BenchJournal journal(screen);
    if (!journal.Ready()) {
        state.SkipWithError("no journal of ten pages");
        return;
    }
    const std::size_t shown = journal.EndOfPage(JournalPage);
    CJournalInterface& screenJournal = journal.Journal();
    CLayoutContainer* column = screenJournal.GetColumn(CJournalInterface::LeftColumn);
    const std::vector<CJournalEntry>& entries = JournalEntries();
    std::vector<CLayoutArea*> built;
    built.reserve(shown);
    for (auto _ : state) {
        for (std::size_t i = 0; i < shown; ++i)
            built.push_back(entries[i].kind == CJournalEntry::Text
                                ? screenJournal.AddTextEntry(CJournalInterface::LeftColumn, i, entries[i])
                                : screenJournal.AddVideoEntry(CJournalInterface::LeftColumn, i, entries[i]));
        for (CLayoutArea* area : built) {
            column->RemoveChild(area);
            delete area;
        }
        built.clear();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(shown));
}

// Fifty argument lines of a menu script, the word counts of its commands.
std::vector<std::string> MenuLines()
{
    const char* const kinds[] = {
        "Jouer 412 305 401 Spr\\M_Bouton_jouer.spr 1 0 0 0 12 0",
        "Options 412 380 402 Spr\\M_Bouton_options.spr 1 0 0 0 12",
        "Titre 100 80 403 8 240 210 140 255 HA_CENTER VA_TOP",
        "Fond 0 0 Jpg\\I_menu_fond.jpg",
        "Bougie 35 610 Spr\\M_bougie.spr 80 0 1 0 0",
        "Singe 700 520 Spr\\M_singe.spr 60",
        "Sauvegardes 500 300 300 90 0 8",
        "Jouer 404",
        "Sauvegardes 1",
        "Slot 600 200",
    };
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 50; ++i)
        lines.emplace_back(kinds[i % std::size(kinds)]);
    return lines;
}

void MenuSplitWords(benchmark::State& state)
{
    const std::vector<std::string> lines = MenuLines();
    for (auto _ : state) {
        std::size_t words = 0;
        for (const std::string& line : lines)
            words += CMenuInterface::SplitWords(line).size();
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(lines.size()));
}

// The yardstick: strtok at blanks over a copy of each line.
void MenuStrtok(benchmark::State& state)
{
    const std::vector<std::string> lines = MenuLines();
    char buffer[256];
    for (auto _ : state) {
        std::size_t words = 0;
        for (const std::string& line : lines) {
            std::memcpy(buffer, line.c_str(), line.size() + 1);
            for (char* word = std::strtok(buffer, " "); word; word = std::strtok(nullptr, " "))
                ++words;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(lines.size()));
}

// One time step of a machine part playing its 13 images at 100 ms an image, at 60 frames a
// second (the loop's turn is the draw's, which this leaves out).
void AnimSprItemUpdateTime(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CAnimSprItem part;
    part.Create("SPR_P8_Machine", "Spr\\Machine.spr", -1, 0.0f, 0.0f, 1024, 768, true, 0);
    part.AddAnimation("Tourne", 0, std::int32_t(ViewerScreen::MachineImages) - 1, true, "", false);
    part.PlayAnimSpr("Tourne");
    std::int32_t now = 1000;
    for (auto _ : state) {
        now += 17;
        part.UpdateTime(now);
        benchmark::ClobberMemory();
    }
}

// The yardstick: the plain sprite widget stepping through the same images at the same period.
void SprItemUpdateTime(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CSprItem part;
    part.Create("SPR_P8_Machine", "Spr\\Machine.spr", 100, 0.0f, 0.0f, 1024, 768, true, 0);
    std::int32_t now = 1000;
    for (auto _ : state) {
        now += 17;
        part.UpdateTime(now);
        benchmark::ClobberMemory();
    }
}

//-- The gallery

constexpr int MediaLines = 500;
constexpr int GalleryThumbnails = 9;
const char* const MediaLine = "Picture Jpg\\Planche1.jpg Jpg\\Planche1_T.jpg 700";

const std::string& MediaListFile()
{
    static const std::string path = [] {
        const std::string file = ViewerScreen::Get().MediaListPath();
        std::FILE* out = std::fopen(file.c_str(), "w");
        for (int i = 0; out && i < MediaLines; ++i)
            std::fprintf(out, "%s\n", MediaLine);
        if (out)
            std::fclose(out);
        return file;
    }();
    return path;
}

// The gallery's reading: whole lines, each read as an entry.
void MediaListRead(benchmark::State& state)
{
    const std::string& file = MediaListFile();
    for (auto _ : state) {
        std::vector<CMediaEntry> media;
        std::FILE* in = std::fopen(file.c_str(), "r");
        for (const std::string& line : ReadMediaLines(in)) {
            CMediaEntry entry;
            if (ParseMediaEntry(line, entry))
                media.push_back(std::move(entry));
        }
        if (in)
            std::fclose(in);
        benchmark::DoNotOptimize(media.data());
    }
    state.SetItemsProcessed(state.iterations() * MediaLines);
}

// The yardstick: fgets of 255 bytes and sscanf of the line's template.
void MediaListFgetsSscanf(benchmark::State& state)
{
    const std::string& file = MediaListFile();
    for (auto _ : state) {
        std::vector<CMediaEntry> media;
        std::FILE* in = std::fopen(file.c_str(), "r");
        char line[255];
        while (in && std::fgets(line, sizeof line, in)) {
            char kind[64] = "";
            char picture[64] = "";
            char thumb[64] = "";
            int caption = -1;
            std::sscanf(line, "%63s %63s %63s %d", kind, picture, thumb, &caption);
            media.push_back({MediaKindOfWord(kind), picture, thumb, caption});
        }
        if (in)
            std::fclose(in);
        benchmark::DoNotOptimize(media.data());
    }
    state.SetItemsProcessed(state.iterations() * MediaLines);
}

// One frame of the gallery's grid: nine thumbnails in their areas and their frames.
void GalleryFrame(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CCore& core = screen.Core();
    {
        CMediaViewerInterface gallery;
        core.SetCurInterface(&gallery);
        gallery.Create("Scp\\Bench.scp");
        for (int i = 0; i < GalleryThumbnails; ++i)
            gallery.OnCommand("AddMedia", "Picture Jpg\\Thumb.jpg Jpg\\Thumb.jpg -1");
        gallery.Update(1000);
        if (!gallery.GetThumbnailArea(GalleryThumbnails - 1)->item) {
            state.SkipWithError("the grid is not built");
        } else {
            for (auto _ : state) {
                gallery.Draw();
                benchmark::ClobberMemory();
            }
        }
        core.SetCurInterface(core.GetMainInterface());
    }
    state.SetItemsProcessed(state.iterations() * GalleryThumbnails);
}

// The yardstick: the same nine pictures painted at their places, each with the frame sprite.
void GalleryPicturesPaintedDirectly(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CCore& core = screen.Core();
    const float width = float(core.GetScreenWidth());
    const float height = float(core.GetScreenHeight());
    std::vector<std::unique_ptr<CJpegItem>> pictures;
    for (int i = 0; i < GalleryThumbnails; ++i) {
        pictures.push_back(std::make_unique<CJpegItem>());
        pictures.back()->Create("T", "Jpg\\Thumb.jpg", core.GetScreenSurface(), (69.0f + 318.0f * float(i % 3)) / width,
                                (24.0f + 223.0f * float(i / 3)) / height);
    }
    CSprItem frame;
    frame.Create("F", "Spr\\I_BD_Cadre.SPR", 0, 0.0f, 0.0f, int(width), int(height), true, 0);
    for (auto _ : state) {
        for (int i = 0; i < GalleryThumbnails; ++i) {
            pictures[std::size_t(i)]->OnPaint();
            frame.SetPosition((195.0f + 318.0f * float(i % 3)) / width, (119.0f + 223.0f * float(i / 3)) / height);
            frame.OnPaint();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * GalleryThumbnails);
}

// The wheels one step off the hiding place with the codes known: the dialogue flag read from
// the scripts' table, then the first set of angles compared.
void CelestialMapCheck(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    CelestialMap::CodesKnown() = true;
    CCarnetPuzzleState::Get().wheels = {12, 24, 6, 30};
    CelestialMap::MapPieces pieces = CelestialMap::MakePieces();
    for (auto _ : state) {
        CelestialMap::CheckCelestialMap(pieces);
        benchmark::DoNotOptimize(CelestialMap::State());
    }
    CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
}

// Page 9 verso built over the open notebook, its update and draw each frame.
void CelestialMapFrame(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    BenchCarnet carnet(screen);
    if (!carnet.Ready()) {
        state.SkipWithError("no notebook");
        return;
    }
    // At the hiding place: its picture is painted and the scripts are asked every frame.
    CCarnetPuzzleState::Get().wheels = {12, 24, 6, 31};
    InitPage9Verso(carnet.Notebook());
    CelestialMap::CodesKnown() = true;
    if (!carnet.Notebook().GetPageWidgets().celestialMap[CelestialMap::FirstWheel].sprite) {
        state.SkipWithError("no wheel sprite");
        return;
    }
    std::uint32_t time = 1000;
    for (auto _ : state) {
        Page9VersoUpdate(carnet.Notebook(), time += 20);
        Page9VersoDraw(carnet.Notebook());
        benchmark::ClobberMemory();
    }
    ClearPage9Verso(carnet.Notebook());
    CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
}

// The yardstick: the same thirteen sprites at the same images, painted directly.
void CelestialMapSpritesDirectly(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    std::vector<std::unique_ptr<CSprItem>> sprites;
    const CelestialMap::MapPieces pieces = CelestialMap::MakePieces();
    for (int i = 0; i < CelestialMap::FirstPlace; ++i) {
        const std::string file = "Spr\\" + pieces[std::size_t(i)].spriteFile;
        auto sprite = std::make_unique<CSprItem>();
        if (!sprite->Create(file.c_str(), file.c_str(), -1, 0.0f, 0.0f, 1024, 768, true, 0)) {
            state.SkipWithError("no sprite");
            return;
        }
        sprites.push_back(std::move(sprite));
    }
    for (auto _ : state) {
        for (const auto& sprite : sprites) {
            sprite->SetCurFrame(sprite->GetFrameCount() > 2 ? 48 : 0);
            sprite->OnPaint();
        }
        benchmark::ClobberMemory();
    }
}

//== The gear puzzle of sheet 5's recto: its train made again over the start layout and over a
//== layout of all eleven gears turning, and one frame of its page beside painting the same
//== twelve sprites directly.

// Every gear lying at its centre, placed, the driving gear on.
void LayGears(GearPuzzle::GearRecords& gears,
              const std::array<CCarnetPuzzleState::GearCentre, CCarnetPuzzleState::GearCount>& centres)
{
    for (int i = 0; i < GearPuzzle::GearCount; ++i) {
        GearRecord& gear = gears[std::size_t(i)];
        gear.placed = 1;
        gear.large = GearPuzzle::GearLayouts[std::size_t(i)].large ? 1 : 0;
        GearPuzzle::Centre(i) = centres[std::size_t(i)];
    }
    gears[GearPuzzle::DrivingGear].nGearTurn = 1;
}

std::array<CCarnetPuzzleState::GearCentre, CCarnetPuzzleState::GearCount> StartLayout()
{
    std::array<CCarnetPuzzleState::GearCentre, CCarnetPuzzleState::GearCount> centres{};
    for (int i = 0; i < GearPuzzle::GearCount; ++i)
        centres[std::size_t(i)] = {GearPuzzle::GearLayouts[std::size_t(i)].startX,
                                   GearPuzzle::GearLayouts[std::size_t(i)].startY};
    return centres;
}

// A chain from the driving gear through every loose gear to gear 7 and on to gears 0 and 1.
constexpr std::array<CCarnetPuzzleState::GearCentre, CCarnetPuzzleState::GearCount> AllTurning = {{
    {210, 100},
    {250, 180},
    {90, 220},
    {90, 180},
    {130, 180},
    {170, 180},
    {290, 180},
    {210, 150},
    {90, 390},
    {90, 330},
    {90, 270},
}};

void GearTrain(benchmark::State& state,
               const std::array<CCarnetPuzzleState::GearCentre, CCarnetPuzzleState::GearCount>& centres)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    // Solved already: gear 0 turning the right way asks for nothing more.
    ScriptSetGlobalNumber(GearPuzzle::SolvedGlobal, 2.0f);
    CCarnetInterface notebook(1024, 768);
    GearPuzzle::GearRecords& gears = notebook.GetPageWidgets().gearBoard.gears;
    LayGears(gears, centres);
    for (auto _ : state) {
        GearPuzzle::RecomputeGearTrain(notebook);
        benchmark::DoNotOptimize(gears[0].nGearTurn);
    }
    state.counters["turning"] =
        double(std::count_if(gears.begin(), gears.end(), [](const GearRecord& gear) { return gear.nGearTurn != 0; }));
}

void GearTrainStartLayout(benchmark::State& state) { GearTrain(state, StartLayout()); }

void GearTrainAllElevenTurning(benchmark::State& state) { GearTrain(state, AllTurning); }

// One frame of the gear page: the pages' update (the needle, the cursor over the board), the
// eleven gear areas updated and painted with the driving gear turning, then the needle.
void GearPageFrame(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready() || !MakeCarnetTools(screen.Core())) {
        state.SkipWithError("no core");
        return;
    }
    FrozenClock clock;
    ScriptSetGlobalNumber(GearPuzzle::SolvedGlobal, 0.0f);
    CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
    for (int sheet : {4, 5})
        *CInventory::GetSheetState(sheet - 1) = 3;
    *CInventory::GetCurrentSheet() = 4;
    CCore& core = screen.Core();
    {
        CCarnetInterface notebook(1024, 768);
        core.SetCurInterface(&notebook);
        notebook.Create("Scp\\Bench.scp");
        GearPuzzle::CGearBoard& board = notebook.GetPageWidgets().gearBoard;
        board.gears[GearPuzzle::DrivingGear].nGearTurn = 1;
        GearPuzzle::RecomputeGearTrain(notebook);
        // The mouse over the board between the gears, so that the cursor is worked out.
        g_mouse.x = 459 + 300;
        g_mouse.y = 45 + 300;
        if (!board.gears[10].sprite || !board.needle) {
            state.SkipWithError("no gear sprites");
        } else {
            std::uint32_t time = 1000;
            for (auto _ : state) {
                time += 20;
                notebook.DispatchUpdate(time);
                for (GearRecord& gear : board.gears) {
                    gear.piece.zone->Update(time);
                    gear.piece.zone->Draw();
                }
                notebook.DispatchDraw();
                benchmark::ClobberMemory();
            }
        }
        core.SetCurInterface(core.GetMainInterface());
    }
    for (int sheet : {4, 5})
        *CInventory::GetSheetState(sheet - 1) = 0;
    *CInventory::GetCurrentSheet() = 0;
}

// The yardstick: the same eleven gears and the needle painted at their places directly.
void GearSpritesPaintedDirectly(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    std::vector<std::unique_ptr<CSprItem>> sprites;
    const std::array<CCarnetPuzzleState::GearCentre, CCarnetPuzzleState::GearCount> centres = StartLayout();
    for (int i = 0; i < GearPuzzle::GearCount; ++i) {
        const bool large = GearPuzzle::GearLayouts[std::size_t(i)].large;
        auto sprite = std::make_unique<CSprItem>();
        const float x = float(centres[std::size_t(i)].x + 459) / 1024.0f;
        const float y = float(centres[std::size_t(i)].y + 45) / 768.0f;
        sprite->Create("G", large ? "Spr\\H_Grand_S.SPR" : "Spr\\H_petit_S.SPR", 100, x, y, 1024, 768, true, 1);
        sprites.push_back(std::move(sprite));
    }
    auto needle = std::make_unique<CSprItem>();
    needle->Create("N", "Spr\\H_Aiguille_S.SPR", 100, 0.0f, 0.0f, 1024, 768, true, 0);
    sprites.push_back(std::move(needle));
    for (auto _ : state) {
        for (const auto& sprite : sprites)
            sprite->OnPaint();
        benchmark::ClobberMemory();
    }
}

//-- The fountain page

struct FountainFile {
    const char* file;
    std::uint32_t images;
};
// The sprites the page paints, in its order: press, jack, screw, pump, the five pieces, the
// flood and the frame; then the pieces' cursors, which only the hand shows.
constexpr FountainFile FountainFiles[] = {
    {"Spr/F8_presse_S.SPR", 85},        {"Spr/F8_cric_S.SPR", 40},       {"Spr/F8_vis_S.SPR", 7},
    {"Spr/F8_machine_puiser_S.SPR", 6}, {"Spr/F8_ballon_asym_S.SPR", 3}, {"Spr/F8_ballon_sym_S.SPR", 3},
    {"Spr/F8_grand_tube_S.SPR", 3},     {"Spr/F8_moyen_tube_S.SPR", 4},  {"Spr/F8_petit_tube_S.SPR", 5},
    {"Spr/F8_inondation_S.SPR", 13},    {"Spr/F8_cadre_S.SPR", 1},       {"Spr/F8_ballon_asym_N.SPR", 1},
    {"Spr/F8_ballon_sym_N.SPR", 1},     {"Spr/F8_grand_tube_N.SPR", 1},  {"Spr/F8_moyen_tube_N.SPR", 1},
    {"Spr/F8_petit_tube_N.SPR", 1},
};
constexpr std::size_t FountainPainted = 11;
constexpr const char* BenchLoop = "BenchLoop";

// Each image a 96 x 96 square at its own place on the right page, written once.
void StoreFountainFiles(ViewerScreen& screen)
{
    static bool stored = false;
    if (stored)
        return;
    stored = true;
    for (std::size_t i = 0; i < std::size(FountainFiles); ++i) {
        std::vector<SprConv::SpriteFrame> images;
        for (std::uint32_t image = 0; image < FountainFiles[i].images; ++image) {
            const std::uint32_t colour = 0xFF000000u | std::uint32_t(i * 15) << 16 | image * 3u << 8 | 0x40u;
            images.push_back(
                {{96, 96, std::vector<std::uint32_t>(96 * 96, colour)}, 520 + int(i % 4) * 100, 80 + int(i / 4) * 120});
        }
        screen.StoreSprite(FountainFiles[i].file, images);
    }
}

// The screen with the fountain's files written.
ViewerScreen& WithFountainFiles(ViewerScreen& screen)
{
    StoreFountainFiles(screen);
    return screen;
}

// The notebook open on the fountain spread (sheet 7's verso, sheet 8's recto), current while
// it lives; every machine part loops through all its images and the flood shows.
class BenchFountain {
public:
    explicit BenchFountain(ViewerScreen& screen) : m_carnet(WithFountainFiles(screen), 7, {7, 8})
    {
        if (!m_carnet.Ready())
            return;
        CFountainPage& page = m_carnet.Notebook().GetPageWidgets().fountain;
        m_ready = page.IsBuilt();
        for (FountainPart part :
             {FountainPart::Screw, FountainPart::Press, FountainPart::Jack, FountainPart::Pump, FountainPart::Flood}) {
            CAnimSprItem* item = page.GetPart(part);
            m_ready = m_ready && item && item->GetFrameCount() > 1;
            if (!m_ready)
                return;
            item->AddAnimation(BenchLoop, 0, item->GetFrameCount() - 1, true, "", false);
            item->PlayAnimSpr(BenchLoop);
        }
        page.ShowFlood(true);
    }
    bool Ready() const { return m_ready; }
    CCarnetInterface& Notebook() { return m_carnet.Notebook(); }

private:
    BenchCarnet m_carnet;
    bool m_ready = false;
};

// The page's frame at 60 frames a second: its update (the fade test, the pieces' images, the
// time steps) and its draw with the end tests of the five parts.
void FountainFrame(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    BenchFountain fountain(screen);
    if (!fountain.Ready()) {
        state.SkipWithError("no fountain page");
        return;
    }
    std::uint32_t time = 1000;
    for (auto _ : state) {
        FountainUpdate(fountain.Notebook(), time += 17);
        FountainDraw(fountain.Notebook());
        benchmark::ClobberMemory();
    }
}

// The yardstick: the sprites the page paints, as plain sprite widgets stepping at 100 ms an
// image, each stepped and painted.
void FountainSpritesPaintedDirectly(benchmark::State& state)
{
    ViewerScreen& screen = ViewerScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    StoreFountainFiles(screen);
    std::vector<std::unique_ptr<CSprItem>> sprites;
    for (std::size_t i = 0; i < FountainPainted; ++i) {
        auto sprite = std::make_unique<CSprItem>();
        std::string file = FountainFiles[i].file;
        file[3] = '\\';
        if (!sprite->Create(file.c_str(), file.c_str(), 100, 0.0f, 0.0f, 1024, 768, true, 0)) {
            state.SkipWithError("no sprite");
            return;
        }
        sprites.push_back(std::move(sprite));
    }
    std::int32_t time = 1000;
    for (auto _ : state) {
        time += 17;
        for (const auto& sprite : sprites)
            sprite->UpdateTime(time);
        for (const auto& sprite : sprites)
            sprite->OnPaint();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(CommandScanner);
BENCHMARK(CommandSscanf);
BENCHMARK(ViewerDisplayPage);
BENCHMARK(WidgetsBuiltDirectly);
BENCHMARK(ViewerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ComicsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ComicPanelsPaintedDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(MsgBoxFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(VeilAndPopupSpritesDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(CarnetFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CarnetPaintedDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(CarnetCaptureThumbnail)->Unit(benchmark::kMicrosecond);
BENCHMARK(CarnetScaledBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(JournalFillPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(JournalEntriesBuiltOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuSplitWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(MenuStrtok)->Unit(benchmark::kMicrosecond);
BENCHMARK(AnimSprItemUpdateTime);
BENCHMARK(SprItemUpdateTime);
BENCHMARK(MediaListRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(MediaListFgetsSscanf)->Unit(benchmark::kMicrosecond);
BENCHMARK(GalleryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GalleryPicturesPaintedDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(CelestialMapCheck);
BENCHMARK(CelestialMapFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CelestialMapSpritesDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(FountainFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FountainSpritesPaintedDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK(GearTrainStartLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(GearTrainAllElevenTurning)->Unit(benchmark::kMicrosecond);
BENCHMARK(GearPageFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GearSpritesPaintedDirectly)->Unit(benchmark::kMicrosecond);
