// The game's own work in a frame, over the game started at 1024 by 768 in x8r8g8b8 on the
// headless display's software device, the core drawing through Direct3D: the end of a frame
// with both filters and the version line beside what they stand for (two whole-screen
// rectangles and one line of text), and the hooks at the start of a frame and while a video
// plays with the music manager's update, two pieces crossing over; the game's command words
// through CGame::OnCommand beside the same words through the core's handler alone and sscanf
// of their argument templates, and one profile option read from a profile of 20 keys beside
// the four system calls that read its file; the
// inventory's worst placement walk and a count over all its slots beside a map lookup among as
// many names, the in-game interface's action words beside sscanf of their templates, and the
// in-game band's frame with a list of eight subject links shown, beside the same area tree of
// plain layout areas, and the subject list of 40 subjects built; one frame of the inventory
// screen with its 21 slots filled, the band and the thumbnail, beside painting its background,
// the same items and its mood picture and blitting the thumbnail directly.

#include "game/GameFolder.h"

#include "core/ui/Interface.h"
#include "core/ui/LayoutContainer.h"
#include "game/GameDialogManager.h"
#include "display/surface/DirectDrawSurface.h"
#include "ui/widgets/SprItem.h"
#include "game/interface/GameInterface.h"

#include "apcenc/VorbisWriter.h"
#include "display/device/Display.h"
#include "display/surface/ClipRect.h"
#include "display/surface/Surface.h"
#include "display/surface/SurfaceDraw.h"
#include "game/MusicManager.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/atelier/AtelierInterface.h"
#include "platform/d3d9/SoftDevice.h"
#include "platform/win32/PathMapping.h"
#include "scriptapi/MonoWave.h"
#include "support/JpegFixture.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Seconds of a mono tone as an Ogg Vorbis file.
std::string TonePiece(int seconds)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) * GameFolder::SoundRate);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000.0 * std::sin(0.03 * static_cast<double>(i)));
    const std::vector<std::uint8_t> file = EncodeVorbis(samples, 1, GameFolder::SoundRate);
    return std::string(file.begin(), file.end());
}

// The subjects' text ids, SubjectText onwards.
constexpr std::int32_t SubjectText = 500;
constexpr int MaxSubjects = 40;

// The game started once for the program.
class BenchGame {
public:
    BenchGame()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        m_folder.Set("bUseHardware", "1");
        for (const char* name : {"snd\\a.ogg", "snd\\b.ogg", "snd\\comic.ogg"})
            m_folder.Store(name, TonePiece(10));
        // The pictures the comic and news words name.
        for (const char* name : {"spr\\comic.spr", "spr\\news.spr"})
            m_folder.StoreSprite(name, NumberedImages(2, 64, 64));
        const std::vector<std::uint8_t> news = FlatJpeg(64, 64, 90, 60, 30);
        m_folder.Store("Jpg\\news.jpg", std::string(news.begin(), news.end()));
        m_folder.Store("Scp\\Bench.lua", "BenchIncluded = 1");
        // The comic the words play, as a comic's script sets it up.
        m_folder.Store("Comic1", "SendCommand(\"SetComicsName\", \"spr\\\\comic.spr\")\n");
        // The game's scripts define the sound events that the screens' actions call.
        m_folder.Store("Scp\\Global.scp", std::string(GameGlobalScript) + "function FLSoundEvent() end\n");
        m_folder.Store("Scp\\Plain.scp", "PLAIN = {}\nfunction PLAIN.WidgetNotify() end\n");
        std::vector<StringTableEntry> texts = GameTexts;
        for (int i = 0; i < MaxSubjects; ++i)
            texts.push_back({std::uint32_t(SubjectText + i), "Subject question number " + std::to_string(i) + "?", ""});
        m_folder.WriteTexts(texts);
        // The inventory screen's interface script, the notebook's two for its snapshot, the
        // message box's and the comic's that the words open, and the pictures of its objects.
        for (const char* table : {"AtelierInterface", "Carnet", "CarnetInterface", "MsgBox", "MsgboxInterface",
                                  "Comics", "ComicsInterface"}) {
            std::string upper = table;
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            m_folder.Store(std::string("Scp\\") + table + ".scp",
                           upper + " = {}\nfunction " + upper + ".Initialize() return 1 end\n");
        }
        std::vector<SprConv::SpriteFrame> object;
        for (int image = 0; image < 3; ++image)
            object.push_back(BandImage(64, 64, 0xFF204060u + std::uint32_t(image) * 0x202020u));
        m_folder.StoreSprite("Spr\\object.spr", object);
        StoreInventoryScreenFiles();
        m_ready =
            m_folder.StartGame() && m_folder.game->GetScreenWidth() == 1024 && m_folder.game->IsHardwareRendering();
        if (!m_ready)
            return;
        static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(1);
        // The comic's script sets the comic up through the words, as the game's binding lets it.
        lua_register(m_folder.game->GetScriptManager().GetLuaState(), "SendCommand", SendCommand);
        // The sound the action words ask about.
        m_folder.game->GetSoundBank()->CreateSound("MI_SndBack", "snd\\a.ogg", Sfx, false, false);
    }

    // The game, or null after the benchmark is told that it did not start.
    static TestGame* Get(benchmark::State& state)
    {
        static BenchGame made;
        if (made.m_ready)
            return made.m_folder.game;
        state.SkipWithError("the game did not start");
        return nullptr;
    }

private:
    static int SendCommand(lua_State* state)
    {
        CCore::GetInstance()->OnCommand(luaL_checkstring(state, 1), luaL_optstring(state, 2, ""));
        return 0;
    }

    // The inventory screen's pictures, its tabs, gauges and purse, the character's looks, the
    // notebook's sheets and page buttons that its snapshot shows, the message box's pictures, and their sounds,
    // each where the screen asks for it (the folders' spellings differ, as the game's names do).
    void StoreInventoryScreenFiles()
    {
        for (const char* name : {"Jpg\\I_fond_inventaire.jpg", "Jpg\\I_fond_carnet.jpg"}) {
            const std::vector<std::uint8_t> picture = FlatJpeg(1024, 768, 120, 100, 80);
            m_folder.Store(name, std::string(picture.begin(), picture.end()));
        }
        for (const char* name :
             {"Spr\\I_Humeur.spr", "Spr\\I_jauge.SPR", "Spr\\I_jauge_ange.SPR", "Spr\\I_jauge_demon.SPR",
              "Spr\\I_jauge_chiffre1.SPR", "Spr\\I_jauge_chiffre2.SPR", "Spr\\I_jauge_chiffre3.SPR",
              "Spr\\I_argent_chiffre1.SPR", "Spr\\I_argent_chiffre2.SPR", "Spr\\I_argent_moins.SPR",
              "Spr\\I_argent_plus.SPR", "Spr\\i_argent_pieces.SPR"})
            m_folder.StoreSprite(name, NumberedImages(11));
        for (const char* name : {"Spr\\Valdo.spr", "Spr\\Babou_Garde.spr", "Spr\\Babou_Neutre.spr",
                                 "Spr\\Babou_Pourpoint.spr", "Spr\\Gant.spr", "Spr\\Tuba.spr", "Spr\\apiculteur.SPR"})
            m_folder.StoreSprite(name, NumberedImages(4, 32, 64));
        for (const char* name : {"spr\\i_onglet1.SPR", "spr\\i_onglet2.SPR", "spr\\i_onglet3.SPR", "spr\\i_onglet4.SPR",
                                 "spr\\i_onglet5.SPR", "spr\\journal.SPR", "spr\\retourmenu.spr"})
            m_folder.StoreSprite(name, NumberedImages(4, 32, 16));
        for (const char* name :
             {"spr\\Feuillet_1_S.spr", "spr\\Feuillet_1_verso_S.spr", "spr\\Feuillet_2_S.spr",
              "spr\\Feuillet_2_verso_S.spr", "spr\\Feuillet_vide_S.spr", "spr\\Feuillet_vide_verso_S.spr"})
            m_folder.StoreSprite(name, {BandImage(420, 600, 0xFFF0E0C0u)});
        for (const char* name : {"Spr\\I_carnet_debut.SPR", "Spr\\I_carnet_precedent.SPR", "Spr\\I_carnet_suivant.SPR",
                                 "Spr\\I_carnet_fin.SPR"})
            m_folder.StoreSprite(name, NumberedImages(3, 30, 30));
        // The message box that a word opens: its background, its button and its sounds.
        m_folder.StoreSprite("Spr\\I_popup_fond.SPR", {BandImage(320, 160, 0xFFC0A080u)});
        m_folder.StoreSprite("Spr\\I_popup_oui.SPR", NumberedImages(16, 96, 32));
        for (const char* name : {"WAV\\Clic_Menu-Tel-Obj.wav", "WAV\\PrendreItem.wav", "wav\\clic_retour.wav",
                                 "WAV\\ouverturemenu.wav", "WAV\\choixmenu.wav"})
            m_folder.Store(name, MonoWave(22050, 2205, 0));
    }

    GameFolder m_folder;
    bool m_ready = false;
};

constexpr std::uint32_t FilterColour = 0x80402010;

// The argument's bits: 1 the colour filter, 2 the fade filter, 4 the version line.
void BM_EndOfFrameWithFilters(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    TestGame& game = *started;
    game.SetColorFilterColor(CColor(FilterColour));
    game.SetFadeFilterColor(CColor(FilterColour));
    game.SetColorFilterOn((state.range(0) & 1) != 0);
    game.SetFadeFilterOn((state.range(0) & 2) != 0);
    game.SetGameVersion(1, 0, 12);
    game.SetVersionDisplay((state.range(0) & 4) != 0);
    for (auto _ : state) {
        CDisplay::BeginScene();
        // The game's own hook, without the test subclass's note.
        game.CGame::OnEndFrame(true);
        CDisplay::EndScene();
    }
    game.SetColorFilterOn(false);
    game.SetFadeFilterOn(false);
    game.SetVersionDisplay(false);
    state.SetItemsProcessed(state.iterations());
}

void BM_EndOfFrameYardstick(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    TestGame& game = *started;
    const CClipRect screen(0, 0, 1024, 768);
    const std::string line = game.GetVersionLine();
    for (auto _ : state) {
        CDisplay::BeginScene();
        game.DrawRect(nullptr, screen, FilterColour);
        game.DrawRect(nullptr, screen, FilterColour);
        Tarnwel::CSurface* surface = game.GetScreenSurface();
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(surface, Tarnwel::SurfaceLockWrite | Tarnwel::SurfaceLockViewport);
        SurfaceDrawText(*surface, POINT{0, 768 - 15}, line.c_str(), CColor(0xFF808080));
        locks.Release();
        CDisplay::EndScene();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GameFrameWork(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    TestGame& game = *started;
    CMusicManager& music = *game.GetMusicManager();
    // The second piece fades in while the first fades out.
    music.Playmusic("snd\\a.ogg", 100);
    music.Playmusic("snd\\b.ogg", 100);
    if (game.GetSoundBank()->GetFades().size() != 2) {
        state.SkipWithError("the two pieces do not fade");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        g_mouse.buttons = (++step & 8) ? MouseButtonLeft : 0;
        game.OnBeginFrame();
        benchmark::DoNotOptimize(game.IsVideoSkipRequested("intro.avi", true));
        music.Update();
    }
    state.SetItemsProcessed(state.iterations());
}

struct GameWord {
    const char* word;
    const char* arguments;
    // The argument's template as a formatted scan reads it; null for a whole text or none.
    const char* format;
};

// The game's 46 words with their arguments, and one the core answers.
constexpr GameWord GameWords[] = {
    {"include", "Scp\\Bench.lua", nullptr},
    {"SetProfile", "Profile1", nullptr},
    {"GetProfile", "", nullptr},
    {"SetProfileVar", "sBench 1", "%s %s"},
    {"GetProfileVar", "sBench", nullptr},
    {"SetSpeed", "2", nullptr},
    {"ShowSubtitles", "1", nullptr},
    {"SetVolume", "100", "%d"},
    {"IsColorFilterEnabled", "", nullptr},
    {"EnableColorFilter", "", nullptr},
    {"DisableColorFilter", "", nullptr},
    {"SetColorFilter", "R=24 G=10 B=0 A=255", "R=%d G=%d B=%d A=%d"},
    {"RestaureCam", "", nullptr},
    {"SetHandleIsolatedZone", "1", nullptr},
    {"SetComicsName", "spr\\comic.spr", "%s"},
    {"SetComicsFrameTime", "1 500", "%d %d"},
    {"SetComicsFrameText", "1 40 dial", "%d %d %s"},
    {"SetComicsSnd", "snd\\comic.ogg", "%s"},
    {"PlayComics", "Comic1", nullptr},
    {"SetComicsClear", "1", "%d"},
    {"SetComicsColorTxt", "255 255 255", "%d %d %d"},
    {"AddNewsText", "12", "%d"},
    {"AddNewsVideo", "13 spr\\news.spr avi\\news.avi", "%d %s %s"},
    {"AddNewsComics", "14 jpg\\news.jpg Comic1", "%d %s %s"},
    {"JournalPrev", "", nullptr},
    {"JournalNext", "", nullptr},
    {"JournalEnd", "", nullptr},
    {"JournalStart", "", nullptr},
    {"FillJournal", "", nullptr},
    {"MsgBox", "10 185 186 -1", "%d %d %d %d"},
    {"MediaView", "Jpg\\news.jpg", nullptr},
    {"PlayAmbientMusic", "100 snd\\a.ogg", "%d %s"},
    // Before the override: while it plays, the ambient channel is made again with no file.
    {"StopAmbientMusic", "", nullptr},
    {"PlayOverrideMusic", "100 snd\\b.ogg", "%d %s"},
    {"SetMusicFadeOut", "5000", "%d"},
    {"SetMusicFadeIn", "2000", "%d"},
    {"ChangeMusicVolume", "80", "%d"},
    {"SetMusicLoopDelay", "-1", "%d"},
    {"PauseMusic", "", nullptr},
    {"ResumeMusic", "", nullptr},
    {"IsMusicPlaying", "", nullptr},
    {"IsFadeFilterEnabled", "", nullptr},
    {"EnableFadeFilter", "", nullptr},
    {"DisableFadeFilter", "", nullptr},
    {"SetFadeFilter", "R=0 G=0 B=0 A=128", "R=%d G=%d B=%d A=%d"},
    {"DisplayVersion", "0", nullptr},
    {"ProposeSubjects", "", nullptr},
};

// The words that read or write a file: the included script, the profile's options, the media list.
bool TouchesFiles(const GameWord& word)
{
    for (const std::string_view name : {"include", "SetProfile", "SetProfileVar", "GetProfileVar", "MediaView"})
        if (name == word.word)
            return true;
    return false;
}

// The override piece stopped and its end seen, as at the end of the piece.
void EndOverride(TestGame& game)
{
    CMusicManager& music = *game.GetMusicManager();
    if (!music.IsOverride())
        return;
    game.GetSoundBank()->StopSound(CMusicManager::StreamNames[CMusicManager::OverrideChannel]);
    music.Update();
}

// Argument 0: every word through the game's handler; 1: the same words through the core's
// handler alone; 2: the game's handler without the words that touch files. The display resets
// that SetProfile queues are left in the queue: no frame runs here.
void BM_CommandWords(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    TestGame& game = *started;
    const bool coreOnly = state.range(0) == 1;
    const bool noFiles = state.range(0) == 2;
    std::int64_t words = 0;
    for (auto _ : state) {
        for (const GameWord& word : GameWords) {
            if (noFiles && TouchesFiles(word))
                continue;
            benchmark::DoNotOptimize(coreOnly ? game.CCore::OnCommand(word.word, word.arguments)
                                              : game.CGame::OnCommand(word.word, word.arguments));
            ++words;
        }
        // Each pass starts the override as the first did.
        EndOverride(game);
    }
    state.SetItemsProcessed(words);
}

void BM_CommandTemplatesSscanf(benchmark::State& state)
{
    for (auto _ : state) {
        for (const GameWord& word : GameWords) {
            if (!word.format)
                continue;
            int numbers[4] = {};
            char texts[3][260] = {};
            const std::string_view format = word.format;
            if (format == "%s %s")
                std::sscanf(word.arguments, word.format, texts[0], texts[1]);
            else if (format == "%d %s %s")
                std::sscanf(word.arguments, word.format, &numbers[0], texts[0], texts[1]);
            else if (format == "%d %d %s")
                std::sscanf(word.arguments, word.format, &numbers[0], &numbers[1], texts[0]);
            else if (format == "%d %s")
                std::sscanf(word.arguments, word.format, &numbers[0], texts[0]);
            else if (format == "%s")
                std::sscanf(word.arguments, word.format, texts[0]);
            else
                std::sscanf(word.arguments, word.format, &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
            benchmark::DoNotOptimize(numbers);
            benchmark::DoNotOptimize(texts);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(GameWords)));
}

// One option of a profile that holds 20.
void BM_GetProfileVar(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    TestGame& game = *started;
    // With the six options the profile was made with.
    for (int i = 0; i < 14; ++i)
        game.SetProfileVar("Profile1", ("sKey" + std::to_string(i)).c_str(), std::to_string(i * 7).c_str());
    std::string value;
    for (auto _ : state)
        benchmark::DoNotOptimize(game.GetProfileVar("Profile1", "sKey13", value));
    state.SetItemsProcessed(state.iterations());
}

//-- The inventory, alone: no interface to tell, no engine drag, no core items

bool NoDrag() { return false; }
CItem* NoItem(const char*) { return nullptr; }

// Every slot but the last of tab 4 holds an object of its own name.
void FillInventory(int filled)
{
    CInventory::SetLinks({&NoDrag, &NoItem});
    CInventory::InitTools();
    int index = 0;
    for (int tab = 0; tab < CInventory::TabCount; ++tab)
        for (int row = 0; row < CInventory::RowCount; ++row)
            for (int column = 0; column < CInventory::ColumnCount; ++column)
                if (index < filled)
                    CInventory::GetTab(tab)[{column, row}] = CSlotEntry{"Obj" + std::to_string(index++), -1, 0, true};
}

// The walk from slot 0 that finds only the last slot free; the slot is emptied again in place.
void BM_InventoryAddWorstWalk(benchmark::State& state)
{
    FillInventory(CInventory::SlotCount - 1);
    CInventory::Tab& last = CInventory::GetTab(CInventory::TabCount - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CInventory::AddItem("Lampe", -1));
        last.erase({CInventory::ColumnCount - 1, CInventory::RowCount - 1});
    }
    state.SetItemsProcessed(state.iterations());
    CInventory::SetLinks(CInventory::CoreLinks());
}

void BM_InventoryCountFull(benchmark::State& state)
{
    FillInventory(CInventory::SlotCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(CInventory::Count("Obj104"));
    state.SetItemsProcessed(state.iterations());
    CInventory::SetLinks(CInventory::CoreLinks());
}

// What a name lookup among 105 names costs in a sorted map.
void BM_MapFind105(benchmark::State& state)
{
    std::map<std::string, int> names;
    for (int i = 0; i < CInventory::SlotCount; ++i)
        names["Obj" + std::to_string(i)] = i;
    const std::string wanted = "Obj104";
    for (auto _ : state)
        benchmark::DoNotOptimize(names.find(wanted));
    state.SetItemsProcessed(state.iterations());
}

//-- The in-game interface's action words

struct ActionWord {
    const char* word;
    const char* arguments;
    const char* format; // the argument template, null for a word that reads none or a whole text
    bool acts;          // lays out a text, changes the inventory or the band, or tells a script
};

// In the table's order, with arguments that leave the inventory as they found it.
constexpr ActionWord ActionWords[] = {
    {"DisplayTakenObject", "", nullptr, true},
    {"LookAt", "guard", nullptr, false},
    {"ImmediateLookAt", "guard", nullptr, false},
    {"IsInQCM", "", nullptr, false},
    {"SetProgressBarRange", "0 10", nullptr, false},
    {"UpdateProgressBar", "", nullptr, false},
    {"IsVoiceSilent", "", nullptr, false},
    {"GetVoiceLevel", "", nullptr, false},
    {"CloseProgressBar", "", nullptr, false},
    {"DisplayDialog", "0", nullptr, true},
    {"DisplayBackToGame", "0", nullptr, true},
    {"DisplayText", "57 255 255 255 255", "%d %d %d %d %d", true},
    {"DisplayTextLua", "Une lanterne", nullptr, true},
    {"ClearText", "", nullptr, true},
    {"AddItemToInventoryNoDisplay", "Lampe", "%s", true},
    {"AddItemToInventory", "Or3", "%s", true},
    {"LeaveDraggedItem", "", nullptr, true},
    {"RemItemFromInventory", "Lampe", "%s", true},
    {"SetObjInvInHand", "Pomme", "%s", true},
    {"SetObjInHand", "Pomme", "%s", true},
    {"CountInventoryItem", "Lampe", nullptr, false},
    {"LinkItemToCursor", "-- x Nowhere", "%s %s %s", false},
    {"SetRetortTold", "R_Bench", nullptr, false},
    {"HasRetortBeenTold", "R_Bench", nullptr, false},
    {"IsValdoWearing", "MasqueApiculteur", "%s", false},
    {"DisplayAppeau", "0", nullptr, false},
    {"WarpQuitButton", "0", nullptr, false},
    {"IsCursorVisible", "", nullptr, false},
    {"IsSoundPlaying", "MI_SndBack", nullptr, true},
    {"SubtitleOn", "1", nullptr, false},
    {"GetMouseVelocity", "", nullptr, false},
};

void BM_ActionWords(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    auto* band = started ? dynamic_cast<CGameInterface*>(started->GetMainInterface()) : nullptr;
    if (!band)
        return;
    // Argument 1: only the words that answer or read without acting on the band or a script.
    const bool answersOnly = state.range(0) == 1;
    std::int64_t words = 0;
    for (auto _ : state)
        for (const ActionWord& word : ActionWords) {
            if (answersOnly && word.acts)
                continue;
            benchmark::DoNotOptimize(band->OnCommand(word.word, word.arguments));
            ++words;
        }
    state.SetItemsProcessed(words);
}

void BM_ActionTemplatesSscanf(benchmark::State& state)
{
    for (auto _ : state) {
        for (const ActionWord& word : ActionWords) {
            if (!word.format)
                continue;
            int numbers[5] = {};
            char texts[3][260] = {};
            const std::string_view format = word.format;
            if (format == "%s")
                std::sscanf(word.arguments, word.format, texts[0]);
            else if (format == "%s %s %s")
                std::sscanf(word.arguments, word.format, texts[0], texts[1], texts[2]);
            else
                std::sscanf(word.arguments, word.format, &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                            &numbers[4]);
            benchmark::DoNotOptimize(numbers);
            benchmark::DoNotOptimize(texts);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(ActionWords)));
}

} // namespace

// The game's band, with the dialogue's subjects 0 to count - 1 proposed.
CGameInterface* BandWithSubjects(benchmark::State& state, int count)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return nullptr;
    auto* band = dynamic_cast<CGameInterface*>(started->GetMainInterface());
    if (!band) {
        state.SkipWithError("the main interface is not the game's");
        return nullptr;
    }
    CGameDialogManager& dialogs = *started->GetDialogManager();
    dialogs.ResetSubjects();
    for (int i = 0; i < count; ++i)
        dialogs.AddSubject("Q_" + std::to_string(i), SubjectText + i, false);
    band->SetDialogDisplayEnabled(true);
    return band;
}

// A sweep of the mouse, 7 and 5 pixels a frame, over the band and the screen above it.
void MoveAlongSweep(std::size_t step)
{
    g_mouse.x = static_cast<int>((step * 7) % 1024);
    g_mouse.y = static_cast<int>((step * 5) % 768);
}

void BM_BandUpdate(benchmark::State& state)
{
    CGameInterface* band = BandWithSubjects(state, 8);
    if (!band)
        return;
    band->ShowSubjects();
    if (band->GetDialogMode() != 2) {
        state.SkipWithError("the subjects are not shown");
        return;
    }
    std::size_t step = 0;
    std::uint32_t time = 1;
    for (auto _ : state) {
        MoveAlongSweep(step++);
        band->Update(time += 16);
    }
    band->EnableWorldItems();
    state.SetItemsProcessed(state.iterations());
}

// The area tree under from copied into to: the same names, rectangles, anchors and
// visibility, each item a plain one.
void CopyAreas(const CLayoutContainer& from, CLayoutContainer& to)
{
    for (std::size_t i = 0; i < from.GetChildCount(); ++i) {
        CLayoutArea* area = from.GetChild(i);
        const auto* container = dynamic_cast<const CLayoutContainer*>(area);
        CLayoutArea* copy = nullptr;
        if (container) {
            auto* inner = new CLayoutContainer(area->GetName().c_str(), area->GetX(), area->GetY(), area->GetWidth(),
                                               area->GetHeight(), area->GetAnchor(), -1, true, false);
            CopyAreas(*container, *inner);
            copy = inner;
        } else {
            copy = new CLayoutArea(area->GetName().c_str(), area->GetX(), area->GetY(), area->GetWidth(),
                                   area->GetHeight(), area->GetAnchor(), -1, true, false);
        }
        if (area->item) {
            auto* item = new CItem(ItemText);
            item->Init(area->GetName().c_str(), 0.0f, 0.0f, 0.01f, 0.01f);
            copy->SetItem(item);
        }
        copy->SetVisible(area->visible);
        to.AddChild(copy, false);
    }
}

// The yardstick: the base interface's frame over the band's tree of plain areas.
void BM_BandUpdateYardstick(benchmark::State& state)
{
    CGameInterface* band = BandWithSubjects(state, 8);
    if (!band)
        return;
    band->ShowSubjects();
    CInterface plain(1024, 768);
    if (!plain.Create("Scp\\Plain.scp") || !plain.GetRoot()) {
        state.SkipWithError("the plain interface was not created");
        return;
    }
    CopyAreas(*band->GetRoot(), *plain.GetRoot());
    band->EnableWorldItems();
    std::size_t step = 0;
    std::uint32_t time = 1;
    for (auto _ : state) {
        MoveAlongSweep(step++);
        plain.Update(time += 16);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ShowSubjects(benchmark::State& state)
{
    CGameInterface* band = BandWithSubjects(state, MaxSubjects);
    if (!band)
        return;
    for (auto _ : state)
        band->ShowSubjects();
    band->EnableWorldItems();
    state.SetItemsProcessed(state.iterations());
}

//-- The inventory screen

// The modules the screen asked for (the notebook's snapshot opening) started and ended again.
void SettleModules(TestGame& game)
{
    for (int i = 0; i < 4 && (!game.GetCommands().empty() || game.GetCurModule()); ++i) {
        if (game.GetCommands().empty())
            game.PostEndModule();
        game.ServeCommands();
    }
}

// The screen made over the started game, its tab 0 filled with 21 objects that have core
// sprites; null, with the benchmark told, when it cannot be made.
std::unique_ptr<CAtelierInterface> FilledScreen(benchmark::State& state, TestGame& game)
{
    CInventory::SetLinks(CInventory::CoreLinks());
    CInventory::InitTools();
    for (int slot = 0; slot < CInventory::ColumnCount * CInventory::RowCount; ++slot) {
        const std::string name = "Obj" + std::to_string(slot);
        if (!game.FindCoreItem(name.c_str())) {
            auto item = std::make_unique<CSprItem>();
            item->Create(name.c_str(), "Spr\\object.spr", -1, 0.0f, 0.0f, 1024, 768, true, 0);
            game.CreateItem(item.release());
        }
        CInventory::GetTab(0)[{slot % CInventory::ColumnCount, slot / CInventory::ColumnCount}] =
            CSlotEntry{name, -1, 0, true};
    }
    auto screen = std::make_unique<CAtelierInterface>(1024, 768);
    if (!screen->Create("Scp\\AtelierInterface.scp")) {
        state.SkipWithError("the screen was not created");
        return nullptr;
    }
    SettleModules(game);
    if (!*CInventory::GetCarnetThumbnail()) {
        state.SkipWithError("no thumbnail");
        return nullptr;
    }
    return screen;
}

void BM_AtelierFrame(benchmark::State& state)
{
    TestGame* game = BenchGame::Get(state);
    if (!game)
        return;
    std::unique_ptr<CAtelierInterface> screen = FilledScreen(state, *game);
    if (!screen)
        return;
    std::size_t step = 0;
    std::uint32_t time = 1;
    for (auto _ : state) {
        MoveAlongSweep(step++);
        screen->Update(time += 16);
        screen->Draw();
    }
    screen.reset();
    SettleModules(*game);
    state.SetItemsProcessed(state.iterations());
}

// The yardstick: the same background, slot items, mood picture and band painted, and the
// thumbnail blitted, with nothing rebuilt; the screen's other small sprites (its tabs, gauges,
// purse and the character) are left out.
void BM_AtelierFrameYardstick(benchmark::State& state)
{
    TestGame* game = BenchGame::Get(state);
    if (!game)
        return;
    std::unique_ptr<CAtelierInterface> screen = FilledScreen(state, *game);
    if (!screen)
        return;
    std::vector<CItem*> items;
    if (CItem* background = game->FindCoreItem(CAtelierInterface::BackgroundName))
        items.push_back(background);
    for (const auto& [key, area] : CInventory::GetSlotAreaMap())
        if (area && area->item)
            items.push_back(area->item);
    if (CItem* mood = game->FindCoreItem(CAtelierInterface::MoodName))
        items.push_back(mood);
    Tarnwel::CDirectDrawSurface* thumbnail = *CInventory::GetCarnetThumbnail();
    const CClipRect source(0, 0, 420, 292);
    const CClipRect target = screen->ThumbnailRect();
    for (auto _ : state) {
        for (CItem* item : items)
            item->OnPaint();
        screen->GetGameInterface()->DrawDialogBand();
        Tarnwel::CDirectDrawSurface::Blt(game->GetBackBuffer(), target, thumbnail, source, 0);
    }
    screen.reset();
    SettleModules(*game);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EndOfFrameWithFilters)->Arg(7)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndOfFrameYardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameWork)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CommandWords)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandTemplatesSscanf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetProfileVar)->Unit(benchmark::kMicrosecond);

// The floor under it: the same options file opened where the lookup opens it, its length
// asked, read whole in one call and closed.
void BM_ProfileFileSystemCalls(benchmark::State& state)
{
    TestGame* started = BenchGame::Get(state);
    if (!started)
        return;
    const std::string path =
        MapPathAsWritten(started->GetFileManager().GetDataPath() + "..\\Users\\Profile1\\config.ini");
    char bytes[4096];
    for (auto _ : state) {
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (file < 0 || ::fstat(file, &info) != 0 || ::read(file, bytes, sizeof bytes) <= 0) {
            state.SkipWithError("the options file did not read");
            return;
        }
        ::close(file);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileFileSystemCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InventoryAddWorstWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InventoryCountFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapFind105)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActionWords)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActionTemplatesSscanf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandUpdateYardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowSubjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtelierFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtelierFrameYardstick)->Unit(benchmark::kMicrosecond);
