/*
 * Tests zone items without a running game: the polygon hit test, the record loader, hovering,
 * clicking, cursor requests and the text description of a zone. The fixture loads one Lua scene
 * script whose handlers append to a list, and AddZone builds zones over either a fixed view or a
 * panorama. A test drives them with Frame, which feeds one mouse position and button state, then
 * reads back what the script and the core received through Events and Cursors. The zone switches,
 * the panorama camera and its faces are static, so they outlive a test and have to be put back.
 */
#include "items/ZoneItem.h"
#include "core/FrameInput.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/world/Scene.h"
#include "display/input/Input.h"
#include "foundation/Matrix3.h"
#include "items/WarpItem.h"
#include "levelpack/LevelDescription.h"
#include "levelpack/LevelWriter.h"
#include "levelpack/ZoneRecordWriter.h"
#include "script/ScriptManager.h"

#include "MouseFrames.h"
#include "PanoramaFixture.h"
#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The corners run round the outline, so consecutive entries are edges and the last one closes back
// to the first. The depth is the same for all four; it matters only to panorama zones, where it is
// the distance ahead of the camera.
std::array<C3DVector, 4> Rectangle(float left, float top, float right, float bottom, float z = 0.0f)
{
    return {C3DVector{left, top, z}, C3DVector{right, top, z}, C3DVector{right, bottom, z}, C3DVector{left, bottom, z}};
}

// The scene script notes every notification in Events and answers a click with Answer; the
// default handler notes its arguments.
constexpr const char* SceneScript =
    "Events = {}\n"
    "Answer = 1\n"
    "function Note(text) Events[#Events + 1] = text end\n"
    "function DefaultZoneClicNotify(...)\n"
    "  Note('default ' .. table.concat({...}, '|'))\n"
    "end\n"
    "SCENE = {}\n"
    "function SCENE.ZoneClicNotify(zone, a, b)\n"
    "  Note('zone ' .. zone .. ' ' .. a .. b)\n"
    "  return Answer\n"
    "end\n"
    "function SCENE.SpriteNotify(name, a, b) Note('sprite ' .. name .. ' ' .. a .. b) end\n";

// Zones over a 640 by 480 screen in a fixed-view scene (screen pixels) or a panorama scene
// (through the panorama camera), the scene script loaded, the frame's flags as the game sets
// them.
class ZoneItemTest : public testing::Test, public ItemFolder {
public:
    // The script has to be stored before CreateScript, which names it by path. The mouse block and
    // the two zone switches are global, so they are set here instead of being inherited from an
    // earlier test. The closing TakeLog discards what the set-up logged, leaving a test with its
    // own messages.
    ZoneItemTest()
    {
        Store("Scp\\Scene.scp", SceneScript);
        handle = CScriptManager::NewHandle();
        EXPECT_TRUE(Scripts().CreateScript(nullptr, handle, "Scp\\Scene.scp"));
        fixedView.Init("view", 0, 0, 640, 480);
        fixedScene.SetSceneType(CScene::TypeFixedView);
        warpScene.SetSceneType(CScene::TypeWarp);
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        CZoneItem::EnableNotify(true);
        CZoneItem::SetHandleIsolatedZone(false);
        TakeLog();
    }
    // Puts back the switches and the shown cursor that some tests turn off. The panorama item goes
    // before the static faces are released, and only if a test built one.
    ~ZoneItemTest() override
    {
        CZoneItem::EnableNotify(true);
        CZoneItem::SetHandleIsolatedZone(false);
        itemCore->GetCursorState().SetShown(true);
        if (warp) {
            warp.reset();
            CWarpItem::ReleaseFaces();
        }
    }

    // The scene's panorama over six small faces, looking along +z.
    CWarpItem& Warp()
    {
        // Built on the first panorama zone and shared by later ones, so fixed-view tests load no
        // faces.
        if (warp)
            return *warp;
        // The faces are static: any left from an earlier panorama are dropped before the new files
        // are stored and loaded.
        CWarpItem::ReleaseFaces();
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\z0") + FaceCodes[k] + "0000.tga", FlatTga(8, 8, FaceColors[std::size_t(k)]));
        warp = std::make_unique<CWarpItem>();
        EXPECT_TRUE(warp->Create("pano", "Warp\\z0zz0000.tga", 0, 0, 640, 480));
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion());
        return *warp;
    }

    // Builds a zone the way a loaded level would: a parameter block first, then Create with
    // pointers into that block. The block is therefore kept in blocks for the rest of the test,
    // even after zones.clear(). Only a zone in warpScene causes the panorama to be built. With
    // scripted false, the zone gets neither a script nor notifications, which is the case where it
    // must act by itself.
    CZoneItem& AddZone(const std::string& name, const std::array<C3DVector, 4>& corners, CScene& scene,
                       bool scripted = true, std::array<std::string, 5> texts = {"Decor", "Scene", "View", "", ""},
                       bool viewSequence = false)
    {
        auto params = std::make_unique<CZoneItemParams>();
        params->name = name;
        params->corners = corners;
        params->texts = std::move(texts);
        params->viewSequence = viewSequence;
        auto zone = std::make_unique<CZoneItem>();
        EXPECT_TRUE(zone->SetWarp(&scene == &warpScene ? static_cast<CItem*>(&Warp()) : &fixedView));
        EXPECT_TRUE(zone->Create(name.c_str(), &params->corners, &params->texts, params->viewSequence));
        zone->SetScene(&scene);
        if (scripted) {
            zone->SetScriptItem(handle);
            zone->SetNotifyItem(true, handle);
        }
        blocks.push_back(std::move(params));
        zones.push_back(std::move(zone));
        return *zones.back();
    }

    // One scene update under the mouse at (x, y).
    void Frame(LONG x, LONG y, bool left = false) { MouseFrame(*itemCore, zones, now, x, y, left); }
    // Taking empties the script's list, so each call returns what was noted since the last one; a
    // call whose result is ignored just discards it.
    std::vector<std::string> Events() { return TakeScriptEvents(Scripts()); }
    // The cursors the zones asked for through "SetCursor".
    std::vector<std::string> Cursors() { return TakeCursors(*itemCore); }

    std::uint32_t handle = 0;
    std::int32_t now = 0;
    CItem fixedView{ItemFixedView};
    CScene fixedScene;
    CScene warpScene;
    std::unique_ptr<CWarpItem> warp;
    // Declared before zones because members are destroyed in reverse order: the zones go first,
    // while the blocks they were created from still exist.
    std::vector<std::unique_ptr<CZoneItemParams>> blocks;
    // The order of AddZone calls matters: where two zones overlap, the one added first gets the
    // mouse.
    std::vector<std::unique_ptr<CZoneItem>> zones;
};

} // namespace

// A point is inside when an odd number of edges cross its row strictly to its right. On row 15 of
// the square the crossings are at 10 and 20: x = 10 has only 20 to its right and is inside, x = 20
// has none and is outside. Rows are half-open too, so row 10 counts and row 20 does not, and two
// zones sharing an edge never both claim a pixel on it.
TEST(PointInPolygon, EdgesAreHalfOpenAndHorizontalEdgesNeverCount)
{
    const auto square = Rectangle(10, 10, 20, 20);
    // Far outside the 32-bit integer range, where a plain float to integer conversion is undefined
    // in C++. Once clamped, the right edge lies at the largest integer, so a point at that x is on
    // the edge and counts as outside.
    const float big = 1e20f;
    const auto huge = Rectangle(-big, -big, big, big);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<C3DVector, 4> lost = {C3DVector{nan, nan, 0}, C3DVector{nan, 0, 0}, C3DVector{0, nan, 0},
                                           C3DVector{1, 1, 0}};
    // A triangle given as four corners with the last one repeated, which adds an edge of no length
    // that must not toggle anything. Row 25 meets the first edge, from (0, 0) to (100, 50), at x =
    // 50: 49 is inside and 50 is not.
    const std::array<C3DVector, 4> slanted = {C3DVector{0, 0, 0}, C3DVector{100, 50, 0}, C3DVector{0, 100, 0},
                                              C3DVector{0, 100, 0}};
    struct Case {
        const char* what;
        std::array<C3DVector, 4> corners;
        std::int32_t x, y;
        bool inside;
    };
    const Case cases[] = {
        {"inside", square, 15, 15, true},
        {"the left edge's crossing does not toggle", square, 10, 15, true},
        {"on the right edge", square, 20, 15, false},
        {"the top row counts", square, 15, 10, true},
        {"the bottom row does not", square, 15, 20, false},
        {"left of it", square, 5, 15, false},
        {"a slanted edge, inside", slanted, 49, 25, true},
        {"a slanted edge, on the crossing", slanted, 50, 25, false},
        {"corners beyond any integer are clamped", huge, 0, 0, true},
        {"the far corner of clamped corners", huge, std::numeric_limits<std::int32_t>::max(), 0, false},
        {"corners that are not numbers", lost, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PointInPolygon(c.x, c.y, c.corners), c.inside);
    }
}

TEST_F(ZoneItemTest, TheLoaderReadsTheRecordAndRefusesWhatTheFileCannotHold)
{
    LevelPack::ZoneRecord plain{"door", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {"Decor", "Scene", "View", "", ""}};
    LevelPack::ZoneRecord sequence{"walk", {}, {"a", "b", "c", "d", "e"}, true};
    // Writes a whole record and then drops its last cut bytes, so a case is shortened from the
    // end.
    const auto body = [](const LevelPack::ZoneRecord& zone, std::size_t cut = 0) {
        std::vector<std::uint8_t> bytes;
        ByteWriter out(bytes);
        LevelPack::WriteZoneRecordBody(out, zone);
        bytes.resize(bytes.size() - cut);
        return bytes;
    };
    std::vector<std::uint8_t> longName;
    ByteWriter longOut(longName);
    longOut.I32(65536);
    longOut.Text(std::string(65536, 'x'));
    // The name claims 1000 bytes and only four follow, so the length has to be checked against
    // what the file has left.
    std::vector<std::uint8_t> lyingName;
    ByteWriter lyingOut(lyingName);
    lyingOut.I32(1000);
    lyingOut.Text("door");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> record;
        bool loaded;
    };
    // The cuts follow the record's layout. A plain record ends with its flag, one byte. A view
    // sequence ends with its fifth text: four bytes of length and the single letter, five in all.
    // Cutting 50 bytes from the plain record removes the flag and the three texts, 27 bytes
    // together, and 23 bytes of the corners.
    const Case cases[] = {
        {"three texts", body(plain), true},
        {"a view sequence with five", body(sequence), true},
        {"a view sequence without its fifth text", body(sequence, 5), false},
        {"without its flag", body(plain, 1), false},
        {"corners cut short", body(plain, 50), false},
        {"a name of 65,536 bytes", longName, false},
        {"a name longer than the file", lyingName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader file(c.record);
        // Starts as a pointer that is not null, so the check for null below proves that a failing
        // Loader clears it.
        void* block = reinterpret_cast<void*>(1);
        EXPECT_EQ(CZoneItem::Loader(file, &block), c.loaded);
        const std::string log = TakeLog();
        if (!c.loaded) {
            EXPECT_EQ(block, nullptr);
            EXPECT_NE(log.find("Erreur( CZoneItem \\ Loader ) : Erreur allocation stucture loader  !\n"),
                      std::string::npos);
            continue;
        }
        const auto* params = static_cast<CZoneItemParams*>(block);
        // Only two cases load, so a record that is not the plain one must be the view sequence.
        const LevelPack::ZoneRecord& written = c.record == body(plain) ? plain : sequence;
        EXPECT_EQ(params->name, written.name);
        // The last of the twelve floats, index 3 * 3 + 2 = 11; a match shows that the corners are
        // read in order as x, y, z.
        EXPECT_EQ(params->corners[3].z, written.corners[11]);
        EXPECT_EQ(params->texts, written.texts);
        EXPECT_EQ(params->viewSequence, written.viewSequence);
        CZoneItem::Deleter(block, nullptr);
    }
}

// A scene without a view item gives no zone: Creater returns null and logs an error. SetWarp, in
// turn, refuses null but accepts a plain fixed-view item, so a zone does not need a panorama
// behind it.
TEST_F(ZoneItemTest, TheCreaterTakesTheScenesViewAndScript)
{
    CZoneItemParams params{"door", Rectangle(0, 0, 10, 10), {"a", "b", "c", "", ""}, false};
    CScene empty;
    EXPECT_EQ(CZoneItem::Creater(&params, &empty), nullptr);
    EXPECT_NE(TakeLog().find("Erreur( CZoneItem \\ Creater )"), std::string::npos);

    // The scene finds its view item among its records; the zone asks only that there is one.
    CZoneItem probe;
    EXPECT_FALSE(probe.SetWarp(nullptr));
    EXPECT_TRUE(probe.SetWarp(&fixedView));
}

// In the noted events the first digit tells whether the mouse is over the zone and the second
// whether it is a click: 10 is entering, 00 leaving, 11 a click. Entering and leaving are told
// once, but the cursor is asked for again in each frame spent over the zone, as the step from 150
// to 160 shows.
TEST_F(ZoneItemTest, HoveringReportsEnteringAndLeavingOnceAndAsksForTheCursor)
{
    AddZone("door", Rectangle(100, 100, 200, 200), fixedScene);
    struct Step {
        LONG x, y;
        std::vector<std::string> events;
        std::vector<std::string> cursors;
    };
    const Step steps[] = {
        {10, 10, {}, {}},
        {150, 150, {"zone door 10"}, {"'door' SetCursor 0 9"}},
        {160, 150, {}, {"'door' SetCursor 0 9"}},
        {10, 10, {"zone door 00"}, {}},
        {20, 10, {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x));
        Frame(s.x, s.y);
        EXPECT_EQ(Events(), s.events);
        EXPECT_EQ(Cursors(), s.cursors);
    }
}

TEST_F(ZoneItemTest, TheFirstOfTwoOverlappingZonesTakesTheMouseAndASpriteKeyIsLeftFirst)
{
    AddZone("front", Rectangle(100, 100, 200, 200), fixedScene);
    AddZone("back", Rectangle(50, 50, 250, 250), fixedScene);
    // Pretends that a sprite named Guard was under the mouse in the last frame. The core keeps a
    // single key, a prefix and a name, for whatever the mouse is over; the zone that takes the
    // mouse first reports the old holder as left, then stores its own key.
    itemCore->SetOverKey("SPWGuard");
    Frame(150, 150);
    EXPECT_EQ(Events(), (std::vector<std::string>{"sprite Guard 00", "zone front 10"}));
    EXPECT_EQ(Cursors(), (std::vector<std::string>{"'front' SetCursor 0 9"}));
    EXPECT_EQ(itemCore->GetOverKey(), "ZCNfront");

    // Out of the first into the second only: the first is left by the second.
    Frame(60, 60);
    EXPECT_EQ(Events(), (std::vector<std::string>{"zone front 00", "zone back 10"}));
}

// The script's answer means different things in the two kinds of scene. In a panorama, true goes
// to the scene named by the zone's texts, or starts the view sequence if it has one, and false
// does nothing. In a fixed view, true ends the matter and false passes the click to the default
// handler, with the zone's name first; a zone without a script calls that handler without a name.
TEST_F(ZoneItemTest, ClicksFollowTheScriptsAnswerAndTheScenesType)
{
    struct Case {
        const char* what;
        bool warpScene;
        bool scripted;
        int answer;
        bool viewSequence;
        std::vector<std::string> events;
        bool sceneRequested;
        bool sequenceStarted;
    };
    const Case cases[] = {
        {"panorama, true", true, true, 1, false, {"zone door 11"}, true, false},
        {"panorama, false", true, true, 0, false, {"zone door 11"}, false, false},
        {"panorama, no script", true, false, 0, false, {}, false, false},
        {"fixed view, true", false, true, 1, false, {"zone door 11"}, false, false},
        {"fixed view, false",
         false,
         true,
         0,
         false,
         {"zone door 11", "default door|De\"cor|Sc\\ene|View"},
         false,
         false},
        {"fixed view, no script", false, false, 0, false, {"default De\"cor|Sc\\ene|View"}, false, false},
        // Last, for a started view sequence runs on.
        {"panorama, true, a view sequence", true, true, 1, true, {"zone door 11"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own door; one left from the case before would be added first and
        // take the click.
        zones.clear();
        Scripts().ExecuteString(("Answer = " + std::to_string(c.answer)).c_str());
        // Quotes and backslashes reach the default handler as written.
        const std::array<std::string, 5> texts = {"De\"cor", "Sc\\ene", "View", "V4", "V5"};
        // Half a width of 2000 at a distance of 5000 covers about 21.8 degrees to each side, so
        // the centre of the screen is well within the door.
        if (c.warpScene)
            AddZone("door", Rectangle(-2000, -2000, 2000, 2000, 5000), warpScene, c.scripted, texts, c.viewSequence);
        else
            AddZone("door", Rectangle(100, 100, 200, 200), fixedScene, c.scripted, texts, c.viewSequence);
        // The case before ended with the button down; this frame has it up, so that the next one
        // is a new press.
        Frame(320, 240);
        Frame(c.warpScene ? 320 : 150, c.warpScene ? 240 : 150, true);
        // What a later item of the frame would see of the buttons.
        const bool laterSawClick =
            itemCore->GetMouseButtons().left || itemCore->GetMouseButtons().right || itemCore->GetMouseButtons().middle;
        // Holds in every case, also when the script answers false or there is no script: a click
        // on a zone does not fall through to what lies behind it.
        EXPECT_FALSE(laterSawClick) << "the click is consumed";
        const auto events = Events();
        // Leaves out entering and leaving, which depend on where the first frame found the mouse,
        // and keeps the click calls.
        std::vector<std::string> clicks;
        for (const std::string& e : events)
            if (e.find(" 10") == std::string::npos && e.find(" 00") == std::string::npos)
                clicks.push_back(e);
        EXPECT_EQ(clicks, c.events);
        const auto& pending = itemCore->GetPendingScene();
        // The three names are joined by slashes, so no request at all reads as two bare slashes.
        EXPECT_EQ(pending.decor + "/" + pending.scene + "/" + pending.camera,
                  c.sceneRequested ? "De\"cor/Sc\\ene/View" : "//");
        EXPECT_EQ(itemCore->IsViewSequenceRunning(), c.sequenceStarted);
        // Empties the requested names again, or the next case would still find this one's.
        itemCore->RequestCurScene("", "", "");
    }
}

TEST_F(ZoneItemTest, ThePanoramaCameraAimsTheHitTest)
{
    CZoneItem& zone = AddZone("door", Rectangle(-2000, -2000, 2000, 2000, 5000), warpScene);
    EXPECT_TRUE(zone.HitTest(320, 240));
    EXPECT_TRUE(zone.HitTest(330, 250));
    EXPECT_FALSE(zone.HitTest(0, 0));
    // Turned away, the line of sight misses; turned back by a quarter, the quad's edge is out
    // of the centre.
    CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion(CMatrix3({0, 1, 0}, 3.1415927f)));
    // Half a turn about the vertical axis: the camera now looks along -z and the door is behind
    // it.
    EXPECT_FALSE(zone.HitTest(320, 240));
    CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion());
    // The same point through a camera whose screen centre moved aims elsewhere.
    CCamera& camera = CWarpItem::GetCamera();
    // The camera is shared by all panoramas and the fixture resets only its rotation, so the
    // centre is saved here and put back below.
    const float centreX = camera.GetScreenCenterX();
    const float centreY = camera.GetScreenCenterY();
    EXPECT_TRUE(zone.HitTest(320, 240));
    // The ray through a pixel depends on its offset from the screen centre. With the centre 100000
    // pixels to the right, the same pixel aims far off to the side.
    camera.SetScreenCenter(centreX + 100000.0f, centreY);
    EXPECT_FALSE(zone.HitTest(320, 240));
    camera.SetScreenCenter(centreX, centreY);
    EXPECT_TRUE(zone.HitTest(320, 240));
    // The switch acts in HitTest itself, so a disabled zone is missed even with the mouse right on
    // it.
    CZoneItem::EnableNotify(false);
    EXPECT_FALSE(zone.HitTest(320, 240));
    CZoneItem::EnableNotify(true);
    zone.Reset();
    EXPECT_FALSE(zone.HitTest(320, 240)) << "no corners after a reset";
}

TEST_F(ZoneItemTest, IsolatedZonesAskForThePlainCursorOnlyWhenHandled)
{
    struct Case {
        const char* decor;
        bool handle;
        const char* cursor;
    };
    // The word goes into the zone's second text, the one a click uses as the scene name. It has to
    // match as a whole but in any case: UNKNOW gives cursor 8, while unknown, one letter longer,
    // keeps 9. Without the switch even an exact match keeps 9.
    const Case cases[] = {
        {"unknow", false, "9"}, {"unknow", true, "8"},  {"UNKNOW", true, "8"},
        {"Unknow", true, "8"},  {"unknown", true, "9"}, {"Decor", true, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decor) + (c.handle ? " handled" : ""));
        zones.clear();
        CZoneItem::SetHandleIsolatedZone(c.handle);
        AddZone("door", Rectangle(100, 100, 200, 200), fixedScene, true, {"Level", c.decor, "Scene", "", ""});
        Frame(150, 150);
        EXPECT_EQ(Cursors(), (std::vector<std::string>{std::string("'door' SetCursor 0 ") + c.cursor}));
        // Leaves the door, so that the next case, with a zone of the same name, starts with the
        // mouse over nothing; the leave event is then discarded.
        Frame(10, 10);
        Events();
    }
}

TEST_F(ZoneItemTest, DisabledZonesLeaveAndAHiddenCursorSilencesThem)
{
    AddZone("door", Rectangle(100, 100, 200, 200), fixedScene);
    Frame(150, 150);
    EXPECT_EQ(Events(), (std::vector<std::string>{"zone door 10"}));
    EXPECT_EQ(Cursors().size(), 1u);
    // Disabling a zone under the mouse counts as leaving it: the next frame reports 00 though the
    // mouse has not moved, and the press in that frame is not reported.
    CZoneItem::EnableNotify(false);
    Frame(150, 150, true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"zone door 00"}));
    EXPECT_TRUE(Cursors().empty());
    EXPECT_FALSE(itemCore->GetPendingScene().pending);
    CZoneItem::EnableNotify(true);

    // Enters the door again and discards the traces, so that with the cursor hidden there is an
    // enter that could be followed by a leave.
    Frame(150, 150);
    Events();
    Cursors();
    itemCore->GetCursorState().SetShown(false);
    Frame(150, 150);
    Frame(150, 150, true);
    Frame(10, 10);
    EXPECT_TRUE(Events().empty()) << "no leave notification, no click";
    EXPECT_TRUE(Cursors().empty());
    EXPECT_FALSE(itemCore->GetPendingScene().pending);
}

// With no script to pass the cursor request to, the zone makes cursor 9 current in the core
// directly, and no script event is noted.
TEST_F(ZoneItemTest, AZoneWithoutScriptSetsTheCursorItself)
{
    ASSERT_TRUE(itemCore->AllocTabCursor());
    // The cursor table only needs an entry to be there to make it current.
    static char sprite;
    for (const std::uint32_t k : {8u, 9u})
        itemCore->GetCursorEntry(k)->item = reinterpret_cast<CSprItemBase*>(&sprite);
    AddZone("door", Rectangle(100, 100, 200, 200), fixedScene, false);
    Frame(150, 150);
    EXPECT_EQ(itemCore->GetCurCursor(), 9);
    EXPECT_TRUE(Events().empty());
    // The entries point at a plain char, not a sprite, so they are cleared before the table is
    // freed.
    for (const std::uint32_t k : {8u, 9u})
        itemCore->GetCursorEntry(k)->item = nullptr;
    itemCore->FreeTabCursor();
}

TEST_F(ZoneItemTest, LevelDescriptionsWriteZoneRecordsTheLoaderReads)
{
    struct Case {
        const char* line;
        bool parsed;
        std::array<std::string, 5> texts;
        bool viewSequence;
    };
    // A zone line holds a name, twelve numbers for four corners, and then three or five texts;
    // five make it a view sequence, and a pair of quotes writes an empty text. The third line has
    // eleven numbers, so Hall stands where the twelfth should be. The last has four texts, which
    // is neither form.
    const Case cases[] = {
        {"zone door 0 0 1 1 0 1 1 1 1 0 1 1 Hall Stairs \"\"", true, {"Hall", "Stairs", "", "", ""}, false},
        {"zone walk 0 0 1 1 0 1 1 1 1 0 1 1 a b c d e", true, {"a", "b", "c", "d", "e"}, true},
        {"zone door 0 0 1 1 0 1 1 1 1 0 1 Hall Stairs View", false, {}, false},
        {"zone door 0 0 1 1 0 1 1 1 1 0 1 1 a b c d", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LevelPack::Level level;
        std::string error;
        // The zone line goes into the scene opened just above it, which is why the item is looked
        // up in the first scene of the first decor.
        const std::string text = std::string("level L\ndecor D D.db\nscene 0 S \"\" 1\n") + c.line + "\n";
        ASSERT_EQ(LevelPack::ParseDescription(text, level, error), c.parsed) << error;
        if (!c.parsed)
            continue;
        const LevelPack::Item& item = level.decors[0].scenes[0].items.at(0);
        EXPECT_EQ(item.className, "CZoneItem");
        ByteReader file(item.classRecord);
        void* block = nullptr;
        ASSERT_TRUE(CZoneItem::Loader(file, &block));
        // Bytes left over would mean that the writer and the loader disagree about the layout,
        // even if the fields checked below came out right.
        EXPECT_EQ(file.Left(), 0u) << "the whole record is read";
        const auto* params = static_cast<CZoneItemParams*>(block);
        EXPECT_EQ(params->name, item.name);
        EXPECT_EQ(params->corners[1].x, 1.0f);
        EXPECT_EQ(params->texts, c.texts);
        EXPECT_EQ(params->viewSequence, c.viewSequence);
        CZoneItem::Deleter(block, nullptr);
    }
}
