/*
 * Checks in which order warp and fixed-view scenes draw their items, and how a warp scene turns
 * and places its camera. Fake items and surfaces add a line of text to the shared g_calls when
 * they are painted, marked, locked or unlocked, and the drawing tests compare that list as a
 * whole, so order counts as much as content. The fixture points CCoreServices at a camera, a
 * target and six face surfaces kept in globals. Enter turns FakeLoad descriptions into a running
 * scene through CreatePainting and empties the recorded calls, so a test sees what it triggers
 * itself. The last test reaches the same fakes through a written and reloaded level file.
 */
#include "core/world/FixedViewScene.h"
#include "core/world/WarpScene.h"

#include "core/CoreServices.h"
#include "core/world/ViewDescription.h"
#include "core/world/ViewItemBase.h"
#include "core/world/WarpItemBase.h"
#include "display/surface/Surface.h"
#include "foundation/Camera.h"

#include "FrameScene.h"
#include "LevelFileFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Calls = std::vector<std::string>;
using Tarnwel::CSurface;

// The shift leaves one hex digit, so flags of 0x30000000 give "3" and 0x20000000 give "2"; lower
// bits never show up in the expected lists.
std::string Hex(DWORD flags)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(flags >> 28));
    return text;
}

// A real surface that notes its locks with the top four bits of its flag word.
class RecordingSurface : public CSurface {
public:
    explicit RecordingSurface(std::string name) : CSurface(4, 4, 27, 0, 0, 1), m_name(std::move(name)) {}
    void VirtualLock(DWORD level) override
    {
        // Noted before the base call, so the digit shows the flags as the caller left them, not
        // what the base class may make of them.
        g_calls.push_back("Lock " + m_name + " " + Hex(flags) + " " + std::to_string(level));
        CSurface::VirtualLock(level);
    }
    void VirtualUnlock() override
    {
        // The lists expect digit 0 here, which means the caller has to clear the top bits before
        // it makes this call.
        g_calls.push_back("Unlock " + m_name + " " + Hex(flags));
        CSurface::VirtualUnlock();
    }

private:
    std::string m_name;
};

// Stands for the kinds without a fake of their own, here 3D items and zones. The overrides note
// the call without passing it on, so nothing is drawn.
class PaintingItem : public FakeItem {
public:
    using FakeItem::FakeItem;
    void OnPaint() override { g_calls.push_back("Paint " + GetName()); }
    void MarkDirtyCells() override { g_calls.push_back("Mark " + GetName()); }
};

// Repeats the two overrides of PaintingItem because sprites need FakeSprite as their base, which
// takes the position and the plain flag that decide their place in the order.
class PaintingSprite : public FakeSprite {
public:
    using FakeSprite::FakeSprite;
    void OnPaint() override { g_calls.push_back("Paint " + GetName()); }
    void MarkDirtyCells() override { g_calls.push_back("Mark " + GetName()); }
};

// Its one camera, named like the scene, stands at (0, 0, 10).
class PaintingFixedView : public CFixedView3DItemBase {
public:
    void OnPaint() override { g_calls.push_back("Paint " + GetName()); }
    void AfterPaint() override { g_calls.push_back("After " + GetName()); }
    CCamera* FindCamera(const std::string& name) override
    {
        // Any other name finds nothing, so the scene gets this camera only if it asks with its own
        // name.
        if (name != cameraName)
            return nullptr;
        // The position is set during the lookup, so the camera stands at z = 10 only once somebody
        // has asked for it.
        camera.GetTransform().SetPosition(CTransform::Root, {0, 0, 10});
        return &camera;
    }
    std::string cameraName;
    CCamera camera;
};

class FakePanorama : public CWarpItemBase {
public:
    // Filling the words with a nonzero value makes a later reset visible: the drawing test expects
    // word 9 to be 0 after a hardware draw and still 7 otherwise.
    FakePanorama() { GetHardwareWords().fill(7); }
    void OnPaint() override { g_calls.push_back("Paint " + GetName()); }
    bool CenterCameraOn(const CViewDescription& view, bool smooth) override
    {
        char text[160];
        // %g prints six significant digits, so 0.6f appears as "0.6" and the expected text needs
        // no float rounding noise.
        std::snprintf(text, sizeof text, "CenterCameraOn %g %g %g %g / %g %g %g / %g %s", view.rotation.x,
                      view.rotation.y, view.rotation.z, view.rotation.w, view.position.x, view.position.y,
                      view.position.z, view.fieldOfView, smooth ? "smooth" : "at once");
        g_calls.push_back(text);
        // Nothing in this fake ever finishes the turn, so after a smooth request the scene keeps
        // reporting an unsettled view.
        SetSmoothViewRunning(smooth);
        return true;
    }
    void ClearCellMasks() override { g_calls.push_back("ClearMasks"); }
};

// Gives the same fixed view every time; the view test finds these numbers again as "0 0.6 0 0.8 /
// 1 2 3 / 0.5" in the panorama's note.
class FakeView : public CViewItemBase {
public:
    void GetStoredView(CQuaternion& rotation, C3DVector& position, float& fieldOfView) const override
    {
        rotation = CQuaternion(0, 0.6f, 0, 0.8f);
        position = {1, 2, 3};
        fieldOfView = 0.5f;
    }
};

// Picks the fake by the kind in the load record, which must really be a FakeLoad because the cast
// from void* checks nothing. Kinds without a branch become a PaintingItem.
CItem* CreatePainting(void* loadRecord, CScene* scene)
{
    const FakeLoad& load = *static_cast<FakeLoad*>(loadRecord);
    CItem* item = nullptr;
    if (load.kind == ItemSpw)
        item = new PaintingSprite(load.position, load.spriteFile, load.plain);
    else if (load.kind == ItemWarp)
        item = new FakePanorama;
    else if (load.kind == ItemView)
        item = new FakeView;
    else if (load.kind == ItemFixedView) {
        auto* view = new PaintingFixedView;
        // The camera takes the scene's name, so the scene must already have been named when its
        // items are created.
        view->cameraName = scene->GetName();
        item = view;
    } else
        item = new PaintingItem(load.kind);
    item->Init(load.name.c_str(), 0, 0, 1, 1);
    return item;
}

FakeLoad Load(const char* name, std::uint32_t kind, C3DVector position = {}, bool plain = false)
{
    FakeLoad load;
    load.kind = kind;
    load.name = name;
    load.position = position;
    load.plain = plain;
    return load;
}

// The panorama's class-wide state.
CCamera g_camera;
// These globals outlive a single test, so the fixture's constructor resets both transforms and
// fills the face table again each time.
CTransform g_target;
// Borrowed pointers: the fixture's m_faces owns the surfaces, and its destructor empties this
// table before they are freed.
RecordingSurface* g_faces[6] = {};
CCamera* Camera() { return &g_camera; }
CTransform* Target() { return &g_target; }
CSurface* Face(int face) { return g_faces[face]; }
// The mask is ignored; what counts is that the note falls between the locking and the unlocking of
// the six faces.
void Save(const CFaceCellMask*) { g_calls.push_back("Save"); }
void Restore(const CFaceCellMask*) { g_calls.push_back("Restore"); }

class SceneKindsTest : public testing::Test, public LevelFileFolder {
protected:
    SceneKindsTest()
    {
        // A static local, so the two classes are registered once per process although the fixture
        // is built anew for every test. The first has no file loader because Enter supplies its
        // load records directly; the second reads them from a level file.
        static const bool registered =
            CItem::AddLoader("CPaintingItem", nullptr, CreatePainting, DestroyFake, sizeof(FakeLoad)) &&
            CItem::AddLoader("CFilePaintingItem", LoadFileFake, CreatePainting, DestroyFake, sizeof(FakeLoad));
        (void)registered;
        // The flag is shared by the whole class and the archive test switches it on, so it is
        // cleared here to keep update notes out of the other tests.
        FakeItem::noteUpdates = false;
        for (int i = 0; i < 6; ++i) {
            m_faces.push_back(std::make_unique<RecordingSurface>("f" + std::to_string(i)));
            g_faces[i] = m_faces.back().get();
        }
        CCoreServices& services = CCoreServices::Get();
        services.warpCamera = Camera;
        services.warpTargetView = Target;
        services.warpFaceSurface = Face;
        services.saveMaskedFacePixels = Save;
        services.restoreMaskedFacePixels = Restore;
        itemCore->screenSurface = &backBuffer;
        g_camera = CCamera();
        g_target = CTransform();
        decor = AddDecor(level, "Manor", "mn");
        level.SetCurDecor("Manor");
    }
    ~SceneKindsTest() override
    {
        // The hooks and the screen pointer are cleared in the destructor's body, which runs before
        // the members are destroyed, so the services never hold a pointer to a surface that is
        // gone.
        CCoreServices& services = CCoreServices::Get();
        services.warpCamera = nullptr;
        services.warpTargetView = nullptr;
        services.warpFaceSurface = nullptr;
        services.saveMaskedFacePixels = nullptr;
        services.restoreMaskedFacePixels = nullptr;
        itemCore->screenSurface = nullptr;
        // The drawing test ends on a hardware case, and itemCore would carry that mode into the
        // next test.
        itemCore->hardware = false;
        for (auto*& face : g_faces)
            face = nullptr;
    }

    // A scene of the kind, named name, with the items, entered and active.
    template <typename Kind>
    Kind* Enter(const char* name, std::uint32_t type, const std::vector<FakeLoad>& loads)
    {
        auto scene = std::make_unique<Kind>();
        // The name has to be in place before items exist, since CreatePainting copies it into the
        // fixed view's camera name.
        scene->Create(decor, name, "Scp\\Room.scp", 1.0f);
        scene->SetSceneType(type);
        for (const FakeLoad& load : loads) {
            auto record = std::make_unique<CItemRecord>();
            record->itemName = load.name;
            record->className = "CPaintingItem";
            record->creater = CreatePainting;
            // Each record gets its own heap copy, so the load data does not depend on the caller's
            // vector, which may be a temporary.
            record->loadRecord = new FakeLoad(load);
            scene->AddItem(std::move(record));
        }
        // The raw pointer is taken before the move; from then on the decor owns the scene, and the
        // result is valid only as long as the decor keeps it.
        Kind* kept = scene.get();
        decor->AddScene(name, std::move(scene));
        decor->SetCurScene(name);
        // Throws away what building and entering the scene has noted, so the test's own list
        // starts empty.
        TakeCalls();
        TakeLog();
        return kept;
    }

    // The items every drawing table uses besides the view item, in record order: two 3D
    // items, sprites at 1, 5 and 3 from the origin (the last one plain), two other items.
    static std::vector<FakeLoad> Items(std::vector<FakeLoad> first)
    {
        // Appended behind the given records, so a view item comes first. The distances 1, 5 and 3
        // are deliberately out of order, so sorted and unsorted drawing give different lists.
        for (FakeLoad load :
             {Load("d1", Item3D), Load("d2", Item3D), Load("near", ItemSpw, {0, 0, 1}), Load("far", ItemSpw, {0, 0, 5}),
              Load("plain", ItemSpw, {0, 0, 3}, true), Load("z1", ItemZone), Load("z2", ItemZone)})
            first.push_back(load);
        return first;
    }

    // The six lines one pass over the faces leaves, in index order: "Lock f0 3 0" is flag digit 3
    // at level 0, "Unlock f0 0" has the digit back at 0. Anything but "Lock" gives the unlock
    // lines.
    static Calls Faces(const std::string& what)
    {
        Calls calls;
        for (int i = 0; i < 6; ++i)
            calls.push_back(what == "Lock" ? "Lock f" + std::to_string(i) + " 3 0"
                                           : "Unlock f" + std::to_string(i) + " 0");
        return calls;
    }

    static Calls Join(std::initializer_list<Calls> parts)
    {
        Calls joined;
        for (const Calls& part : parts)
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    }

    CLevel level;
    CDecor* decor = nullptr;
    RecordingSurface backBuffer{"back"};
    std::vector<std::unique_ptr<RecordingSurface>> m_faces;
};

TEST_F(SceneKindsTest, APanoramaDrawsInItsModesOrder)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        bool hardware;
        bool panorama;
        Calls expected;
    };
    // In software, marking goes nearest first (1, 3, 5) and painting farthest first (5, then 1),
    // with the plain sprite held back until after the panorama. The faces are locked twice, around
    // the save and around the restore. Hardware paints the panorama first, then the 3D items from
    // the last record to the first, and touches no face. Without a panorama the face steps drop
    // out, and the 3D items stay unpainted in software.
    const Case cases[] = {
        {"software", CScene::TypeWarp, false, true,
         Join({{"Mark near", "Mark plain", "Mark far"},
               Faces("Lock"),
               {"Save"},
               Faces("Unlock"),
               {"Paint far", "Paint near", "Paint pano", "Paint plain", "Paint z1", "Paint z2", "Lock back 2 0"},
               Faces("Lock"),
               {"Restore"},
               Faces("Unlock"),
               {"ClearMasks", "Unlock back 0"}})},
        {"hardware",
         CScene::TypeWarp,
         true,
         true,
         {"Paint pano", "Paint d2", "Paint d1", "Paint far", "Paint near", "Paint plain", "Paint z1", "Paint z2",
          "Lock back 2 0", "Unlock back 0"}},
        {"software without a panorama",
         CScene::TypeWarp,
         false,
         false,
         {"Mark near", "Mark plain", "Mark far", "Paint far", "Paint near", "Paint plain", "Paint z1", "Paint z2",
          "Lock back 2 0", "Unlock back 0"}},
        {"the empty type, software", CScene::TypeEmpty, false, true, {}},
        {"the empty type, hardware", CScene::TypeEmpty, true, true, {}},
    };
    for (const Case& c : cases) {
        itemCore->hardware = c.hardware;
        // The case text is also the scene's name, so it must differ from case to case: the scenes
        // share one decor.
        CWarpScene* scene = Enter<CWarpScene>(
            c.what, c.type, Items(c.panorama ? std::vector{Load("pano", ItemWarp)} : std::vector<FakeLoad>{}));
        // Not even the base step runs for the empty type: the items stay as they are.
        itemCore->SetSceneItemsChanged(c.type == CScene::TypeEmpty);
        scene->Draw();
        EXPECT_EQ(TakeCalls(), c.expected) << c.what;
        EXPECT_EQ(itemCore->AreSceneItemsChanged(), c.type == CScene::TypeEmpty) << c.what;
        // The cast gives null in the case without a panorama, which skips the check of the words.
        if (auto* panorama = dynamic_cast<FakePanorama*>(scene->GetViewItem())) {
            EXPECT_EQ(panorama->GetHardwareWords()[9], c.hardware && c.type == CScene::TypeWarp ? 0u : 7u) << c.what;
        }
        // Whatever the mode, drawing must not leave the back buffer locked.
        EXPECT_EQ(backBuffer.flags & Tarnwel::SurfaceLockBits, 0u) << c.what;
    }
}

TEST_F(SceneKindsTest, AFixedViewDrawsItsLayersAndSortsToItsCamera)
{
    struct Case {
        const char* what;
        bool view;
        Calls expected;
    };
    // Seen from z = 10 the sprites at 1, 3 and 5 are 9, 7 and 5 away, so they are painted near,
    // plain, far; the plain one gets no special place here. Without a camera the records near,
    // far, plain are painted from the last to the first, as the 3D items are in both cases, while
    // the zones go forwards.
    const Case cases[] = {
        // From its camera at (0, 0, 10) the sprite near the origin is the farthest.
        {"with a view item",
         true,
         {"Paint view", "Mark d2", "Paint d2", "Mark d1", "Paint d1", "Mark near", "Paint near", "Mark plain",
          "Paint plain", "Mark far", "Paint far", "Paint z1", "Paint z2", "After view"}},
        // No camera: the sprites stay in record order.
        {"without",
         false,
         {"Mark d2", "Paint d2", "Mark d1", "Paint d1", "Mark plain", "Paint plain", "Mark far", "Paint far",
          "Mark near", "Paint near", "Paint z1", "Paint z2"}},
    };
    for (const Case& c : cases) {
        CFixedViewScene* scene =
            Enter<CFixedViewScene>(c.what, CScene::TypeFixedView,
                                   Items(c.view ? std::vector{Load("view", ItemFixedView)} : std::vector<FakeLoad>{}));
        scene->Draw();
        EXPECT_EQ(TakeCalls(), c.expected) << c.what;
        auto* view = dynamic_cast<PaintingFixedView*>(scene->GetViewItem());
        // Compares addresses, not values. Without a view item the scene must return the very
        // transform that an unrelated, temporary CScene returns, which holds only if scenes share
        // that fallback.
        EXPECT_EQ(&scene->GetViewTransform(), view ? &view->camera.GetTransform() : &CScene().GetViewTransform())
            << c.what;
    }
}

TEST_F(SceneKindsTest, AViewTurnsThePanoramaAndPlacesTheCameraAtTheWarpFrame)
{
    const CDbScene frames = FrameScene({FrameNode("warp012", {7, 8, 9}), FrameNode("warp3", {4, 4, 4})});
    struct Case {
        const char* scene;
        const char* view;
        bool smooth;
        bool result;
        Calls calls;
        const char* logged;
        C3DVector position;
    };
    // "Warp_12" leads to the frame "warp012", the number padded to three digits, and the camera
    // moves to (7, 8, 9). An unknown view fails before the panorama is asked. A missing frame is
    // logged, yet the view still succeeds and the camera stays put. "Hall" moves nothing and logs
    // no error.
    const Case cases[] = {
        {"Warp_12", "North", false, true, {"CenterCameraOn 0 0.6 0 0.8 / 1 2 3 / 0.5 at once"}, "", {7, 8, 9}},
        {"Warp_12", "North", true, true, {"CenterCameraOn 0 0.6 0 0.8 / 1 2 3 / 0.5 smooth"}, "", {7, 8, 9}},
        {"Warp_12", "South", false, false, {}, "Erreur( CScene \\ View ):Erreur view introuvable !\n", {-1, -1, -1}},
        // warp003 is looked for, not warp3.
        {"Warp_3",
         "North",
         false,
         true,
         {"CenterCameraOn 0 0.6 0 0.8 / 1 2 3 / 0.5 at once"},
         "Erreur( CScene \\ SetView ):frame du warp introuvable !\n",
         {-1, -1, -1}},
        {"Hall", "North", false, true, {"CenterCameraOn 0 0.6 0 0.8 / 1 2 3 / 0.5 at once"}, "", {-1, -1, -1}},
    };
    int number = 0;
    for (const Case& c : cases) {
        // A decor each, as scenes of one name cannot share one.
        const std::string decorName = "Decor" + std::to_string(++number);
        decor = AddDecor(level, decorName.c_str());
        level.SetCurDecor(decorName.c_str());
        decor->LoadFrames(frames);
        CWarpScene* scene =
            Enter<CWarpScene>(c.scene, CScene::TypeWarp, {Load("pano", ItemWarp), Load("North", ItemView)});
        // A position no frame has, so a camera that was left alone can be told from one that was
        // moved.
        g_camera.GetTransform().SetPosition(CTransform::Root, {-1, -1, -1});
        EXPECT_EQ(scene->View(c.view, c.smooth), c.result) << c.scene << " " << c.view;
        EXPECT_EQ(TakeCalls(), c.calls) << c.scene << " " << c.view;
        const std::string log = TakeLog();
        // An error must be in the log exactly when the case names a message, so an unexpected one
        // fails the test too.
        EXPECT_EQ(log.find("Erreur") == std::string::npos, *c.logged == '\0') << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        const C3DVector at = g_camera.GetTransform().GetPosition(CTransform::Root);
        EXPECT_EQ(at.x, c.position.x) << c.scene;
        EXPECT_EQ(at.y, c.position.y) << c.scene;
        EXPECT_EQ(at.z, c.position.z) << c.scene;
        // Only a smooth turn that really started leaves the view unsettled; the failed "South"
        // request does not.
        EXPECT_EQ(scene->IsViewSettled(), !(c.result && c.smooth)) << c.scene;
    }
}

TEST_F(SceneKindsTest, ThePanoramaCameraIsSetAndReadThroughTheScene)
{
    CWarpScene* scene = Enter<CWarpScene>("Warp_1", CScene::TypeWarp, {Load("pano", ItemWarp)});
    // A unit quaternion, as 0.36 + 0.64 = 1, so it can be read back unscaled; the small tolerance
    // below allows for rounding on the way through the transforms.
    const CQuaternion turn(0, 0.6f, 0, 0.8f);
    scene->SetCamera(turn, {1, 2, 3}, 1.25f);
    const CQuaternion target = g_target.GetRotation(CTransform::Root);
    EXPECT_NEAR(target.y, 0.6f, 1e-6f);
    EXPECT_EQ(g_target.GetPosition(CTransform::Root).z, 3.0f);
    C3DVector position{-1, -1, -1};
    float fieldOfView = 0.0f;
    CQuaternion rotation;
    scene->GetCamera(position, fieldOfView, rotation);
    // The camera turns with the target at once but stays where it stands.
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(fieldOfView, 1.25f);
    EXPECT_NEAR(rotation.y, 0.6f, 1e-6f);
    EXPECT_NEAR(rotation.w, 0.8f, 1e-6f);
    EXPECT_EQ(&scene->GetViewTransform(), &g_camera.GetTransform());
}

TEST_F(SceneKindsTest, WithoutAViewItemThePanoramaGettersGiveNothing)
{
    CWarpScene* scene = Enter<CWarpScene>("Warp_1", CScene::TypeWarp, {Load("z1", ItemZone)});
    // Gives the camera a field of view of 1, so a SetCamera that wrongly got through would show as
    // 0.25.
    g_camera.SetProjection(1.0f, -1, -1, 4, 3);
    scene->SetCamera(CQuaternion(0, 1, 0, 0), {5, 5, 5}, 0.25f);
    // Odd starting values show which outputs GetCamera writes: position and rotation keep theirs,
    // while the field of view goes from -1 to 0.
    C3DVector position{-1, -2, -3};
    float fieldOfView = -1.0f;
    CQuaternion rotation(0.5f, 0.5f, 0.5f, 0.5f);
    scene->GetCamera(position, fieldOfView, rotation);
    EXPECT_EQ(position.x, -1.0f);
    EXPECT_EQ(fieldOfView, 0.0f);
    EXPECT_EQ(rotation.x, 0.5f);
    EXPECT_EQ(g_camera.GetFieldOfView(), 1.0f);
    EXPECT_EQ(g_target.GetPosition(CTransform::Root).x, 0.0f);
    EXPECT_TRUE(scene->IsViewSettled());
    EXPECT_NE(&scene->GetViewTransform(), &g_camera.GetTransform());
}

// An item record of the painting fakes as the level file holds it.
LevelPack::Item Painting(const std::string& name, std::uint32_t kind, C3DVector position = {}, bool plain = false)
{
    LevelPack::Item item = FileFake(name, kind, plain, position);
    item.className = "CFilePaintingItem";
    return item;
}

TEST_F(SceneKindsTest, ALevelFromAnArchiveIsEnteredUpdatedAndDrawn)
{
    // One scene of each kind, so loading has to choose the C++ class from the stored type; the
    // casts below check that choice.
    const LevelPack::Level written{
        "Manor",
        {{"Hall",
          {{CScene::TypeWarp,
            "Warp_1",
            "Scp\\Room.scp",
            1.0f,
            {Painting("pano", ItemWarp), Painting("near", ItemSpw, {0, 0, 1}), Painting("far", ItemSpw, {0, 0, 5}),
             Painting("plain", ItemSpw, {0, 0, 3}, true), Painting("z1", ItemZone)},
            {{"wind.wav"}}},
           {CScene::TypeFixedView, "Desk", "Scp\\Room.scp", 1.0f, {Painting("view", ItemFixedView)}, {}}},
          {{"decor.wav"}},
          "Hall.db"}}};
    Put(LevelPack::WriteLevel(written), Storage::ArchiveMember);
    std::string name;
    std::unique_ptr<CLevel> loaded;
    ASSERT_TRUE(CLevel::Load("Lvl\\level.lvl", name, loaded));
    EXPECT_EQ(name, "Manor");
    ASSERT_TRUE(loaded->SetCurDecor("Hall"));
    ASSERT_TRUE(loaded->SetCurScene("Warp_1"));
    CScene* scene = loaded->GetCurScenePtr();
    ASSERT_NE(dynamic_cast<CWarpScene*>(scene), nullptr);
    // Entering the scene must have initialized its items; the test asks for at least one such
    // note, not for an exact list.
    EXPECT_NE(Only(TakeCalls(), {"Initialize"}), Calls{});

    FakeItem::noteUpdates = true;
    scene->Update(100);
    // The plain sprite is updated after the zone although its record comes first. The panorama is
    // missing because its fake notes no updates.
    EXPECT_EQ(Only(TakeCalls(), {"Update", "ScriptUpdate"}),
              (Calls{"Update near over ''", "Update far over ''", "Update z1 over ''", "Update plain over ''",
                     "ScriptUpdate ROOM 0"}));
    // The same order as the software case of the drawing test, now with items that came from the
    // file, one zone and no 3D items.
    scene->Draw();
    EXPECT_EQ(TakeCalls(), Join({{"Mark near", "Mark plain", "Mark far"},
                                 Faces("Lock"),
                                 {"Save"},
                                 Faces("Unlock"),
                                 {"Paint far", "Paint near", "Paint pano", "Paint plain", "Paint z1", "Lock back 2 0"},
                                 Faces("Lock"),
                                 {"Restore"},
                                 Faces("Unlock"),
                                 {"ClearMasks", "Unlock back 0"}}));

    ASSERT_TRUE(loaded->SetCurScene("Desk"));
    CScene* desk = loaded->GetCurScenePtr();
    ASSERT_NE(dynamic_cast<CFixedViewScene*>(desk), nullptr);
    // Drops what the change of scene has noted, so the list below holds the drawing alone.
    TakeCalls();
    desk->Draw();
    EXPECT_EQ(TakeCalls(), (Calls{"Paint view", "After view"}));
    // The level's ambiance names sounds the data folder does not hold: the bank says so.
    std::string log = TakeLog();
    // Cuts out whole lines, newline included: with line breaks at 20 and 50 it erases 30
    // characters from 21 on. For the first line rfind gives npos, and the unsigned arithmetic
    // wraps to start 0 and length 51. An "Erreur" still found afterwards is one the test did not
    // expect.
    for (std::size_t line = log.find("Son introuvable"); line != std::string::npos; line = log.find("Son introuvable"))
        log.erase(log.rfind('\n', line) + 1, log.find('\n', line) - log.rfind('\n', line));
    EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

} // namespace
