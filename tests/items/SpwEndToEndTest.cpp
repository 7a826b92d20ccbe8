// Sprite characters on the road from a level file to the screen, headless: a level of two
// panorama scenes written by the level writer, the first with a sprite-world character made
// by sprconv and a plain sprite, the core started over it and scheduler passes running its
// frames, in software and in hardware rendering. The character's frames show on the
// panorama's face at their rate, its endless loop hands over to an idle animation and back,
// it answers the mouse with its cursor and takes its click, and the characters go on where
// they were across the decor's scenes.

#include "items/SpwItem.h"
#include "geometry/ViewTable.h"
#include "items/WarpItem.h"
#include "levelpack/SpwRecordWriter.h"
#include "levelpack/WarpRecordWriter.h"
#include "sprconv/SpriteWriter.h"

#include "ItemEndToEndFolder.h"
#include "core/FrameScene.h"
#include "PanoramaFixture.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr int FaceSide = 512;
// The character's frames: 0 to 3 its idle loop, 4 and 5 its blink; each a square of its own
// colour over the middle of the front face, which the camera looks at.
constexpr std::uint32_t FrameColors[] = {0xFF102030, 0xFF304050, 0xFF506070, 0xFF708090, 0xFF90A0B0, 0xFFB0C0D0};
constexpr int FrameCount = 6;

// The scene's script: sprite and tic notifications noted.
const char* const PanoScript = "PANO = {}\n"
                               "Events = Events or {}\n"
                               "function PANO.Initialize() end\n"
                               "function PANO.UnInitialize() end\n"
                               "function PANO.SpriteNotify(sprite, a, b)\n"
                               "  table.insert(Events, 'SPRITE ' .. sprite .. ' ' .. a .. b)\n"
                               "end\n"
                               "function PANO.ActionNotify(name, action, user, number)\n"
                               "  if action == 'StartTic' then table.insert(Events, 'TIC ' .. name) end\n"
                               "  return 0\n"
                               "end\n";

std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string GuardWorld()
{
    const int side = 64;
    std::vector<SprConv::WorldFrame> frames(FrameCount);
    for (int i = 0; i < FrameCount; ++i) {
        const SprConv::Picture square{side, side, std::vector<std::uint32_t>(side * side, FrameColors[i])};
        frames[std::size_t(i)].faces[0] = SprConv::FacePart{square, FaceSide / 2 - side / 2, FaceSide / 2 - side / 2};
    }
    return Bytes(SprConv::BuildWorld(FaceSide, frames));
}

LevelPack::Item WarpRecord(const char* panorama)
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteWarpRecordBody(out, "pano", panorama);
    return item;
}

LevelPack::Item SpriteRecord(const LevelPack::SpwRecord& sprite)
{
    LevelPack::Item item{sprite.name, "CSpwItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteSpwRecordBody(out, sprite);
    return item;
}

LevelPack::SpwAnimEntry Anim(const char* name, bool start, bool loop, std::array<std::int32_t, 7> frames)
{
    LevelPack::SpwAnimEntry anim;
    anim.name = name;
    anim.hasStart = start;
    anim.hasLoop = loop;
    anim.frames = frames;
    return anim;
}

// The guard idles in an endless loop of frames 0 to 3; each pass past its end starts his
// blink (a draw of 100, no interval), frames 4 and 5, after which he idles again.
LevelPack::Item GuardRecord()
{
    LevelPack::SpwAnimEntry idle = Anim("Idle", false, true, {0, 0, 0, 3, -1, 0, 0});
    idle.isDefault = true;
    idle.tics = {{"r_Blink", 100, 0}};
    return SpriteRecord(
        {"guard", "Spw\\guard.spw", true, 2, {idle, Anim("Blink", true, false, {4, 5, 0, 0, 0, 0, 0})}, "Idle"});
}

// A clock on the right face ticking through a loop of two frames a hundred times.
std::string ClockWorld()
{
    std::vector<SprConv::WorldFrame> frames(2);
    for (auto& frame : frames)
        frame.faces[5] = SprConv::FacePart{{8, 8, std::vector<std::uint32_t>(64, 0xFFFFFFFF)}, 100, 100};
    return Bytes(SprConv::BuildWorld(FaceSide, frames));
}

LevelPack::Item ClockRecord()
{
    LevelPack::SpwAnimEntry tick = Anim("Tick", false, true, {0, 0, 0, 1, 100, 0, 0});
    tick.isDefault = true;
    return SpriteRecord({"clock", "Spw\\clock.spw", false, 0, {tick}, "Tick"});
}

// A lamp of one image, drawn in screen space.
LevelPack::Item LampRecord()
{
    LevelPack::SpwAnimEntry glow = Anim("Glow", false, true, {0, 0, 0, 0, -1, 0, 0});
    glow.isDefault = true;
    return SpriteRecord({"lamp", "Spr\\lamp.spr", false, 0, {glow}, "Glow"});
}

class SpwEndToEndTest : public testing::TestWithParam<bool>, public ItemEndToEndFolder {
protected:
    SpwEndToEndTest() { UsePanoramasAndSprites(); }
    ~SpwEndToEndTest() override { CWarpItem::ReleaseFaces(); }

    void SetUp() override
    {
        Set("bUseHardware", GetParam() ? "1" : "0");
        Set("bUse32BitsScreen", "1");
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Scp\\Pano.scp", PanoScript);
        for (int k = 0; k < 6; ++k) {
            Store(std::string("Warp\\e0") + FaceCodes[k] + "0000.tga",
                  FlatTga(FaceSide, FaceSide, FaceColors[std::size_t(k)]));
            Store(std::string("Warp\\e1") + FaceCodes[k] + "0000.tga", FlatTga(16, 16, FaceColors[std::size_t(k)]));
        }
        Store("Spw\\guard.spw", GuardWorld());
        Store("Spw\\clock.spw", ClockWorld());
        Store("Spr\\lamp.spr",
              Bytes(SprConv::BuildSprite({{{4, 4, std::vector<std::uint32_t>(16, 0xFFFFFF00)}, 0, 0}})));
        const LevelPack::Level level{"Manor",
                                     {{"Hall",
                                       {{CScene::TypeWarp,
                                         "Landing",
                                         "Scp\\Pano.scp",
                                         1.0f,
                                         {WarpRecord("Warp\\e0zz0000.tga"), GuardRecord(), ClockRecord(), LampRecord()},
                                         {}},
                                        // The same hall from the stairs: the same characters, on faces too small for
                                        // the guard's frames.
                                        {CScene::TypeWarp,
                                         "Stairs",
                                         "Scp\\Pano.scp",
                                         1.0f,
                                         {WarpRecord("Warp\\e1zz0000.tga"), GuardRecord(), ClockRecord()},
                                         {}}},
                                       {},
                                       "Hall"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\manor.lvl", Bytes(bytes));
        // The decor's ".db" scene: no frames, so the characters keep their own places.
        Store("db\\Hall.db", DescribedDbFile(""));

        // The cursors the panorama and the guard ask for.
        ASSERT_NO_FATAL_FAILURE(StartCore({8, 11}));
        frameCore->PostLoadLevel("Lvl\\manor.lvl");
        frameCore->PostSetCurLevel("Manor", "Hall", "Landing", "");
        // Off the characters, in the panorama's still middle.
        MoveMouseTo(320, 100);
        Pass();
        Pass();
        ASSERT_STREQ(frameCore->GetCurSceneName(), "Landing") << Log();
        DeviceLog().Clear();
        DeviceLog().SetRecording(true);
        TakeCalls();
    }

    CSpwItem* Character(const char* name) const
    {
        CScene* scene = frameCore->GetCurScenePtr();
        return scene ? dynamic_cast<CSpwItem*>(scene->FindItem(name)) : nullptr;
    }
    CSpwItem* Guard() const { return Character("guard"); }
    // The character's frame at the middle of the screen, or -1 for none of its colours.
    static int ShownFrame()
    {
        const DWORD pixel = BackBufferPixel(320, 240) & 0xFFFFFF;
        for (int i = 0; i < FrameCount; ++i)
            if (pixel == (FrameColors[i] & 0xFFFFFF))
                return i;
        return -1;
    }
    Strings Events() { return TakeScriptEvents(frameCore->GetScriptManager()); }
};

TEST_P(SpwEndToEndTest, TheCharacterShowsItsFramesAtItsRateAndBlinksBetweenLoops)
{
    ASSERT_NE(Guard(), nullptr) << Log();
    ASSERT_NE(frameCore->GetCurScenePtr()->FindItem("lamp"), nullptr) << "the plain sprite is in the scene";
    // The lamp has no place on the screen of its own: its image shows at the origin.
    EXPECT_EQ(BackBufferPixel(1, 1) & 0xFFFFFF, 0xFFFF00u) << std::hex << BackBufferPixel(1, 1);
    EXPECT_NE(BackBufferPixel(5, 5) & 0xFFFFFF, 0xFFFF00u);
    Events();
    // The frames shown pass after pass, and the times at which each first shows.
    std::vector<int> shown;
    std::vector<int> changedAt;
    for (int pass = 0; pass < 60; ++pass) {
        Pass();
        const int frame = ShownFrame();
        ASSERT_NE(frame, -1) << "pass " << pass << ": " << std::hex << BackBufferPixel(320, 240);
        if (shown.empty() || shown.back() != frame) {
            shown.push_back(frame);
            changedAt.push_back(pass * 20);
        }
    }
    // Idle, the blink, idle again, and the frame the item says it shows.
    const auto first = std::find(shown.begin(), shown.end(), 0);
    ASSERT_GE(shown.end() - first, 7) << testing::PrintToString(shown);
    EXPECT_EQ(std::vector<int>(first, first + 7), (std::vector<int>{0, 1, 2, 3, 4, 5, 0}))
        << testing::PrintToString(shown);
    EXPECT_EQ(Guard()->GetCurrentAnim()->frame, shown.back());
    // Inside the loop each frame holds 66 ms: a step every 60 or 80 ms of 20 ms passes, two in 120 or 140.
    const auto one = std::find(shown.begin(), shown.end(), 1) - shown.begin();
    ASSERT_LT(one + 2, std::ptrdiff_t(shown.size()));
    const int twoSteps = changedAt[std::size_t(one + 2)] - changedAt[std::size_t(one)];
    EXPECT_TRUE(twoSteps == 120 || twoSteps == 140) << twoSteps;
    // Each blink told the scene's script at once.
    const Strings events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "TIC gur Blink");
    const auto blinks = std::count(shown.begin(), shown.end(), 4);
    EXPECT_EQ(std::count(events.begin(), events.end(), "TIC gur Blink"), blinks);
    EXPECT_EQ(Log().find("Erreur( CSpwItem"), std::string::npos) << Log();
}

TEST_P(SpwEndToEndTest, TheCharactersGoOnWhereTheyWereAcrossTheScenesOfTheDecor)
{
    // The animation, its frame within its sequence and its loop counter.
    struct State {
        std::string anim;
        std::int32_t frame;
        std::int32_t loops;
        bool operator==(const State&) const = default;
    };
    auto stateOf = [this](const char* name) {
        const CSpwItem* item = Character(name);
        return item && item->GetCurrentAnim()
                   ? State{item->GetCurrentAnimName(), item->GetCurrentAnimFrame(), item->GetCurrentAnim()->loopCounter}
                   : State{"", -1, -1};
    };
    // Into the guard's second round of his idle loop, past a blink, the clock a few loops on.
    for (int pass = 0; pass < 60 && !(pass > 25 && stateOf("guard") == State{"Idle", 2, 0}); ++pass)
        Pass();
    ASSERT_EQ(stateOf("guard"), (State{"Idle", 2, 0}));
    ASSERT_EQ(ShownFrame(), 2);
    const State clock = stateOf("clock");
    ASSERT_EQ(clock.anim, "Tick");
    ASSERT_GE(clock.loops, 3);

    // The other view of the hall takes them up where they were.
    frameCore->PostSetCurLevel("Manor", "Hall", "Stairs", "");
    ASSERT_TRUE(PassUntilScene("Stairs"));
    EXPECT_EQ(stateOf("guard"), (State{"Idle", 2, 0}));
    EXPECT_EQ(stateOf("clock"), clock);
    for (int pass = 0; pass < 12; ++pass)
        Pass();
    const State guardThere = stateOf("guard");
    const State clockThere = stateOf("clock");
    EXPECT_NE(guardThere, (State{"Idle", 2, 0})) << "the guard went on";
    EXPECT_GT(clockThere.loops, clock.loops) << "the clock went on";

    frameCore->PostSetCurLevel("Manor", "Hall", "Landing", "");
    ASSERT_TRUE(PassUntilScene("Landing"));
    EXPECT_EQ(stateOf("guard"), guardThere);
    EXPECT_EQ(stateOf("clock"), clockThere);
    // The first frame back takes up the countdown again before it steps.
    Pass();
    EXPECT_EQ(stateOf("guard"), guardThere);
    EXPECT_EQ(ShownFrame(), Guard()->GetCurrentAnim()->frame);
}

TEST_P(SpwEndToEndTest, TheGuardAnswersTheMouseAndTakesItsClick)
{
    Pass();
    Events();
    TakeCalls();
    // Onto the guard, in the middle of the screen.
    MoveMouseTo(320, 240);
    Pass();
    EXPECT_EQ(Events(), Strings{"SPRITE guard 10"});
    const Strings cursors = Cursors(TakeCalls());
    EXPECT_NE(std::find(cursors.begin(), cursors.end(), "Action guard SetCursor 0 11"), cursors.end())
        << testing::PrintToString(cursors);
    EXPECT_EQ(frameCore->GetCurCursor(), 11);
    Pass();
    EXPECT_EQ(Events(), Strings{}) << "entered once";

    // The click is the guard's alone.
    SetLeftButton(true);
    Pass();
    // The interface, updated before the world, has seen the button; the guard consumes it.
    EXPECT_EQ(Events(), (Strings{"INTERFACE Root|Clic||1", "SPRITE guard 11"}));
    EXPECT_FALSE(frameCore->GetMouseButtons().left) << "no later item sees the click";
    SetLeftButton(false);
    Pass();

    // Off him again.
    MoveMouseTo(320, 100);
    Pass();
    EXPECT_EQ(Events(), Strings{"SPRITE guard 00"});
    EXPECT_EQ(Log().find("Erreur( CSpwItem"), std::string::npos) << Log();
}

// The scene fills the face views every frame: turned to each face and to a corner of the
// cube, each view holds every face pixel that a screen pixel shows and stays inside its face,
// a face that no screen pixel shows is not visible, and the guard marks cells only inside
// his face's view and shows where the camera sees his place.
TEST_P(SpwEndToEndTest, TheFaceViewsHoldWhatTheScreenShowsOfEachFace)
{
    CWarpItem* panorama = dynamic_cast<CWarpItem*>(frameCore->GetCurScenePtr()->GetViewItem());
    ASSERT_NE(panorama, nullptr);
    CViewTable& table = *CWarpItem::GetViewTable();
    const int side = table.GetCamera().GetClipRight() + 1;
    ASSERT_EQ(side, FaceSide);
    // The guard's square on the front face, less a pixel of filtering on each side.
    const auto onGuard = [](const CFacePoint& at) {
        const int low = FaceSide / 2 - 32 + 1, high = FaceSide / 2 + 32 - 2;
        return at.face == 0 && at.x >= low && at.x <= high && at.y >= low && at.y <= high;
    };
    const auto isGuardColour = [](DWORD pixel) {
        return std::any_of(std::begin(FrameColors), std::end(FrameColors),
                           [&](std::uint32_t c) { return (c & 0xFFFFFF) == (pixel & 0xFFFFFF); });
    };

    C3DVector position;
    float fieldOfView = 0.0f;
    CQuaternion ahead;
    frameCore->GetCurScenePtr()->GetCamera(position, fieldOfView, ahead);
    std::vector<std::pair<std::string, CQuaternion>> turns;
    for (int k = 0; k < 6; ++k)
        turns.emplace_back(FaceCodes[k], table.GetFaceRotation(k));
    turns.emplace_back("a cube corner", CQuaternion(C3DVector(1, -1, 1), C3DVector(0, -1, 0)));
    for (const auto& [what, rotation] : turns) {
        SCOPED_TRACE(what);
        frameCore->GetCurScenePtr()->SetCamera(rotation, position, fieldOfView);
        Pass();
        const std::array<CFaceView, 6> views = panorama->GetFaceViews();

        std::array<bool, 6> reached{};
        int guardPixels = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                CFacePoint at;
                ScreenPointToRay(table, at, CWarpItem::GetCamera(), CScreenPoint{x, y});
                ASSERT_GE(at.face, 0);
                reached[std::size_t(at.face)] = true;
                const CFaceView& view = views[std::size_t(at.face)];
                ASSERT_TRUE(view.visible) << at.face;
                ASSERT_TRUE(at.x >= view.left && at.x <= view.right && at.y >= view.top && at.y <= view.bottom)
                    << "face " << at.face << " pixel " << at.x << "," << at.y << " from " << x << "," << y;
                if (onGuard(at)) {
                    ++guardPixels;
                    EXPECT_TRUE(isGuardColour(BackBufferPixel(x, y))) << x << "," << y;
                }
            }
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(FaceCodes[k]);
            const CFaceView& view = views[std::size_t(k)];
            EXPECT_EQ(view.visible, reached[std::size_t(k)]);
            if (!view.visible)
                continue;
            EXPECT_TRUE(view.left >= 0 && view.top >= 0 && view.right < side && view.bottom < side);
        }
        if (what == "ft") {
            EXPECT_GT(guardPixels, 0);
            EXPECT_NE(ShownFrame(), -1) << std::hex << BackBufferPixel(320, 240);
        }

        // The guard marks his cells again over this frame's views: only inside his face's.
        if (GetParam())
            continue;
        Guard()->MarkDirtyCells();
        const CFaceCellMask& mask = panorama->GetCellMasks()[0];
        const int low = FaceSide / 2 - 32, high = FaceSide / 2 + 31;
        const bool guardInView = views[0].visible && views[0].left <= high && views[0].right >= low &&
                                 views[0].top <= high && views[0].bottom >= low;
        EXPECT_EQ(mask.marked, guardInView);
        if (guardPixels > 0) {
            EXPECT_TRUE(guardInView);
        }
        if (mask.marked) {
            EXPECT_GE(mask.firstRow, views[0].top);
            EXPECT_LE(mask.lastRow, views[0].bottom);
            for (int row = mask.firstRow; row <= mask.lastRow; ++row)
                for (unsigned cell = 0; cell < mask.cellsPerRow; ++cell) {
                    if ((mask.rowMasks[std::size_t(row)] >> (63 - cell) & 1) == 0)
                        continue;
                    const int left = int(cell * mask.cellWidth), right = left + int(mask.cellWidth) - 1;
                    EXPECT_TRUE(right >= views[0].left && left <= views[0].right) << "row " << row << " cell " << cell;
                }
        }
        for (std::size_t k = 1; k < 6; ++k)
            EXPECT_FALSE(panorama->GetCellMasks()[k].marked) << k;
        panorama->ClearCellMasks();
    }
    // The panorama's camera is class-wide: the tests after this one find it looking ahead.
    frameCore->GetCurScenePtr()->SetCamera(ahead, position, fieldOfView);
    EXPECT_EQ(Log().find("Erreur("), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Rendering, SpwEndToEndTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Software"; });

} // namespace
