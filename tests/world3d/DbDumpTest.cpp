/*
 * Checks the text that DumpDbFile and DumpDbHierarchy write for scenes built in memory, without
 * reading a .db file. Dump sends a whole scene through a string stream, while HierarchyOf runs
 * only the hierarchy walk from its top, so the tests on odd parent links need not spell out the
 * other sections. The expected strings are exact down to trailing blanks, so a change to the
 * dump's layout has to be made here too.
 */
#include "world3d/db/DbDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

const std::string Sep = "\n" + std::string(80, '-') + "\n";

std::string Dump(const CDbScene& scene)
{
    // The returned reference must be the stream passed in, so that calls can be chained.
    std::ostringstream out;
    EXPECT_EQ(&DumpDbFile(out, scene), &out);
    return out.str();
}

CDbNode Node(const std::string& name, const std::string& parent, const std::string& mesh = "m", std::uint32_t kind = 0)
{
    CDbNode node;
    node.name = name;
    node.parentName = parent;
    node.meshName = mesh;
    // The dump shows the two kind fields separately: the word gives the "(s)" mark and the text
    // the last column, so both are set together.
    node.kindWord = kind;
    node.kindText = kind != 0 ? "skeleton" : "";
    return node;
}

std::string HierarchyOf(const CDbScene& scene)
{
    std::ostringstream out;
    // The walk looks for records whose parentName is the given name, so "" selects the top level,
    // and 0 starts it without indentation.
    DumpDbHierarchy(out, scene, "", 0);
    return out.str();
}

} // namespace

TEST(DbDump, AnEmptySceneWritesOnlyTheEnvironment)
{
    // Sections with nothing in them leave out even their title; the environment is written
    // regardless, because it carries the version.
    EXPECT_EQ(Dump(CDbScene()), Sep + "Environnement :\n\n.db version : 0\n\n");
}

TEST(DbDump, ASceneWithEverySectionWritesThemInOrder)
{
    CDbScene scene;
    scene.version = 18;
    scene.environment = {{"author", "me"}, {"tool", "max"}};
    CDbMaterial wood;
    wood.textureFile = "wood.tga";
    // Set in a different order from the one expected below: the dump lists flag names in its own
    // fixed order.
    wood.flags = CDbMaterial::Opacity | CDbMaterial::Tile | CDbMaterial::Substractive | CDbMaterial::Mirror |
                 CDbMaterial::Clamp | CDbMaterial::Additive;
    wood.transparency = 0.25f;
    scene.materials["wood"] = wood;
    CDbMaterial plain;
    plain.textureFile = "plain.tga";
    plain.transparency = 1.5f;
    scene.materials["plain"] = plain;
    scene.meshes["box"].vertexCount = 8;
    scene.meshes["box"].faceCount = 12;
    scene.meshes["tri"].vertexCount = 3;
    scene.meshes["tri"].faceCount = 1;
    scene.hierarchy["root"] = Node("root", "", "box");
    scene.hierarchy["arm"] = Node("arm", "root", "tri", CDbNode::SkeletonKind);
    scene.hierarchy["hand"] = Node("hand", "arm", "");
    // No record is named "nobody", so the walk from the top never reaches this one and the
    // expected text has no line for it.
    scene.hierarchy["lost"] = Node("lost", "nobody");
    CDbAnimation& walk = scene.animations["walk"];
    walk.frameCount = 40;
    walk.rotationKeys.resize(3);
    walk.meshKeys.resize(1);
    // These 7 keys must not be counted: walk has keys in the other lists, so its line says 0 p.
    // The choice is made for the animation as a whole, not list by list; wave has plain keys only
    // and shows their counts.
    walk.plainPositionKeys.resize(7);
    CDbAnimation& upgraded = scene.animations["wave"];
    upgraded.frameCount = 10;
    upgraded.plainRotationKeys.resize(2);
    upgraded.plainPositionKeys.resize(4);
    upgraded.plainScaleKeys.resize(1);
    scene.cameras["front"] = {};
    scene.cameras["side"] = {};
    CDbLight& sun = scene.lights["sun"];
    // The high byte is printed last: 0x01020304 comes out as 2 3 4 1.
    sun.ambient = 0x01020304;
    sun.diffuse = 0x80FF0000;
    sun.specular = 0xFF102030;

    EXPECT_EQ(Dump(scene), Sep + "Environnement :\n\n.db version : 18\n\nauthor : me\ntool : max\n" + //
                               Sep + "Materials :\n\n" +
                               "plain : plain.tga 1.5\n"
                               "wood : wood.tga tile clamp mirror opacity additive substractive 0.25\n" +
                               Sep + "Meshes :\n\n" + "box : 8 vertices, 12 faces\ntri : 3 vertices, 1 faces\n\n" +
                               "11 vertices, 13 faces\n" + //
                               Sep + "Hierarchy :\n\n" +
                               "root : box :  \n"
                               "  arm : tri (s) : skeleton \n"
                               "    hand :  :  \n" +
                               Sep + "Animations :\n\n" +
                               "walk : 40 frames, 3 r, 0 p, 0 s, 1 m\n"
                               "wave : 10 frames, 2 r, 4 p, 1 s, 0 m\n" +
                               Sep + "Cameras :\n\nfront\nside\n" + //
                               Sep + "Lights :\n\n" + "sun - a : 2 3 4 1 - d : 255 0 0 128 - s : 16 32 48 255\n");
}

// Children are found by the name field, while lines show the map key. In the second case the path
// is a, b, a: record 3 is written, but its children are not walked, since that would lead to
// record 2 again without end.
TEST(DbDump, AHierarchyWalkEndsWhereANameIsAlreadyOnItsPath)
{
    struct Keyed {
        const char* key;
        CDbNode node;
    };
    struct Case {
        const char* what;
        std::vector<Keyed> nodes;
        const char* expected;
    };
    const Case cases[] = {
        {"a top-level record with an empty name field", {{"top", Node("", "", "a")}}, "top : a :  \n"},
        {"a record naming its grandparent",
         {{"1", Node("a", "")}, {"2", Node("b", "a")}, {"3", Node("a", "b")}},
         "1 : m :  \n  2 : m :  \n    3 : m :  \n"},
        {"a record naming itself",
         {{"1", Node("a", "")}, {"2", Node("b", "a")}, {"3", Node("b", "b")}},
         "1 : m :  \n  2 : m :  \n    3 : m :  \n"},
    };
    for (const Case& c : cases) {
        CDbScene scene;
        for (const Keyed& keyed : c.nodes)
            scene.hierarchy[keyed.key] = keyed.node;
        EXPECT_EQ(HierarchyOf(scene), c.expected) << c.what;
    }
}

// Without the limit the levels would take 2, 4, 8 and so on up to 1024 lines, 2046 in total
// instead of 20.
TEST(DbDump, RecordsThatShareNamesAreWrittenOnceEach)
{
    // Ten levels of two records of one name, each naming the level above: walked under every
    // record of its parent's name, a level would be written twice as often as the one above.
    CDbScene scene;
    for (int level = 0; level < 10; ++level)
        for (const char* twin : {"a", "b"})
            scene.hierarchy["L" + std::to_string(level) + twin] =
                Node("x" + std::to_string(level), level == 0 ? "" : "x" + std::to_string(level - 1));
    const std::string dump = HierarchyOf(scene);
    // Twenty lines, together with the search for each of the twenty keys below, mean that no
    // record is missing or repeated.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 20) << dump;
    for (const auto& [key, node] : scene.hierarchy)
        EXPECT_NE(dump.find(key + " : "), std::string::npos) << key;
}
