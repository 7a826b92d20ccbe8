// The road from a level file to a click on a fixed view, headless: a level of one fixed-view
// scene written by the level writer with its fixed-view record, its background JPEG and its
// ".db" 3D layer (a floor below the eye, a ground, a mirror node, the scene camera with its
// fog text as its target, a projector camera and a shadow light), the core started over it with the
// program's fixed-view loader, scheduler passes, and the mouse fed as SDL events.

#include "app/FixedViewServices.h"
#include "core/world/Scene.h"
#include "dbpack/DbDescription.h"
#include "items/FixedView3DItem.h"
#include "levelpack/FixedViewRecordWriter.h"
#include "pictures/JpegWriter.h"
#include "ui/widgets/JpegItem.h"
#include "world3d/db/DbScene.h"

#include "ItemEndToEndFolder.h"
#include "support/BackBufferPixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The decor's short cut is its ".db" name, "Hall": the roles are "HallStudy" (the scene
// camera, which the scene asks after the scene's own name), "HallStudy_Mirror",
// "HallStudy_Projector" and the lights holding "#Shadow#Hall". The floor is a square 100
// in front of the eye, below its centre, facing both ways.
constexpr const char* StudyScene = R"(
mesh Floor
vertex -50 0 100
vertex 50 0 100
vertex 50 60 100
vertex -50 60 100
face 0 1 2 Wood
face 0 2 3 Wood
face 0 2 1 Wood
face 0 3 2 Wood
mesh #Ground
vertex -50 60 100
vertex 50 60 100
vertex 0 60 200
face 0 1 2 Wood
material Wood 0 FFFFFFFF 0 0 0 0 0 ""
node Floor "" Floor "" 0 0 0 0 0 0 0 1 1
node #Ground "" #Ground "" 0 0 0 0 0 0 0 1 1
node HallStudy_Mirror "" "" "" 0 0 0 0 0 0 0 1 1
camera HallStudy 0 0 0 0 0 0 1 1.3264502 10 10000
camera HallStudy_Projector 0 -100 0 0 0 0 1 1.0 10 10000
light Sun 0 -100 0 0 0 0 1 9 0 FFFFFFFF 0 1 2 3 0 1
light Lamp#Shadow#Hall 0 -100 50 0 0 0 1 9 0 FFFFFFFF 0 1 2 3 0 1
)";

// The scene's script notes every click the view tells it and takes it.
constexpr const char* StudyScript = "STUDY = {}\n"
                                    "Events = Events or {}\n"
                                    "function STUDY.Initialize() end\n"
                                    "function STUDY.UnInitialize() end\n"
                                    "function STUDY.FixedViewClicNotify()\n"
                                    "  table.insert(Events, 'CLICK')\n"
                                    "  return 1\n"
                                    "end\n";

constexpr std::uint32_t Background = 0x4080C0;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string BackgroundJpeg()
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 640 * 480; ++i)
        pixels.insert(pixels.end(), {0x40, 0x80, 0xC0});
    return Text(EncodeJpeg(pixels, 640, 480, 3));
}

bool NearColour(DWORD pixel, std::uint32_t colour)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

class FixedViewEndToEndTest : public testing::Test, public ItemEndToEndFolder {
protected:
    FixedViewEndToEndTest()
    {
        CCoreServices& services = CCoreServices::Get();
        RegisterFixedViewServices(services);
        SkipRegisteredLoader(services, "CFixedViewItem", CCoreServices::FixedViewLoader);
        services.newJpegItem = []() -> CJpegItemBase* { return new CJpegItem; };
    }
    ~FixedViewEndToEndTest() override { CFixedView3DItem::EnableNotify(false); }

    void SetUp() override
    {
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Scp\\Study.scp", StudyScript);
        Store("Pic\\Study.jpg", BackgroundJpeg());
        CDbScene scene;
        std::string error;
        ASSERT_TRUE(DbPack::ParseDescription(StudyScene, scene, error)) << error;
        scene.cameras["HallStudy"].secondName = "fog 100 2000 128 128 160";
        Store("Pic\\Study.db", Text(SaveDbFile(scene)));
        LevelPack::Item view{"view", "CFixedViewItem", {}};
        ByteWriter out(view.classRecord);
        // No ".db" name: the view reads the one named after its background.
        LevelPack::WriteFixedViewRecordBody(out, "view", "Pic\\Study.jpg", "");
        const LevelPack::Level level{
            "Manor", {{"Hall", {{CScene::TypeFixedView, "Study", "Scp\\Study.scp", 1.0f, {view}, {}}}, {}, "Hall"}}};
        Store("Lvl\\manor.lvl", Text(LevelPack::WriteLevel(level)));
        ASSERT_NO_FATAL_FAILURE(StartCore({8}));
        // The game's interface turns the views' clicks on when it frees the world.
        CFixedView3DItem::EnableNotify(true);
        TakeCalls();
    }

    // A press and release of the left button at (x, y), a pass each.
    void ClickAt(int x, int y)
    {
        MoveMouseTo(x, y);
        Pass();
        SetLeftButton(true);
        Pass();
        SetLeftButton(false);
        Pass();
    }
    // The scene script's clicks since the last call; the interface's own events left out.
    Strings Clicks()
    {
        Strings clicks;
        for (const std::string& event : TakeScriptEvents(frameCore->GetScriptManager()))
            if (event == "CLICK")
                clicks.push_back(event);
        return clicks;
    }
};

TEST_F(FixedViewEndToEndTest, TheBackgroundFillsTheFrameAndAClickOnTheFloorIsToldToTheScene)
{
    frameCore->PostLoadLevel("Lvl\\manor.lvl");
    frameCore->PostSetCurLevel("Manor", "Hall", "Study", "");
    ASSERT_TRUE(PassUntilScene("Study")) << Log();
    Pass();
    CScene* scene = frameCore->GetCurScenePtr();
    ASSERT_NE(scene, nullptr);
    auto* view = dynamic_cast<CFixedView3DItem*>(scene->GetViewItem());
    ASSERT_NE(view, nullptr) << Log();
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {320, 240}, {0, 479}, {639, 479}})
        EXPECT_TRUE(NearColour(BackBufferPixel(x, y), Background))
            << x << ", " << y << std::hex << " " << BackBufferPixel(x, y);
    // The scene is seen through the ".db" camera of the decor's short cut and its name.
    ASSERT_NE(view->FindCamera("HallStudy"), nullptr);
    EXPECT_EQ(scene->GetFrame(), view->FindCamera("HallStudy"));
    Clicks();

    // Below the centre the floor: the script hears the click, the view keeps the floor point.
    ClickAt(320, 400);
    EXPECT_EQ(Clicks(), Strings{"CLICK"}) << Log();
    const C3DVector floor = view->GetClickPoint();
    EXPECT_NEAR(floor.x, 0.0f, 0.5f);
    EXPECT_GT(floor.y, 0.0f);
    EXPECT_LT(floor.y, 60.0f);
    EXPECT_NEAR(floor.z, 100.0f, 0.01f);

    // Above it only the background: nothing is told and the click point stays.
    ClickAt(320, 40);
    EXPECT_EQ(Clicks(), Strings{});
    EXPECT_NEAR(view->GetClickPoint().y, floor.y, 1e-4f);
    EXPECT_NEAR(view->GetHoverPoint().y, floor.y, 1e-4f);
}

} // namespace
