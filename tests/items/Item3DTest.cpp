/*
 * Checks a 3D item from its packed record to its place in a running scene: loading and refusing
 * records, building the model and automaton, surviving a change of scene, and reacting to state
 * changes. The fixture writes small model files into a temporary data folder and opens one decor
 * with one scene. Parameter blocks made there carry recording sound sets that append to one shared
 * list, so tests compare whole call sequences, order included. Items point into a block's sound
 * sets, so a block has to outlive its use by an item or a scene. The last test stands apart and
 * checks how the strongest lights are picked.
 */
#include "items/Item3D.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "levelpack/LevelDescription.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "script/ScriptManager.h"

#include "core/InterfaceDoubles.h"
#include "core/ItemFolder.h"
#include "core/RecordingSoundSet.h"
#include "support/DisplayModule.h"
#include "world3d/HeroCharacter.h"
#include "world3d/ModelFixtures.h"
#include "world3d/render/LightArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A square of 2 by 2 without automaton, standing 5 along x.
constexpr const char* Box = "mesh Box\n"
                            "vertex -1 -1 0\nvertex 1 -1 0\nvertex 1 1 0\nvertex -1 1 0\n"
                            "face 0 1 2 Paint\nface 0 2 3 Paint\n"
                            "material Paint 0 FFFFFFFF FFFFFFFF 0 0 0 0 \"\"\n"
                            "node Box \"\" Box \"\" 0 5 0 0 0 0 0 1 1\n";

// Strings are a 32-bit byte count followed by the bytes, with no terminator: "Hero" becomes the
// count 4 and four bytes.
void Text(ByteWriter& out, const std::string& text)
{
    out.I32(std::int32_t(text.size()));
    out.Bytes(text.data(), text.size());
}

// A sound set's record: its volume and period, and its sound names.
void SoundSet(ByteWriter& out, std::uint32_t volume, std::int32_t period, const std::vector<std::string>& names)
{
    // The fields are written without tags, so their order and widths are all that a reader can go
    // by. Swapping two of them would shift the meaning of what follows.
    out.U32(volume);
    out.I32(0);
    out.U32(100);
    out.F32(100.0f);
    out.F32(1000.0f);
    out.I32(period);
    out.U32(std::uint32_t(names.size()));
    for (const std::string& name : names)
        Text(out, name);
}

// Events collects the notifications in call order. The scene's handler returns the global Answer,
// which the test sets before a state change; with 0 the default handler is told as well.
constexpr const char* NotifyScript = "Events = {}\n"
                                     "function Note(text) Events[#Events + 1] = text end\n"
                                     "function DefaultAnim3DNotify(item, event, state)\n"
                                     "  Note('default ' .. event .. ' ' .. state)\n"
                                     "end\n"
                                     "SCENE = {}\n"
                                     "function SCENE.Anim3DNotify(item, event, state)\n"
                                     "  Note(item .. ' ' .. event .. ' ' .. state)\n"
                                     "  return Answer\n"
                                     "end\n";

using Texts = std::vector<std::string>;

// Gives the tests a data folder with a hero (skeleton, body, two animations, automaton) and a box
// without automaton, plus an open scene. The fixture's teardown runs after a test's local
// variables are gone, so a test that puts an item into a scene has to remove it while its block
// still lives.
class Item3DTest : public testing::Test, public ItemFolder {
public:
    Item3DTest()
    {
        InitializeDisplayOnce();
        Store("chars/hero/hero.db", SceneFile((std::string(Skeleton) + Body + Idle).c_str()));
        Store("chars/hero/idle.db", SceneFile((std::string(Skeleton) + Idle).c_str()));
        Store("chars/hero/walk.db", SceneFile((std::string(Skeleton) + Walk).c_str()));
        Store("chars/hero/hero.aut", Automaton);
        Store("props/box.db", SceneFile(Box));
        // A fatal assertion returns from the function it stands in, which a constructor does not
        // allow, so a failure here is only recorded and the test body still runs.
        EXPECT_TRUE(scene.Create(&decor, "Hall", nullptr, 1.0f));
    }
    ~Item3DTest() override
    {
        // The scene was created on a pointer to the decor, so it is taken down first.
        scene.Destroy();
        decor.Destroy();
    }

    // A block whose states' sets note their calls into calls; one-shot names the set loaded
    // with the period -1.
    std::unique_ptr<C3DItemParams> Block(const char* name, const char* model, const std::string& oneShot = "")
    {
        // The caller owns the block and through it the sound sets. The sets are keyed by the
        // automaton's state names, which is how an item finds the set for its current state.
        auto block = std::make_unique<C3DItemParams>();
        block->name = name;
        block->model = model;
        for (const char* state : {"idle", "walk"})
            block->stateSounds[state] = std::make_unique<RecordingSoundSet>(state, calls, oneShot == state);
        return block;
    }

    // The item that scene's creaters make from block.
    C3DItem* Made(CScene& where, C3DItemParams& block)
    {
        // The scene takes ownership of the record, but the record only borrows the block through a
        // raw pointer. The item goes through the scene's own creation path here, not through a
        // direct call of the creater.
        auto record = std::make_unique<CItemRecord>();
        record->itemName = block.name;
        record->creater = &C3DItem::Creater;
        record->loadRecord = &block;
        where.AddItem(std::move(record));
        where.CreateItems();
        // Null shows a failed creation only while the scene holds no other 3D item; otherwise the
        // last of the earlier ones would come back. The cast holds because the records made here
        // use the creater of C3DItem.
        return where.Get3DItems().empty() ? nullptr : static_cast<C3DItem*>(where.Get3DItems().back());
    }

    // Declared before the scene so that it is destroyed after it: members go in reverse order, and
    // sound sets may still note calls while a scene is taken down.
    Texts calls;
    CDecor decor;
    CScene scene;
};

} // namespace

TEST_F(Item3DTest, LoaderReadsTheStateSoundSetsAndRefusesWhatTheFileCannotHold)
{
    // The count is passed apart from the states so that a record can claim more than it holds,
    // such as 1000 states with a single one written.
    const auto record = [](std::uint32_t count, std::vector<std::pair<std::string, std::uint32_t>> states) {
        std::vector<std::uint8_t> bytes;
        ByteWriter out(bytes);
        Text(out, "Hero");
        Text(out, "chars\\hero\\hero.db");
        Text(out, "unused");
        out.U32(count);
        for (const auto& [state, volume] : states) {
            Text(out, state);
            SoundSet(out, volume, 5, {"step.wav"});
        }
        // Built from a pair of iterators because the record contains zero bytes, at which a C
        // string would end.
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string whole = record(2, {{"idle", 10}, {"walk", 20}});
    // The cut record loses 6 of the 8 bytes of its last name, "step.wav", so the length promises
    // more than is left. The long name is present in full, so there the refusal comes from its
    // length and not from the end of the data.
    const struct {
        const char* what;
        std::string record;
        bool loaded;
        std::map<std::string, std::uint32_t> volumes;
    } cases[] = {
        {"no state", record(0, {}), true, {}},
        {"two states", whole, true, {{"idle", 10}, {"walk", 20}}},
        {"a state named twice keeps the set read last", record(2, {{"idle", 10}, {"idle", 30}}), true, {{"idle", 30}}},
        {"more states than the file holds", record(1000, {{"idle", 10}}), false, {}},
        {"a cut sound set", whole.substr(0, whole.size() - 6), false, {}},
        {"a name of 65,536 bytes", record(1, {{std::string(65536, 'a'), 10}}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader file(c.record.data(), c.record.size());
        // Starts as a non-null value, so that finding null after a refusal proves the loader wrote
        // it.
        void* params = reinterpret_cast<void*>(1);
        EXPECT_EQ(C3DItem::Loader(file, &params), c.loaded);
        const std::string log = TakeLog();
        if (!c.loaded) {
            EXPECT_EQ(params, nullptr);
            EXPECT_NE(log.find("Erreur( C3DItem \\ Loader ) : Erreur allocation stucture loader  !\n"),
                      std::string::npos);
            continue;
        }
        auto* block = static_cast<C3DItemParams*>(params);
        EXPECT_EQ(block->name, "Hero");
        EXPECT_EQ(block->model, "chars\\hero\\hero.db");
        EXPECT_EQ(block->third, "unused");
        // Copying into a plain map lets one comparison catch missing states, surplus states and
        // wrong volumes together.
        std::map<std::string, std::uint32_t> volumes;
        for (const auto& [state, sounds] : block->stateSounds)
            volumes[state] = sounds->GetVolume();
        EXPECT_EQ(volumes, c.volumes);
        C3DItem::Deleter(params, nullptr);
    }
}

TEST_F(Item3DTest, TheLevelWritersModelAndStateLinesMakeTheRecordTheLoaderReads)
{
    // These two lines come first in every description below, so the first line of an item counts
    // as the third in the error texts.
    const char* const head = "decor Hall Hall\nscene 2 Study Scp\\Study.scp 1\n";
    LevelPack::Level level;
    std::string error;
    ASSERT_TRUE(LevelPack::ParseDescription(std::string(head) + "model3d Hero db\\Hero.db \"\"\n"
                                                                "state idle 40 0 100 50 900 -1 hum.wav\n"
                                                                "state walk 70 0 100 50 900 2 step.wav creak.wav\n",
                                            level, error))
        << error;
    // Parsing appends, so the item just described is the last one of the last scene of the last
    // decor.
    const LevelPack::Item& record = level.decors.back().scenes.back().items.back();
    EXPECT_EQ(record.name, "Hero");
    EXPECT_EQ(record.className, "C3DItem");
    ByteReader file(record.classRecord);
    void* params = nullptr;
    ASSERT_TRUE(C3DItem::Loader(file, &params)) << TakeLog();
    // A successful load alone would not notice extra fields at the end of what the writer
    // produced.
    EXPECT_EQ(file.Left(), 0u) << "the loader reads the whole record";
    auto* block = static_cast<C3DItemParams*>(params);
    EXPECT_EQ(block->name, "Hero");
    EXPECT_EQ(block->model, "db\\Hero.db");
    EXPECT_EQ(block->third, "");
    // The size is checked before the lookups because indexing a missing state would insert a null
    // set, and the call through it would crash.
    ASSERT_EQ(block->stateSounds.size(), 2u);
    EXPECT_EQ(block->stateSounds["idle"]->GetVolume(), 40u);
    // The period -1 in the idle line marks a set that starts over when played.
    EXPECT_TRUE(block->stateSounds["idle"]->IsRestartedOnPlay());
    EXPECT_EQ(block->stateSounds["walk"]->GetVolume(), 70u);
    C3DItem::Deleter(params, nullptr);

    // A state line belongs to the model3d line above it. In the last case the zone comes between
    // them and ends that link, so the state on the fifth line is refused although a model3d
    // exists.
    const struct {
        const char* lines;
        const char* error;
    } wrong[] = {
        {"state idle 40 0 100 50 900 -1\n", "line 3: state without a model3d"},
        {"model3d Hero db\\Hero.db\n", "line 3: model3d wants a name, a model path and a third text"},
        {"model3d Hero a b\nstate idle 40\n", "line 4: state wants volume, pitch, probability"},
        {"model3d Hero a b\nzone z 0 0 0 0 0 0 0 0 0 0 0 0 a b c\nstate idle 1 0 1 1 1 1\n",
         "line 5: state without a model3d"},
    };
    for (const auto& c : wrong) {
        LevelPack::Level bad;
        EXPECT_FALSE(LevelPack::ParseDescription(std::string(head) + c.lines, bad, error)) << c.lines;
        // Only the beginning is compared, so a message may go on with further detail.
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
}

TEST_F(Item3DTest, CreateReadsTheModelAndItsAutomatonThroughTheModelsFolder)
{
    const struct {
        const char* what;
        const char* model;
        bool automaton;
        std::size_t visibleNodes;
    } cases[] = {
        {"a character with its automaton", "chars\\hero\\hero.db", true, 1},
        {"a model without automaton", "props/box.db", false, 1},
        {"a missing model", "chars/none.db", false, 0},
        {"a name that leaves the data folder", "../chars/hero/hero.db", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        C3DItem item;
        // Create succeeds even when the model is missing or its name leaves the data folder. Such
        // an item exists but has no visible nodes and no automaton, which is what tells the cases
        // apart.
        EXPECT_TRUE(item.Create("Hero", c.model));
        EXPECT_EQ(item.GetName(), "Hero");
        EXPECT_EQ(item.GetKind(), Item3D);
        EXPECT_EQ(item.HasAutomaton(), c.automaton);
        EXPECT_EQ(item.GetModel().visibleTree.nodes.size(), c.visibleNodes);
        EXPECT_FALSE(item.IsInside(0, 0));
        EXPECT_EQ(item.GetAutomataState().currentStateName, c.automaton ? "idle" : "");
    }
    // The box stands where its node stands, its sphere around its square.
    C3DItem box;
    ASSERT_TRUE(box.Create("Box", "props/box.db"));
    const CBoundingSphere sphere = box.GetBoundingSphere();
    EXPECT_NEAR(sphere.centre.x, 5.0f, 1e-4f);
    // The corners lie 1 away from the centre along both x and y, so the radius is the square root
    // of 1 + 1, about 1.414.
    EXPECT_NEAR(sphere.radius, std::sqrt(2.0f), 1e-4f);
}

TEST_F(Item3DTest, AModelWhoseReaderThrowsFailsCreateAndTheCreaterLeavesTheItemOut)
{
    const std::string whole = SceneFile(Box);
    // Half a file can be opened but not read to its end. Unlike a missing model, which leaves an
    // empty item, this makes Create fail.
    Store("props/cut.db", whole.substr(0, whole.size() / 2));
    C3DItem item;
    EXPECT_FALSE(item.Create("Cut", "props/cut.db"));
    EXPECT_NE(TakeLog().find("Erreur( C3DItem \\ Create ) : "), std::string::npos);

    auto block = Block("Cut", "props/cut.db");
    EXPECT_EQ(Made(scene, *block), nullptr);
    EXPECT_NE(TakeLog().find("Erreur( C3DItem \\ Creater ) : Erreur création objet  !\n"), std::string::npos);
    // The creater has to build the model before it touches the sounds; otherwise the sets would
    // have noted calls for an item that is then dropped.
    EXPECT_TRUE(calls.empty()) << "no sound is made for an item left out";
    EXPECT_EQ(C3DItem::Creater(nullptr, &scene), nullptr);
    EXPECT_EQ(C3DItem::Creater(block.get(), nullptr), nullptr);
}

TEST_F(Item3DTest, AKeptItemComesBackInTheNextSceneAtItsPlaceAndStateWithTheNewBlocksSounds)
{
    auto first = Block("Hero", "chars\\hero\\hero.db");
    C3DItem* hero = Made(scene, *first);
    ASSERT_NE(hero, nullptr) << TakeLog();
    EXPECT_EQ(hero->GetScriptItem(), scene.GetScriptHandle());
    EXPECT_EQ(hero->GetView(), nullptr) << "the scene has no fixed 3D view";
    // Both sets are prepared at creation, not just the one for the current state, and sounds exist
    // before their 3D parameters are set.
    EXPECT_EQ(calls, (Texts{"CreateSounds idle", "Set3DParams idle", "CreateSounds walk", "Set3DParams walk"}));
    // Changing the automaton's state reaches the item, which then selects the matching set from
    // its block.
    hero->GetAutomataState().ChangeState("walk");
    EXPECT_EQ(hero->GetCurrentSoundSet(), first->stateSounds["walk"].get());
    hero->GetAutomataState().pivot->SetPosition(CTransform::Root, {3, 0, 7});
    // With true, the item outlives its scene, and the next scene on the same decor can take it up
    // again.
    scene.DestroyItems(true);

    CScene next;
    ASSERT_TRUE(next.Create(&decor, "Hall2", nullptr, 1.0f));
    auto second = Block("Hero", "");
    // Drops what the first scene's sets noted, so the later comparison sees only the calls made
    // for the second block.
    calls.clear();
    C3DItem* back = Made(next, *second);
    // The same object returns, which is why its state and pivot are kept, while its path and last
    // update are reset below.
    EXPECT_EQ(back, hero);
    EXPECT_EQ(back->GetAutomataState().currentStateName, "walk");
    const C3DVector at = back->GetPosition3D();
    EXPECT_NEAR(at.x, 3.0f, 1e-4f);
    EXPECT_NEAR(at.z, 7.0f, 1e-4f);
    EXPECT_TRUE(back->GetPath().empty());
    EXPECT_EQ(back->GetLastUpdate(), -1);
    EXPECT_EQ(back->GetScene(), &next);
    // The first scene's block may go: the item now points into the second's.
    EXPECT_EQ(back->GetCurrentSoundSet(), second->stateSounds["walk"].get());
    EXPECT_EQ(calls, (Texts{"CreateSounds idle", "Set3DParams idle", "CreateSounds walk", "Set3DParams walk"}));
    calls.clear();
    // Destroyed by hand because second is declared after next and would go first at the end of the
    // test, while the item still points into its sets. The scene's end releases the sounds of both
    // states.
    next.Destroy();
    EXPECT_EQ(calls, (Texts{"DestroySounds idle", "DestroySounds walk"}));
}

TEST_F(Item3DTest, StateChangesStopTheOldSoundsSelectTheNewSetAndTellEndThenStart)
{
    Store("Scp\\Scene.scp", NotifyScript);
    const std::uint32_t handle = CScriptManager::NewHandle();
    ASSERT_TRUE(Scripts().CreateScript(nullptr, handle, "Scp\\Scene.scp"));
    // Leaving a set stops it unless it is one-shot, and entering a one-shot set clears its current
    // sound so that it starts over. Entering the state already current leaves the sounds alone,
    // yet the script still hears End and Start. Without a script, only the default handler is
    // told.
    const struct {
        const char* what;
        const char* oneShot; // the state whose set was loaded with -1
        bool withSounds;
        bool scripted;
        const char* answer;
        const char* from;
        const char* to;
        Texts calls;
        Texts events;
    } cases[] = {
        {"a new state", "", true, true, "1", "idle", "walk", {"StopAll idle 0"}, {"Hero End idle", "Hero Start walk"}},
        {"the same state again", "", true, true, "1", "walk", "walk", {}, {"Hero End walk", "Hero Start walk"}},
        {"a one-shot set plays on", "idle", true, true, "1", "idle", "walk", {}, {"Hero End idle", "Hero Start walk"}},
        {"a one-shot set starts over",
         "walk",
         true,
         true,
         "1",
         "idle",
         "walk",
         {"StopAll idle 0", "ClearCurrent walk"},
         {"Hero End idle", "Hero Start walk"}},
        {"the script answers 0",
         "",
         true,
         true,
         "0",
         "walk",
         "idle",
         {"StopAll walk 0"},
         {"Hero End walk", "default End walk", "Hero Start idle", "default Start idle"}},
        {"no script",
         "",
         true,
         false,
         "1",
         "walk",
         "idle",
         {"StopAll walk 0"},
         {"default End walk", "default Start idle"}},
        {"a record without states", "", false, true, "1", "idle", "walk", {}, {"Hero End idle", "Hero Start walk"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto block = Block("Hero", "chars\\hero\\hero.db", c.oneShot);
        if (!c.withSounds)
            block->stateSounds.clear();
        C3DItem item;
        ASSERT_TRUE(item.Create("Hero", "chars\\hero\\hero.db"));
        item.SetStateSounds(&block->stateSounds, &scene);
        item.SetScriptItem(c.scripted ? handle : CItem::NoScript);
        Scripts().ExecuteString((std::string("Answer = ") + c.answer).c_str());
        // Setting up the item and its sounds may already have left calls and events, so both lists
        // are emptied just before the change under test.
        calls.clear();
        TakeScriptEvents(Scripts());
        // The notification is called directly and the automaton stays in its first state, so the
        // old and new states are exactly those of the case, including walk to walk.
        item.OnStateChanged(c.from, c.to);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(TakeScriptEvents(Scripts()), c.events);
        EXPECT_EQ(item.GetCurrentSoundSet(), c.withSounds ? block->stateSounds[c.to].get() : nullptr);
        item.SetStateSounds(nullptr, nullptr);
    }
}

TEST(Item3DLights, TheTwoStrongestLightsAboveTheLeastWeightAreTakenInTheirOrder)
{
    // Full strength reaches to 10 and fades to nothing at 30, so at 20 the weight is (30 - 20) /
    // (30 - 10) = 0.5. Equal channels make the brightness a single number.
    const auto light = [](float x, float red) {
        CLight made;
        made.flags = CLight::Point | CLight::RangeLimited;
        made.a0 = 10.0f;
        made.a1 = 30.0f;
        made.diffuse = {red, red, red, 1.0f};
        made.transform.SetPosition(CTransform::Root, {x, 0, 0});
        return made;
    };
    // Comparisons with this value are false, so a test that only drops lights found too weak would
    // let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 20, a light of brightness 1 weighs 0.5 and beats one of 0.4 at the origin. At 40 it is
    // out of range and weighs nothing. Equal weights keep the order of the list.
    const struct {
        const char* what;
        std::vector<std::pair<float, float>> lights; // place along x, brightness
        std::vector<int> taken;
    } cases[] = {
        {"three equal lights give the first two", {{0, 1}, {0, 1}, {0, 1}}, {0, 1}},
        {"strongest first", {{0, 0.2f}, {0, 0.9f}, {0, 0.5f}}, {1, 2}},
        {"at 0.01 or below a light is left out", {{0, 0.01f}, {40, 1}, {0, 0.5f}}, {2}},
        {"halfway in its range a light weighs half", {{20, 1}, {0, 0.4f}}, {0, 1}},
        {"a light that is not a number is left out", {{0, nan}, {0, 0.3f}}, {1}},
        {"no light", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CLight> lights;
        for (const auto& [x, red] : c.lights)
            lights.push_back(light(x, red));
        std::vector<int> taken;
        // The chosen pointers lead into the list itself, so subtracting its start gives the index.
        // The list must not grow while they are in use.
        for (CLight* chosen : StrongestLights(lights, {0, 0, 0}, 2))
            taken.push_back(int(chosen - lights.data()));
        EXPECT_EQ(taken, c.taken);
    }
}
