/*
 * Checks that a view record, made of a name, a rotation, a position and a field of view, survives
 * the way from the level pack writer through the loader into a scene. Sound records are written
 * and read back, while damaged ones are cut short or given a false name length and must be refused
 * with a logged error. The last test reads whole items from one stream and looks them up in the
 * scene by name.
 */
#include "items/ViewItem.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/world/Scene.h"
#include "levelpack/ViewRecordWriter.h"

#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using LevelPack::ViewRecord;

// Registers the view class first, since one test reads its items through the general
// CItem::Create.
class ViewItemTest : public testing::Test, public ItemFolder {
protected:
    ViewItemTest() { CViewItem::Register(); }
};

// Gives the record's bytes with the last cut bytes removed; cut must not exceed the body's size.
std::vector<std::uint8_t> Body(const ViewRecord& view, std::size_t cut = 0)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    LevelPack::WriteViewRecordBody(out, view);
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// Writes a name length with no name behind it, then the floats 1, 2, 3 and so on. With 32 bytes
// there are eight, just enough for rotation, position and field of view.
std::vector<std::uint8_t> Lying(std::int32_t length, std::size_t valueBytes)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.I32(length);
    for (std::size_t k = 0; k < valueBytes / 4; ++k)
        out.F32(float(k + 1));
    return bytes;
}

TEST_F(ViewItemTest, TheLoaderReadsTheRecordAndRefusesWhatTheFileCannotHold)
{
    const ViewRecord door{"Door", {0.0f, 0.7071f, 0.0f, 0.7071f}, {1.0f, 2.0f, 3.0f}, 60.0f};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> record;
        bool loaded;
        ViewRecord expected;
    };
    // The values fill the last 32 bytes, so a cut of 4 takes the field of view and a cut of 34
    // reaches into the name. After the length -7 the values are read at once, from 1 to 8.
    const Case cases[] = {
        {"a whole record", Body(door), true, door},
        {"an empty name",
         Body({"", door.rotation, door.position, 45.0f}),
         true,
         {"", door.rotation, door.position, 45.0f}},
        {"a negative length reads no name", Lying(-7, 32), true, {"", {1, 2, 3, 4}, {5, 6, 7}, 8}},
        {"cut in its values", Body(door, 4), false, {}},
        {"cut in its name", Body(door, 34), false, {}},
        {"a name longer than the file", Lying(100, 32), false, {}},
        {"a name beyond the scratch area", Lying(65536, 32), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader file(c.record);
        // Starts as a non-null pointer, so that finding null after a failure proves the loader
        // cleared it.
        void* params = reinterpret_cast<void*>(1);
        EXPECT_EQ(CViewItem::Loader(file, &params), c.loaded);
        const std::string log = TakeLog();
        if (!c.loaded) {
            EXPECT_EQ(params, nullptr);
            EXPECT_NE(log.find("Erreur( CViewItem \\ Loader ) : Erreur lecture"), std::string::npos);
            continue;
        }
        const auto* record = static_cast<const CViewItemParams*>(params);
        EXPECT_EQ(record->name, c.expected.name);
        EXPECT_EQ(record->rotation.y, c.expected.rotation[1]);
        EXPECT_EQ(record->rotation.w, c.expected.rotation[3]);
        EXPECT_EQ(record->position.z, c.expected.position[2]);
        EXPECT_EQ(record->fieldOfView, c.expected.fieldOfView);
        // The record of a successful load belongs to the caller; a failed one leaves nothing to
        // destroy.
        CViewItem::Destroyer(params, nullptr);
    }
}

TEST_F(ViewItemTest, ASceneKeepsItsViewsByNameAndTheOneReadLastWins)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    LevelPack::WriteViewItem(out, {"Door", {0, 0, 0, 1}, {0, 0, 0}, 30.0f});
    LevelPack::WriteViewItem(out, {"Door", {0, 1, 0, 0}, {4, 5, 6}, 70.0f});
    LevelPack::WriteViewItem(out, {"Window", {}, {}, 50.0f});
    ByteReader file(bytes);
    CScene scene;
    // All three items come from one reader, so each read must stop exactly where the next item
    // begins.
    for (int k = 0; k < 3; ++k) {
        auto record = std::make_unique<CItemRecord>();
        ASSERT_TRUE(CItem::Create(file, record.get()));
        scene.AddItem(std::move(record));
    }
    scene.CreateItems();
    // Three records with two names leave two views.
    ASSERT_EQ(scene.GetViews().size(), 2u);
    auto* door = dynamic_cast<CViewItem*>(scene.GetViews().at("Door"));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetKind(), ItemView);
    EXPECT_EQ(door->GetWidth(), 0.0f);
    CQuaternion rotation;
    C3DVector position;
    float fieldOfView = 0.0f;
    // The two doors differ in each value checked below: the first would give 0, 0 and 30.
    door->GetStoredView(rotation, position, fieldOfView);
    EXPECT_EQ(rotation.y, 1.0f);
    EXPECT_EQ(position.y, 5.0f);
    EXPECT_EQ(fieldOfView, 70.0f);
}

} // namespace
