#include "items/SpwItem.h"
#include "core/FrameInput.h"

#include "display/input/Input.h"
#include "display/sprite/Spr.h"
#include "display/sprite/SprLib.h"
#include "display/surface/PixelFormat.h"
#include "foundation/CoreLink.h"
#include "geometry/ViewTable.h"
#include "items/TicManagerLink.h"
#include "items/WarpItem.h"
#include "script/ScriptManager.h"
#include "sprconv/SpriteWriter.h"

#include "MouseFrames.h"
#include "PanoramaFixture.h"
#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Red = 0xFFFF0000;

SprConv::Picture Flat(int width, int height, std::uint32_t pixel)
{
    return {width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), pixel)};
}

// The scene script notes every notification in Events.
constexpr const char* SceneScript =
    "Events = {}\n"
    "function Note(text) Events[#Events + 1] = text end\n"
    "SCENE = {}\n"
    "function SCENE.ZoneClicNotify(zone, a, b) Note('zone ' .. zone .. ' ' .. a .. b) end\n"
    "function SCENE.SpriteNotify(name, a, b) Note('sprite ' .. name .. ' ' .. a .. b) end\n";

// An idle-animation manager that holds the items it is told to, and that can play an
// animation in place of a tic, as a script handler may.
struct HoldingTics : CTicManagerLink {
    bool CanUpdate(const CSpwItem&) const override { return !hold; }
    void SetAllowStart(bool) override {}
    bool TryStartTic(CSpwItem* item, std::uint32_t) override
    {
        if (play.empty())
            return false;
        item->PlayAnimNoTimeReset(play, -1, true);
        return true;
    }
    bool EndTic(CSpwItem*, std::uint32_t) override { return false; }
    bool hold = false;
    std::string play;
};

// Plain sprite characters of one 10 by 10 image over a 640 by 480 screen, the scene script
// loaded, the frame's flags as the game sets them.
class SpwMouseTest : public testing::Test, public ItemFolder {
public:
    SpwMouseTest()
    {
        Spr_Release();
        const std::array<BYTE, 8> layout = SprLayoutParameters(PF_X8R8G8B8);
        Spr_Init(SPR_INIT_CODE, layout.data(), 0);
        Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB,
                         &CCoreLink::Get().GetFileManager());
        const std::vector<std::uint8_t> sprite = SprConv::BuildSprite({{Flat(10, 10, Red), 0, 0}});
        Store("Spw\\guar.spr", std::string(sprite.begin(), sprite.end()));
        Store("Scp\\Scene.scp", SceneScript);
        handle = CScriptManager::NewHandle();
        EXPECT_TRUE(Scripts().CreateScript(nullptr, handle, "Scp\\Scene.scp"));
        SpwAnimRecord& idle = params.anims["idle"];
        idle.hasLoop = true;
        idle.loopFirst = 0;
        idle.loopLast = 0;
        idle.loopCount = -1;
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        CSpwItem::EnableNotify(true);
        CSpwItem::SetTicManager(&tics);
    }
    ~SpwMouseTest() override
    {
        CSpwItem::EnableNotify(true);
        CSpwItem::SetTicManager(nullptr);
        itemCore->GetCursorState().SetShown(true);
        items.clear();
        if (warp) {
            warp.reset();
            CWarpItem::ReleaseFaces();
        }
        Spr_Release();
    }

    // A character of that name at the screen fractions (x, y), playing "idle".
    CSpwItem& Add(const std::string& name, float x, float y, std::uint32_t cursorKind = 2, bool scripted = true,
                  const char* file = "Spw\\guar.spr")
    {
        auto item = std::make_unique<CSpwItem>();
        EXPECT_TRUE(item->Create(name.c_str(), file, 66));
        item->SetAnimations(&params.anims);
        item->SetPosition(x, y);
        item->SetMouseSettings(true, cursorKind);
        if (scripted) {
            item->SetScriptItem(handle);
            item->SetNotifyItem(cursorKind != 0, handle);
        }
        EXPECT_TRUE(item->PlayAnim("idle", -1, true));
        items.push_back(std::move(item));
        return *items.back();
    }

    // One scene update under the mouse at (x, y).
    void Frame(LONG x, LONG y, bool left = false) { MouseFrame(*itemCore, items, now, x, y, left); }
    std::vector<std::string> Events() { return TakeScriptEvents(Scripts()); }
    // The cursors the items asked for through "SetCursor".
    std::vector<std::string> Cursors() { return TakeCursors(*itemCore); }

    // A panorama over six small faces looking along +z, and a sprite world whose frame
    // covers the middle quarter of each face, in the pixels of the panorama's face table.
    void MakeWorld()
    {
        CWarpItem::ReleaseFaces();
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\z0") + FaceCodes[k] + "0000.tga", FlatTga(8, 8, FaceColors[std::size_t(k)]));
        warp = std::make_unique<CWarpItem>();
        ASSERT_TRUE(warp->Create("pano", "Warp\\z0zz0000.tga", 0, 0, 640, 480));
        const int side = CWarpItem::GetViewTable()->GetCamera().GetWidth();
        SprConv::WorldFrame frame;
        for (auto& face : frame.faces)
            face = SprConv::FacePart{Flat(side / 4, side / 4, Red), side * 3 / 8, side * 3 / 8};
        const std::vector<std::uint8_t> world = SprConv::BuildWorld(side, {frame});
        Store("Spw\\guar.spw", std::string(world.begin(), world.end()));
    }

    std::uint32_t handle = 0;
    std::int32_t now = 0;
    HoldingTics tics;
    SpwItemParams params;
    std::vector<std::unique_ptr<CSpwItem>> items;
    std::unique_ptr<CWarpItem> warp;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(SpwMouseTest, APlainSpriteIsHitWhereItIsDrawn)
{
    CSpwItem& guard = Add("Guard", 0.5f, 0.5f);
    struct Case {
        float x, y;
        bool hit;
    };
    // Drawn at (320, 240), ten pixels square.
    const Case cases[] = {{320, 240, true}, {329, 249, true}, {330, 240, false}, {319, 245, false}, {5, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(guard.HitTest(c.x, c.y), c.hit);
    }
    guard.SetPosition(-1.0f, -1.0f); // no place: the screen's origin
    EXPECT_TRUE(guard.HitTest(5, 5));
    guard.SetEnabled(false);
    EXPECT_FALSE(guard.HitTest(5, 5));
    guard.SetEnabled(true);
    guard.StopAnimQuiet();
    EXPECT_FALSE(guard.HitTest(5, 5)); // no current animation
}

TEST_F(SpwMouseTest, HoveringEntersOnceAsksForTheCursorAndLeaves)
{
    Add("Guard", 0.5f, 0.5f);
    struct Step {
        LONG x, y;
        Texts events;
        Texts cursors;
        std::string key;
    };
    const Step steps[] = {
        {100, 100, {}, {}, ""},
        {322, 242, {"sprite Guard 10"}, {"'Guard' SetCursor 0 11"}, "SPWGuard"},
        {325, 245, {}, {"'Guard' SetCursor 0 11"}, "SPWGuard"},
        {100, 100, {"sprite Guard 00"}, {}, ""},
        {100, 101, {}, {}, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        Frame(s.x, s.y);
        EXPECT_EQ(Events(), s.events);
        EXPECT_EQ(Cursors(), s.cursors);
        EXPECT_EQ(itemCore->GetOverKey(), s.key);
    }
}

TEST_F(SpwMouseTest, CursorsFollowTheKindAndOnlyAKindClicks)
{
    struct Case {
        std::uint32_t kind;
        Texts cursors;
        Texts events; // of the click after entering
    };
    const Case cases[] = {
        {1, {"'Guard' SetCursor 0 10"}, {"sprite Guard 11"}},
        {2, {"'Guard' SetCursor 0 11"}, {"sprite Guard 11"}},
        {4, {"'Guard' SetCursor 0 12"}, {"sprite Guard 11"}},
        {8, {"'Guard' SetCursor 0 13"}, {"sprite Guard 11"}},
        {16, {"'Guard' SetCursor 0 9"}, {"sprite Guard 11"}},
        {3, {}, {"sprite Guard 11"}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        items.clear();
        itemCore->SetOverKey("");
        Add("Guard", 0.5f, 0.5f, c.kind);
        Frame(322, 242);
        EXPECT_EQ(Events(), Texts{"sprite Guard 10"}); // interactive: enter whatever the kind
        EXPECT_EQ(Cursors(), c.cursors);
        Frame(322, 242, true);
        EXPECT_EQ(Events(), c.events);
        EXPECT_TRUE(itemCore->IsOverHotSpot()); // the cursor is chosen even when the kind has none
        EXPECT_EQ(itemCore->GetMouseButtons().left, c.kind == 0);
        Cursors();
    }
}

TEST_F(SpwMouseTest, AClickIsConsumedAndTheFirstItemUnderTheMouseHoldsIt)
{
    Add("Front", 0.5f, 0.5f);
    Add("Back", 0.5f, 0.5f);
    Frame(322, 242);
    EXPECT_EQ(Events(), Texts{"sprite Front 10"}); // Back neither claims the key nor enters
    EXPECT_EQ(Cursors(), Texts{"'Front' SetCursor 0 11"});
    EXPECT_EQ(itemCore->GetOverKey(), "SPWFront");
    Frame(322, 242, true);
    EXPECT_EQ(Events(), Texts{"sprite Front 11"});
    EXPECT_FALSE(itemCore->GetMouseButtons().left);
}

TEST_F(SpwMouseTest, EnteringTellsThePreviouslyHoveredItemOrZoneThatTheMouseLeft)
{
    Add("Guard", 0.5f, 0.5f);
    struct Case {
        std::string previous;
        Texts events;
    };
    const Case cases[] = {
        {"ZCNdoor", {"zone door 00", "sprite Guard 10"}},
        {"SPWCook", {"sprite Cook 00", "sprite Guard 10"}},
        {"ZC", {"zone  00", "sprite Guard 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        itemCore->SetOverKey(c.previous);
        Frame(322, 242);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(itemCore->GetOverKey(), "SPWGuard");
    }
}

TEST_F(SpwMouseTest, WhatSilencesTheMouse)
{
    CSpwItem& guard = Add("Guard", 0.5f, 0.5f);
    Frame(322, 242);
    Events();
    Cursors();
    // Switched off while hovered: it leaves, then answers nothing.
    CSpwItem::EnableNotify(false);
    Frame(322, 242, true);
    EXPECT_EQ(Events(), Texts{"sprite Guard 00"});
    EXPECT_TRUE(Cursors().empty());
    EXPECT_TRUE(itemCore->GetMouseButtons().left);
    CSpwItem::EnableNotify(true);

    itemCore->GetCursorState().SetShown(false);
    Frame(322, 242);
    EXPECT_TRUE(Events().empty());
    itemCore->GetCursorState().SetShown(true);

    guard.SetMouseSettings(false, 2);
    Frame(322, 242);
    EXPECT_TRUE(Events().empty());
    guard.SetMouseSettings(true, 2);

    tics.hold = true; // playing a held tic
    Frame(322, 242, true);
    EXPECT_TRUE(Events().empty());
    tics.hold = false;

    guard.SetPaused(true); // paused characters still answer the mouse
    Frame(322, 242);
    EXPECT_EQ(Events(), Texts{"sprite Guard 10"});
}

TEST_F(SpwMouseTest, ARecordLeftWithoutSequenceByAStepEndsTheUpdate)
{
    params.anims["still"]; // no sequence: playing it leaves the mode 0
    CSpwItem& guard = Add("Guard", 0.5f, 0.5f);
    tics.play = "still";
    // The clock starts, then the first step due keeps the frame.
    for (int i = 0; i < 4; ++i)
        Frame(322, 242);
    ASSERT_EQ(guard.GetCurrentAnimName(), "idle");
    Events();
    Cursors();
    // The loop's end plays "still" instead of a tic: no hover, click or cursor this frame.
    Frame(322, 242, true);
    EXPECT_EQ(guard.GetCurrentAnimName(), "still");
    EXPECT_EQ(Events(), Texts{});
    EXPECT_EQ(Cursors(), Texts{});
    EXPECT_TRUE(itemCore->GetMouseButtons().left);
    EXPECT_EQ(itemCore->GetOverKey(), "");
}

TEST_F(SpwMouseTest, WithoutScriptTheCursorIsSetDirectlyAndNothingIsReported)
{
    Add("Guard", 0.5f, 0.5f, 8, false);
    Frame(322, 242, true);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Cursors().empty());
    EXPECT_FALSE(itemCore->GetMouseButtons().left); // the click is consumed all the same
    EXPECT_EQ(itemCore->GetOverKey(), "SPWGuard");
}

TEST_F(SpwMouseTest, ASpriteWorldIsHitOnEachFaceThroughThePanoramaCamera)
{
    MakeWorld();
    CSpwItem& guard = Add("Guard", -1.0f, -1.0f, 2, true, "Spw\\guar.spw");
    ASSERT_TRUE(guard.IsSpriteWorld());
    guard.SetBackground(warp.get());
    CViewTable& table = *CWarpItem::GetViewTable();
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, table.GetFaceRotation(k));
        EXPECT_TRUE(guard.HitTest(320, 240));
        EXPECT_FALSE(guard.HitTest(2, 2)); // near the face's corner, off the frame's part
    }
    CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, table.GetFaceRotation(0));
    Frame(320, 240);
    EXPECT_EQ(Events(), Texts{"sprite Guard 10"});
    guard.CItem::SetVisible(false);
    EXPECT_FALSE(guard.HitTest(320, 240));
}
