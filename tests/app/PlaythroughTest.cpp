// The demo played end to end from its recorded input: the program's own start-up over a copy
// of the run tree, headless, one frame every 40 ms on the test clock, and again at 16 ms, as a
// window at 60 frames a second plays it (the recording is timed in milliseconds); Alt+F12 at the first
// frame plays "scp\\sequence.rec", and at each of its named marks the game's state, sound and
// pixels are checked, until the player's quit through the message box ends the process. A
// second road plays over two starts of the program on one tree, the second loading what the
// first saved. Each road is also fed to the window as an absolute pointer's places in place of
// the recorder's playback. A shorter run plays the packed copy in manifest mode, in software at
// 800 by 600 in 16 bits. The options page's road plays on both trees, then again after a
// restart of the program over the tree it left.
//
// FENDRAL_PLAYTHROUGH_REFERENCES=1 writes the reduced frames of the checkpoints that keep one
// beside this file in place of comparing them; FENDRAL_PLAYTHROUGH_FRAMES=<folder> writes
// every checkpoint's whole frame there (for re-timing the sequence).

#include "app/FramePicture.h"
#include "game/SchedulerPasses.h"

#include "app/GameCallbacks.h"
#include "core/InputRecorder.h"
#include "foundation/Application.h"
#include "game/Game.h"
#include "game/GameDialogManager.h"
#include "game/inventory/Inventory.h"
#include "game/state/JournalEntry.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/ProfileStrings.h"
#include "platform/win32/Time.h"
#include "recpack/Recording.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "support/FontconfigLeak.h"
#include "support/ProgramServices.h"
#include "support/TempFolder.h"
#include "ui/widgets/TxtItem.h"
#include "ui/video/VideoItem.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

namespace {

// The frame the recording was made at, and the window's at 60 frames a second.
constexpr DWORD FrameMilliseconds = 40;
constexpr DWORD WindowFrameMilliseconds = 16;
// While a movie plays, its frame waits for its next picture, which the sound output's clock
// decodes: the stepped output moves only between frames, so a frame then lasts longer than
// a picture of the demo's movies (8 a second).
constexpr DWORD MovieFrameMilliseconds = 160;
// The sound heard before a checkpoint: the loudest sample of its last second.
constexpr DWORD HeardMilliseconds = 1000;
constexpr int Audible = 200;
// The reduced frames: 16-pixel blocks of the 1024 by 768 screen, 20-pixel ones of the 800 by
// 600 screen (whose side 64 does not divide).
constexpr int ReducedWidth = 64;
constexpr int ReducedHeight = 48;
constexpr int SmallReducedWidth = 40;
constexpr int SmallReducedHeight = 30;
// The largest difference of a channel of the reduced frame from its reference.
constexpr int ReferenceTolerance = 24;
// How long the game may go on after the last mark before its quit ends it.
constexpr DWORD QuitMilliseconds = 10000;

double g_playSeconds = 1.0;
double PlayClock() { return g_playSeconds; }

struct Pixel {
    int x = 0;
    int y = 0;
    std::uint32_t colour = 0;
    int tolerance = 24;
    // The colour at one of the span pixels from x on: the place of a figure that has walked since
    // its scene began, which comes the sooner the shorter the frames it waited for.
    int span = 1;
};

// What the game shows at a mark of the sequence. Empty texts are not checked; "-" is none.
struct Checkpoint {
    const char* mark = "";
    // The module on screen, by its factory name.
    const char* module = "";
    const char* scene = "";
    const char* profile = "";
    // Script expressions and their texts.
    std::vector<std::pair<const char*, const char*>> globals{};
    std::vector<std::pair<const char*, int>> inventory{};
    const char* inHand = "";
    // The notebook's current sheet, and sheets with their states, when not negative.
    int sheet = -1;
    std::vector<std::pair<int, int>> sheetStates{};
    // The text of the journal's newest entry, when not negative.
    int news = -1;
    // The mixer's output was heard during the second before the mark.
    bool heard = false;
    std::vector<Pixel> pixels{};
    // The frame reduced (to 64 by 48 at 1024 by 768) against the reference beside this file.
    bool reference = false;
    // Files of the run's tree, by their paths from its top, each with a text it holds.
    std::vector<std::pair<const char*, const char*>> files{};
    // The subtitle line the movie shows.
    const char* subtitle = "";
    // What a saved game holds (the scene, the inventory, the notebook's sheets, the told map
    // and the journal) is kept here, and found again as kept.
    bool keepsSavedState = false;
    bool findsSavedState = false;
};

// What a saved game brings back, as the checkpoints compare it.
struct SavedState {
    std::string scene;
    // Every tab's objects, by tab, slot and name.
    std::vector<std::string> objects;
    std::vector<std::int32_t> sheets;
    std::map<std::string, bool> told;
    std::vector<std::int32_t> journal;

    bool operator==(const SavedState&) const = default;
};

// The options page's effects' volume and its slider's level, rounded; the slider's thumb and
// the page's background beside it, in the thumb's column of either screen left of the arrow,
// which the drag's mouse holds at the column's middle.
constexpr const char* OptionsVolume = "math.floor(GetVolumeSfx() + 0.5)";
constexpr const char* OptionsSlider = "math.floor(GetSliderLevel(GetMenuPtr(), 'Options', 'Volume') + 0.5)";
constexpr int OptionsThumbX = 776;
constexpr int PackedThumbX = 606;
constexpr std::uint32_t OptionsThumb = 0x797082;
constexpr std::uint32_t OptionsPage = 0x41233A;

// The checkpoints of the recorded road, by the marks of "data/sequences/sequence.txt". The
// colours are those the demo's pictures give under the dusk's tint.
const std::vector<Checkpoint> g_checkpoints = {
    // The title menu over its picture, its music fading in.
    {.mark = "menu",
     .module = "MediaViewer2",
     .scene = "-",
     .heard = true,
     .pixels = {{300, 200, 0x4C354F}, {600, 345, 0x7C481D}},
     .reference = true},
    // The profile screen: its title cards, then the five lines over its background, a dusk sky
    // round a slate panel under the lines.
    {.mark = "logos", .module = "Profiles"},
    {.mark = "profiles", .module = "Profiles", .pixels = {{200, 600, 0x7B474D}, {304, 400, 0xAEAAB0}}},
    {.mark = "profile-chosen", .module = "MediaViewer2", .profile = "Profile1"},
    // The landing looks at its red door, the wind blowing; the guard stands right of it, his
    // coat where his idle images leave it.
    {.mark = "landing",
     .module = "-",
     .scene = "Landing",
     .globals = {{"SceneEntered", "true"}},
     .heard = true,
     .pixels = {{450, 384, 0xB83018}, {755, 420, 0x4858C0}},
     .reference = true},
    // The lantern taken: the band's "Taken" frame shows it.
    {.mark = "lantern-taken",
     .scene = "Landing",
     .inventory = {{"Lanterne", 1}},
     .inHand = "-",
     .pixels = {{949, 75, 0xFFF8AA}}},
    // Turned left by the screen's edge, to the window's dusk and the back door's blue, and back
    // by the other to the red door.
    {.mark = "turning", .scene = "Landing", .pixels = {{900, 150, 0x7F485A}}},
    {.mark = "turned", .scene = "Landing", .pixels = {{512, 384, 0xA46C48}, {20, 300, 0x486068}}},
    {.mark = "turned-back", .scene = "Landing", .pixels = {{450, 384, 0xB83018}, {512, 60, 0xA46C48}}},
    // Up the stairs: the comic plays over them the first time.
    {.mark = "comic",
     .module = "Comics",
     .scene = "Stairs",
     .globals = {{"StairsComicSeen", "1"}},
     .heard = true,
     .pixels = {{300, 200, 0x180800}, {880, 500, 0x4E270F}},
     .reference = true},
    // The flight up to the study's brown door.
    {.mark = "stairs", .module = "-", .scene = "Stairs", .heard = true, .pixels = {{450, 300, 0x82421C}}},
    // The study: its wall and floor, and its character on his way round the table, seen from
    // his side, beside his reflection in the mirror.
    {.mark = "room",
     .module = "-",
     .scene = "Study",
     .pixels = {{300, 200, 0xF0D9C1}, {348, 420, 0x485068, 8, 28}, {404, 420, 0x485068, 8, 18}}},
    // The floor clicked: he walks on the study's ground.
    {.mark = "hero-walked", .scene = "Study"},
    // A click on him talks with him: the subjects are the band's links over the darkened band;
    // his coat and face, and in the mirror behind the table.
    {.mark = "talk",
     .module = "-",
     .scene = "Study",
     .globals = {{"ROOM.talking", "true"}},
     .pixels = {{320, 500, 0x485068}, {320, 360, 0xF8B890}, {470, 420, 0x485068}, {200, 700, 0x5D3D24}}},
    // His answer speaks under its subtitle.
    {.mark = "retort", .scene = "Study", .heard = true, .pixels = {{100, 700, 0x5D3D24}}},
    {.mark = "links-again", .scene = "Study", .globals = {{"ROOM.talking", "true"}}},
    // The second subject: the player's line, then his, and the talk is over.
    {.mark = "need", .scene = "Study", .heard = true},
    {.mark = "talk-ended", .module = "-", .scene = "Study", .globals = {{"ROOM.talking", "false"}}},
    // The inventory over the study: the notebook's tools, then the lantern.
    {.mark = "atelier", .module = "Atelier", .scene = "Study", .pixels = {{470, 385, 0xFFA820}}},
    {.mark = "lantern-in-hand", .module = "Atelier", .inHand = "Lanterne"},
    {.mark = "lantern-held-in-study", .module = "-", .scene = "Study", .inHand = "Lanterne"},
    // He takes the lantern, thanks the player and gives the torn page, which the journal tells.
    {.mark = "lantern-given",
     .module = "-",
     .globals = {{"LanternGiven", "1"}},
     .inventory = {{"Lanterne", 0}, {"Feuillet3", 1}},
     .inHand = "-",
     .news = 4550,
     .heard = true},
    // The torn page's paper in its slot, left of the arrow's point, whose tip glows in turn.
    {.mark = "atelier-page", .module = "Atelier", .pixels = {{455, 372, 0xFFE4C0}}},
    {.mark = "page-in-hand", .module = "Atelier", .inHand = "Feuillet3"},
    // Dropped on the notebook, the page finds its sheet, which the notebook opens at.
    {.mark = "notebook",
     .module = "Carnet",
     .inventory = {{"Feuillet3", 0}},
     .inHand = "-",
     .sheet = 2,
     .sheetStates = {{2, 3}},
     .pixels = {{650, 300, 0xF9D5A0}}},
    {.mark = "charcoal-held", .module = "Carnet"},
    // The charcoal brings the drawing out, the upper half, then the lower.
    {.mark = "rubbed-up", .module = "Carnet", .pixels = {{700, 150, 0x62524E}, {700, 440, 0xF9D5A0}}},
    {.mark = "rubbed-down", .module = "Carnet", .pixels = {{700, 150, 0x62524E}, {700, 440, 0x62524E}}},
    {.mark = "mirror-held", .module = "Carnet", .globals = {{"bF3ReussiB", "3"}}},
    // The mirror reads it: the page's puzzle is solved.
    {.mark = "read", .module = "Carnet", .globals = {{"bF3ReussiB", "4"}}},
    {.mark = "notebook-closed", .module = "Atelier", .inHand = "-"},
    {.mark = "study-again",
     .module = "-",
     .scene = "Study",
     .globals = {{"bF3ReussiB", "4"}},
     .inventory = {{"Lanterne", 0}},
     .pixels = {{320, 500, 0x485068}}},
    // The title menu over the study, its save page, and the game saved into slot 1 under the place
    // and time of the save, whose thumbnail shows the study's wall and floor.
    {.mark = "study-menu", .module = "MediaViewer2", .scene = "Study", .pixels = {{600, 275, 0x7C481D}}},
    // Before the save, the new line and no thumbnail.
    {.mark = "save-page", .module = "MediaViewer2", .pixels = {{445, 318, 0xFFFF00}, {260, 330, 0x3D223C}}},
    {.mark = "saved",
     .module = "MediaViewer2",
     .scene = "Study",
     .profile = "Profile1",
     .pixels = {{260, 330, 0xFFE1C1}, {200, 420, 0xBB7A49}},
     .files = {{"Users/Profile1/Save.001", "The study, "}},
     .keepsSavedState = true},
    // Back in the study, then out by the landing's back door to the pier: the sea ahead under
    // the gull, the waves heard; the coil of rope taken.
    {.mark = "back-in-study", .module = "-", .scene = "Study", .pixels = {{512, 200, 0xF0D9C1}}},
    {.mark = "pier",
     .module = "-",
     .scene = "Pier",
     .heard = true,
     .pixels = {{512, 440, 0x374464}, {620, 170, 0xFFFDF0, 30}}},
    {.mark = "rope-taken", .scene = "Pier", .inventory = {{"Cordage", 1}}, .pixels = {{949, 60, 0xD6A864}}},
    // The load page shows the chosen slot's thumbnail; loaded, the study comes back as saved,
    // without the rope.
    {.mark = "load-chosen", .module = "MediaViewer2", .pixels = {{260, 330, 0xFFE1C1}, {200, 420, 0xBB7A49}}},
    {.mark = "restored",
     .module = "-",
     .scene = "Study",
     .inventory = {{"Cordage", 0}},
     .pixels = {{512, 200, 0xF0D9C1}},
     .findsSavedState = true},
    // The boat's red hull ahead; boarded, it plays the ending: its dusk sky and sea, its first
    // subtitle, its sound track; at its end the pier comes back and the profile's media list
    // holds it.
    {.mark = "facing-boat", .module = "-", .scene = "Pier", .pixels = {{600, 420, 0x90301F}}},
    {.mark = "ending",
     .heard = true,
     .pixels = {{512, 334, 0xC76E46}, {560, 430, 0x1F3C64}, {353, 708, 0xFFFFFF, 40}},
     .subtitle = "The boat slips away from the pier at dusk.\r\n"},
    {.mark = "ending-over",
     .module = "-",
     .scene = "Pier",
     .globals = {{"bF3ReussiB", "4"}},
     .pixels = {{600, 420, 0x90301F}},
     .files = {{"Users/Profile1/Media.ini", "Video Vid\\Farewell.qmv Pic\\Farewell_T.jpg 4551\n"}}},
    // The gallery from the title menu's bonus button, the ending's thumbnail third.
    {.mark = "gallery", .module = "MediaViewer", .pixels = {{830, 60, 0xDF7646}, {830, 170, 0x374464}}},
    // The title menu over the pier, then the quit question under its veil.
    {.mark = "world-menu", .module = "MediaViewer2", .scene = "Pier"},
    {.mark = "quit-question",
     .module = "MsgBox",
     .pixels = {{300, 200, 0x34202A}, {512, 330, 0xFFE4C0}, {440, 435, 0x87A850}},
     .reference = true},

    // The desk's road, by the marks of "data/sequences/desk.txt": a new game, the landing's desk
    // with its loose sheets, and the notebook's spreads that they make, each played to its end.
    {.mark = "desk-landing", .module = "-", .scene = "Landing"},
    {.mark = "desk-notebook", .module = "Carnet", .inventory = {{"Feuillet5Recto", 1}, {"CarteRoulee", 1}}},
    {.mark = "desk-atelier", .module = "Atelier", .scene = "Landing"},
    // The gear board's sheet dropped on the notebook; its train turns the needle round.
    {.mark = "gears", .module = "Carnet", .inventory = {{"Feuillet5Recto", 0}}, .sheet = 4, .sheetStates = {{4, 2}}},
    {.mark = "gears-solved", .module = "Carnet", .globals = {{"bF5ReussiB", "2"}}, .heard = true, .reference = true},
    {.mark = "gears-closed", .module = "Atelier", .globals = {{"bF5ReussiB", "2"}}},
    // The fountain's spread: water brought to the full press, which comes down.
    {.mark = "fountain", .module = "Carnet", .sheet = 7, .sheetStates = {{6, 1}, {7, 2}}},
    {.mark = "fountain-solved", .module = "Carnet", .globals = {{"bPuzzleFontaineReussiC", "1"}}, .reference = true},
    {.mark = "fountain-closed", .module = "Atelier"},
    // The code's spread: every sign with its key, the answers in red chalk.
    {.mark = "code", .module = "Carnet", .sheet = 8, .sheetStates = {{7, 3}, {8, 2}}},
    {.mark = "code-solved", .module = "Carnet", .globals = {{"bQuatreCodesDecodesA", "1"}}, .reference = true},
    // The castle plan: the hiding place, its voice-over's flag, then the map solved.
    {.mark = "castle", .module = "Carnet", .globals = {{"bCarteReussieA", "nil"}}, .inventory = {{"CarteRoulee", 0}}},
    {.mark = "castle-hiding-place", .module = "Carnet", .globals = {{"tDialFlags.DIAL42_Q_023", "1"}}},
    {.mark = "castle-solved", .module = "Carnet", .globals = {{"bCarteReussieA", "1"}}, .reference = true},
    // The options page's road, by the marks of "data/sequences/options.txt": the page opened
    // from the title menu with the effects at their full volume, the slider's thumb at the
    // bottom of its course; dragged up to 40, which the profile keeps; back to the title menu.
    {.mark = "options-menu", .module = "MediaViewer2", .globals = {{OptionsVolume, "100"}}},
    {.mark = "options-page",
     .module = "-",
     .globals = {{OptionsSlider, "100"}},
     .pixels = {{OptionsThumbX, 560, OptionsThumb}, {OptionsThumbX, 377, OptionsPage}}},
    {.mark = "options-volume",
     .module = "-",
     .globals = {{OptionsSlider, "40"}, {OptionsVolume, "40"}},
     .pixels = {{OptionsThumbX, 560, OptionsPage}, {OptionsThumbX, 377, OptionsThumb}},
     .files = {{"Users/Profile1/config.ini", "nVolumeSfx=40"}}},
    {.mark = "options-back", .module = "MediaViewer2", .globals = {{OptionsVolume, "40"}}},
    // Started again over the same tree ("options-kept.txt"): the title menu has applied the kept
    // volume, and the options page shows it.
    {.mark = "options-kept-menu", .module = "MediaViewer2", .profile = "Profile1", .globals = {{OptionsVolume, "40"}}},
    {.mark = "options-kept-page",
     .module = "-",
     .globals = {{OptionsSlider, "40"}, {OptionsVolume, "40"}},
     .pixels = {{OptionsThumbX, 560, OptionsPage}, {OptionsThumbX, 377, OptionsThumb}},
     .reference = true},
    {.mark = "options-kept-back", .module = "MediaViewer2", .globals = {{OptionsVolume, "40"}}},

    // The second road's first run, by the marks of "data/sequences/guard.txt": the lantern, the
    // guard talked with first, then the study's man, whose talk ends on his own closing subject; the game
    // saved in the study, and the quit.
    {.mark = "guard-menu", .module = "MediaViewer2", .scene = "-"},
    {.mark = "guard-landing", .module = "-", .scene = "Landing", .profile = "Profile1"},
    {.mark = "guard-lantern-taken", .scene = "Landing", .inventory = {{"Lanterne", 1}}},
    {.mark = "guard-talk", .scene = "Landing", .globals = {{"DEMO.talking", "true"}}},
    {.mark = "guard-links-again", .scene = "Landing", .globals = {{"DEMO.talking", "true"}}},
    {.mark = "guard-talk-ended", .module = "-", .globals = {{"DEMO.talking", "false"}}},
    {.mark = "guard-stairs", .module = "-", .scene = "Stairs", .globals = {{"StairsComicSeen", "1"}}},
    {.mark = "guard-room", .module = "-", .scene = "Study"},
    {.mark = "guard-hero-talk", .scene = "Study", .globals = {{"ROOM.talking", "true"}}},
    {.mark = "guard-hero-talk-ended", .module = "-", .scene = "Study", .globals = {{"ROOM.talking", "false"}}},
    {.mark = "guard-saved",
     .module = "MediaViewer2",
     .scene = "Study",
     .files = {{"Users/Profile1/Save.001", "The study, "}}},
    {.mark = "guard-quit-question", .module = "MsgBox"},

    // The second run over the tree the first left, by the marks of "data/sequences/reload.txt":
    // the study's save loaded before any game, with the band's menu button that the road then
    // uses and the notebook's tools once each; a new game back at the program's first start,
    // which is played to the ending.
    {.mark = "reload-menu", .module = "MediaViewer2", .scene = "-", .profile = "Profile1"},
    {.mark = "reload-load-chosen", .module = "MediaViewer2", .pixels = {{260, 330, 0xFFE1C1}}},
    {.mark = "reload-restored",
     .module = "-",
     .scene = "Study",
     .globals = {{"LanternTaken", "1"}, {"LanternGiven", "0"}, {"StairsComicSeen", "1"}},
     .inventory = {{"Lanterne", 1}, {"Miroir", 1}, {"Fusain", 1}, {"Sanguine", 1}}},
    {.mark = "reload-atelier", .module = "Atelier", .scene = "Study"},
    {.mark = "reload-lantern-given",
     .module = "-",
     .globals = {{"LanternGiven", "1"}},
     .inventory = {{"Lanterne", 0}, {"Feuillet3", 1}},
     .news = 4550},
    {.mark = "reload-notebook",
     .module = "Carnet",
     .inventory = {{"Feuillet3", 0}},
     .sheet = 2,
     .sheetStates = {{2, 3}}},
    {.mark = "reload-study-again", .module = "-", .scene = "Study"},
    {.mark = "reload-new-game",
     .module = "-",
     .scene = "Landing",
     .globals = {{"LanternTaken", "0"}, {"LanternGiven", "0"}, {"StairsComicSeen", "0"}, {"bF3ReussiB", "0"}},
     .inventory = {{"Lanterne", 0}, {"Feuillet3", 0}, {"Miroir", 1}, {"Fusain", 1}, {"Sanguine", 1}},
     .sheetStates = {{2, 0}}},
    {.mark = "reload-stairs", .module = "-", .scene = "Stairs", .globals = {{"StairsComicSeen", "1"}}},
    {.mark = "reload-lantern-given-again", .module = "-", .scene = "Study", .inventory = {{"Feuillet3", 1}}},
    {.mark = "reload-read", .module = "Carnet", .globals = {{"bF3ReussiB", "4"}}},
    {.mark = "reload-study-after-reading", .module = "-", .scene = "Study"},
    {.mark = "reload-facing-boat", .module = "-", .scene = "Pier", .pixels = {{600, 420, 0x90301F}}},
    {.mark = "reload-ending", .heard = true, .subtitle = "The boat slips away from the pier at dusk.\r\n"},
    {.mark = "reload-ending-over",
     .module = "-",
     .scene = "Pier",
     .files = {{"Users/Profile1/Media.ini", "Video Vid\\Farewell.qmv Pic\\Farewell_T.jpg 4551\n"}}},
    {.mark = "reload-quit-question", .module = "MsgBox"},
};

// The checkpoints of the packed run, by the marks of "data/sequences/sequence800.txt", from the
// title menu to the notebook's rubbing.
const std::vector<Checkpoint> g_packedCheckpoints = {
    // The title menu laid out as at 1024 by 768, smaller: its buttons drawn for this screen.
    {.mark = "packed-menu",
     .module = "MediaViewer2",
     .scene = "-",
     .pixels = {{200, 300, 0x42203A}, {470, 425, 0x8C5121}},
     .reference = true},
    {.mark = "packed-landing",
     .module = "-",
     .scene = "Landing",
     .heard = true,
     .pixels = {{350, 300, 0xBD2D10}, {590, 320, 0x4A59C5}}},
    // The "Taken" frame keeps its place of the 1024 by 768 layout.
    {.mark = "packed-lantern-taken",
     .scene = "Landing",
     .inventory = {{"Lanterne", 1}},
     .pixels = {{740, 58, 0xFFFBAD}}},
    // The study's man, his coat and face and his reflection, talking over the darkened band.
    {.mark = "packed-room", .module = "-", .scene = "Study"},
    {.mark = "packed-talk",
     .scene = "Study",
     .globals = {{"ROOM.talking", "true"}},
     .pixels = {{250, 420, 0x4A516B}, {250, 290, 0xFFBA94}, {369, 330, 0x4A516B}, {100, 560, 0x5A3D21}}},
    // The inventory screen and the notebook are drawn at their 1024 by 768 layout, scaled: the
    // lantern's body in its slot, left of the arrow's point, whose tip glows in turn.
    {.mark = "packed-atelier", .module = "Atelier", .pixels = {{361, 300, 0xFFD252}}, .reference = true},
    {.mark = "packed-lantern-given", .module = "-", .inventory = {{"Lanterne", 0}, {"Feuillet3", 1}}, .news = 4550},
    {.mark = "packed-notebook",
     .module = "Carnet",
     .sheet = 2,
     .sheetStates = {{2, 3}},
     .pixels = {{600, 300, 0xFFD7A5}},
     .reference = true},
    {.mark = "packed-rubbed", .module = "Carnet", .globals = {{"bF3ReussiB", "3"}}, .pixels = {{600, 300, 0x63514A}}},
    {.mark = "packed-read", .module = "Carnet", .globals = {{"bF3ReussiB", "4"}}},
    // The options page's road at 800 by 600 ("options800.txt", then "options800-kept.txt" after
    // the restart), its thumb's course scaled with the screen.
    {.mark = "packed-options-menu", .module = "MediaViewer2", .globals = {{OptionsVolume, "100"}}},
    {.mark = "packed-options-page",
     .module = "-",
     .globals = {{OptionsSlider, "100"}},
     .pixels = {{PackedThumbX, 438, OptionsThumb}, {PackedThumbX, 294, OptionsPage}}},
    {.mark = "packed-options-volume",
     .module = "-",
     .globals = {{OptionsSlider, "40"}, {OptionsVolume, "40"}},
     .pixels = {{PackedThumbX, 438, OptionsPage}, {PackedThumbX, 294, OptionsThumb}},
     .files = {{"Users/Profile1/config.ini", "nVolumeSfx=40"}}},
    {.mark = "packed-options-back", .module = "MediaViewer2", .globals = {{OptionsVolume, "40"}}},
    {.mark = "packed-options-kept-menu",
     .module = "MediaViewer2",
     .profile = "Profile1",
     .globals = {{OptionsVolume, "40"}}},
    {.mark = "packed-options-kept-page",
     .module = "-",
     .globals = {{OptionsSlider, "40"}, {OptionsVolume, "40"}},
     .pixels = {{PackedThumbX, 438, OptionsPage}, {PackedThumbX, 294, OptionsThumb}},
     .reference = true},
    {.mark = "packed-options-kept-back", .module = "MediaViewer2", .globals = {{OptionsVolume, "40"}}},
};

std::string ChannelText(std::uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour & 0xFFFFFF);
    return text;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

bool FoundInSpan(const FramePicture& frame, const Pixel& pixel)
{
    for (int x = pixel.x; x < pixel.x + pixel.span; ++x)
        if (Near(frame.At(x, pixel.y), pixel.colour, pixel.tolerance))
            return true;
    return false;
}

// The value of a script expression (a global, or a field such as "ROOM.talking") as text.
std::string GlobalText(CScriptManager& scripts, const char* name)
{
    lua_State* state = scripts.GetLuaState();
    const std::string chunk = std::string("return ") + name;
    if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0) {
        std::string error = lua_tostring(state, -1) ? lua_tostring(state, -1) : "error";
        lua_pop(state, 1);
        return error;
    }
    std::string text = lua_isnil(state, -1)       ? "nil"
                       : lua_isboolean(state, -1) ? (lua_toboolean(state, -1) ? "true" : "false")
                       : lua_tostring(state, -1)  ? lua_tostring(state, -1)
                                                  : lua_typename(state, lua_type(state, -1));
    lua_pop(state, 1);
    return text;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The debug log's error lines, which start "Erreur" or " Erreur".
std::string ErrorLines(const std::string& log)
{
    std::istringstream lines(log);
    std::string errors;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Erreur") || line.starts_with(" Erreur"))
            errors += line + "\n";
    return errors;
}

// The run's tree and its log, for the shutdown callback that ends the process; the temporary
// folder that holds it, unless the tree is kept for the program's next start.
std::string g_runTree;
std::unique_ptr<TempFolder> g_runFolder;

int ReportingShutdown(CApplication* application)
{
    const int result = GameShutdown(application);
    const std::string errors = ErrorLines(ReadText(g_runTree + "/Bin/Game/report.log"));
    std::fprintf(stderr, errors.empty() ? "[report.log clean]\n" : "[report.log errors]\n%s", errors.c_str());
    g_runFolder.reset();
    return result;
}

const Checkpoint* FindCheckpoint(const std::vector<Checkpoint>& table, const std::string& mark)
{
    const auto found =
        std::find_if(table.begin(), table.end(), [&mark](const Checkpoint& point) { return mark == point.mark; });
    return found == table.end() ? nullptr : &*found;
}

// The game as the program makes it.
class PlayedGame : public CGame {
public:
    explicit PlayedGame(const std::string& programFolder) : CGame(programFolder) {}
};

// How a run lays out its tree: the run tree's loose data in developer mode, on the 1024 by 768
// screen the demo is laid out for in the desktop's depth that a window takes; or the packed
// copy in manifest mode, drawn in software at 800 by 600 on a 16-bit full screen.
enum class Tree { Loose, Packed };

// The program's start-up over its own copy of the run tree, stepped frame by frame; or, given
// the tree an earlier run kept, a restart of the program over it.
class Playthrough {
public:
    // A kept tree is laid out at the first start over it; a later start finds it as the
    // program left it, its profiles and saved games included.
    explicit Playthrough(Tree kind, DWORD frameMilliseconds = FrameMilliseconds,
                         const std::filesystem::path& keptTree = {})
        : m_frameMilliseconds(frameMilliseconds)
    {
        if (keptTree.empty()) {
            g_runFolder = std::make_unique<TempFolder>();
            g_runTree = g_runFolder->Path();
        } else {
            g_runTree = keptTree.string();
        }
        if (!std::filesystem::exists(std::filesystem::path(g_runTree) / "Bin/Game"))
            LayOut(kind);
        // A new process's effects play at their full volume; this one keeps the factor a game
        // before set.
        CSound::SetSfxFactor(1.0f);
        m_services = CCoreServices::Get();
        RegisterProgramServices();
        m_clock = CCore::SetClockFunction(PlayClock);
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SchedulerPasses::SoundRate);
    }
    ~Playthrough()
    {
        SetTestClock(nullptr);
        CCore::SetInstance(nullptr);
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        CCore::SetClockFunction(m_clock);
        CCoreServices::Get() = m_services;
        g_runFolder.reset();
    }
    Playthrough(const Playthrough&) = delete;
    Playthrough& operator=(const Playthrough&) = delete;

    // The program's folder with its config.ini, and the demo's data where it looks for them.
    static void LayOut(Tree kind)
    {
        const std::filesystem::path tree = g_runTree;
        std::filesystem::create_directories(tree / "Bin/Game");
        const std::filesystem::path config = tree / "Bin/Game/config.ini";
        std::filesystem::copy_file(FENDRAL_DEMO_CONFIG, config);
        const auto set = [&config](const char* key, const char* value) {
            WritePrivateProfileStringA("OPTION", key, value, config.c_str());
        };
        const bool packed = kind == Tree::Packed;
        std::filesystem::copy(packed ? FENDRAL_DEMO_PACKED : FENDRAL_DEMO_DATA, tree / "Datas",
                              std::filesystem::copy_options::recursive);
        if (packed) {
            set("bScreenResolution", "1");
            set("bUse32BitsScreen", "0");
            set("DEVMODE", "0");
            set("bFullScreen", "1");
            set("bUseHardware", "0");
            WritePrivateProfileStringA("INSTALL", "PATH", (tree / "Datas").c_str(), config.c_str());
        }
    }

    bool Start()
    {
        m_game = new PlayedGame(g_runTree + "/Bin/Game/");
        CCore::SetInstance(m_game);
        return m_game->Start();
    }

    // The marks of the sequence of that name, in time order, as the build wrote them beside it.
    static bool ReadMarks(const std::string& sequence, std::vector<RecPack::Mark>& marks)
    {
        std::string error;
        const std::string text = ReadText(std::string(FENDRAL_DEMO_DATA) + "/CMN/CMN/Scp/" + sequence + ".marks");
        if (!RecPack::ReadMarks(text, marks, error) || marks.empty()) {
            std::fprintf(stderr, "no marks: %s\n", error.c_str());
            return false;
        }
        std::stable_sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        return true;
    }

    const CGame& Game() const { return *m_game; }

    // The recorder's own start, on the test clock it plays by.
    void PlaySequence(const char* name)
    {
        m_game->GetInputRecorder()->PlaySequence(name);
        if (m_game->GetInputRecorder()->IsPlaying())
            m_start = m_testClock.now;
    }

    // The sequence of that name, from now on, fed to the window as a pointer that gives only
    // where it is (a tablet, a virtual machine's pointer) in place of the recorder's playback;
    // false for a sequence that cannot be read or that presses keys.
    bool PointSequence(const std::string& sequence)
    {
        const std::string bytes = ReadText(std::string(FENDRAL_DEMO_DATA) + "/CMN/CMN/Scp/" + sequence + ".rec");
        std::string error;
        if (!RecPack::ReadRecording({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, m_pointed,
                                    error)) {
            std::fprintf(stderr, "%s.rec: %s\n", sequence.c_str(), error.c_str());
            return false;
        }
        if (std::any_of(m_pointed.begin(), m_pointed.end(),
                        [](const CInputEvent& event) { return event.type != CInputEvent::Mouse; })) {
            std::fprintf(stderr, "%s.rec presses keys, which a pointer does not\n", sequence.c_str());
            return false;
        }
        m_start = m_testClock.now;
        return true;
    }

    // Passes until every mark is due, checking each against its checkpoint of the table and
    // printing it; false at the first failed one.
    bool PlayMarks(const std::vector<RecPack::Mark>& marks, const std::vector<Checkpoint>& table)
    {
        for (std::size_t next = 0; next < marks.size(); Pass()) {
            for (; next < marks.size() && Elapsed() >= std::int64_t(marks[next].time); ++next) {
                const Checkpoint* point = FindCheckpoint(table, marks[next].name);
                const std::string faults = point ? Check(*point) : "  no checkpoint of that name\n";
                std::fprintf(stderr, "[checkpoint %s%s]\n%s", marks[next].name.c_str(), faults.empty() ? "" : " failed",
                             faults.c_str());
                if (!faults.empty())
                    return false;
            }
        }
        return true;
    }

    // The test clock moves on with the scheduler's: the recorder plays by timeGetTime.
    void Pass()
    {
        const DWORD milliseconds = m_game->IsVideoPlaying() ? MovieFrameMilliseconds : m_frameMilliseconds;
        m_testClock.now += milliseconds;
        FeedPointer();
        m_peaks.push_back(m_passes.Pass(milliseconds));
        if (m_peaks.size() > HeardMilliseconds / m_frameMilliseconds)
            m_peaks.pop_front();
        if (m_start == 0 && m_game->GetInputRecorder() && m_game->GetInputRecorder()->IsPlaying())
            m_start = m_testClock.now;
    }

    void SetKeys(std::initializer_list<SDL_Scancode> keys, bool down) const
    {
        for (SDL_Scancode key : keys) {
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.scancode = key;
            SchedulerPasses::Push(m_game->GetWindowHandle(), event);
        }
    }

    // Milliseconds since the playback started, or -1 before it.
    std::int64_t Elapsed() const { return m_start == 0 ? -1 : std::int64_t(m_testClock.now - m_start); }

    void UseTestClock() { SetTestClock(&m_testClock); }

    // What differs at the checkpoint from what it expects; empty when nothing does.
    std::string Check(const Checkpoint& point)
    {
        std::string faults;
        const auto differ = [&faults](const std::string& what, const std::string& found, const char* expected) {
            if (*expected && found != expected)
                faults += "  " + what + ": " + found + ", not " + expected + "\n";
        };
        const auto differNumber = [&differ](const std::string& what, int found, int expected) {
            differ(what, std::to_string(found), std::to_string(expected).c_str());
        };
        const CScriptObject* module = m_game->GetCurModule();
        differ("module", module ? module->GetName() : "-", point.module);
        const char* scene = m_game->GetCurScenePtr() ? m_game->GetCurSceneName() : nullptr;
        differ("scene", scene ? scene : "-", point.scene);
        differ("profile", m_game->GetProfileName(), point.profile);
        for (const auto& [name, text] : point.globals)
            differ(name, GlobalText(m_game->GetScriptManager(), name), text);
        for (const auto& [name, count] : point.inventory)
            differNumber(std::string("count of ") + name, CInventory::Count(name), count);
        const std::string& held = CInventory::GetObjectInHand().text;
        differ("in hand", held.empty() ? "-" : held, point.inHand);
        if (point.sheet >= 0)
            differNumber("current sheet", *CInventory::GetCurrentSheet(), point.sheet);
        if (point.news >= 0)
            differ("newest journal entry",
                   JournalEntries().empty() ? "none" : std::to_string(JournalEntries().back().textId),
                   std::to_string(point.news).c_str());
        for (const auto& [sheet, state] : point.sheetStates)
            differNumber("state of sheet " + std::to_string(sheet), *CInventory::GetSheetState(sheet), state);
        const int peak = m_peaks.empty() ? 0 : *std::max_element(m_peaks.begin(), m_peaks.end());
        if (point.heard && peak < Audible)
            faults += "  sound: peak " + std::to_string(peak) + "\n";
        for (const auto& [path, text] : point.files)
            if (ReadText(g_runTree + "/" + path).find(text) == std::string::npos)
                faults += std::string("  ") + path + " without \"" + text + "\"\n";
        differ("subtitle", SubtitleText(), point.subtitle);
        if (point.keepsSavedState)
            m_saved = CurrentSavedState();
        if (point.findsSavedState && !(CurrentSavedState() == m_saved))
            faults += "  the saved game's state did not come back\n";
        return faults + CheckFrame(point);
    }

private:
    // The pointed sequence's events due by now: each movement as the place it puts the mouse
    // at (the sum of the movements, kept on the screen as the recorder keeps it), told alone,
    // then each button that changed. This pass's window task reads them, as the recorder plays
    // in this pass's frame.
    void FeedPointer()
    {
        static constexpr Uint8 Buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
        for (; m_nextPointed < m_pointed.size() && Elapsed() >= std::int64_t(m_pointed[m_nextPointed].time);
             ++m_nextPointed) {
            const CInputEvent& recorded = m_pointed[m_nextPointed];
            if (recorded.a != 0 || recorded.b != 0) {
                m_pointerX = std::clamp(m_pointerX + recorded.a, 0, int(m_game->GetScreenWidth()) - 1);
                m_pointerY = std::clamp(m_pointerY + recorded.b, 0, int(m_game->GetScreenHeight()) - 1);
                SDL_Event event{};
                event.type = SDL_MOUSEMOTION;
                event.motion.x = m_pointerX;
                event.motion.y = m_pointerY;
                SchedulerPasses::Push(m_game->GetWindowHandle(), event);
            }
            for (std::size_t bit = 0; bit < std::size(Buttons); ++bit) {
                const bool down = (recorded.code >> bit & 1) != 0;
                if (down == ((m_pointerButtons >> bit & 1) != 0))
                    continue;
                SDL_Event event{};
                event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                event.button.button = Buttons[bit];
                event.button.x = m_pointerX;
                event.button.y = m_pointerY;
                SchedulerPasses::Push(m_game->GetWindowHandle(), event);
            }
            m_pointerButtons = recorded.code;
        }
    }

    // The movie's subtitle line while one shows; empty otherwise.
    std::string SubtitleText() const
    {
        const auto* video = dynamic_cast<const CVideoItem*>(m_game->GetVideoItem());
        const CTxtItem* line = video ? video->GetSubTitleText() : nullptr;
        return line && line->IsVisible() && line->GetText() ? line->GetText() : "";
    }

    SavedState CurrentSavedState() const
    {
        SavedState state;
        state.scene = m_game->GetCurScenePtr() ? m_game->GetCurSceneName() : "-";
        for (int tab = 0; tab < CInventory::TabCount; ++tab)
            for (const auto& [slot, entry] : CInventory::GetTab(tab))
                if (!entry.IsEmpty())
                    state.objects.push_back(std::to_string(tab) + ":" + std::to_string(slot.first) + "," +
                                            std::to_string(slot.second) + ":" + entry.text);
        for (int sheet = 0; sheet <= CInventory::SheetCount; ++sheet)
            state.sheets.push_back(*CInventory::GetSheetState(sheet));
        if (const CGameDialogManager* dialogues = m_game->GetDialogManager())
            state.told = dialogues->GetToldMap();
        for (const CJournalEntry& entry : JournalEntries())
            state.journal.push_back(entry.textId);
        return state;
    }

    std::string CheckFrame(const Checkpoint& point) const
    {
        const FramePicture frame = FramePicture::FromBackBuffer();
        if (frame.Empty())
            return "  no frame\n";
        WriteFrame(frame, std::getenv("FENDRAL_PLAYTHROUGH_FRAMES"), point.mark);
        std::string faults;
        for (const Pixel& pixel : point.pixels)
            if (!FoundInSpan(frame, pixel))
                faults += "  pixel " + std::to_string(pixel.x) + "," + std::to_string(pixel.y) + ": " +
                          ChannelText(frame.At(pixel.x, pixel.y)) + ", not " + ChannelText(pixel.colour) + "\n";
        // The reduced frames are the recorder's at the recording's own frame length: at another,
        // or with a pointer, whose clicks the frame reads at its start where the recorder's
        // come in the frame after, what moves on a clock of its own since a scene began (the
        // guard's idle loop) is some images away, by the frames that the scene's change waited.
        if (point.reference && m_frameMilliseconds == FrameMilliseconds && m_pointed.empty())
            faults +=
                CheckReference(frame.width % ReducedWidth == 0 ? frame.Reduced(ReducedWidth, ReducedHeight)
                                                               : frame.Reduced(SmallReducedWidth, SmallReducedHeight),
                               point.mark, frame.width);
        if (!faults.empty())
            WriteFrame(frame, "playthrough-failures", point.mark);
        return faults;
    }

    // A mark's reference at 1024 by 768 bears its name, at another screen its name and the
    // screen's width ("gears-solved-800"), as a road may be played on both.
    static std::string CheckReference(const FramePicture& reduced, const std::string& mark, int screenWidth)
    {
        const std::string name = screenWidth == 1024 ? mark : mark + "-" + std::to_string(screenWidth);
        const std::string path = std::string(PLAYTHROUGH_REFERENCES) + "/" + name + ".png";
        const char* regenerate = std::getenv("FENDRAL_PLAYTHROUGH_REFERENCES");
        if (regenerate && std::string(regenerate) == "1")
            return reduced.WritePng(path) ? "" : "  cannot write " + path + "\n";
        const int distance = reduced.Distance(FramePicture::ReadPng(path));
        if (distance <= ReferenceTolerance)
            return "";
        reduced.WritePng("playthrough-failures/" + name + "-reduced.png");
        return "  reduced frame " + std::to_string(distance) + " from " + path + "\n";
    }

    static void WriteFrame(const FramePicture& frame, const char* folder, const std::string& mark)
    {
        if (!folder)
            return;
        std::filesystem::create_directories(folder);
        frame.WritePng(std::string(folder) + "/" + mark + ".png");
    }

    CGame* m_game = nullptr;
    DWORD m_frameMilliseconds;
    CCoreServices m_services;
    CCore::ClockFunction m_clock = nullptr;
    TestClock m_testClock;
    SchedulerPasses m_passes{g_playSeconds};
    std::deque<int> m_peaks;
    SavedState m_saved;
    DWORD m_start = 0;
    // The pointed sequence, its next event, and the pointer's place (where the window's pointer
    // starts, headless) and buttons.
    std::vector<CInputEvent> m_pointed;
    std::size_t m_nextPointed = 0;
    int m_pointerX = 0;
    int m_pointerY = 0;
    std::uint8_t m_pointerButtons = 0;
};

// How a road is played: the length of its frames, and whether the recorder plays its mouse
// or the window is fed it as an absolute pointer.
struct Way {
    DWORD frameMilliseconds = FrameMilliseconds;
    bool absolute = false;
};

std::string WayText(const Way& way)
{
    return std::to_string(way.frameMilliseconds) + "ms" + (way.absolute ? "AbsolutePointer" : "Recorder");
}

std::string WayName(const testing::TestParamInfo<Way>& info) { return WayText(info.param); }

void PrintTo(const Way& way, std::ostream* out) { *out << WayText(way); }

// The child's whole run of one sequence, from the program's start to the player's quit, which
// ends the process; any other end is a failure code. The recorded road is started as a
// developer starts it, by Alt+F12; another by the recorder itself.
[[noreturn]] void PlayToTheQuit(const Way& way, const std::string& sequence, const std::filesystem::path& keptTree = {})
{
    Playthrough run(Tree::Loose, way.frameMilliseconds, keptTree);
    std::vector<RecPack::Mark> marks;
    if (!run.Start() || !Playthrough::ReadMarks(sequence, marks))
        std::exit(2);
    // The shutdown's pause on the test clock; the start-up measured the processor on the real one.
    run.UseTestClock();
    SetShutdownCallback(CApplicationCallback(ReportingShutdown).Clone());
    if (way.absolute) {
        run.Pass();
        if (!run.PointSequence(sequence))
            std::exit(3);
    } else if (sequence == "sequence") {
        run.SetKeys({SDL_SCANCODE_LALT, SDL_SCANCODE_F12}, true);
        run.Pass();
        run.SetKeys({SDL_SCANCODE_F12, SDL_SCANCODE_LALT}, false);
    } else {
        run.Pass();
        run.PlaySequence(("scp/" + sequence + ".rec").c_str());
    }
    if (run.Elapsed() < 0) {
        std::fputs("[the sequence did not start]\n", stderr);
        std::exit(3);
    }
    if (!run.PlayMarks(marks, g_checkpoints))
        std::exit(4);
    for (const std::int64_t end = run.Elapsed() + QuitMilliseconds; run.Elapsed() < end;)
        run.Pass();
    std::fputs("[the game did not end]\n", stderr);
    std::exit(5);
}

// Each road at the recording's frames and at a window's 60 frames a second, its mouse played
// by the recorder and fed as an absolute pointer.
class PlaythroughDeathTest : public testing::TestWithParam<Way> {
protected:
    // The child runs the test anew: a forked one would not have the sound device's thread.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(PlaythroughDeathTest, TheRecordedRoadPlaysFromTheMenuToThePlayersQuit)
{
    EXPECT_EXIT(PlayToTheQuit(GetParam(), "sequence"), ::testing::ExitedWithCode(0),
                "\\[checkpoint quit-question\\]\n\\[report\\.log clean\\]\n");
}

// The guard first, then the study, saved in, and the quit; the program started again over the
// same tree loads that save, gives the lantern, starts a new game and plays it to the end. The
// tree lies in the working folder, where the second child finds the first one's.
TEST_P(PlaythroughDeathTest, TheGuardFirstASaveARestartALoadAndANewGamePlayToTheEnd)
{
    const std::filesystem::path tree = std::filesystem::absolute("playthrough-restart-" + WayText(GetParam()));
    EXPECT_EXIT(
        {
            std::filesystem::remove_all(tree);
            PlayToTheQuit(GetParam(), "guard", tree);
        },
        ::testing::ExitedWithCode(0), "\\[checkpoint guard-quit-question\\]\n\\[report\\.log clean\\]\n");
    EXPECT_EXIT(PlayToTheQuit(GetParam(), "reload", tree), ::testing::ExitedWithCode(0),
                "\\[checkpoint reload-quit-question\\]\n\\[report\\.log clean\\]\n");
    std::filesystem::remove_all(tree);
}

INSTANTIATE_TEST_SUITE_P(Ways, PlaythroughDeathTest,
                         testing::Values(Way{FrameMilliseconds, false}, Way{WindowFrameMilliseconds, false},
                                         Way{FrameMilliseconds, true}, Way{WindowFrameMilliseconds, true}),
                         WayName);

} // namespace

namespace {

// The started program plays the sequence of that name, started by the recorder itself (the
// developer keys need developer mode), each of its marks checked against the table; its log
// stays clean.
void PlayByTheRecorder(Playthrough& run, const std::string& sequence, const std::vector<Checkpoint>& table)
{
    std::vector<RecPack::Mark> marks;
    ASSERT_TRUE(Playthrough::ReadMarks(sequence, marks));
    run.UseTestClock();
    run.Pass();
    run.PlaySequence(("scp/" + sequence + ".rec").c_str());
    ASSERT_GE(run.Elapsed(), 0);
    EXPECT_TRUE(run.PlayMarks(marks, table));
    EXPECT_EQ(ErrorLines(ReadText(g_runTree + "/Bin/Game/report.log")), "");
}

// The desk's road over the run tree's loose data at 1024 by 768, and over the packed copy at
// 800 by 600 with its points scaled, the first road's keeping Alt+F12; their marks are checked
// by the same checkpoints.
TEST(PlaythroughTest, TheDesksSheetsArePlayedToTheirSolvedStatesOnBothScreens)
{
    const struct {
        Tree tree;
        const char* sequence;
    } runs[] = {{Tree::Loose, "desk"}, {Tree::Packed, "desk800"}};
    for (const auto& road : runs) {
        SCOPED_TRACE(road.sequence);
        Playthrough run(road.tree);
        ASSERT_TRUE(run.Start());
        PlayByTheRecorder(run, road.sequence, g_checkpoints);
    }
}

// The packed copy in manifest mode, drawn in software at 800 by 600 in 16-bit colour, from the
// title menu to the notebook's puzzle.
TEST(PlaythroughTest, ThePackedCopyPlaysInSoftwareAt800By600In16Bits)
{
    Playthrough run(Tree::Packed);
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(run.Game().IsDeveloperMode());
    EXPECT_EQ(run.Game().GetScreenWidth(), 800u);
    EXPECT_EQ(run.Game().GetScreenHeight(), 600u);
    PlayByTheRecorder(run, "sequence800", g_packedCheckpoints);
}

// The options page's road on a tree, and its road after the program's restart over it.
struct OptionsRoad {
    Tree tree;
    const char* changed;
    const char* kept;
    const std::vector<Checkpoint>& table;
};

// The options page's road on the tree, then the program started again over the tree it left
// and the road that finds what was kept.
void PlayOptionsRoad(const OptionsRoad& road)
{
    SCOPED_TRACE(road.changed);
    const TempFolder tree;
    {
        Playthrough run(road.tree, FrameMilliseconds, tree.Path());
        ASSERT_TRUE(run.Start());
        ASSERT_NO_FATAL_FAILURE(PlayByTheRecorder(run, road.changed, road.table));
    }
    Playthrough again(road.tree, FrameMilliseconds, tree.Path());
    ASSERT_TRUE(again.Start());
    PlayByTheRecorder(again, road.kept, road.table);
}

// The options page from the title menu: the effects' volume dragged up on its slider, the page
// left by "Back"; the program started again over the tree that run left applies the volume the
// player's profile kept and shows it on the slider. On the loose tree at 1024 by 768 and on the
// packed copy at 800 by 600.
TEST(PlaythroughTest, TheOptionsPageKeepsTheEffectsVolumeAcrossARestart)
{
    const OptionsRoad roads[] = {{Tree::Loose, "options", "options-kept", g_checkpoints},
                                 {Tree::Packed, "options800", "options800-kept", g_packedCheckpoints}};
    for (const OptionsRoad& road : roads)
        PlayOptionsRoad(road);
}

} // namespace
