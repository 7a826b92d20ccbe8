// The light arithmetic of the fixed 3D view, and the mirror's reflections.

#include "world3d/render/LightArithmetic.h"
#include "world3d/render/RenderMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// White is the default colour because its lightness is 1, so in those cases the intensity is the
// attenuation alone. Members not passed in, such as the cone cosine and the falloff, keep what
// CLight gives them.
CLight MakeLight(std::uint32_t flags, float a0, float a1, float a2, CLight::Colour colour = {1, 1, 1, 1})
{
    CLight light;
    light.flags = flags;
    light.a0 = a0;
    light.a1 = a1;
    light.a2 = a2;
    light.diffuse = colour;
    return light;
}

constexpr std::uint32_t Range = CLight::RangeLimited;
constexpr std::uint32_t K0 = 0x1000;
constexpr std::uint32_t K1 = 0x2000;
constexpr std::uint32_t K2 = 0x4000;

// x · m for a row vector (x, 1).
C3DVector Apply(const CMatrix& m, const C3DVector& p)
{
    // Elements 12 to 14 are the translation. No fourth coordinate is computed or divided by, so
    // this suits affine matrices such as a reflection, not projections.
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

bool Near(const C3DVector& a, const C3DVector& b)
{
    // The tolerance is absolute and applies to each component. A component that is not a number
    // fails its comparison, so such a result cannot pass as near.
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

} // namespace

TEST(FixedViewLight, IntensityIsTheAttenuationTimesTheLightness)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With the range flag, the first two numbers are the start and end of a linear fade: 10 to 30
    // at distance 20 gives (30 - 20) / (30 - 10) = 0.5. Without it, the terms whose bits are set
    // are summed and inverted: 1 + 0.5 * 2 = 2 gives 0.5, and the 9 is ignored because K2 is
    // clear. Sums of zero or below give full intensity, while 1e-39, whose inverse overflows a
    // float, gives none.
    const struct {
        const char* what;
        CLight light;
        float d;
        float intensity;
    } cases[] = {
        {"range point at its start", MakeLight(Range | CLight::Point, 10, 30, 0), 10, 1.0f},
        {"range point halfway", MakeLight(Range | CLight::Point, 10, 30, 0), 20, 0.5f},
        {"range point at its end", MakeLight(Range | CLight::Point, 10, 30, 0), 30, 0.0f},
        {"range point beyond", MakeLight(Range | CLight::Point, 10, 30, 0), 45, 0.0f},
        {"range ending where it starts", MakeLight(Range | CLight::Point, 10, 10, 0), 12, 0.0f},
        {"range ending before it starts", MakeLight(Range | CLight::Point, 10, 5, 0), 4, 1.0f},
        {"range spot a quarter in", MakeLight(Range | CLight::Spot, 0, 20, 0), 5, 0.75f},
        {"range spot at its end", MakeLight(Range | CLight::Spot, 0, 20, 0), 20, 0.0f},
        {"range spot without a range", MakeLight(Range | CLight::Spot, 0, 0, 0), 0, 0.0f},
        {"range light neither point nor spot", MakeLight(Range | CLight::Directional, 10, 30, 0), 1, 0.0f},
        {"no coefficient bits", MakeLight(CLight::Point, 5, 5, 5), 100, 1.0f},
        {"constant and linear", MakeLight(CLight::Point | K0 | K1, 1, 0.5f, 9), 2, 0.5f},
        {"all three terms", MakeLight(CLight::Point | K0 | K1 | K2, 0, 0, 1), 2, 0.25f},
        {"a zero sum", MakeLight(CLight::Point | K0, 0, 0, 0), 3, 1.0f},
        {"a negative sum", MakeLight(CLight::Point | K0 | K1, -4, 1, 0), 2, 1.0f},
        {"a sum too small to invert", MakeLight(CLight::Point | K0, 1e-39f, 0, 0), 0, 0.0f},
        {"a range end that is not a number", MakeLight(Range | CLight::Point, 0, nan, 0), 5, 0.0f},
        {"lightness of orange", MakeLight(CLight::Point, 1, 0, 0, {1.0f, 0.5f, 0.0f, 1}), 0, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GetLightIntensity(c.light, c.d), c.intensity, 1e-5f) << c.what;
}

TEST(FixedViewLight, TheViewAngleCoversTheSphereFromTheCamera)
{
    CCamera camera;
    camera.GetTransform().SetPosition(CTransform::Root, {0, 0, -10});
    // The full angle is twice the arctangent of radius over distance: 2 * atan(10 / 10) is a
    // quarter turn. At distance zero it reaches its limit, half a turn.
    EXPECT_NEAR(ComputeViewAngle(camera, {0, 0, 0}, 10), 1.5707964f, 1e-5f);
    EXPECT_NEAR(ComputeViewAngle(camera, {0, 0, 0}, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(ComputeViewAngle(camera, {0, 0, -10}, 1), 3.1415927f, 1e-5f) << "from the centre itself";
}

TEST(FixedViewMirror, ReflectionSendsPointsAcrossThePlane)
{
    // Makes (s, -s, 0) a unit normal. The point (3, 1, 2) is then 2s from the plane, and moving it
    // back by twice that along the normal gives (1, 3, 2).
    const float s = std::sqrt(0.5f);
    const struct {
        const char* what;
        float a, b, c, d;
        C3DVector from, to;
    } cases[] = {
        {"the plane z = 5", 0, 0, 1, -5, {1, 2, 3}, {1, 2, 7}},
        {"a point on the plane stays", 0, 0, 1, -5, {4, -1, 5}, {4, -1, 5}},
        {"the plane x = y", s, -s, 0, 0, {3, 1, 2}, {1, 3, 2}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Apply(ReflectionMatrix(c.a, c.b, c.c, c.d), c.from), c.to)) << c.what;
}

TEST(FixedViewMirror, TheReflectedCameraLooksBackFromBehindTheMirror)
{
    CTransform camera(CTransform::Root, {1, 2, -10}, CQuaternion(), 1.0f);
    ReflectCameraTransform(CVector4(0, 0, 1, 0), camera);
    EXPECT_TRUE(Near(camera.GetPosition(CTransform::Root), {1, 2, 10}));
    const CQuaternion turned = camera.GetRotation(CTransform::Root);
    // A rotation cannot hold a mirror image, which changes handedness. Turning z round while y
    // stays is a half turn about y, so x is reversed too.
    EXPECT_TRUE(Near(RotateVector(turned, {0, 0, 1}), {0, 0, -1}));
    EXPECT_TRUE(Near(RotateVector(turned, {0, -1, 0}), {0, -1, 0}));
}

TEST(FixedViewLight, ShadowsDarkenByDistanceAndByTheAngleToASpotsAxis)
{
    // The spot's range runs from 0 to 100, so at distance 10 the range flag leaves 0.9. The inner
    // cosine matters only with that flag.
    const auto spot = [](std::uint32_t flags, float inner, float outer) {
        CLight light = MakeLight(CLight::Spot | flags, 0, 100, inner);
        light.coneCosine = outer;
        light.falloff = 1.0f;
        return light;
    };
    // The light's axis is z, and all three vectors are 10 long, so among them only the angle
    // changes the result.
    const C3DVector onAxis{0, 0, 10};
    const C3DVector at60{8.660254f, 0, 5}; // 10 away, 60 degrees off the axis
    const C3DVector at37{0, 6, 8};         // 10 away, cosine 0.8
    const struct {
        const char* what;
        CLight light;
        C3DVector v;
        int intensity;
    } cases[] = {
        {"point light in range", MakeLight(CLight::Point | Range, 0, 20, 0), onAxis, 127},
        {"coefficient spot on its axis", spot(0, 0, 0), onAxis, 255},
        {"coefficient spot at 60 degrees, falloff 1", spot(0, 0, 0), at60, 127},
        {"coefficient spot on its outer cone", spot(0, 0, 0.8f), at37, 0},
        {"coefficient spot beyond its outer cone", spot(0, 0, 0.8f), at60, 0},
        {"range spot inside its inner cone", spot(Range, 0.4f, 0.2f), at60, 229},
        {"range spot between its cones", spot(Range, 0.8f, 0.2f), at60, 114},
        {"neither point nor spot", MakeLight(CLight::Directional, 1, 0, 0), onAxis, 0},
        {"brighter than full is full", MakeLight(CLight::Point | K0, 0.5f, 0, 0), onAxis, 255},
    };
    // Results are cut to whole numbers, not rounded. Between the cones, (0.5 - 0.2) / (0.8 - 0.2)
    // = 0.5, times 0.9 and 255 is 114.75, which becomes 114.
    for (const auto& c : cases)
        EXPECT_EQ(ShadowIntensity(c.light, c.v), c.intensity) << c.what;
}
