#include "items/SpwItem.h"

#include "core/world/Decor.h"
#include "core/world/FixedView3DItemBase.h"
#include "core/world/Scene.h"
#include "display/sprite/Spr.h"
#include "display/sprite/SprLib.h"
#include "display/surface/PixelFormat.h"
#include "foundation/CoreLink.h"
#include "sprconv/SpriteWriter.h"

#include "core/FrameScene.h"
#include "core/ItemFolder.h"
#include "core/RecordingSoundSet.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

CItem* MakeView(void*, CScene*) { return new CItem(ItemFixedView); }

// A fixed view whose 3D model holds one node, named "gur".
class ModelView : public CFixedView3DItemBase {
public:
    CCamera* FindCamera(const std::string&) override { return nullptr; }
    CTransform* FindModelNode(const std::string& name) override { return name == "gur" ? &node : nullptr; }

    CTransform node{CTransform::Root, {1.0f, 2.0f, 3.0f}, CQuaternion(), 1.0f};
};

CItem* MakeModelView(void*, CScene*) { return new ModelView; }

// A scene of a background view and one plain sprite character built by the class's creater
// from a block whose animations' sound sets record their calls.
class SpwSceneTest : public testing::Test, public ItemFolder {
protected:
    SpwSceneTest()
    {
        Spr_Release();
        const std::array<BYTE, 8> layout = SprLayoutParameters(PF_X8R8G8B8);
        Spr_Init(SPR_INIT_CODE, layout.data(), 0);
        Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB,
                         &CCoreLink::Get().GetFileManager());
        Store("Spw\\guar.spr", StoredSprite());
        block.name = "Guard";
        block.file = "Spw\\guar.spr";
        block.defaultName = "idle";
        for (const char* name : {"idle", "walk"}) {
            SpwAnimRecord& anim = block.anims[name];
            anim.sounds = std::make_unique<RecordingSoundSet>(name, calls);
            anim.hasLoop = true;
            anim.loopFirst = 0;
            anim.loopLast = 0;
            anim.loopCount = -1;
        }
        decor.LoadFrames(FrameScene({FrameNode("gur", {10.0f, -5.0f, 1000.0f})}));
        EXPECT_TRUE(scene.Create(&decor, "Warp_1", nullptr, 1.0f));
    }
    ~SpwSceneTest() override
    {
        scene.Destroy();
        Spr_Release();
    }

    // The scene's items: the background made by makeView, then the character.
    CSpwItem* Character(ItemCreater makeView = &MakeView)
    {
        auto view = std::make_unique<CItemRecord>();
        view->itemName = "view";
        view->creater = makeView;
        scene.AddItem(std::move(view));
        auto record = std::make_unique<CItemRecord>();
        record->itemName = "Guard";
        record->creater = &CSpwItem::Creater;
        record->loadRecord = &block;
        scene.AddItem(std::move(record));
        scene.CreateItems();
        return scene.GetSprites().empty() ? nullptr : static_cast<CSpwItem*>(scene.GetSprites()[0]);
    }

    static std::string StoredSprite()
    {
        const std::vector<std::uint8_t> sprite =
            SprConv::BuildSprite({{{2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000)}, 0, 0}});
        return std::string(sprite.begin(), sprite.end());
    }

    std::vector<std::string> calls;
    SpwItemParams block;
    CDecor decor;
    CScene scene;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(SpwSceneTest, TheCreaterMakesTheCharacterOnTheScenesBackgroundWithItsSoundsAndPlace)
{
    CSpwItem* guard = Character();
    ASSERT_NE(guard, nullptr) << TakeLog();
    EXPECT_EQ(guard->GetName(), "Guard");
    EXPECT_EQ(guard->GetCurrentAnimName(), "idle");
    EXPECT_EQ(calls, (Calls{"CreateSounds idle", "Set3DParams idle", "CreateSounds walk", "Set3DParams walk"}));
    EXPECT_FLOAT_EQ(guard->GetPosition().z, 1000.0f); // the decor's frame of its long key
    calls.clear();

    guard->UpdateTime(0);
    guard->UpdateTime(100);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("Update idle 10,-5,1000 ", 0), 0u) << calls[0];
    calls.clear();

    guard->SetPaused(true); // no steps, no place, no sounds
    guard->UpdateTime(200);
    EXPECT_TRUE(calls.empty());
    guard->SetPaused(false);

    ASSERT_TRUE(guard->PlayAnim("walk", -1, true));
    EXPECT_EQ(calls, (Calls{"StopAll idle 0"}));
    calls.clear();

    scene.Destroy(); // resets, then deletes: the sounds go once
    EXPECT_EQ(calls, (Calls{"DestroySounds idle", "DestroySounds walk"}));
}

TEST_F(SpwSceneTest, InAFixedViewSceneTheModelsNodeOfTheKeyPlacesTheCharacter)
{
    scene.SetSceneType(CScene::TypeFixedView);
    CSpwItem* guard = Character(&MakeModelView);
    ASSERT_NE(guard, nullptr);
    EXPECT_FLOAT_EQ(guard->GetPosition().x, 1.0f); // before the decor's frame of the same key
    EXPECT_FLOAT_EQ(guard->GetPosition().z, 3.0f);

    CSpwItem other; // no node and no frame of its key: the identity
    other.SetSpriteFile("Spw\\gux.spr");
    other.SetScene(&scene);
    other.SetDecor(&decor);
    EXPECT_FALSE(other.AnchorInScene());
    other.UpdatePlace();
    EXPECT_FLOAT_EQ(other.GetPosition().z, 0.0f);
}

TEST_F(SpwSceneTest, WithoutANodeOrFrameTheDecorsDbSceneGivesTheCharacterItsKeyTrack)
{
    // "Spw\\gu_x.spr": short key "gux", read as "db\\guxroom.db" with the decor's db name.
    // The first animation in name order moves along z from frame 0 to 10, then holds.
    const std::string track = DescribedDbFile("anim Alpha 10\npos 0 0 0 100\npos 10 10 0 200\n"
                                              "anim Zulu 10\npos 0 5 5 5\n");
    const std::string still = DescribedDbFile("node gux \"\" \"\" \"\" 0 9 9 9 0 0 0 1 1\n");
    ASSERT_FALSE(track.empty());
    ASSERT_FALSE(still.empty());
    const char* const invalid = "Erreur( CSpwItem \\ AnchorInScene ) : fichier db invalide guxroom !\n";
    struct Case {
        const char* what;
        std::string stored; // "db\\guxroom.db"; none when empty
        bool frame;         // the decor has a frame "gux"
        bool anchored;
        bool tracked;
        const char* line;
    };
    const Case cases[] = {
        {"the decor's frame comes first", track, true, true, false, nullptr},
        {"the key track", track, false, true, true, nullptr},
        {"a scene without animation", still, false, false, false, nullptr},
        {"no scene", "", false, false, false, nullptr},
        {"a cut scene", track.substr(0, track.size() - 6), false, false, false, invalid},
    };
    block.anims["walk"].loopLast = 20;
    decor.SetDbName("room");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root.Path() + "/Datas/CMN/CMN/db");
        if (!c.stored.empty())
            Store("db\\guxroom.db", c.stored);
        decor.LoadFrames(c.frame ? FrameScene({FrameNode("gux", {-1, -1, -1})}) : CDbScene());
        CSpwItem item;
        item.SetSpriteFile("Spw\\gu_x.spr");
        item.SetScene(&scene);
        item.SetDecor(&decor);
        item.SetAnimations(&block.anims);
        TakeLog();
        EXPECT_EQ(item.AnchorInScene(), c.anchored);
        const std::string log = TakeLog();
        EXPECT_EQ(log.find("Erreur( CSpwItem"), c.line ? log.find(c.line) : std::string::npos) << log;
        EXPECT_EQ(item.GetKeyTrack().IsEmpty(), !c.tracked);
        if (!c.tracked) {
            // The place the road left holds at every frame.
            const C3DVector place = c.frame ? C3DVector(-1, -1, -1) : C3DVector();
            for (int frame : {0, 5}) {
                ASSERT_TRUE(item.PlayAnim("walk", frame, true));
                EXPECT_EQ(item.GetPosition(), place) << frame;
            }
            continue;
        }
        EXPECT_EQ(item.GetKeyTrack().name, "Alpha");
        struct Place {
            int frame;
            C3DVector position;
        };
        for (const Place& p :
             {Place{0, {0, 0, 100}}, Place{5, {5, 0, 150}}, Place{10, {10, 0, 200}}, Place{20, {10, 0, 200}}}) {
            ASSERT_TRUE(item.PlayAnim("walk", p.frame, true));
            EXPECT_EQ(item.GetPosition(), p.position) << p.frame;
        }
    }
}

TEST_F(SpwSceneTest, SpriteAndAutomatonNamesThatLeaveTheDataFolderFailAsMissingFiles)
{
    // The file layer's one path rule refuses them for every lookup; where the climbing names
    // would land, beside the program and at the folder's root, files wait in vain.
    root.Write("Bin/guar.spr", StoredSprite());
    root.Write("guar.spr", StoredSprite());
    root.Write("Bin/guar.aut", "idle\n");
    const char* names[] = {"..\\..\\..\\Bin\\guar.spr", "Spw\\..\\..\\..\\..\\guar.spr", "\\guar.spr", "C:\\guar.spr",
                           "..\\..\\..\\Bin\\guar.spw"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        CSpwItem item;
        EXPECT_FALSE(item.Create("Guard", name, 66));
        SpwItemParams params;
        params.file = name;
        EXPECT_FALSE(item.LoadAutomaton(params));
        block.file = name;
        scene.Destroy();
        ASSERT_TRUE(scene.Create(&decor, "Warp_1", nullptr, 1.0f));
        EXPECT_EQ(Character(), nullptr);
    }
    CSpwItem item;
    EXPECT_TRUE(item.Create("Guard", "Spw\\guar.spr", 66)); // the data folder's own
}
