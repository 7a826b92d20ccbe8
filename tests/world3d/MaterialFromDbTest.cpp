// Materials built from scene-file material records, and the filters that choose which
// hierarchy records enter a node tree.

#include "world3d/model/MaterialFromDb.h"
#include "world3d/model/ModelNodes.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

namespace {

// The components are red, green, blue and alpha in the order x, y, z, w. The comparison allows a
// few units in the last place, enough for bytes divided by 255.
void ExpectColour(const CVector4& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.x, r);
    EXPECT_FLOAT_EQ(c.y, g);
    EXPECT_FLOAT_EQ(c.z, b);
    EXPECT_FLOAT_EQ(c.w, a);
}

} // namespace

// Opaque is stated twice, as an alpha of 1 in each colour and as the alpha level 127, the top of
// its scale.
TEST(MaterialFromDb, AFreshMaterialIsOpaqueBlackWithoutTexture)
{
    const CMaterial material;
    for (const CVector4* c : {&material.diffuse, &material.specular, &material.ambient, &material.emissive})
        ExpectColour(*c, 0, 0, 0, 1);
    EXPECT_EQ(material.power, 0.0f);
    EXPECT_EQ(material.flags, 0u);
    EXPECT_EQ(material.alphaLevel, 127);
    EXPECT_EQ(material.texture, nullptr);
}

TEST(MaterialFromDb, ColoursOpacityAndFlagsComeFromTheRecord)
{
    struct Case {
        float transparency;
        std::uint32_t flags;
        float diffuseAlpha;
        std::int32_t alphaLevel;
        std::uint32_t materialFlags;
    };
    // The alpha level is 127 times the opacity with the fraction cut off: 0.5 gives 63.5 and so
    // 63, 0.25 gives 95.25 and so 95. In the flags, 0x30000000 and 0x40000000 are taken out and
    // leave 0x40 in their place, while 0x80000000 and the low bits pass through unchanged.
    const Case cases[] = {
        {0.0f, 0x30000008, 1.0f, 127, 0x48}, // the further bits become two-sided
        {0.5f, 0x80000001, 0.5f, 63, 0x80000001},
        {1.0f, 0x40000000, 0.0f, 0, 0x40},
        {0.25f, 0x00011040, 0.75f, 95, 0x00011040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparency);
        CDbMaterial record;
        record.name = "Brick";
        // Record colours are packed as alpha, red, green, blue from the high byte down: 0x80FF0000
        // is full red with alpha 128 / 255 = 0.50196.
        record.ambient = 0x80FF0000;
        record.diffuse = 0x8000FF00;
        record.emissive = 0x000000FF;
        // 0x33, 0x66 and 0x99 are 51, 102 and 153, which over 255 give 0.2, 0.4 and 0.6.
        record.specular = 0xFF336699;
        record.specularPower = 12.5f;
        record.transparency = c.transparency;
        record.flags = c.flags;
        std::map<std::string, NamedSurface> textures;
        CMaterial material;
        BuildMaterialFromDb(material, record, textures);
        EXPECT_EQ(material.name, "Brick");
        ExpectColour(material.ambient, 1.0f, 0.0f, 0.0f, 0.5019608f);
        // The diffuse alpha is the opacity, not the record's byte.
        ExpectColour(material.diffuse, 0.0f, 1.0f, 0.0f, c.diffuseAlpha);
        ExpectColour(material.emissive, 0.0f, 0.0f, 1.0f, 0.0f);
        ExpectColour(material.specular, 0.2f, 0.4f, 0.6f, 1.0f);
        EXPECT_EQ(material.power, 12.5f);
        EXPECT_EQ(material.alphaLevel, c.alphaLevel);
        EXPECT_EQ(material.flags, c.materialFlags);
        EXPECT_EQ(material.texture, nullptr);
    }
}

// Turning a float that is out of range, or a NaN, into an integer is undefined in C++, so the
// value must be limited before the conversion. A transparency of -1 would give 254 and is held at
// 127; 2 would give -127 and is held at 0. NaN ends at 0.
TEST(MaterialFromDb, TheAlphaLevelStaysOnItsScaleWhateverTheTransparency)
{
    const struct {
        float transparency;
        std::int32_t alphaLevel;
    } cases[] = {
        {-1.0f, 127},
        {2.0f, 0},
        {-1e30f, 127},
        {1e30f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::infinity(), 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transparency);
        CDbMaterial record;
        record.transparency = c.transparency;
        std::map<std::string, NamedSurface> textures;
        CMaterial material;
        BuildMaterialFromDb(material, record, textures);
        EXPECT_EQ(material.alphaLevel, c.alphaLevel);
    }
}

// The material points at the record inside the caller's map and owns nothing. Elements of a
// std::map keep their address when others are added, but the map must outlive the material. Names
// match exactly, case included.
TEST(MaterialFromDb, TheTextureIsTheOwnersRecordOfTheFileName)
{
    std::map<std::string, NamedSurface> textures;
    textures["wall.tga"].name = "wall.tga";
    struct Case {
        const char* file;
        bool emptyNamedRecord;
        const char* found; // null: no texture
    };
    // The map is shared by the cases, and the record with the empty name stays once added. The
    // case that expects no texture for an empty name must therefore come before the one that adds
    // it.
    const Case cases[] = {
        {"wall.tga", false, "wall.tga"},
        {"WALL.tga", false, nullptr},
        {"", false, nullptr},
        {"", true, ""}, // an empty name finds only a record of that name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.emptyNamedRecord)
            textures[""].name = "";
        CDbMaterial record;
        record.textureFile = c.file;
        CMaterial material;
        BuildMaterialFromDb(material, record, textures);
        if (!c.found) {
            EXPECT_EQ(material.texture, nullptr);
            continue;
        }
        ASSERT_NE(material.texture, nullptr);
        // Compares addresses, so a copy of the record would fail. The lookup with at() cannot add
        // a record by mistake, as [] would.
        EXPECT_EQ(material.texture, &textures.at(c.found));
    }
}

TEST(ModelNodes, SkeletonNodesAreMarkedByTheKindWordOrTheExactKindText)
{
    struct Case {
        const char* kindText;
        std::uint32_t kindWord;
        bool skeleton;
    };
    // Either sign is enough: the word 1 marks a node even when its text says "mesh". The words 0
    // and 2 mark nothing, and the text must match in case and length.
    const Case cases[] = {
        {"skeleton", 0, true}, {"Skeleton", 0, false}, {"skeleton ", 0, false}, {"mesh", 1, true}, {"", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindText);
        CDbNode record;
        record.kindText = c.kindText;
        record.kindWord = c.kindWord;
        EXPECT_EQ(IsSkeletonNode(record), c.skeleton);
        // The two filters are exact opposites, so splitting a hierarchy with them puts each record
        // on one side only.
        EXPECT_EQ(IsNotSkeletonNode(record), !c.skeleton);
        EXPECT_TRUE(AcceptAnyNode(record));
    }
}
