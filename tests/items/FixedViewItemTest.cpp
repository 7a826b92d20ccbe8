/*
 * Checks the fixed view item from its record and its ".db" scene through to the script and the
 * screen. The tests turn text descriptions into scene files, build a view over them, and read back
 * its state, the events noted by a script, or pixels of the back buffer. Clicks are made by
 * setting the current and the previous mouse buttons before the view takes a pick. The notify
 * switch and the keyboard arrays are global, so the tests that change them put them back.
 */
#include "items/FixedView3DItem.h"
#include "core/FrameInput.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/world/Scene.h"
#include "dbpack/DbDescription.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "foundation/BFLoader.h"
#include "script/ScriptManager.h"
#include "world3d/db/DbScene.h"

#include "core/InterfaceDoubles.h"
#include "core/ItemFolder.h"
#include "MouseFrames.h"
#include "support/BackBufferPixel.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A floor square of 10 by 10 at z = 0 facing both ways, a ground beside it, seen by a camera
// 10 in front of it. With no level current the roles take their names from empty parts:
// "_Mirror", "_Projector", the fog camera "".
constexpr const char* RoomScene = R"(
mesh Floor
vertex -5 -5 0
vertex 5 -5 0
vertex 5 5 0
vertex -5 5 0
face 0 1 2 Stone
face 0 2 3 Stone
face 0 2 1 Stone
face 0 3 2 Stone
mesh Tri
vertex 0 0 0
vertex 1 0 0
vertex 0 1 0
face 0 1 2 Stone
face 0 2 1 Stone
material Stone 0 FFFFFFFF 0 0 0 0 0 ""
node Floor "" Floor "" 0 0 0 0 0 0 0 1 1
node #GroundA "" Tri "" 0 100 0 0 0 0 0 1 1
node #GroundB "" Tri "" 0 200 0 0 0 0 0 1 2
node #Trigger1 "" Tri "" 0 300 0 0 0 0 0 1 1
node _Deco "" Tri "" 0 400 0 0 0 0 0 1 1
node _Mirror "" "" "" 0 0 0 0 0 0 0 1 1
camera Eye 0 0 -10 0 0 0 1 1.0 1 1000
camera _Projector 0 5 -10 0 0 0 1 1.0 1 1000
camera "" 0 0 0 0 0 0 1 1.0 1 1000
light Sun 0 10 0 0 0 0 1 9 0 FFFFFFFF 0 1 2 3 0 1
light Lamp#Shadow#Hall 0 10 0 0 0 0 1 9 0 FFFFFFFF 0 1 2 3 0 1
)";

// Each node showing "Tri" gets its own copy under its own name, as the modelling tool names
// them.
CDbScene ParseScene(const char* description)
{
    CDbScene scene;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a scene.
    EXPECT_TRUE(DbPack::ParseDescription(description, scene, error)) << error;
    for (auto& [name, node] : scene.hierarchy) {
        if (node.meshName != "Tri")
            continue;
        node.meshName = name;
        scene.meshes[name] = scene.meshes["Tri"];
        scene.meshes[name].name = name;
    }
    // Erased after the loop, since each copy is taken from it. In a scene without "Tri", such as
    // the wall's, neither the loop nor this line changes anything.
    scene.meshes.erase("Tri");
    return scene;
}

// Built from a range and not from a C string, so zero bytes in the file do not cut it short.
std::string Bytes(const CDbScene& scene)
{
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
    return std::string(bytes.begin(), bytes.end());
}

// The models' meshes and the view's shadow texture need the display.
class FixedViewItemTest : public testing::Test, public ItemFolder {
public:
    FixedViewItemTest() { InitializeDisplayOnce(); }

    // The room with the fog text on its "" camera and user texts on the floor, stored as name.
    void StoreRoom(const std::string& name, const std::string& fog = "fog 100 2000 128 128 160")
    {
        // The fog and the user text are not part of RoomScene; they are put on the parsed scene
        // before it is turned into bytes.
        CDbScene scene = ParseScene(RoomScene);
        scene.cameras[""].secondName = fog;
        scene.hierarchy["Floor"].texts = {"stone floor"};
        Store(name, Bytes(scene));
    }

    // A view made without a background picture, its 3D layer from file.
    CFixedView3DItem& View(const std::string& file)
    {
        // Each call replaces the view of the call before, so a reference from an earlier call is
        // dead afterwards. Create is expected to succeed even when the scene file is missing or
        // damaged; the view then has no 3D layer.
        view = std::make_unique<CFixedView3DItem>();
        EXPECT_TRUE(view->Create("view", "", file.c_str(), 0, 0, 640, 480));
        return *view;
    }

    std::unique_ptr<CFixedView3DItem> view;
};

// Each component has its own tolerance of 1e-3. A NaN component makes its comparison false, so it
// never counts as near.
bool Near(const C3DVector& a, const C3DVector& b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// Both kinds of slash separate folders, and a dot counts as the start of an extension only after
// the last of them. So "pics.v2/room" stays whole, while "a.b\\c.d/e.f.jpg" loses just ".jpg" and
// keeps the earlier dots.
TEST(FixedViewScenePath, DropsTheDriveAndTheExtensionAndKeepsTheFolders)
{
    const struct {
        const char* file;
        const char* path;
    } cases[] = {
        {"C:\\pics\\room.jpg", "\\pics\\room"},
        {"pics/room.jpg", "pics/room"},
        {"room.jpg", "room"},
        {"pics.v2/room", "pics.v2/room"},
        {"a.b\\c.d/e.f.jpg", "a.b\\c.d/e.f"},
        {"", ""},
        {"D:room.jpg", "room"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFixedViewItem::ScenePathOf(c.file), c.path) << c.file;
}

TEST_F(FixedViewItemTest, LoaderReadsThreeTextsAndRefusesTextsTheFileCannotHold)
{
    // Writes the lengths independently of the texts, so a record can claim more than it holds: in
    // the third row 90 is announced, but 8 bytes of text and the 4 of the next length follow. A
    // length with no matching text writes the number alone.
    const auto record = [](std::vector<std::int32_t> lengths, std::vector<std::string> texts) {
        std::vector<std::uint8_t> bytes;
        ByteWriter out(bytes);
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            out.I32(lengths[k]);
            if (k < texts.size())
                out.Bytes(texts[k].data(), texts[k].size());
        }
        return std::string(bytes.begin(), bytes.end());
    };
    const struct {
        const char* what;
        std::string record;
        bool loaded;
        CFixedViewItemParams params;
    } cases[] = {
        {"three texts", record({4, 8, 0}, {"view", "room.jpg"}), true, {"view", "room.jpg", ""}},
        {"lengths 0 and -1", record({0, -1, 6}, {"", "", std::string("a.db\0x", 6)}), true, {"", "", "a.db"}},
        {"a text longer than the file", record({4, 90, 0}, {"view", "room.jpg"}), false, {}},
        {"a text of 65,536 bytes", record({65536}, {std::string(65536, 'a')}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader file(c.record.data(), c.record.size());
        // A pointer that is not null, so the check below shows that a failed load sets the block
        // to null itself.
        void* block = reinterpret_cast<void*>(1);
        EXPECT_EQ(CFixedViewItem::Loader(file, &block), c.loaded);
        const std::string log = TakeLog();
        if (!c.loaded) {
            EXPECT_EQ(block, nullptr);
            EXPECT_NE(log.find("Erreur( CFixedViewItem \\ Loader ) : Erreur allocation stucture loader  !\n"),
                      std::string::npos);
            continue;
        }
        const auto* params = static_cast<CFixedViewItemParams*>(block);
        EXPECT_EQ(params->name, c.params.name);
        EXPECT_EQ(params->background, c.params.background);
        EXPECT_EQ(params->scene, c.params.scene);
        // The block belongs to the caller after a successful load. It is freed after the last
        // comparison, since params points into it.
        CFixedViewItem::Deleter(block, nullptr);
    }
}

TEST_F(FixedViewItemTest, CreaterMakesThe3DViewWithTheScenesScript)
{
    StoreRoom("pics/room.db");
    CFixedViewItemParams params{"view", "pics/room.jpg", ""};
    CScene scene;
    // The caller owns the item. Declared after the scene, it is destroyed first, while the scene
    // it was made for still exists.
    std::unique_ptr<CItem> item(CFixedViewItem::Creater(&params, &scene));
    auto* made = dynamic_cast<CFixedView3DItem*>(item.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKind(), ItemFixedView);
    EXPECT_EQ(made->GetScriptItem(), scene.GetScriptHandle());
    EXPECT_TRUE(made->IsNotifying());
    EXPECT_EQ(made->GetWidth(), 640.0f);
    // The empty 3D scene name is the background's path with ".db".
    EXPECT_EQ(made->GetScenePath(), "pics/room.db");
    EXPECT_NE(made->FindCamera("Eye"), nullptr);
    // The point lies within the 640 by 480 view, yet the view does not claim it.
    EXPECT_FALSE(made->IsInside(10, 10));
}

// The names in RoomScene alone decide the roles. Of the two lights, the one with "#Shadow#" in its
// name is counted apart from the other, while the projector camera stays in the list of three
// cameras. The fog text "fog 100 2000 128 128 160" gives start, end and colour: 128, 128 and 160
// are 80, 80 and A0 in hex, under a full alpha of FF.
TEST_F(FixedViewItemTest, NamesGiveTheNodesLightsAndCamerasTheirRoles)
{
    StoreRoom("room.db");
    CFixedView3DItem& room = View("room.db");
    // "#" nodes get no collision data; "_" nodes do.
    const auto& collision = room.GetModel()->collisionMeshes;
    for (const char* name : {"Floor", "_Deco"})
        EXPECT_EQ(collision.count(name), 1u) << name;
    for (const char* name : {"#GroundA", "#GroundB", "#Trigger1"})
        EXPECT_EQ(collision.count(name), 0u) << name;
    // A mirror node without mesh is still the mirror node.
    ASSERT_NE(room.GetMirrorNode(), nullptr);
    EXPECT_EQ(room.GetMirrorNode()->name, "_Mirror");
    EXPECT_EQ(room.GetLights().size(), 1u);
    EXPECT_EQ(room.GetShadowLights().size(), 1u);
    EXPECT_EQ(room.GetCameras().size(), 3u);
    EXPECT_EQ(room.GetProjectorCamera(), room.FindCamera("_Projector"));
    EXPECT_EQ(room.GetFogStart(), 100.0f);
    EXPECT_EQ(room.GetFogEnd(), 2000.0f);
    EXPECT_EQ(room.GetFogColor(), 0xFF8080A0u);
    EXPECT_NE(room.FindModelNode("Floor"), nullptr);
    EXPECT_EQ(room.FindModelNode("Nothing"), nullptr);
    EXPECT_EQ(room.FindCamera("Nothing"), nullptr);
}

// One number short, another first word, no numbers, and words in place of numbers are each refused
// as a whole. Nothing is kept from the part that could be read, such as the start 100 in the first
// row.
TEST_F(FixedViewItemTest, FogTextsOtherThanFogAndFiveNumbersGiveNoFog)
{
    for (const char* fog : {"fog 100 2000 128 128", "mist 100 2000 128 128 160", "fog", "fog a b c d e"}) {
        SCOPED_TRACE(fog);
        StoreRoom("room.db", fog);
        CFixedView3DItem& room = View("room.db");
        EXPECT_EQ(room.GetFogStart(), 0.0f);
        EXPECT_EQ(room.GetFogEnd(), 0.0f);
        EXPECT_EQ(room.GetFogColor(), 0u);
    }
}

TEST_F(FixedViewItemTest, FogColourNumbersBeyondAComponentGiveItsLimit)
{
    const struct {
        const char* fog;
        std::uint32_t colour;
    } cases[] = {
        {"fog 100 2000 1e30 3e9 300", 0xFFFFFFFFu},
        // Negative numbers read as above 255; a fraction of one below 0 truncates to 0.
        {"fog 100 2000 -1e30 -0.5 7.9", 0xFFFF0007u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fog);
        StoreRoom("room.db", c.fog);
        EXPECT_EQ(View("room.db").GetFogColor(), c.colour);
    }
}

// A file cut in half, one that does not exist and one named outside the folder all leave an empty
// layer, which can still be queried: lists are empty, lookups give null and a pick misses. The log
// is read once after the loop, so it shows that a load failed, not which.
TEST_F(FixedViewItemTest, MissingOrInvalidSceneLeavesNoLayer)
{
    CDbScene scene = ParseScene(RoomScene);
    const std::string whole = Bytes(scene);
    Store("cut.db", whole.substr(0, whole.size() / 2));
    for (const char* file : {"cut.db", "none.db", "../outside.db"}) {
        SCOPED_TRACE(file);
        CFixedView3DItem& room = View(file);
        EXPECT_TRUE(room.GetCameras().empty());
        EXPECT_TRUE(room.GetGrounds().empty());
        EXPECT_EQ(room.FindModelNode("Floor"), nullptr);
        EXPECT_FALSE(room.PickPoint(nullptr, 320, 240).hit);
    }
    EXPECT_NE(TakeLog().find("Erreur( CFixedView3DItem \\ LoadScene )"), std::string::npos);
}

// The eye is 10 in front of the floor with a view angle of 1.0, so the view reaches about 10 *
// tan(0.5) = 5.46 to the side there, past the floor's edge at 5; the corner pixel misses. A miss
// reports the point (0, 0, 0), which is also the true hit at the centre, so hit has to be tested
// before point is used.
TEST_F(FixedViewItemTest, PickingHitsTheFloorAndMissesTheBackground)
{
    StoreRoom("room.db");
    CFixedView3DItem& room = View("room.db");
    CCamera* eye = room.FindCamera("Eye");
    ASSERT_NE(eye, nullptr);
    const CPickResult centre = room.PickPoint(eye, 320, 240);
    EXPECT_TRUE(centre.hit);
    EXPECT_TRUE(Near(centre.point, {0, 0, 0})) << centre.point.x << " " << centre.point.y << " " << centre.point.z;
    const CPickResult corner = room.PickPoint(eye, 0, 0);
    EXPECT_FALSE(corner.hit);
    EXPECT_TRUE(Near(corner.point, {0, 0, 0}));
    EXPECT_FALSE(room.PickPoint(nullptr, 320, 240).hit);
}

// The press is new and the switch is on, so the missing scene camera is what keeps the click from
// counting: without it there is no pick. The hover point then falls back to the click point, still
// at its start value. The switch is static and outlives the view, hence the reset at the end.
TEST_F(FixedViewItemTest, WithoutASceneCameraTheHoverPointIsTheClickPointAndNothingIsTold)
{
    Store("Scp\\Scene.scp", "Calls = 0\nfunction DefaultFixedViewClicNotify() Calls = Calls + 1 end\n");
    StoreRoom("room.db");
    CFixedView3DItem& room = View("room.db");
    CFixedView3DItem::EnableNotify(true);
    itemCore->GetMouseButtons().left = true;
    itemCore->GetPreviousMouseButtons().left = false;
    room.UpdateTime(10);
    EXPECT_TRUE(Near(room.GetHoverPoint(), {0, 0, 0}));
    EXPECT_TRUE(Near(room.GetClickPoint(), {0, 0, 0}));
    // No script: the default cursor is set directly; the press is not consumed.
    EXPECT_EQ(itemCore->GetCurCursor(), 8);
    EXPECT_TRUE(itemCore->GetMouseButtons().left);
    CFixedView3DItem::EnableNotify(false);
}

// The scene's handler answers Answer, or is missing when Answer is nil; both note their
// calls.
constexpr const char* ClickScript = "Events = {}\n"
                                    "function Note(text) Events[#Events + 1] = text end\n"
                                    "function DefaultFixedViewClicNotify() Note('default') end\n"
                                    "SCENE = {}\n"
                                    "function SCENE.FixedViewClicNotify()\n"
                                    "  Note('scene')\n"
                                    "  return Answer\n"
                                    "end\n";

// The scene's handler is asked first, and its answer decides whether the default one runs too: 1
// takes the click, 0 passes it on. Without a script, or without the handler in it, the default
// runs alone. In each row the click point moves and the button stays pressed, even when the scene
// has taken the click.
TEST_F(FixedViewItemTest, ANewPressOnTheModelIsToldToTheScriptOrTheDefaultHandler)
{
    Store("Scp\\Scene.scp", ClickScript);
    const std::uint32_t handle = CScriptManager::NewHandle();
    ASSERT_TRUE(Scripts().CreateScript(nullptr, handle, "Scp\\Scene.scp"));
    CFixedView3DItem room;
    const struct {
        const char* what;
        const char* answer; // Lua text; "missing" drops the scene's handler
        bool scripted;
        std::vector<std::string> events;
    } cases[] = {
        {"the scene answers 1", "1", true, {"scene"}},
        {"the scene answers 0", "0", true, {"scene", "default"}},
        {"no script", "1", false, {"default"}},
        // Last: the handler stays dropped.
        {"no scene handler", "missing", true, {"default"}},
    };
    const CPickResult floor{{1, 2, 0}, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answer is a global that the handler reads when it runs, so a row changes the reply
        // without loading the script again.
        Scripts().ExecuteString(
            (std::string("Answer = ") + (std::string(c.answer) == "missing" ? "nil" : c.answer)).c_str());
        if (std::string(c.answer) == "missing")
            Scripts().ExecuteString("SCENE.FixedViewClicNotify = nil");
        room.SetScriptItem(c.scripted ? handle : CItem::NoScript);
        CFixedView3DItem::EnableNotify(true);
        // Set for each row: a press counts as new when the button is down now and was up in the
        // previous frame.
        itemCore->GetMouseButtons().left = true;
        itemCore->GetPreviousMouseButtons().left = false;
        room.TakePick(floor);
        EXPECT_EQ(TakeScriptEvents(Scripts()), c.events);
        EXPECT_TRUE(Near(room.GetClickPoint(), {1, 2, 0}));
        EXPECT_TRUE(itemCore->GetMouseButtons().left);
    }
    CFixedView3DItem::EnableNotify(false);
}

// One view goes through the rows in order, so the state carries over. The first three must leave
// the click point at (0, 0, 0), and the last moves it to (1, 2, 0); a row that expects no click
// belongs before it. The hover point follows a hit even when the click is not counted, and a miss
// returns it to the click point.
TEST_F(FixedViewItemTest, OnlyANewPressOnTheModelWithTheSwitchOnCounts)
{
    Scripts().ExecuteString(ClickScript);
    CFixedView3DItem room;
    room.SetScriptItem(CItem::NoScript);
    const CPickResult floor{{1, 2, 0}, 1};
    const CPickResult background{};
    const struct {
        const char* what;
        bool notify;
        bool previous;
        CPickResult pick;
        bool told;
        C3DVector hover;
    } cases[] = {
        {"the switch off loses the press", false, false, floor, false, {1, 2, 0}},
        {"a held button counts once", true, true, floor, false, {1, 2, 0}},
        {"a miss goes back to the click point", true, false, background, false, {0, 0, 0}},
        {"a new press on the floor", true, false, floor, true, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFixedView3DItem::EnableNotify(c.notify);
        itemCore->GetMouseButtons().left = true;
        itemCore->GetPreviousMouseButtons().left = c.previous;
        room.TakePick(c.pick);
        EXPECT_EQ(TakeScriptEvents(Scripts()),
                  c.told ? std::vector<std::string>{"default"} : std::vector<std::string>{});
        EXPECT_TRUE(Near(room.GetHoverPoint(), c.hover));
        EXPECT_TRUE(Near(room.GetClickPoint(), c.told ? C3DVector{1, 2, 0} : C3DVector{0, 0, 0}));
    }
    CFixedView3DItem::EnableNotify(false);
}

// Without a script the cursor is the core's business alone (the core has no cursor table
// here); with one the view only asks it.
TEST_F(FixedViewItemTest, TheDefaultCursorIsAskedOfTheScriptOnlyWhenThereIsOne)
{
    CFixedView3DItem room;
    ASSERT_TRUE(room.Create("view", "", "none.db", 0, 0, 640, 480));
    room.SetNotifyItem(true, 0);
    room.UpdateTime(10);
    EXPECT_TRUE(TakeCursors(*itemCore).empty());

    // No script is created under this handle. Having a handle is enough for the view to ask for
    // the cursor instead of setting it.
    room.SetScriptItem(CScriptManager::NewHandle());
    room.UpdateTime(20);
    EXPECT_EQ(TakeCursors(*itemCore), (std::vector<std::string>{"'view' SetCursor 0 8"}));
}

TEST_F(FixedViewItemTest, GroundsAreBuiltInWorldSpaceAndQueriedByName)
{
    CDbScene scene = ParseScene(RoomScene);
    // A third ground whose triangle names a vertex it does not have.
    scene.hierarchy["#GroundBad"] = scene.hierarchy["#GroundA"];
    scene.hierarchy["#GroundBad"].name = "#GroundBad";
    scene.hierarchy["#GroundBad"].meshName = "#GroundBad";
    scene.meshes["#GroundBad"] = scene.meshes["#GroundA"];
    scene.meshes["#GroundBad"].name = "#GroundBad";
    // The mesh has three vertices, so 2 is the last valid index. The bad ground is dropped and
    // logged, and the two good ones must still be there.
    scene.meshes["#GroundBad"].faceIndices[1] = 7;
    Store("room.db", Bytes(scene));
    CFixedView3DItem& room = View("room.db");
    ASSERT_EQ(room.GetGrounds().count("#GroundA"), 1u);
    ASSERT_EQ(room.GetGrounds().count("#GroundB"), 1u);
    EXPECT_EQ(room.GetGrounds().count("#GroundBad"), 0u);
    EXPECT_NE(TakeLog().find("BuildGround"), std::string::npos);
    // #GroundB stands at x = 200, scaled by 2.
    const std::vector<C3DVector>& b = room.GetGrounds().at("#GroundB").GetVertices();
    ASSERT_EQ(b.size(), 3u);
    // Vertex 1 is (1, 0, 0) in the mesh; scaled by 2 and moved by 200 it lands at 202.
    EXPECT_TRUE(Near(b[1], {202, 0, 0}));
    // Both points lie inside the triangle of #GroundA, whose right angle is at (100, 0, 0). An
    // unknown ground name gives an empty path with flag 0, not an error.
    const CFixedViewPath path = room.FindGroundPath("#GroundA", {100.1f, 0.1f, 0}, {100.2f, 0.2f, 0});
    EXPECT_FALSE(path.points.empty());
    const CFixedViewPath none = room.FindGroundPath("#GroundC", {0, 0, 0}, {1, 1, 0});
    EXPECT_TRUE(none.points.empty());
    EXPECT_EQ(none.flag, 0);
}

// A node without text and a name that does not exist both give an empty string, so the result
// cannot tell them apart.
TEST_F(FixedViewItemTest, UserInfoIsTheNodesTextOrEmpty)
{
    StoreRoom("room.db");
    CFixedView3DItem& room = View("room.db");
    EXPECT_EQ(room.GetUserInfo("Floor"), "stone floor");
    EXPECT_EQ(room.GetUserInfo("_Deco"), "");
    EXPECT_EQ(room.GetUserInfo("Nothing"), "");
}

} // namespace

namespace {

// A wall behind the floor, wider than the screen, seen from both sides.
constexpr const char* WallScene = R"(
mesh Wall
vertex -50 -50 5
vertex 50 -50 5
vertex 50 50 5
vertex -50 50 5
face 0 1 2 Paint
face 0 2 3 Paint
face 0 2 1 Paint
face 0 3 2 Paint
material Paint 0 FFFFFFFF FFFFFFFF 0 0 0 0 ""
node Wall "" Wall "" 0 0 0 0 0 0 0 1 1
)";

// The colour a frame is cleared to. A pixel that still has it was not drawn in colour, which is
// how the tests below recognise hidden or depth-only drawing.
constexpr DWORD Picture = 0x3060A0;

} // namespace

// The room seen by its "Eye" camera on the 64 by 48 display: the floor covers the centre and
// leaves the corners to the background.
class FixedViewDrawTest : public FixedViewItemTest {
public:
    // The small screen keeps the 4:3 shape of the 640 by 480 view. The viewport's limits are
    // inclusive, so 63 and 47 are the last column and row.
    FixedViewDrawTest()
    {
        itemCore->screenWidth = 64;
        itemCore->screenHeight = 48;
        CRenderState::ResetAll();
        CRenderState::SetViewport(CClipRect{0, 0, 63, 47});
        StoreRoom("room.db");
        Store("wall.db", Bytes(ParseScene(WallScene)));
    }
    // The destructor runs after a failed ASSERT as well, so the globals are put back here and not
    // at the end of a test. Sample comes after the arrays are restored, so that the frame's input
    // is taken from them.
    ~FixedViewDrawTest() override
    {
        g_keyboard.deviceCode = savedCodes;
        g_keyboard.toggleState = savedToggles;
        CFrameInput::Get().Sample();
        CRenderState::ResetAll();
        itemCore->developerMode = true;
    }

    // The picture, then the view's layer through camera, then the wall drawn in colour.
    void Frame(CFixedView3DItem& room, CCamera* camera, C3DModel& wall)
    {
        CDisplay::BeginScene();
        CDisplay::Clear(3, CColor(0xFF000000 | Picture), 1.0f, 0);
        room.DrawLayer(camera, {});
        // Read between the layer and the wall, so that colour written by the layer cannot be
        // mistaken for the wall's. The first pixel is the centre, over the floor; the second is a
        // corner beside it.
        afterLayer = {BackBufferPixel(32, 24), BackBufferPixel(1, 1)};
        if (camera) {
            // Push and Pop keep the cull mode set for the wall from reaching the next frame. The
            // wall uses the room's own renderer and camera, so its depths compare with those of
            // the layer.
            CRenderState::Push(false);
            CRenderState::SetCullMode(0);
            room.GetRenderer().SetCamera(camera);
            room.GetRenderer().DrawNodes(wall.visibleTree, true);
            CRenderState::Pop();
        }
        CDisplay::EndScene();
    }

    // Only key toggled on (null: none), under a device code of its own.
    static void Toggle(const char* key)
    {
        g_keyboard.toggleState.fill(0);
        g_keyboard.deviceCode.fill(0);
        if (!key)
            return;
        // The key's slot in deviceCode holds a device code, and that code picks the entry of
        // toggleState. Both have to be set for the key to read as toggled on, and Sample then
        // takes them into the frame's input.
        g_keyboard.deviceCode[GetKeyCode(key)] = ToggledDevice;
        g_keyboard.toggleState[ToggledDevice] = 1;
        CFrameInput::Get().Sample();
    }

    static constexpr DWORD ToggledDevice = 300;
    // Initialised before the constructor's body runs and before a test can call Toggle, so both
    // copies hold the keyboard as it was.
    const decltype(g_keyboard.deviceCode) savedCodes = g_keyboard.deviceCode;
    const decltype(g_keyboard.toggleState) savedToggles = g_keyboard.toggleState;
    std::vector<DWORD> afterLayer;
};

// The floor is 10 from the eye and the wall 15. As long as the layer's depth remains, the wall
// fails the depth test at the centre; once it is cleared, the wall shows there. No floor covers
// the corner, so the wall shows there in each row with a camera. The layer itself must leave the
// picture's colour as it was.
TEST_F(FixedViewDrawTest, TheLayerWritesDepthOnlyAndHidesLaterDrawsBehindTheScenery)
{
    CFixedView3DItem& room = View("room.db");
    CCamera* eye = room.FindCamera("Eye");
    ASSERT_NE(eye, nullptr);
    CBFLoader loader("");
    C3DModel wall;
    wall.Load("wall.db", &loader);
    // With an empty wall the centre would keep the picture's colour and look hidden for the wrong
    // reason.
    ASSERT_FALSE(wall.visibleTree.nodes.empty());

    const struct {
        const char* what;
        bool developer;
        const char* toggle; // a developer key toggled on, or null
        bool withCamera;
        bool centreHidden; // the wall behind the floor stays unseen at the centre
    } cases[] = {
        // In developer mode with "z" off the depth of the layer survives the view's drawing.
        {"developer, depth kept", true, nullptr, true, true},
        {"developer with z on, depth cleared", true, "z", true, false},
        {"game, depth cleared at the end", false, nullptr, true, false},
        {"game ignores the toggles", false, "c", true, false},
        {"no camera: the background alone", true, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        itemCore->developerMode = c.developer;
        Toggle(c.toggle);
        Frame(room, c.withCamera ? eye : nullptr, wall);
        Toggle(nullptr);
        EXPECT_EQ(afterLayer[0] & 0xFFFFFF, Picture) << std::hex << afterLayer[0];
        EXPECT_EQ(afterLayer[1] & 0xFFFFFF, Picture) << std::hex << afterLayer[1];
        if (!c.withCamera)
            continue;
        EXPECT_NE(BackBufferPixel(1, 1) & 0xFFFFFF, Picture) << "the wall shows where no scenery stands";
        EXPECT_EQ((BackBufferPixel(32, 24) & 0xFFFFFF) == Picture, c.centreHidden)
            << std::hex << BackBufferPixel(32, 24);
    }
}

TEST_F(FixedViewDrawTest, TheDevelopersWireframeAndOverlayShowOnlyWithTheirToggles)
{
    CFixedView3DItem& room = View("room.db");
    CCamera* eye = room.FindCamera("Eye");
    ASSERT_NE(eye, nullptr);
    // An empty model in place of the wall, so that a changed pixel can only come from the layer.
    C3DModel nothing;
    const struct {
        const char* what;
        bool developer;
        const char* toggle;
        bool pictureChanged;
    } cases[] = {
        {"no toggle", true, nullptr, false},
        {"wireframe depth pass", true, "c", true},
        // The scene light's circles pass through the floor's centre.
        {"overlay", true, "d", true},
        {"the game shows no overlay", false, "d", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        itemCore->developerMode = c.developer;
        Toggle(c.toggle);
        Frame(room, eye, nothing);
        Toggle(nullptr);
        bool changed = false;
        // Lines are thin and may fall on few of the 64 by 48 pixels, so the whole screen is
        // searched up to the first change.
        for (int y = 0; y < 48 && !changed; ++y)
            for (int x = 0; x < 64 && !changed; ++x)
                changed = (BackBufferPixel(x, y) & 0xFFFFFF) != Picture;
        EXPECT_EQ(changed, c.pictureChanged);
    }
}
