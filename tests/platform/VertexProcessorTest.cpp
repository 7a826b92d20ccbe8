// The fixed-function vertex stage, vertex by vertex: expected values come from the Direct3D 9
// formulas written out in each test.

#include "platform/raster/RasterWorkers.h"
#include "platform/raster/VertexProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Raster;

namespace {

// Absolute tolerance for positions, coordinates, fog and distances. Colours have their own in
// ExpectColor, because they are compared on a scale of 0 to 255.
constexpr float Eps = 1e-3f;

// Runs a mesh of one vertex through a new processor without workers, so no state carries over
// between cases. Reading out[0] relies on Process giving one output vertex for each input vertex.
ClipVertex ProcessOne(const DrawState& s, const Vertex& v)
{
    VertexProcessor processor;
    std::vector<ClipVertex> out;
    const Vertex in[1] = {v};
    processor.Process(s, in, out);
    return out[0];
}

// Builds an object-space vertex. The normal defaults to zero, which suits the tests that neither
// light nor generate coordinates from it; lit cases must pass one.
Vertex At(float x, float y, float z, float nx = 0, float ny = 0, float nz = 0)
{
    Vertex v;
    v.x = x, v.y = y, v.z = z;
    v.normal[0] = nx, v.normal[1] = ny, v.normal[2] = nz;
    return v;
}

// Vertices are row vectors multiplied from the left, so the offsets go in the fourth row. The
// other entries are left as a new Matrix has them, which has to be the identity for this to be a
// pure translation.
Matrix Translation(float x, float y, float z)
{
    Matrix m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Only the diagonal is replaced, so this too depends on a new Matrix being the identity: the last
// diagonal entry has to stay 1 to keep w.
Matrix Scale(float x, float y, float z)
{
    Matrix m;
    m.m[0][0] = x, m.m[1][1] = y, m.m[2][2] = z;
    return m;
}

// A lit state: white diffuse and specular material, no ambient, lights added by the test.
DrawState LitState()
{
    DrawState s;
    s.vertex.lighting = true;
    s.vertex.material.diffuse = {1, 1, 1, 1};
    s.vertex.material.specular = {1, 1, 1, 1};
    // With a power of 1 the highlight is N . H itself; tests of the exponent override this.
    s.vertex.material.power = 1;
    s.vertex.stageCount = 0;
    return s;
}

// Compares four consecutive varyings, starting at slot, in the order r, g, b, a. Expected values
// are given from 0 to 1 while the varyings hold 0 to 255, so an expected 0.8 is compared with 204.
// The tolerance of 0.05 is therefore far below one step of an 8-bit colour.
void ExpectColor(const ClipVertex& v, int slot, float r, float g, float b, float a, const char* what)
{
    EXPECT_NEAR(v.varyings[slot + 0], r * 255, 0.05f) << what;
    EXPECT_NEAR(v.varyings[slot + 1], g * 255, 0.05f) << what;
    EXPECT_NEAR(v.varyings[slot + 2], b * 255, 0.05f) << what;
    EXPECT_NEAR(v.varyings[slot + 3], a * 255, 0.05f) << what;
}

} // namespace

TEST(VertexLighting, DirectionalPointAndSpotLights)
{
    // A vertex at the origin facing -z (toward the eye at the origin of an identity view sees
    // it from its own place; only the light's side matters here).
    const float halfTheta = std::cos(0.25f), halfPhi = std::cos(0.5f);
    const float rho = std::cos(0.35f); // between the cones
    // Theta and phi are full cone angles, 0.5 and 1.0 below, so the cosines are taken of their
    // halves. Here (0.9394 - 0.8776) / (0.9689 - 0.8776) = 0.677, and the falloff of 2 squares it
    // to about 0.458.
    const float ratio = (rho - halfPhi) / (halfTheta - halfPhi);
    struct Case {
        const char* name;
        Light light;
        float expected; // diffuse intensity, the same on r, g, b
    };
    Light directional;
    directional.type = LightType::Directional;
    directional.diffuse = {1, 1, 1, 1};
    directional.direction[0] = 0, directional.direction[1] = -0.6f, directional.direction[2] = 0.8f;
    Light point;
    point.type = LightType::Point;
    point.diffuse = {1, 1, 1, 1};
    // The light stands 4 units in front of the vertex at the origin, on the side its normal faces,
    // so N . L is 1 and the expected value shows attenuation alone.
    point.position[2] = -4;
    point.range = 10;
    point.attenuation0 = 1, point.attenuation1 = 0.5f, point.attenuation2 = 0.25f;
    Light outOfRange = point;
    // Just short of the distance of 4: the light must drop out entirely instead of fading.
    outOfRange.range = 3.9f;
    Light spot = point;
    spot.type = LightType::Spot;
    // Only the constant term of 1 remains, so distance no longer dims the light and the expected
    // values are the cone factor alone. The direction stays at the Light default, which must point
    // along +z for the inner-cone case to get full intensity.
    spot.attenuation1 = 0, spot.attenuation2 = 0;
    spot.theta = 0.5f, spot.phi = 1.0f, spot.falloff = 2;
    Light spotInner = spot;
    Light spotBetween = spot;
    // The axis tilted by 0.35 rad off the line from the light to the vertex.
    spotBetween.direction[0] = std::sin(0.35f), spotBetween.direction[1] = 0,
    spotBetween.direction[2] = std::cos(0.35f);
    Light spotOutside = spot;
    // A tilt of 0.6 rad exceeds half of phi, 0.5, so the vertex lies outside the outer cone.
    spotOutside.direction[0] = std::sin(0.6f), spotOutside.direction[1] = 0, spotOutside.direction[2] = std::cos(0.6f);
    const Case cases[] = {
        // N . L with L = -direction = (0, 0.6, -0.8) and N = (0, 0, -1): 0.8.
        {"directional", directional, 0.8f},
        // d = 4: 1 / (1 + 0.5 * 4 + 0.25 * 16) = 1 / 7; N . L = 1.
        {"point", point, 1.0f / 7.0f},
        {"point out of range", outOfRange, 0.0f},
        {"spot inside the inner cone", spotInner, 1.0f},
        {"spot between the cones", spotBetween, std::pow(ratio, 2.0f)},
        {"spot outside the outer cone", spotOutside, 0.0f},
    };
    for (const Case& c : cases) {
        DrawState s = LitState();
        s.vertex.lights[0] = c.light;
        s.vertex.lightCount = 1;
        // The expected alpha is 1 even where no light arrives, because alpha comes from the
        // diffuse material and not from the lights.
        const ClipVertex v = ProcessOne(s, At(0, 0, 0, 0, 0, -1));
        ExpectColor(v, Varying::Diffuse, c.expected, c.expected, c.expected, 1, c.name);
    }
}

TEST(VertexLighting, AmbientEmissiveSpecularSourcesAndClamping)
{
    Light light;
    light.type = LightType::Directional;
    light.diffuse = {0.5f, 0.5f, 0.5f, 1};
    light.specular = {1, 1, 1, 1};
    light.ambient = {0.25f, 0.25f, 0.25f, 1};
    light.direction[2] = 1; // toward +z: L = (0, 0, -1)
    struct Case {
        const char* name;
        bool specularEnable, localViewer, colorVertex;
        ColorSource diffuseSource;
        Color vertexDiffuse;
        Color material; // the material's diffuse (its ambient is half of it)
        float diffuse[4], specular[4];
    };
    // The vertex at (0, 0, 2) with normal (0, 0, -1). Global ambient 0.1, emissive 0.05.
    // Ambient = Ca (Ga + La) = Ca * 0.35; diffuse = Cd * 0.5 * (N . L = 1).
    // Local viewer: to the eye (0, 0, -1), L (0, 0, -1), H = (0, 0, -1), N . H = 1.
    // Non-local: the same (0, 0, -1) viewer vector, so the highlight is 1 too; power 1.
    const Case cases[] = {
        {"material colours",
         false,
         true,
         true,
         ColorSource::Material,
         {0, 1, 0, 1},
         {0.4f, 0.2f, 0.8f, 0.5f},
         {0.2f * 0.35f + 0.2f + 0.05f, 0.1f * 0.35f + 0.1f + 0.05f, 0.4f * 0.35f + 0.4f + 0.05f, 0.5f},
         {0, 0, 0, 0}},
        {"vertex diffuse as the diffuse source",
         false,
         true,
         true,
         ColorSource::Diffuse,
         {0, 1, 0, 0.75f},
         {0.4f, 0.2f, 0.8f, 0.5f},
         {0.2f * 0.35f + 0 + 0.05f, 0.1f * 0.35f + 0.5f + 0.05f, 0.4f * 0.35f + 0 + 0.05f, 0.75f},
         {0, 0, 0, 0}},
        {"colour vertex off ignores the vertex colour",
         false,
         true,
         false,
         ColorSource::Diffuse,
         {0, 1, 0, 1},
         {0.4f, 0.2f, 0.8f, 0.5f},
         {0.2f * 0.35f + 0.2f + 0.05f, 0.1f * 0.35f + 0.1f + 0.05f, 0.4f * 0.35f + 0.4f + 0.05f, 0.5f},
         {0, 0, 0, 0}},
        {"specular, local viewer",
         true,
         true,
         true,
         ColorSource::Material,
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {0.05f, 0.05f, 0.05f, 1},
         {0.3f, 0.3f, 0.3f, 1}},
        {"specular, non-local viewer",
         true,
         false,
         true,
         ColorSource::Material,
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {0.05f, 0.05f, 0.05f, 1},
         {0.3f, 0.3f, 0.3f, 1}},
        {"bright light clamps to 1",
         false,
         true,
         true,
         ColorSource::Material,
         {0, 0, 0, 1},
         {4, 4, 4, 2},
         {1, 1, 1, 1},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DrawState s = LitState();
        s.vertex.lights[0] = light;
        s.vertex.lightCount = 1;
        s.vertex.ambient = {0.1f, 0.1f, 0.1f, 1};
        s.vertex.material.diffuse = c.material;
        // Half the diffuse colour, so that mixing up the two material colours would change the
        // result.
        s.vertex.material.ambient = {c.material.r / 2, c.material.g / 2, c.material.b / 2, 1};
        s.vertex.material.emissive = {0.05f, 0.05f, 0.05f, 1};
        s.vertex.material.specular = {0.3f, 0.3f, 0.3f, 1};
        s.vertex.specularEnable = c.specularEnable;
        s.vertex.localViewer = c.localViewer;
        s.vertex.colorVertex = c.colorVertex;
        s.vertex.diffuseSource = c.diffuseSource;
        // Set in every case, so the case with colorVertex off proves that the switch alone makes
        // the processor ignore a colour that is present.
        s.vertex.hasDiffuse = true;
        Vertex v = At(0, 0, 2, 0, 0, -1);
        v.diffuse = c.vertexDiffuse;
        const ClipVertex out = ProcessOne(s, v);
        ExpectColor(out, Varying::Diffuse, c.diffuse[0], c.diffuse[1], c.diffuse[2], c.diffuse[3], c.name);
        ExpectColor(out, Varying::Specular, c.specular[0], c.specular[1], c.specular[2], c.specular[3], c.name);
    }
}

TEST(VertexLighting, SpecularPowerAndTheHalfwayVector)
{
    // Eye at the origin, vertex at (0, 0, 4), normal (0, 0, -1); directional light arriving
    // along (1, 0, 1)/sqrt 2, so L = (-1, 0, -1)/sqrt 2. Local viewer: V = (0, 0, -1);
    // H = norm(V + L); N . H = cos(22.5 degrees). Power 8.
    const float highlight = std::pow(std::cos(3.14159265f / 8), 8.0f);
    DrawState s = LitState();
    Light light;
    light.type = LightType::Directional;
    light.specular = {1, 1, 1, 1};
    // The length is sqrt 2 on purpose of the formula above: the processor has to normalise it.
    // Left as it is, V + L would be (-1, 0, -2), N . H 0.894 and the highlight about 0.41 instead
    // of 0.53.
    light.direction[0] = 1, light.direction[2] = 1;
    s.vertex.lights[0] = light;
    s.vertex.lightCount = 1;
    s.vertex.specularEnable = true;
    s.vertex.material.power = 8;
    const ClipVertex out = ProcessOne(s, At(0, 0, 4, 0, 0, -1));
    ExpectColor(out, Varying::Specular, highlight, highlight, highlight, 1, "power 8");
    // Facing away from the light: no diffuse, no highlight.
    const ClipVertex away = ProcessOne(s, At(0, 0, 4, 0, 0, 1));
    // N . L is now -1/sqrt 2. The colour must be cut off at black, while the specular alpha stays
    // 1.
    ExpectColor(away, Varying::Specular, 0, 0, 0, 1, "back face");
}

TEST(VertexLighting, NormalsUseTheInverseTransposeAndNormalizeOnRequest)
{
    // World scaled by (2, 1, 1): a normal (1, 1, 0)/sqrt 2 becomes (0.5, 1, 0)/sqrt 2 under the
    // inverse transpose. A directional light with L = (0, 1, 0) gives N . L = 1/sqrt 2
    // unnormalised, and 1/|(0.5, 1, 0)| = 0.894 normalised.
    struct Case {
        bool normalize;
        // The normalised case is the one that tells the matrices apart. Using the world matrix
        // itself would turn the normal into (2, 1, 0)/sqrt 2, whose y is still 1/sqrt 2
        // unnormalised, but 0.447 instead of 0.894 once normalised.
        float expected;
    } cases[] = {{false, 1.0f / std::sqrt(2.0f)}, {true, 1.0f / std::sqrt(1.25f)}};
    for (const Case& c : cases) {
        DrawState s = LitState();
        s.options.world = Scale(2, 1, 1);
        Light light;
        light.type = LightType::Directional;
        light.diffuse = {1, 1, 1, 1};
        light.direction[0] = 0, light.direction[1] = -1, light.direction[2] = 0;
        s.vertex.lights[0] = light;
        s.vertex.lightCount = 1;
        s.vertex.normalizeNormals = c.normalize;
        const float k = 1.0f / std::sqrt(2.0f);
        const ClipVertex out = ProcessOne(s, At(0, 0, 0, k, k, 0));
        ExpectColor(out, Varying::Diffuse, c.expected, c.expected, c.expected, 1, c.normalize ? "on" : "off");
    }
}

TEST(VertexBlending, WeightsAndPackedIndices)
{
    // Matrix k moves x by k, so a vertex at the origin ends at the weighted mean of the matrix
    // numbers, and out.x shows directly which matrices were blended and how much. The highest
    // index used below is 255, so the palette needs at least 256 entries.
    std::vector<Matrix> worlds(VertexState::WorldMatrices);
    for (int k = 0; k < VertexState::WorldMatrices; ++k)
        worlds[k] = Translation(static_cast<float>(k), 0, 0);
    struct Case {
        const char* name;
        unsigned weights;
        bool indexed;
        float w[3];
        std::uint8_t indices[4];
        float expectedX;
    };
    // N weights blend N + 1 matrices: the last one gets 1 minus the sum of the others. With 0.1,
    // 0.2 and 0.3 stored, the fourth matrix gets 0.4, and the sum is 0.2 + 0.6 + 1.2 = 2.
    const Case cases[] = {
        // Matrices 0 and 1: 0.25 * 0 + 0.75 * 1.
        {"one weight", 1, false, {0.25f, 0, 0}, {0, 1, 2, 3}, 0.75f},
        // Matrices 0, 1, 2: 0.5 * 0 + 0.25 * 1 + 0.25 * 2.
        {"two weights", 2, false, {0.5f, 0.25f, 0}, {0, 1, 2, 3}, 0.75f},
        // 0.1 * 0 + 0.2 * 1 + 0.3 * 2 + 0.4 * 3.
        {"three weights", 3, false, {0.1f, 0.2f, 0.3f}, {0, 1, 2, 3}, 2.0f},
        // Matrices 200 and 7: 0.5 * 200 + 0.5 * 7.
        {"indexed", 1, true, {0.5f, 0, 0}, {200, 7, 0, 0}, 103.5f},
        // One matrix by index, no weight: 255.
        {"indexed without weights", 0, true, {0, 0, 0}, {255, 0, 0, 0}, 255.0f},
    };
    for (const Case& c : cases) {
        DrawState s;
        s.vertex.blendWeights = c.weights;
        s.vertex.indexedBlend = c.indexed;
        // The state holds a pointer into worlds, so the vector must stay alive and must not be
        // resized while draws use it.
        s.vertex.worldMatrices = worlds.data();
        Vertex v = At(0, 0, 0);
        std::copy(c.w, c.w + 3, v.weights);
        std::copy(c.indices, c.indices + 4, v.matrixIndices);
        const ClipVertex out = ProcessOne(s, v);
        EXPECT_NEAR(out.x, c.expectedX, Eps) << c.name;
        // Translations keep w at 1 only if the weights add up to 1, so this also checks the
        // implied last weight.
        EXPECT_NEAR(out.w, 1.0f, Eps) << c.name;
    }
}

TEST(VertexTexCoords, GenerationTransformsAndProjection)
{
    // View: translate by (0, 0, 5), so the eye-space position of (1, 2, 3) is (1, 2, 8).
    Matrix swapST; // s' = t, t' = s, r and q kept
    swapST.m[0][0] = 0, swapST.m[0][1] = 1, swapST.m[1][0] = 1, swapST.m[1][1] = 0;
    Matrix translate2D; // 2D sets read (u, v, 1, 0): the third row translates them
    translate2D.m[2][0] = 0.5f, translate2D.m[2][1] = 0.25f;
    Matrix projectZ; // q' = z: a projection that divides by the eye depth
    projectZ.m[2][3] = 1, projectZ.m[3][3] = 0;
    const float k = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* name;
        TexGen generate;
        unsigned count;
        bool projected;
        Matrix transform;
        float expected[4];
    };
    // Count 0 leaves the transform out. Count 2 keeps two results and resets the rest to r 0, q 1,
    // although the third input is 1: u = 0.1 + 0.5 = 0.6 and v = 0.2 + 0.25 = 0.45. Projection
    // with count 3 moves the third result, the depth 8, into q and leaves r 0.
    const Case cases[] = {
        {"a two-float set passes through: r 0, q 1", TexGen::None, 0, false, Matrix{}, {0.1f, 0.2f, 0, 1}},
        {"2D translation by the third row", TexGen::None, 2, false, translate2D, {0.6f, 0.45f, 0, 1}},
        {"swap by the transform", TexGen::None, 2, false, swapST, {0.2f, 0.1f, 0, 1}},
        {"camera-space position", TexGen::CameraSpacePosition, 0, false, Matrix{}, {1, 2, 8, 1}},
        {"camera-space normal", TexGen::CameraSpaceNormal, 0, false, Matrix{}, {0, k, -k, 1}},
        // I = norm(1, 2, 8); R = I - 2 (N . I) N.
        {"camera-space reflection", TexGen::CameraSpaceReflection, 0, false, Matrix{}, {0, 0, 0, 1}},
        {"count 4 projected: q from the transform", TexGen::CameraSpacePosition, 4, true, projectZ, {1, 2, 8, 8}},
        {"count 3 projected: q is the third, r no more", TexGen::CameraSpacePosition, 3, true, Matrix{}, {1, 2, 0, 8}},
    };
    for (const Case& c : cases) {
        DrawState s;
        s.options.view = Translation(0, 0, 5);
        // Stage 1 is the one under test, reading set 1, so the result must land in the slots of
        // TexCoord(1) and not in those of the first stage.
        s.vertex.stageCount = 2;
        s.vertex.stages[1].set = 1;
        s.vertex.stages[1].generate = c.generate;
        s.vertex.stages[1].count = c.count;
        s.vertex.stages[1].projected = c.projected;
        s.vertex.stages[1].transform = c.transform;
        Vertex v = At(1, 2, 3, 0, k, -k);
        // The form in which a fetched two-float set arrives: 1 after the last stored value, then
        // 0.
        v.texCoords[1][0] = 0.1f, v.texCoords[1][1] = 0.2f, v.texCoords[1][2] = 1, v.texCoords[1][3] = 0;
        const ClipVertex out = ProcessOne(s, v);
        float expected[4] = {c.expected[0], c.expected[1], c.expected[2], c.expected[3]};
        // The table holds only a placeholder row for reflection; its first three values are worked
        // out here. With this normal the reflection swaps y and z, so (1, 2, 8)/sqrt 69 becomes
        // (1, 8, 2)/sqrt 69, about (0.120, 0.963, 0.241). The fourth value stays 1.
        if (c.generate == TexGen::CameraSpaceReflection) {
            const float len = std::sqrt(1.0f + 4.0f + 64.0f);
            const float i[3] = {1 / len, 2 / len, 8 / len};
            const float n[3] = {0, k, -k};
            const float d = i[0] * n[0] + i[1] * n[1] + i[2] * n[2];
            for (int j = 0; j < 3; ++j)
                expected[j] = i[j] - 2 * d * n[j];
        }
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(out.varyings[Varying::TexCoord(1) + j], expected[j], Eps) << c.name << " component " << j;
    }
}

TEST(VertexTexCoords, ActiveVaryingsFollowTheStagesAndFog)
{
    // The result is a length, one past the last slot in use, and not a tally of enabled features.
    // Each stage adds four slots, so three stages end at FirstTexCoord + 12, and that length
    // covers the fog slots as well.
    VertexState s;
    s.stageCount = 0;
    EXPECT_EQ(ActiveVaryings(s), Varying::Specular + 4);
    s.fogEnable = true;
    EXPECT_EQ(ActiveVaryings(s), Varying::FogDepth + 1);
    s.stageCount = 3;
    EXPECT_EQ(ActiveVaryings(s), Varying::FirstTexCoord + 12);
}

TEST(VertexFog, FactorsAndDistances)
{
    // The vertex at eye-space (3, 0, 4): z 4, range 5. The depth slot holds z.
    struct Case {
        const char* name;
        FogMode mode;
        bool range;
        float expectedFactor, expectedDistance;
    };
    // Linear by depth gives 6 / 8 = 0.75, by range 5 / 8 = 0.625. A density of 0.25 at depth 4
    // makes the exponent -1, so the exponential cases expect about 0.368.
    const Case cases[] = {
        {"linear", FogMode::Linear, false, (10.0f - 4) / (10.0f - 2), 4},
        // Range fog changes the vertex factor only; table fog still reads the depth.
        {"linear by range", FogMode::Linear, true, (10.0f - 5) / (10.0f - 2), 4},
        {"exp", FogMode::Exp, false, std::exp(-0.25f * 4), 4},
        {"exp2", FogMode::Exp2, false, std::exp(-(0.25f * 4) * (0.25f * 4)), 4},
        {"no vertex mode: the specular alpha", FogMode::None, false, 0.6f, 4},
    };
    for (const Case& c : cases) {
        DrawState s;
        s.vertex.fogEnable = true;
        s.vertex.vertexFog = c.mode;
        s.vertex.rangeFog = c.range;
        s.vertex.fogStart = 2, s.vertex.fogEnd = 10, s.vertex.fogDensity = 0.25f;
        Vertex v = At(3, 0, 4);
        // Used as the fog factor only when no vertex mode is set; the other cases must ignore this
        // 0.6.
        v.specular = {0, 0, 0, 0.6f};
        const ClipVertex out = ProcessOne(s, v);
        EXPECT_NEAR(out.varyings[Varying::Fog], c.expectedFactor, Eps) << c.name;
        EXPECT_NEAR(out.varyings[Varying::FogDepth], c.expectedDistance, Eps) << c.name;
    }
    // Beyond the end the linear factor is 0, before the start 1.
    DrawState s;
    s.vertex.fogEnable = true;
    s.vertex.vertexFog = FogMode::Linear;
    s.vertex.fogStart = 2, s.vertex.fogEnd = 10;
    // Unclamped, these would be (10 - 20) / 8 = -1.25 and (10 - 1) / 8 = 1.125.
    EXPECT_NEAR(ProcessOne(s, At(0, 0, 20)).varyings[Varying::Fog], 0.0f, Eps);
    EXPECT_NEAR(ProcessOne(s, At(0, 0, 1)).varyings[Varying::Fog], 1.0f, Eps);
}

TEST(VertexClipPlane, DistanceIsTheWorldPlaneThroughAnyView)
{
    // Plane x = 1 in world space (-x + 1 >= 0 kept), viewed through a rotated, moved camera.
    Matrix view;
    view.m[0][0] = 0, view.m[0][2] = 1, view.m[2][0] = -1, view.m[2][2] = 0; // a turn about y
    view.m[3][0] = 3, view.m[3][1] = -2, view.m[3][2] = 7;
    // Two points on the kept side, one on the plane and one beyond it: the distances are 3, 0.5, 0
    // and -3, so the sign is checked as well as the size.
    const float xs[] = {-2.0f, 0.5f, 1.0f, 4.0f};
    for (float x : xs) {
        DrawState s;
        // The world moves y only, and the plane does not depend on y, so the expected distance
        // stays 1 - x. The camera must not change it either.
        s.options.world = Translation(0, 1, 0);
        s.options.view = view;
        s.vertex.clipPlanes = 1;
        s.vertex.planes[0][0] = -1, s.vertex.planes[0][3] = 1;
        const ClipVertex out = ProcessOne(s, At(x, 5, -3));
        EXPECT_NEAR(out.planeDistances[0], 1.0f - x, Eps) << x;
    }
}

TEST(VertexClipPlane, TheClipperCutsAtTheDistanceAndCarriesTheActiveVaryings)
{
    struct Case {
        bool userPlane;
        int varyingCount;
        float expectedX, expectedLast;
    } cases[] = {
        // Cut where 3 + (-1 - 3) t = 0: t = 0.75, x = -0.5 + 1.5 t, the last slot 1 + 3 t.
        {true, Varying::Count, 0.625f, 3.25f},
        {true, Varying::FirstTexCoord, 0.625f, 0.0f}, // slots past the count are not carried
        {false, Varying::Count, 1.0f, 4.0f},          // no user plane: nothing cut
    };
    for (const Case& c : cases) {
        Clipper clipper(16, 16, true, c.varyingCount, c.userPlane);
        ClipVertex a, b;
        // Apart from the user plane both ends must count as inside, since the last case expects
        // the line to come through uncut with b.x still 1.
        a.x = -0.5f, b.x = 1.0f;
        a.z = b.z = 0.5f;
        a.planeDistances[0] = 3, b.planeDistances[0] = -1;
        // The last slot lies beyond FirstTexCoord, so it is carried with the full count and left
        // out with the shorter one.
        a.varyings[Varying::Count - 1] = 1, b.varyings[Varying::Count - 1] = 4;
        // ClipLine changes its arguments: b, the end behind the plane, is replaced by the cut
        // point. At t = 0.75 that is x = -0.5 + 1.125 = 0.625 and a last slot of 1 + 2.25 = 3.25.
        ASSERT_TRUE(clipper.ClipLine(a, b));
        EXPECT_NEAR(b.x, c.expectedX, Eps) << c.userPlane << " " << c.varyingCount;
        EXPECT_NEAR(b.varyings[Varying::Count - 1], c.expectedLast, Eps) << c.userPlane << " " << c.varyingCount;
    }
}

// Large draws share their vertices among threads; every vertex must come out as one thread
// makes it, under lights, fog, generated projected coordinates and indexed blending.
TEST(VertexThreads, SharedVerticesComeOutAsOneThreadMakesThem)
{
    std::vector<Matrix> worlds(VertexState::WorldMatrices);
    for (std::size_t k = 0; k < worlds.size(); ++k)
        worlds[k] = Translation(static_cast<float>(k) * 0.1f, 0, static_cast<float>(k % 5));
    DrawState s = LitState();
    s.options.view = Translation(0, 0, 40);
    // Makes w' the eye depth, as in a perspective projection, so w differs between vertices and is
    // worth comparing.
    s.options.projection.m[2][3] = 1, s.options.projection.m[3][3] = 0;
    // A reference into the state: the settings below take effect in s without being copied back.
    Light& light = s.vertex.lights[0];
    light.type = LightType::Point;
    light.diffuse = light.specular = {1, 0.9f, 0.8f, 1};
    light.position[0] = 20, light.range = 1000, light.attenuation0 = 1, light.attenuation1 = 0.01f;
    s.vertex.lightCount = 1;
    s.vertex.specularEnable = true;
    s.vertex.fogEnable = true;
    s.vertex.vertexFog = FogMode::Linear;
    // Eye depths run from 30 to 54: 40 from the view, up to 10 either way from the mesh and 0 to 4
    // from the blended matrices. The fog factor therefore stays between 0 and 1 and no clamping
    // hides a difference.
    s.vertex.fogStart = 10, s.vertex.fogEnd = 80;
    s.vertex.stageCount = 2;
    s.vertex.stages[1].generate = TexGen::CameraSpacePosition;
    s.vertex.stages[1].count = 4;
    s.vertex.stages[1].projected = true;
    s.vertex.blendWeights = 1;
    s.vertex.indexedBlend = true;
    s.vertex.worldMatrices = worlds.data();
    // Well over the threshold for sharing work, with 7 more so that the size is not a plain
    // multiple of it.
    std::vector<Vertex> mesh(3 * ParallelMinVertices + 7);
    for (std::size_t i = 0; i < mesh.size(); ++i) {
        const float a = static_cast<float>(i) * 0.01f;
        mesh[i] = At(std::cos(a) * 10, std::sin(a * 0.7f) * 10, std::sin(a) * 10, std::cos(a), 0, std::sin(a));
        mesh[i].weights[0] = 0.75f;
        // 7 and 256 share no factor, so the first index passes through all 256 values before
        // repeating; vertex 100 gets 700 % 256 = 188 and, below, 100 % 11 = 1. Neighbouring
        // vertices thus differ, and one written to the wrong place would show.
        mesh[i].matrixIndices[0] = static_cast<std::uint8_t>(i * 7 % 256);
        mesh[i].matrixIndices[1] = static_cast<std::uint8_t>(i % 11);
    }
    for (const bool pretransformed : {false, true}) {
        s.options.pretransformed = pretransformed;
        std::vector<ClipVertex> one, shared;
        // Separate processors, so the pooled run cannot pick up anything the single-threaded run
        // left behind.
        VertexProcessor alone, pooled;
        alone.Process(s, mesh, one);
        Workers workers(4);
        pooled.Process(s, mesh, shared, &workers);
        ASSERT_EQ(shared.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i) {
            const ClipVertex &a = one[i], &b = shared[i];
            // Compared with == and no tolerance: sharing decides only who computes a vertex, not
            // how, so even the last bit must agree. The assertion stops at the first mismatch
            // instead of reporting thousands.
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w && a.pointSize == b.pointSize &&
                        a.varyings == b.varyings)
                << "vertex " << i << ", pre-transformed " << pretransformed;
        }
    }
}
