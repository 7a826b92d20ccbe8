/*
 * Checks how a CDbLight record is turned into a CLight, and which values a fresh light starts
 * with. ConvertDbLight writes into a light the caller has prepared, so the tests look at both
 * sides: what the record replaces and what stays as the caller set it. Separate tests cover
 * attenuation, colours and flags, and another takes name, cone and placement together.
 */
#include "geometry/DbLight.h"
#include "geometry/Light.h"
#include "geometry/LightConversion.h"

#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// The defaults the fixed-view loader and the model loader give before the conversion.
CLight CallerLight()
{
    CLight light;
    // Differs from the default 0, so a test can see that the conversion leaves word alone.
    light.word = 0x55;
    return light;
}

void ExpectColour(const CLight::Colour& colour, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(colour[0], r);
    EXPECT_FLOAT_EQ(colour[1], g);
    EXPECT_FLOAT_EQ(colour[2], b);
    EXPECT_FLOAT_EQ(colour[3], a);
}

} // namespace

TEST(Light, DefaultIsABlackAmbientLight)
{
    const CLight light;
    EXPECT_EQ(light.flags, CLight::Ambient);
    ExpectColour(light.ambient, 0, 0, 0, 1);
    ExpectColour(light.diffuse, 0, 0, 0, 1);
    ExpectColour(light.specular, 0, 0, 0, 1);
    EXPECT_EQ(light.a0, 1.0f);
    EXPECT_EQ(light.a1, 0.0f);
    EXPECT_EQ(light.a2, 0.0f);
    EXPECT_EQ(light.coneAngle, 0.0f);
    // The cosine of the zero angle, so both cone fields agree from the start.
    EXPECT_EQ(light.coneCosine, 1.0f);
    EXPECT_EQ(light.falloff, 1.0f);
    EXPECT_EQ(light.word, 0u);
    EXPECT_TRUE(light.name.empty());
    EXPECT_EQ(light.transform.GetParent(), CTransform::Root);
}

TEST(LightConversion, AttenuationIsCopiedOnlyWhenSound)
{
    struct Case {
        const char* what;
        float constant, linear, quadratic;
        float a0, a1, a2;
    };
    // The constant is taken only above 0, the other two from 0 up; otherwise the light keeps its
    // 1, 0, 0. A NaN fails such comparisons and is refused like a negative.
    const Case cases[] = {
        {"all given", 2.0f, 0.5f, 0.25f, 2.0f, 0.5f, 0.25f},
        {"zeros: the constant kept, the others copied", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {"negatives kept", -1.0f, -0.5f, -0.25f, 1.0f, 0.0f, 0.0f},
        {"not numbers kept", std::nanf(""), std::nanf(""), std::nanf(""), 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDbLight source;
        source.values[0] = c.constant;
        source.values[1] = c.linear;
        source.values[2] = c.quadratic;
        CLight light = CallerLight();
        light.a1 = 0.0f;
        ConvertDbLight(source, light);
        EXPECT_EQ(light.a0, c.a0);
        EXPECT_EQ(light.a1, c.a1);
        EXPECT_EQ(light.a2, c.a2);
    }
}

TEST(LightConversion, ColoursAreUnpackedAndScaled)
{
    CDbLight source;
    // Alpha is in the top byte, then red, green and blue. Each byte is multiplied by 0.003921569,
    // about 1 / 255, so 0x80 = 128 gives 0.50196.
    source.ambient = 0xFF808080;
    source.diffuse = 0x80FF4000;
    source.specular = 0x00010203;
    source.intensity = 2.0f;
    CLight light = CallerLight();
    ConvertDbLight(source, light);
    // The intensity of 2 leaves ambient and specular alone; only diffuse is scaled.
    ExpectColour(light.ambient, 0.5019608f, 0.5019608f, 0.5019608f, 1.0f);
    // The multiplier scales alpha too, with nothing clamped.
    ExpectColour(light.diffuse, 2.0f, 64 * 0.003921569f * 2, 0.0f, 128 * 0.003921569f * 2);
    ExpectColour(light.specular, 0.003921569f, 2 * 0.003921569f, 3 * 0.003921569f, 0.0f);
}

TEST(LightConversion, FlagsAreRemapped)
{
    struct Case {
        std::uint32_t source;
        std::uint32_t flags;
    };
    // The five low bits pass through. 0x200 and 0x400 bring 0x1000 with them, so 0x300 gives the
    // same as 0x200, while 0x20 and 0x800 vanish. For 0xFFFF the parts 0x1F, 0x100, 0x1000, 0x3000
    // and 0x5000 combine to 0x711F.
    const Case cases[] = {
        {0x0, 0x0},
        {0x2, 0x2},
        {0x8, 0x8},
        {0x10, 0x10},
        {0x40, 0x100},
        {0x100, 0x1000},
        {0x200, 0x3000},
        {0x300, 0x3000},
        {0x400, 0x5000},
        {0x500, 0x5000},
        {0x20, 0x0},
        {0x800, 0x0},
        {0x10000000, 0x20000000},
        {0xFFFF, 0x711F},
        {0xFFFFFFFF, 0x2000711F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CDbLight source;
        source.flags = c.source;
        CLight light = CallerLight();
        ConvertDbLight(source, light);
        EXPECT_EQ(light.flags, c.flags);
    }
}

TEST(LightConversion, NameConeAndPlacement)
{
    CDbLight source;
    source.name = "Spot01";
    source.secondName = "Target";
    source.coneAngle = 0.5f;
    source.rotation = CQuaternion(C3DVector(0, 1, 0), 0.7f);
    source.position = C3DVector(1, 2, 3);
    // Declared before the light and so destroyed after it, which keeps the light's parent pointer
    // valid.
    CTransform parent;
    parent.SetPosition(CTransform::Root, {10, 0, 0});
    CLight light = CallerLight();
    light.transform.SetParent(&parent, false);
    ConvertDbLight(source, light);
    EXPECT_EQ(light.name, "Spot01");
    EXPECT_EQ(light.coneAngle, 0.5f);
    EXPECT_FLOAT_EQ(light.coneCosine, std::cos(0.5f));
    EXPECT_EQ(light.falloff, 4.0f);
    EXPECT_EQ(light.word, 0x55u);
    // The record's values are world values, whatever the light's parent.
    const C3DVector at = light.transform.GetPosition(CTransform::Root);
    EXPECT_NEAR(at.x, 1, 1e-5f);
    EXPECT_NEAR(at.y, 2, 1e-5f);
    EXPECT_NEAR(at.z, 3, 1e-5f);
    const CQuaternion turned = light.transform.GetRotation(CTransform::Root);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(turned.x * source.rotation.x + turned.y * source.rotation.y + turned.z * source.rotation.z +
                          turned.w * source.rotation.w),
                1.0f, 1e-5f);

    // A second conversion into the same light must overwrite the old name and angle with empty and
    // zero.
    CDbLight straight;
    ConvertDbLight(straight, light);
    EXPECT_EQ(light.coneAngle, 0.0f);
    EXPECT_EQ(light.coneCosine, 1.0f);
    EXPECT_TRUE(light.name.empty());
}

TEST(Light, CopiesMoveApart)
{
    CLight light;
    light.transform.SetPosition(CTransform::Root, {1, 0, 0});
    light.name = "Omni";
    CLight copy = light;
    copy.transform.SetPosition(CTransform::Root, {5, 0, 0});
    EXPECT_EQ(copy.name, "Omni");
    EXPECT_EQ(light.transform.GetPosition(CTransform::Root), C3DVector(1, 0, 0));
    EXPECT_EQ(copy.transform.GetParent(), light.transform.GetParent());
}
