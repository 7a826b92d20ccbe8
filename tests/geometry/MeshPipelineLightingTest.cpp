/*
 * Checks how the mesh pipeline turns lights and materials into packed vertex colours, from the
 * table-based square roots up to diffuse terms, vertex normals, highlights and depth fog. The
 * shared scene has a single vertex, so a colour can be traced back to one light's term. Lights are
 * added first, SetupLights then turns them into records in object space, or in camera space for a
 * deformed mesh, and LightVertices or LightSpecular reads those records. That order matters,
 * because the later calls work on what the earlier ones left in the pipeline. Fog is tested on its
 * own, as it overwrites the specular words.
 */
#include "geometry/unreached/MeshPipeline.h"

#include "foundation/Camera.h"
#include "foundation/FastSqrt.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

std::uint32_t Red(std::uint32_t argb) { return (argb >> 16) & 255; }

// One render vertex at the origin with the normal +z, in one batch; the pipeline marks it
// used by a visible face. As a deformed mesh its one face lies on the vertex, with the
// camera-space face normal +z.
struct OneVertex {
    CMesh mesh;
    CMeshPipeline pipeline{16, 16, 4};
    CCamera camera;
    CTransform node;
    CMaterial material;

    // The scene must stay where it was built: the pipeline holds a pointer to this object's
    // material and one into its own face codes, and a copy would go on pointing at the original.
    OneVertex()
    {
        mesh.vertexCount = 1;
        mesh.positions.push_back(C3DVector());
        mesh.renderVertexCount = 1;
        mesh.normalCount = 1;
        mesh.batchCount = 1;
        mesh.batchRenderVertexCounts.push_back(1);
        mesh.renderVertexPositions.push_back(0);
        mesh.renderVertexNormals.push_back(0);
        mesh.normals.push_back(CVector4(0.0f, 0.0f, 1.0f, 0.0f));
        mesh.faceCount = 1;
        mesh.faceIndices.assign(3, 0);
        mesh.cornerNormals.assign(3, 0);
        mesh.cornerRenderVertices.assign(3, 0);
        // Without this mark the vertex would count as unused and its colour word would be left
        // alone.
        pipeline.clipCodes[0] = ClipCode::Used;
        pipeline.positions[0] = CVector4();
        pipeline.faceNormals[0] = CVector4(0.0f, 0.0f, 1.0f, 0.0f);
        pipeline.faceCodes[0] = 0;
        pipeline.effectiveFaceCodes = pipeline.faceCodes.data();
        // White diffuse and ambient with a black emissive colour make the result equal to the
        // light's own contribution, so a test can read the term straight from the red byte.
        material.diffuse = CVector4(1.0f, 1.0f, 1.0f, 1.0f);
        material.ambient = CVector4(1.0f, 1.0f, 1.0f, 1.0f);
        material.emissive = CVector4(0.0f, 0.0f, 0.0f, 0.0f);
        pipeline.batchMaterials = {&material};
    }

    // Rebuilds the light records before lighting, so a test may change the material, the clip code
    // or the preset words and call this again on the same scene. Lights added earlier stay in the
    // pipeline's list between calls.
    std::uint32_t Light(std::uint32_t key = DrawKeyLighting)
    {
        pipeline.SetupLights(camera, node, mesh, key);
        return pipeline.LightVertices(camera, node, mesh, key)[0];
    }
};

struct LightCase {
    const char* what;
    std::uint32_t flags;
    C3DVector position;
    float turnAboutX = 0.0f; // the light's forward axis (0, 0, -1) turned about x
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    float coneCosine = 1.0f;
    float falloff = 1.0f;
    float diffuseRed = 1.0f;
    int red = 0; // the packed red byte, one either way for the table roots
};

void PlaceLight(CLight& light, const LightCase& c)
{
    light.flags = c.flags;
    light.transform.SetPosition(CTransform::Root, c.position);
    // The angle is in radians. A turn of Pi takes the forward axis from (0, 0, -1) to (0, 0, 1),
    // along the vertex normal, and the cases expect full light there: the forward axis is compared
    // with the normal directly, without a change of sign.
    light.transform.SetRotation(CTransform::Root, CQuaternion(C3DVector(1.0f, 0.0f, 0.0f), c.turnAboutX));
    light.diffuse = {c.diffuseRed, 1.0f, 1.0f, 1.0f};
    light.a0 = c.a0;
    light.a1 = c.a1;
    light.a2 = c.a2;
    light.coneCosine = c.coneCosine;
    light.falloff = c.falloff;
}

} // namespace

//-- The fast square roots

TEST(MeshPipelineLighting, FastRootsFollowTheirBitFormulas)
{
    const float x = 2.0f;
    const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
    // The index joins the lowest exponent bit and the top 11 mantissa bits, so odd and even
    // exponents use separate halves of the table. For 2.0 the bits are 0x40000000 and the index is
    // 0.
    const std::uint32_t index = (b >> 12) & 0xfff;
    // The table supplies the mantissa, and the exponent is halved around its bias. For 2.0 the sum
    // 0x7f800000 shifted right by one and masked is 0x3f800000, the exponent of 1.0, which suits a
    // root of 1.414.
    const std::uint32_t root = (std::uint32_t(SqrtTable[index]) << 7) | (((b + 0x3f800000u) >> 1) & 0x7f800000u);
    const std::uint32_t inverse =
        ((0x5f000000u - ((b >> 23) << 22)) & ~0x7fffffu) | (std::uint32_t(InvSqrtTable[index]) * 128u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(FastSqrt(x)), root);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(FastInvSqrt(x)), inverse);
    EXPECT_NEAR(FastSqrt(x), std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(FastInvSqrt(x), 1.0f / std::sqrt(2.0f), 1e-4f);
    C3DVector unit;
    NormalizeFast(C3DVector(0.0f, 3.0f, 4.0f), unit);
    EXPECT_NEAR(unit.y, 0.6f, 1e-4f);
    EXPECT_NEAR(unit.z, 0.8f, 1e-4f);
    // A zero vector has no direction, and it comes back as zero rather than as a division by its
    // length.
    EXPECT_EQ(NormalizeFast(C3DVector(), unit), C3DVector());
}

//-- Diffuse lighting

TEST(MeshPipelineLighting, EachLightCaseAddsItsTermAtOneVertex)
{
    const float t = 8.0f / 18.0f; // (s' - inner) / (range - inner) at distance 10
    // Red is 255 times the cosine to the normal times the falloffs. A light at (0, 6, 8) has
    // cosine 0.8, so a point gives 204 and a spot with exponent 2 gives 0.8 x 0.64 x 255 = 130. At
    // distance 10 both 1 + 0.1 x 10 and 1 + 0.01 x 100 halve the light. With 0x20000000 set, a0
    // and a1 are the inner radius and the range for a point, and a1 and a2 the range and the inner
    // cosine for a spot. A spot at its outer cosine gets nothing.
    const LightCase cases[] = {
        {"directional towards the normal", 0x2, {}, Pi, 1, 0, 0, 1, 1, 1, 255},
        {"directional at 60 degrees", 0x2, {}, 2 * Pi / 3, 1, 0, 0, 1, 1, 1, 127},
        {"directional perpendicular to the normal", 0x2, {}, Pi / 2, 1, 0, 0, 1, 1, 1, 0},
        {"object-directional", 0x4, {0, 3, 4}, 0, 1, 0, 0, 1, 1, 1, 204},
        {"point above", 0x8, {0, 6, 8}, 0, 1, 0, 0, 1, 1, 1, 204},
        {"point below the surface", 0x8, {0, 0, -5}, 0, 1, 0, 0, 1, 1, 1, 0},
        {"spot inside its cone", 0x10, {0, 6, 8}, Pi, 1, 0, 0, 0.5f, 2, 1, 130},
        {"spot at its outer cosine", 0x10, {0, 6, 8}, Pi, 1, 0, 0, 0.8f, 2, 1, 0},
        {"point with a0 = 2 folded into the colour", 0x1008, {0, 0, 10}, 0, 2, 0, 0, 1, 1, 1, 127},
        {"point, constant and linear", 0x3008, {0, 0, 10}, 0, 1, 0.1f, 0, 1, 1, 1, 127},
        {"point, constant and quadratic", 0x5008, {0, 0, 10}, 0, 1, 0, 0.01f, 1, 1, 1, 127},
        {"object-directional attenuated", 0x3004, {0, 0, 10}, 0, 1, 0.1f, 0, 1, 1, 1, 127},
        {"spot attenuated", 0x3010, {0, 0, 10}, Pi, 1, 0.1f, 0, 0.5f, 1, 1, 127},
        {"spot, constant and quadratic", 0x5010, {0, 0, 10}, Pi, 1, 0, 0.01f, 0.5f, 1, 1, 127},
        {"range point between inner radius and range",
         0x20000008,
         {0, 0, 10},
         0,
         2,
         20,
         0,
         1,
         1,
         1,
         int(255.0f * (1.0f - (3.0f - 2.0f * t) * t * t))},
        {"range point at the inner radius", 0x20000008, {0, 0, 10}, 0, 10, 20, 0, 1, 1, 1, 255},
        {"range point exactly at the range", 0x20000008, {0, 0, 10}, 0, 2, 10, 0, 1, 1, 1, 0},
        {"range spot inside the inner cone", 0x20000010, {0, 0, 10}, Pi, 0, 20, 0.9f, 0.5f, 1, 1, 127},
        {"ambient and point: no diffuse case", 0x9, {0, 0, 10}, 0, 1, 0, 0, 1, 1, 1, 0},
        {"an unknown kind", 0x20, {0, 0, 10}, 0, 1, 0, 0, 1, 1, 1, 0},
        {"a channel above 255", 0x8, {0, 0, 10}, 0, 1, 0, 0, 1, 1, 3, 255},
        {"a channel below 0", 0x8, {0, 0, 10}, 0, 1, 0, 0, 1, 1, -1, 0},
        {"model 0x1000 with a0 = 0", 0x1008, {0, 0, 10}, 0, 0, 0, 0, 1, 1, 1, 255},
        {"attenuation sum 0", 0x3008, {0, 0, 10}, 0, 0, 0, 0, 1, 1, 1, 255},
        {"range equal to the inner radius", 0x20000008, {0, 0, 3}, 0, 5, 5, 0, 1, 1, 1, 255},
        {"range spot with range 0", 0x20000010, {0, 0, 10}, Pi, 0, 0, 0.9f, 0.5f, 1, 1, 0},
        {"spot with its inner cosine at the outer", 0x20000010, {0, 6, 8}, Pi, 0, 20, 0.6f, 0.6f, 1, 1, 81},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene per case keeps lights and colour words of one case out of the next.
        OneVertex scene;
        CLight light;
        PlaceLight(light, c);
        scene.pipeline.AddLight(&light);
        const std::uint32_t word = scene.Light();
        EXPECT_NEAR(int(Red(word)), c.red, 1);
        const CPipelineLight& record = scene.pipeline.pipelineLights[0];
        // The degenerate cases, such as range 0, a range equal to the inner radius or equal cone
        // cosines, would divide by zero while the record is built. A colour can still come out
        // right by clamping, so the stored fields are checked as well.
        for (float field : {record.a0, record.a1, record.a2, record.falloff, record.inverseRange, record.diffuse.x})
            EXPECT_TRUE(std::isfinite(field));
    }
}

TEST(MeshPipelineLighting, RangeSpotFalloffBetweenTheCones)
{
    // c = 0.8 between the outer 0.6 and the inner 0.9: g = (0.8 - 0.6) / (0.9 - 0.6).
    OneVertex scene;
    CLight light;
    PlaceLight(light, {"", 0x20000010, {0, 6, 8}, Pi, 0, 20, 0.9f, 0.6f, 1, 1, 0});
    scene.pipeline.AddLight(&light);
    // The factors are the cosine to the normal 0.8, the range falloff 0.5, the cone cosine 0.8 and
    // g = 2/3, together about 54 of 255. The light's own falloff of 1 plays no part in g.
    const float expected = 0.8f * (1.0f - 10.0f / 20.0f) * 0.8f * (0.2f / 0.3f) * 255.0f;
    EXPECT_NEAR(int(Red(scene.Light())), int(expected), 1);
}

TEST(MeshPipelineLighting, ASpotConeWiderThanAHalfTurnAddsNoNumberlessTerm)
{
    // The record is filled in by hand and passed straight to the accumulation, so no light set-up
    // takes part.
    CPipelineLight spot;
    spot.flags = CLight::Spot;
    spot.position = C3DVector(0.0f, 6.0f, 8.0f);
    spot.direction = C3DVector(0.0f, -1.0f, 0.0f); // c = -0.6, inside the outer cosine -0.7
    spot.outerCosine = -0.7f;
    // A negative cosine raised to a fractional power is not a number, and adding it would spoil
    // the whole colour. The light must then add nothing, which leaves the starting 10 in place.
    spot.falloff = 2.5f;
    spot.diffuseProduct = CVector4(255.0f, 255.0f, 255.0f, 255.0f);
    CVector4 colour(10.0f, 10.0f, 10.0f, 10.0f);
    CMeshPipeline::AccumulateDiffuse(colour, spot, C3DVector(), C3DVector(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(colour, CVector4(10.0f, 10.0f, 10.0f, 10.0f));
    spot.falloff = 2.0f; // an even power of a negative cosine is a number
    CMeshPipeline::AccumulateDiffuse(colour, spot, C3DVector(), C3DVector(0.0f, 0.0f, 1.0f));
    // With exponent 2 the term is 0.8 x (-0.6)^2 x 255 = 73.4, added to the 10 already there.
    EXPECT_NEAR(colour.x, 10.0f + 0.8f * 0.36f * 255.0f, 0.5f);
}

TEST(MeshPipelineLighting, FoldedConstantAttenuationMatchesTheCameraSpaceCase)
{
    // Constant attenuation can be applied once, when the record is built, instead of per vertex.
    // For a static mesh the record then holds 255 / 2 = 127.5 with the 0x1000 bit and a0 cleared;
    // for a deformed mesh the bit and a0 = 2 stay and the division comes later. Both ways must
    // light the vertex alike.
    for (const bool deformed : {false, true}) {
        SCOPED_TRACE(deformed ? "camera space" : "object space");
        OneVertex scene;
        CLight light;
        PlaceLight(light, {"", 0x1008, {0, 0, 10}, 0, 2, 0, 0, 1, 1, 1, 0});
        scene.pipeline.AddLight(&light);
        const std::uint32_t key = DrawKeyLighting | (deformed ? DrawKeyDeformed : 0u);
        EXPECT_NEAR(int(Red(scene.Light(key))), 127, 1);
        const CPipelineLight& record = scene.pipeline.pipelineLights[0];
        EXPECT_EQ(record.flags, deformed ? 0x1008u : 0x8u);
        EXPECT_FLOAT_EQ(record.diffuse.x, deformed ? 255.0f : 127.5f);
        EXPECT_FLOAT_EQ(record.a0, deformed ? 2.0f : 0.0f);
    }
}

TEST(MeshPipelineLighting, BaseColourFromEmissiveAmbientAndPresetWords)
{
    OneVertex scene;
    CLight ambient;
    ambient.flags = CLight::Ambient;
    ambient.ambient = {0.2f, 0.4f, 0.0f, 0.0f};
    scene.pipeline.AddLight(&ambient);
    scene.material.ambient = CVector4(1.0f, 0.5f, 1.0f, 0.0f);
    scene.material.emissive = CVector4(0.1f, 0.0f, 0.0f, 1.0f);
    // 0.1 x 255 + 0.2 x 255, 0.5 x 0.4 x 255, 0, alpha 255 + 0 x 1.
    EXPECT_EQ(scene.Light(), 0xff4c3300u);

    // A preset word replaces the emissive colour and is added to the ambient product.
    const std::uint32_t preset = 0x10203040;
    scene.pipeline.effectiveDiffuse = &preset;
    // Red is 32 + 51 = 83 (0x53) and green 48 + 51 = 99 (0x63), while blue keeps 0x40. The
    // emissive red of 25.5 no longer appears, and alpha comes out one above the preset's 0x10.
    EXPECT_EQ(scene.Light(), 0x11536340u);
}

TEST(MeshPipelineLighting, WithoutLightsTheEmissiveColourOrThePresetArray)
{
    OneVertex scene;
    scene.mesh.batchCount = 2;
    scene.mesh.renderVertexCount = 3;
    // The batches split the render vertices in order: the first two belong to the material, the
    // third to the batch without one.
    scene.mesh.batchRenderVertexCounts = {2, 1};
    scene.material.emissive = CVector4(1.0f, 0.5f, 2.0f, 1.0f);
    scene.pipeline.batchMaterials = {&scene.material, nullptr};
    scene.pipeline.diffuseColours[2] = 0x12345678;
    scene.pipeline.SetupLights(scene.camera, scene.node, scene.mesh, DrawKeyLighting);
    const std::uint32_t* out = scene.pipeline.LightVertices(scene.camera, scene.node, scene.mesh, DrawKeyLighting);
    EXPECT_EQ(out, scene.pipeline.diffuseColours.data());
    // Green 0.5 x 255 is cut to 127 (0x7f), and the emissive blue of 2 is clamped to 255.
    EXPECT_EQ(out[0], 0xffff7fffu);
    EXPECT_EQ(out[1], 0xffff7fffu);
    EXPECT_EQ(out[2], 0x12345678u); // the batch without a material keeps its word

    const std::uint32_t preset[3] = {1, 2, 3};
    scene.pipeline.effectiveDiffuse = preset;
    // With no lights there is nothing to add to the preset words, so the caller's own array is
    // handed back without a copy. It must therefore outlive the use of the returned pointer.
    EXPECT_EQ(scene.pipeline.LightVertices(scene.camera, scene.node, scene.mesh, DrawKeyLighting), preset);
}

TEST(MeshPipelineLighting, NullMaterialAndUnusedVerticesKeepTheirWords)
{
    OneVertex scene;
    CLight light;
    PlaceLight(light, {"", 0x8, {0, 0, 10}, 0, 1, 0, 0, 1, 1, 1, 0});
    scene.pipeline.AddLight(&light);
    // A marker word that shows whether the lighting wrote to the vertex.
    scene.pipeline.diffuseColours[0] = 0xdeadbeef;
    scene.pipeline.batchMaterials = {nullptr};
    EXPECT_EQ(scene.Light(), 0xdeadbeefu);
    scene.pipeline.batchMaterials.clear(); // fewer materials than batches
    EXPECT_EQ(scene.Light(), 0xdeadbeefu);
    scene.pipeline.batchMaterials = {&scene.material};
    scene.pipeline.clipCodes[0] = ClipCode::Left; // outside the 0xb0 bits
    EXPECT_EQ(scene.Light(), 0xdeadbeefu);
    // Near lies within the 0xb0 bits, so the vertex is lit although Used is not set.
    scene.pipeline.clipCodes[0] = ClipCode::Near;
    EXPECT_NE(scene.Light(), 0xdeadbeefu);
}

TEST(MeshPipelineLighting, DiffuseModeOne)
{
    OneVertex scene;
    // The returned bits tell the draw key whether diffuse words are present: none by default, the
    // diffuse bit once the mode is preset.
    EXPECT_EQ(scene.pipeline.ApplyDiffuseMode(scene.camera, scene.node, scene.mesh, 0), 0u);
    scene.pipeline.diffuseMode = DiffusePreset;
    EXPECT_EQ(scene.pipeline.ApplyDiffuseMode(scene.camera, scene.node, scene.mesh, 0), std::uint32_t(DrawKeyDiffuse));
}

//-- Light set-up

TEST(MeshPipelineLighting, SetupLightsBringsEachKindIntoObjectSpace)
{
    OneVertex scene;
    // The centre is moved off the origin so that a direction measured from the origin instead of
    // the box centre would show up in the 0x4 light.
    scene.mesh.box.centre = C3DVector(0.0f, 0.0f, 1.0f);
    // The node stands at (10, 0, 0), turned a quarter about z, twice the size.
    scene.node.SetPosition(CTransform::Root, C3DVector(10.0f, 0.0f, 0.0f));
    scene.node.SetRotation(CTransform::Root, CQuaternion(C3DVector(0.0f, 0.0f, 1.0f), Pi / 2));
    scene.node.SetScale(CTransform::Root, 2.0f);
    // The light stands at (10, 4, 0), so it is (0, 4, 0) from the node; undoing the node's turn
    // gives the offset in object axes, and halving it below undoes the scale of 2.
    const C3DVector offset = InverseRotateVector(scene.node.GetRotation(CTransform::Root), C3DVector(0, 4, 0));

    CLight point, spot, towards, disabled;
    PlaceLight(point, {"", 0x8, {10, 4, 0}, 0, 1, 0, 0, 1, 1, 1, 0});
    PlaceLight(spot, {"", 0x20000010, {10, 4, 0}, Pi / 2, 2, 6, 0.9f, 0.5f, 1, 1, 0});
    PlaceLight(towards, {"", 0x4, {10, 4, 0}, 0, 1, 0, 0, 1, 1, 1, 0});
    PlaceLight(disabled, {"", 0x10000008, {10, 4, 0}, 0, 1, 0, 0, 1, 1, 1, 0});
    for (CLight* light : {&point, &disabled, &spot, &towards})
        scene.pipeline.AddLight(light);
    scene.pipeline.SetupLights(scene.camera, scene.node, scene.mesh, DrawKeyLighting);

    // The disabled light was added second and gets no record. The others close the gap, so records
    // 0, 1 and 2 are the point, the spot and the 0x4 light, and the indices below depend on that.
    ASSERT_EQ(scene.pipeline.pipelineLightCount, 3u);
    const CPipelineLight& p = scene.pipeline.pipelineLights[0];
    EXPECT_NEAR(p.position.x, offset.x / 2, 1e-5f);
    EXPECT_NEAR(p.position.y, offset.y / 2, 1e-5f);
    EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
    EXPECT_EQ(p.diffuse, CVector4(255.0f, 255.0f, 255.0f, 255.0f));

    const CPipelineLight& s = scene.pipeline.pipelineLights[1];
    // The light's turn takes its forward axis into the world, and the inverse of the node's turn
    // takes it into object space. Scale and position do not enter, since this is a direction.
    const C3DVector forward =
        InverseRotateVector(scene.node.GetRotation(CTransform::Root),
                            RotateVector(spot.transform.GetRotation(CTransform::Root), C3DVector(0.0f, 0.0f, -1.0f)));
    EXPECT_NEAR(s.direction.x, forward.x, 1e-5f);
    EXPECT_NEAR(s.direction.y, forward.y, 1e-5f);
    EXPECT_NEAR(s.direction.z, forward.z, 1e-5f);
    EXPECT_FLOAT_EQ(s.a0, 2.0f);
    EXPECT_FLOAT_EQ(s.a1, 6.0f);
    EXPECT_FLOAT_EQ(s.a2, 0.9f);
    // For a range-limited spot the record's falloff holds the reciprocal of the cone's width, 1 /
    // (0.9 - 0.5) = 2.5, in place of the light's own falloff of 1. The range of 6 is kept as it
    // was given, unaffected by the node's scale.
    EXPECT_NEAR(s.falloff, 1.0f / 0.4f, 1e-4f);
    EXPECT_NEAR(s.inverseRange, 1.0f / 6.0f, 1e-6f);
    EXPECT_FLOAT_EQ(s.outerCosine, 0.5f);

    const CPipelineLight& t = scene.pipeline.pipelineLights[2];
    C3DVector expected;
    // The direction runs from the box centre to the light. The same fast root is used here as in
    // the pipeline, which is why an exact comparison holds.
    NormalizeFast(t.position - scene.mesh.box.centre, expected);
    EXPECT_EQ(t.direction, expected);

    CLight ranged;
    PlaceLight(ranged, {"", 0x20000008, {10, 4, 0}, 0, 2, 6, 0, 1, 1, 1, 0});
    // The earlier lights have to go first, or the new one would not land in record 0.
    scene.pipeline.ClearLights();
    scene.pipeline.AddLight(&ranged);
    scene.pipeline.SetupLights(scene.camera, scene.node, scene.mesh, DrawKeyLighting);
    ASSERT_EQ(scene.pipeline.pipelineLightCount, 1u);
    // For a range-limited point a2 holds the reciprocal of the ramp's width, 1 / (6 - 2) = 0.25.
    EXPECT_FLOAT_EQ(scene.pipeline.pipelineLights[0].a2, 0.25f);
}

TEST(MeshPipelineLighting, SetupLightsInCameraSpaceKeepsDisabledLights)
{
    OneVertex scene;
    scene.camera.GetTransform().SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, -5.0f));
    scene.node.SetPosition(CTransform::Root, C3DVector(0.0f, 1.0f, 0.0f));
    CLight disabled, directional, towards;
    PlaceLight(disabled, {"", 0x10000008, {0, 0, 5}, 0, 1, 0, 0, 1, 1, 1, 0});
    PlaceLight(directional, {"", 0x2, {7, 7, 7}, Pi, 1, 0, 0, 1, 1, 1, 0});
    PlaceLight(towards, {"", 0x4, {0, 4, -5}, 0, 1, 0, 0, 1, 1, 1, 0});
    for (CLight* light : {&disabled, &directional, &towards})
        scene.pipeline.AddLight(light);
    scene.pipeline.SetupLights(scene.camera, scene.node, scene.mesh, DrawKeyLighting | DrawKeyDeformed);
    // Unlike the object-space set-up, this one keeps the disabled light, so the records match the
    // order in which the lights were added.
    ASSERT_EQ(scene.pipeline.pipelineLightCount, 3u);
    // The light at z = 5 seen from a camera at z = -5 that is not turned lies 10 ahead.
    EXPECT_NEAR(scene.pipeline.pipelineLights[0].position.z, 10.0f, 1e-5f);
    // A directional light gets no position, only its forward axis.
    EXPECT_EQ(scene.pipeline.pipelineLights[1].position, C3DVector());
    EXPECT_NEAR(scene.pipeline.pipelineLights[1].direction.z, 1.0f, 1e-5f);
    // No position for 0x4 either: its direction runs from the node towards the camera origin.
    C3DVector expected;
    // The camera at (0, 0, -5) minus the node at (0, 1, 0). The light's own position does not
    // enter; measured from the node it would give (0, 3, -5), with y of the opposite sign.
    NormalizeFast(C3DVector(0.0f, -1.0f, -5.0f), expected);
    EXPECT_EQ(scene.pipeline.pipelineLights[2].position, C3DVector());
    EXPECT_NEAR(scene.pipeline.pipelineLights[2].direction.y, expected.y, 1e-5f);
    EXPECT_NEAR(scene.pipeline.pipelineLights[2].direction.z, expected.z, 1e-5f);
}

TEST(MeshPipelineLighting, SetupLightsStopsAtTheRecordsHeld)
{
    OneVertex scene;
    CLight a, b;
    scene.pipeline.AddLight(&a);
    scene.pipeline.Reserve(16, 16, 16, 0);
    scene.pipeline.AddLight(&b); // the list of two no longer equals the capacity 0: no growth
    scene.pipeline.Reserve(16, 16, 16, 1);
    scene.pipeline.SetupLights(scene.camera, scene.node, scene.mesh, DrawKeyLighting);
    // Two lights are listed but there is room for one record, so the set-up has to stop there
    // instead of writing past the end.
    EXPECT_EQ(scene.pipeline.pipelineLightCount, 1u);
}

//-- Vertex normals of a deformed mesh

TEST(MeshPipelineLighting, VertexNormalsSumTheFacesThatUseTheirCorners)
{
    OneVertex scene;
    CMesh& mesh = scene.mesh;
    mesh.vertexCount = 3;
    mesh.normalCount = 3;
    mesh.faceCount = 2;
    // Both faces use the same three corners, so what a corner receives depends on the face codes
    // and its own clip code alone.
    mesh.faceIndices = {0, 1, 2, 0, 1, 2};
    mesh.cornerNormals = {0, 1, 2, 0, 1, 2};
    CMeshPipeline& pipeline = scene.pipeline;
    // The lengths 4 and 3 differ on purpose. The face normals are brought to unit length before
    // they are summed, giving (1, 0, 1) and then 0.707 for x and z; summed as they stand they
    // would give 0.6 and 0.8.
    pipeline.faceNormals[0] = CVector4(0.0f, 0.0f, 4.0f, 0.0f);
    pipeline.faceNormals[1] = CVector4(3.0f, 0.0f, 0.0f, 0.0f);
    pipeline.faceCodes[1] = FaceCode::Culled;
    pipeline.clipCodes[0] = ClipCode::Used;
    pipeline.clipCodes[1] = 0;
    pipeline.clipCodes[2] = 0;
    // A stale normal from an earlier mesh. Corner 2 receives nothing in the first pass, so it must
    // come back zeroed and marked unused.
    pipeline.vertexNormals[2] = CPipelineNormal{9.0f, 9.0f, 9.0f, 1};
    pipeline.faceCodes[0] = FaceCode::Culled;
    pipeline.ComputeVertexNormals(mesh);
    // Both culled: only corner 0, used by a visible face elsewhere, takes their normals.
    EXPECT_NEAR(pipeline.vertexNormals[0].x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(pipeline.vertexNormals[0].z, std::sqrt(0.5f), 1e-4f);
    EXPECT_EQ(pipeline.vertexNormals[0].used, 1u);
    EXPECT_EQ(pipeline.vertexNormals[2].used, 0u);
    EXPECT_EQ(pipeline.vertexNormals[2].x, 0.0f);

    // A visible face adds its normal to its corners whatever their clip codes, so corner 1 now
    // takes +z from face 0 and nothing from face 1, which is still culled.
    pipeline.faceCodes[0] = 0;
    pipeline.ComputeVertexNormals(mesh);
    EXPECT_NEAR(pipeline.vertexNormals[1].z, 1.0f, 1e-3f);
    EXPECT_EQ(pipeline.vertexNormals[1].used, 1u);
}

TEST(MeshPipelineLighting, ANormalNumberBeyondTheNormalsLightsADeformedVertexAsTheZeroNormal)
{
    // 5 lies within the pipeline's capacity but beyond the mesh's one normal, where a stale
    // normal facing the light is left; 60000 lies beyond the capacity.
    const struct {
        // Normal 0 is computed from the one face and points at the light. The other two numbers
        // must act as a zero normal, whose cosine with any direction is 0, so the vertex stays
        // black.
        std::uint16_t normal;
        int red;
    } cases[] = {{0, 255}, {5, 0}, {60000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normal);
        OneVertex scene;
        CLight light;
        PlaceLight(light, {"", 0x8, {0, 0, 10}, 0, 1, 0, 0, 1, 1, 1, 0});
        scene.pipeline.AddLight(&light);
        scene.pipeline.vertexNormals[5] = CPipelineNormal{0.0f, 0.0f, 1.0f, 1};
        scene.mesh.renderVertexNormals[0] = c.normal;
        EXPECT_NEAR(int(Red(scene.Light(DrawKeyLighting | DrawKeyDeformed))), c.red, 1);
    }
}

//-- Specular highlights

namespace {

struct SpecularCase {
    const char* what;
    std::uint32_t flags;
    C3DVector light, eye;
    float power = 1.0f;
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    std::uint32_t red = 0;
};

} // namespace

TEST(MeshPipelineLighting, SpecularHighlightAtOneVertex)
{
    // The highlight is the cosine between the normal and the half-way vector, raised to the power.
    // With the light at (0, 6, 8) and the eye at (0, 0, 10) the half-way vector (0, 0.6, 1.8) has
    // cosine 0.949, whose square 0.9 gives 229. The cosine to the light does not scale the result,
    // but when it is not positive there is no highlight. Attenuation constants that are all 0
    // leave the light at full strength.
    const SpecularCase cases[] = {
        {"head-on", 0x108, {0, 0, 10}, {0, 0, 10}, 1, 1, 0, 0, 255},
        {"mirror direction", 0x108, {0, 6, 8}, {0, -6, 8}, 1, 1, 0, 0, 255},
        {"half-way vector off the normal, power 2", 0x108, {0, 6, 8}, {0, 0, 10}, 2, 1, 0, 0, 229},
        {"normal facing away from the light", 0x108, {0, 0, -10}, {0, 0, 10}, 1, 1, 0, 0, 0},
        {"half-way vector below the surface", 0x108, {0, 10, 0.1f}, {0, -10, -5}, 1, 1, 0, 0, 0},
        {"attenuation constants all 0", 0x1108, {0, 0, 10}, {0, 0, 10}, 1, 0, 0, 0, 255},
        {"constant and linear attenuation", 0x3108, {0, 0, 10}, {0, 0, 10}, 1, 1, 0.1f, 0, 127},
        {"no specular bit", 0x8, {0, 0, 10}, {0, 0, 10}, 1, 1, 0, 0, 0},
    };
    for (const SpecularCase& c : cases) {
        SCOPED_TRACE(c.what);
        OneVertex scene;
        CLight light;
        light.flags = c.flags;
        light.transform.SetPosition(CTransform::Root, c.light);
        light.specular = {1.0f, 1.0f, 1.0f, 1.0f};
        light.a0 = c.a0;
        light.a1 = c.a1;
        light.a2 = c.a2;
        // Different channels show that the material's colour is applied per channel: green must
        // come to half of red, and blue to 0.
        scene.material.specular = CVector4(1.0f, 0.5f, 0.0f, 1.0f);
        scene.material.power = c.power;
        scene.pipeline.AddLight(&light);
        scene.pipeline.eyePosition = c.eye;
        const std::uint32_t key = DrawKeyLighting | DrawKeySpecularLighting;
        scene.pipeline.SetupLights(scene.camera, scene.node, scene.mesh, key);
        const std::uint32_t word = scene.pipeline.LightSpecular(scene.camera, scene.node, scene.mesh, key)[0];
        EXPECT_NEAR(int(Red(word)), int(c.red), 1);
        EXPECT_NEAR(int((word >> 8) & 255), int(c.red / 2), 1);
        EXPECT_EQ(word & 255, 0u);
        EXPECT_NEAR(int(word >> 24), std::min(255, int(c.red) + 1), 1); // 1 + the term's alpha
    }
}

TEST(MeshPipelineLighting, SpecularOfADeformedMeshFromTheCameraOrigin)
{
    OneVertex scene;
    // In camera space the eye is the origin, so the vertex at z = 10 has its normal, the light and
    // the eye in the same direction and the highlight is full. If eyePosition were used, the eye
    // at z = 50 would lie behind the surface, opposite the light, and no highlight could form.
    scene.pipeline.positions[0] = CVector4(0.0f, 0.0f, 10.0f, 0.0f);
    scene.pipeline.faceNormals[0] = CVector4(0.0f, 0.0f, -1.0f, 0.0f);
    scene.pipeline.eyePosition = C3DVector(0.0f, 0.0f, 50.0f); // read only for static meshes
    CLight light;
    light.flags = 0x108;
    light.specular = {1.0f, 1.0f, 1.0f, 1.0f};
    scene.material.specular = CVector4(1.0f, 1.0f, 1.0f, 1.0f);
    scene.material.power = 4.0f;
    scene.pipeline.AddLight(&light);
    const std::uint32_t key = DrawKeyLighting | DrawKeySpecularLighting | DrawKeyDeformed;
    scene.pipeline.SetupLights(scene.camera, scene.node, scene.mesh, key);
    EXPECT_NEAR(int(Red(scene.pipeline.LightSpecular(scene.camera, scene.node, scene.mesh, key)[0])), 255, 1);
}

TEST(MeshPipelineLighting, SpecularProductsWithoutHighlightsAndTheRangeSpotFalloff)
{
    OneVertex scene;
    CLight light;
    light.flags = 0x20000110; // a range-limited spot with a specular term
    light.transform.SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, 10.0f));
    light.transform.SetRotation(CTransform::Root, CQuaternion(C3DVector(1.0f, 0.0f, 0.0f), Pi));
    light.diffuse = light.specular = {1.0f, 1.0f, 1.0f, 1.0f};
    light.a0 = 0.0f;
    light.a1 = 20.0f;
    light.a2 = 0.9f;
    light.coneCosine = 0.5f;
    scene.material.specular = CVector4(0.5f, 0.5f, 0.5f, 1.0f);
    scene.material.power = 8.0f;
    scene.pipeline.AddLight(&light);
    scene.pipeline.specularColours[0] = 0x12345678;
    scene.pipeline.SetupLights(scene.camera, scene.node, scene.mesh, DrawKeyLighting);
    // Without the specular key no colour words are written, yet the call still fills in the
    // product of light and material colour and the power in the records, as the checks below show.
    scene.pipeline.LightSpecular(scene.camera, scene.node, scene.mesh, DrawKeyLighting);
    EXPECT_EQ(scene.pipeline.specularColours[0], 0x12345678u); // no highlights asked for
    const CPipelineLight& record = scene.pipeline.pipelineLights[0];
    EXPECT_EQ(record.specularProduct, CVector4(127.5f, 127.5f, 127.5f, 255.0f));
    EXPECT_FLOAT_EQ(record.power, 8.0f);
    // The diffuse falloff still reads 1 / range: (1 - 10 / 20) of the Lambert term.
    const std::uint32_t word = scene.pipeline.LightVertices(scene.camera, scene.node, scene.mesh, DrawKeyLighting)[0];
    EXPECT_NEAR(int(Red(word)), 127, 1);
}

//-- Fog

TEST(MeshPipelineLighting, DepthFogInTheSpecularAlpha)
{
    struct Case {
        const char* what;
        std::uint8_t code;
        float rhw;
        float scale;
        std::uint32_t word;
    };
    // The fog limits are given in rhw, the reciprocal of w, which shrinks with distance; that is
    // why the start, 0.5, is larger than the end, 0.1. Spread over 0.4, the scale takes alpha from
    // 255 down to 0.
    const float scale = 255.0f / 0.4f;
    // Alpha is 255 minus (start - rhw) x scale, clamped to a byte. Half-way that is 255 - 0.2 x
    // 637.5 = 127.5, packed as 0x80. The steep ramp shows that it is measured from the start: 255
    // - 0.2 x 10000 clamps to 0, while measuring from the end would clamp to 255. For vertices
    // outside the near or far plane the clip code decides and rhw is ignored, with near taking
    // precedence.
    const Case cases[] = {
        {"exactly at fog start", ClipCode::Used, 0.5f, scale, 0xff000000},
        {"nearer than fog start", ClipCode::Used, 0.9f, scale, 0xff000000},
        {"half-way", ClipCode::Used, 0.3f, scale, 0x80000000},
        {"exactly at fog end", ClipCode::Used, 0.1f, scale, 0x00000000},
        {"just below fog end", ClipCode::Used, std::nextafter(0.1f, 0.0f), scale, 0},
        {"nearer than near", ClipCode::Near, 0.0f, scale, 0xff000000},
        {"nearer than near and beyond far", ClipCode::Near | ClipCode::Far, 0.0f, scale, 0xff000000},
        {"beyond far", ClipCode::Far, 0.9f, scale, 0},
        {"a ramp steeper than the range", ClipCode::Used, 0.3f, 10000.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneVertex scene;
        scene.pipeline.fogMode = FogDepth;
        scene.pipeline.fogStart = 0.5f;
        scene.pipeline.fogEnd = 0.1f;
        scene.pipeline.fogScale = c.scale;
        scene.pipeline.clipCodes[0] = c.code;
        scene.pipeline.screenVertices[0].rhw = c.rhw;
        // A colour without alpha, which shows that the whole word is replaced: the expected words
        // hold fog in the top byte and zeros below.
        scene.pipeline.specularColours[0] = 0x00123456;
        EXPECT_EQ(scene.pipeline.ApplyFogMode(scene.camera, scene.node, scene.mesh, 0), std::uint32_t(DrawKeySpecular));
        EXPECT_EQ(scene.pipeline.specularColours[0], c.word);
        EXPECT_EQ(scene.pipeline.effectiveSpecular, scene.pipeline.specularColours.data());
    }
}

TEST(MeshPipelineLighting, FogOffAndNoFogMode)
{
    OneVertex scene;
    scene.mesh.renderVertexCount = 2;
    // Fills the whole array, beyond the two vertices of the mesh, so that a write past the vertex
    // count can be seen.
    for (std::uint32_t& word : scene.pipeline.specularColours)
        word = 0x00abcdef;
    scene.pipeline.fogMode = FogNone;
    // This mode leaves the words alone, sets no specular bit and offers no specular array to the
    // draw.
    EXPECT_EQ(scene.pipeline.ApplyFogMode(scene.camera, scene.node, scene.mesh, 0), 0u);
    EXPECT_EQ(scene.pipeline.specularColours[0], 0x00abcdefu);
    EXPECT_EQ(scene.pipeline.effectiveSpecular, nullptr);

    scene.pipeline.fogMode = FogOff;
    // This mode does supply specular words, filled with ones, so alpha is 255, the value a vertex
    // at fog start gets. The third word lies beyond the mesh's two render vertices and must keep
    // its marker.
    EXPECT_EQ(scene.pipeline.ApplyFogMode(scene.camera, scene.node, scene.mesh, 0), std::uint32_t(DrawKeySpecular));
    EXPECT_EQ(scene.pipeline.specularColours[0], 0xffffffffu);
    EXPECT_EQ(scene.pipeline.specularColours[1], 0xffffffffu);
    EXPECT_EQ(scene.pipeline.specularColours[2], 0x00abcdefu);
    EXPECT_EQ(scene.pipeline.effectiveSpecular, scene.pipeline.specularColours.data());
}
