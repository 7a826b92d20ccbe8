/*
 * Checks which texture coordinate stream GenerateTexCoords leaves for a stage under its generation
 * mode, and which draw key bit it returns for that stage. A test builds a small Faces scene, sets
 * modes, scales, offsets, sources or lights on the pipeline, and only then calls Generate. It then
 * compares the returned bits, the stream pointer in effectiveTexCoords and single corners. A
 * sentinel coordinate filled in beforehand tells corners that were written from corners that were
 * skipped, and some tests also read the face codes and clipAnd that the light projection changes.
 */
#include "geometry/unreached/MeshPipeline.h"

#include "foundation/Camera.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

namespace {

// No coordinate expected in these tests is -7, so a corner that still compares equal to this was
// never written.
const CDbTexCoord Untouched{-7.0f, -7.0f};

// Triangles of the given corners, one corner a vertex and a render vertex; each face's
// plane from its corners; the pipeline's face codes all visible unless culled lists them,
// and every generated coordinate Untouched.
struct Faces {
    CMesh mesh;
    CMeshPipeline pipeline{16, 16, 4};
    CCamera camera;
    CTransform node;

    // Corners come in threes: a remainder would count as vertices but form no face. The indices in
    // culled must be below the number of faces.
    Faces(std::initializer_list<C3DVector> corners, std::initializer_list<std::uint32_t> culled = {})
    {
        mesh.positions.assign(corners.begin(), corners.end());
        mesh.vertexCount = mesh.renderVertexCount = mesh.normalCount = std::uint32_t(corners.size());
        mesh.faceCount = mesh.vertexCount / 3;
        // The box stays the same whatever the corners are. A light at z = 100 with radius 1 is
        // therefore out of its reach, which the rejection test relies on.
        mesh.box = COrientedBox(C3DVector(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 10.0f, 10.0f, 10.0f);
        for (std::uint16_t i = 0; i < mesh.vertexCount; ++i) {
            mesh.faceIndices.push_back(i);
            mesh.cornerRenderVertices.push_back(i);
            mesh.cornerNormals.push_back(i);
            // u is the corner's own number, so a result can be traced back to its source: corner 2
            // has (2, 0.5).
            mesh.texCoords.push_back({float(i), 0.5f});
            mesh.normals.push_back(CVector4(0.0f, 0.0f, 1.0f, 0.0f));
        }
        for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
            const C3DVector& a = mesh.positions[3 * f];
            // The normal is (b - a) x (c - a), so the corners run counter-clockwise seen from its
            // tip. Three corners on one line would leave no direction to normalize.
            const C3DVector n = Normalize(Cross(mesh.positions[3 * f + 1] - a, mesh.positions[3 * f + 2] - a));
            mesh.facePlanes.push_back(CPlane(n, Dot(n, a)));
            pipeline.faceNormals[f] = CVector4(n.x, n.y, n.z, 0.0f);
            pipeline.faceCodes[f] = 0;
        }
        for (std::uint32_t f : culled)
            pipeline.faceCodes[f] = FaceCode::Culled;
        // Vertices of culled faces are marked used as well, so a corner left alone in a culled
        // face is down to the face code and not to its vertex.
        for (std::uint32_t i = 0; i < mesh.vertexCount; ++i)
            pipeline.clipCodes[i] = ClipCode::Used;
        // This points into the pipeline's own codes. Flat returns its Faces as a temporary built
        // directly in the caller's variable, so no copy is left pointing at another object's
        // codes.
        pipeline.effectiveFaceCodes = pipeline.faceCodes.data();
        for (auto& stage : pipeline.texCoords)
            for (CDbTexCoord& t : stage)
                t = Untouched;
    }

    // The result holds one bit for each stage that got a stream. The key matters to the sphere
    // map, which takes its normals from elsewhere when DrawKeyDeformed is set.
    std::uint32_t Generate(std::uint32_t key = 0) { return pipeline.GenerateTexCoords(camera, node, mesh, key); }
    // Reads through stage 0's stream, which is null when the stage got none, so call it only after
    // a Generate that left one.
    const CDbTexCoord& At(std::uint32_t corner) const { return pipeline.effectiveTexCoords[0][corner]; }
};

// Two faces on the plane z = 0 around the origin.
Faces Flat(std::initializer_list<std::uint32_t> culled = {})
{
    // The third corners lie on opposite sides of the x axis, so face 0 has the normal (0, 0, 1)
    // and face 1 has (0, 0, -1).
    return Faces({{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}}, culled);
}

void ExpectCoord(const CDbTexCoord& t, float u, float v, float tolerance = 1e-5f)
{
    EXPECT_NEAR(t.u, u, tolerance);
    EXPECT_NEAR(t.v, v, tolerance);
}

} // namespace

TEST(MeshPipelineTexGen, SourceModeHandsThroughTheOwnersOrTheMeshsCoordinates)
{
    // Only the address of this array is compared, so its zero contents do not matter.
    const CDbTexCoord owner[6] = {};
    struct Case {
        const char* what;
        bool withSource;
        std::uint32_t meshFlags;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {"the owner's source", true, 0, DrawKeyTexStage0},
        {"the owner's source before the mesh's", true, MeshFlag::TexCoords, DrawKeyTexStage0},
        {"the mesh's coordinates", false, MeshFlag::TexCoords, DrawKeyTexStage0},
        {"no coordinates at all", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Faces scene = Flat();
        scene.mesh.flags = c.meshFlags;
        scene.pipeline.texSources[0] = c.withSource ? owner : nullptr;
        EXPECT_EQ(scene.Generate(), c.bits);
        // The order of choice is the owner's source, then the mesh's array if its flag is set,
        // then nothing. Comparing pointers also proves that the coordinates are handed on and not
        // copied.
        const CDbTexCoord* expected = c.withSource ? owner : c.bits != 0 ? scene.mesh.texCoords.data() : nullptr;
        EXPECT_EQ(scene.pipeline.effectiveTexCoords[0], expected);
        EXPECT_EQ(scene.pipeline.effectiveTexCoords[1], nullptr); // stage 1 starts without a stream
    }
}

TEST(MeshPipelineTexGen, ModesWithoutARuleGiveNoStream)
{
    for (const std::uint32_t mode : {3u, 9u, 15u, 17u, 0x10000000u}) {
        SCOPED_TRACE(mode);
        Faces scene = Flat();
        scene.mesh.flags = MeshFlag::TexCoords;
        scene.pipeline.texGenModes[0] = TexGenMode(mode);
        // Stage 1 can use the mesh's coordinates, so its bit alone in the result shows that a
        // stage without a rule does not stop the next one.
        scene.pipeline.texGenModes[1] = TexGenSource;
        EXPECT_EQ(scene.Generate(), std::uint32_t(DrawKeyTexStage1));
        EXPECT_EQ(scene.pipeline.effectiveTexCoords[0], nullptr);
    }
}

TEST(MeshPipelineTexGen, ScaleAndOffsetOfTheVisibleFacesCorners)
{
    Faces scene = Flat({1});
    scene.mesh.flags = MeshFlag::TexCoords;
    scene.pipeline.texGenModes[0] = TexGenScaleOffset;
    scene.pipeline.texOffsets[0] = {0.25f, 1.0f};
    scene.pipeline.texScales[0] = {2.0f, -1.0f};
    EXPECT_EQ(scene.Generate(), std::uint32_t(DrawKeyTexStage0));
    EXPECT_EQ(scene.pipeline.effectiveTexCoords[0], scene.pipeline.texCoords[0].data());
    // Each coordinate is offset + scale * source. Corner 2 has the source (2, 0.5), giving u =
    // 0.25 + 2 * 2 = 4.25 and v = 1 - 1 * 0.5 = 0.5.
    ExpectCoord(scene.At(2), 0.25f + 2.0f * 2.0f, 0.5f);
    EXPECT_EQ(scene.At(3), Untouched); // the culled face keeps its coordinates

    // Without a source stream the stage has nothing to scale.
    Faces bare = Flat();
    bare.pipeline.texGenModes[0] = TexGenScaleOffset;
    EXPECT_EQ(bare.Generate(), 0u);
    EXPECT_EQ(bare.pipeline.effectiveTexCoords[0], nullptr);
}

TEST(MeshPipelineTexGen, PlanarMappingWithItsTangentFallback)
{
    // The normal (0, 0, 1) has no tangent across z: t = (-1, 0, 0), b = (0, -1, 0).
    Faces scene({{250, 0, 0}, {251, 0, 0}, {250, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    scene.pipeline.texGenModes[0] = TexGenPlanar;
    EXPECT_EQ(scene.Generate(), std::uint32_t(DrawKeyTexStage0));
    // A coordinate is the position's dot product with t or b, divided by 250. Corner 0 at x = 250
    // gives u = -250 / 250 = -1, and one unit along y gives v = -1 / 250 = -0.004.
    ExpectCoord(scene.At(0), -1.0f, 0.0f);
    ExpectCoord(scene.At(2), -1.0f, -0.004f);
    // The normal (1, 0, 0): t = (0, -1, 0), b = n x t = (0, 0, -1).
    ExpectCoord(scene.At(4), -0.004f, 0.0f);
    ExpectCoord(scene.At(5), 0.0f, -0.004f);
}

TEST(MeshPipelineTexGen, LightProjectionMapsTheSpheresCircleOntoTheUnitSquare)
{
    // The light 0.5 above the plane with radius 1: the circle of radius sqrt(0.75) maps to
    // the circle inscribed in the unit square. The second face lies exactly r below the light.
    const float rho = std::sqrt(0.75f);
    Faces scene({{-rho, 0, 0}, {rho, 0, 0}, {0, rho, 0}, {0, 0, -0.5f}, {1, 0, -0.5f}, {0, 1, -0.5f}});
    CLight light;
    light.transform.SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, 0.5f));
    scene.pipeline.AddLight(&light);
    scene.pipeline.texGenModes[0] = TexGenLightProjection;
    // The light's radius travels in the u scale of the stage, and the offset is where the point
    // below the light lands.
    scene.pipeline.texScales[0] = {1.0f, 0.0f};
    scene.pipeline.texOffsets[0] = {0.5f, 0.5f};
    EXPECT_EQ(scene.Generate(), std::uint32_t(DrawKeyTexStage0));
    ExpectCoord(scene.At(0), 0.0f, 0.5f, 1e-3f);
    ExpectCoord(scene.At(1), 1.0f, 0.5f, 1e-3f);
    // v runs against y: the corner at y = +rho lands at v = 0.5 - 0.5 = 0, while x = +rho lands at
    // u = 1.
    ExpectCoord(scene.At(2), 0.5f, 0.0f, 1e-3f);
    // At z = -0.5 the face is 1 from the light, exactly the radius, so the sphere cuts no circle
    // from it and the face is culled.
    EXPECT_EQ(scene.pipeline.effectiveFaceCodes[1], FaceCode::Culled);
    EXPECT_EQ(scene.At(3), Untouched);
    // The low six bits stay clear while a face is lit; a rejected mesh has all six set.
    EXPECT_EQ(scene.pipeline.clipAnd & 63, 0u);
}

TEST(MeshPipelineTexGen, LightProjectionRejectsTheMeshOutOfReach)
{
    struct Case {
        const char* what;
        bool withLight;
        C3DVector light;
        float radius;
    };
    const Case cases[] = {
        {"no light", false, {}, 1.0f},
        {"the spheres apart", true, {0, 0, 100}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Faces scene = Flat();
        CLight light;
        light.transform.SetPosition(CTransform::Root, c.light);
        if (c.withLight)
            scene.pipeline.AddLight(&light);
        scene.pipeline.texGenModes[0] = TexGenLightProjection;
        scene.pipeline.texScales[0] = {c.radius, 0.0f};
        // Cleared first, so that the 63 checked below can only come from Generate.
        scene.pipeline.clipAnd = 0;
        scene.Generate();
        EXPECT_EQ(scene.pipeline.clipAnd, 63u);
        EXPECT_EQ(scene.At(0), Untouched);
    }
}

TEST(MeshPipelineTexGen, LightProjectionSkipsAFaceTheSphereOnlyTouches)
{
    // r squared and the distance squared both vanish in floats: no circle to scale.
    Faces scene = Flat();
    CLight light;
    // The distance 0.5e-30 is below the radius 1e-30, so the face is in reach. Their squares,
    // 2.5e-61 and 1e-60, are under the smallest float and become 0, which leaves a circle radius
    // of 0 to divide by.
    light.transform.SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, 0.5e-30f));
    scene.pipeline.AddLight(&light);
    scene.pipeline.texGenModes[0] = TexGenLightProjection;
    scene.pipeline.texScales[0] = {1e-30f, 0.0f};
    EXPECT_EQ(scene.Generate(), std::uint32_t(DrawKeyTexStage0));
    EXPECT_EQ(scene.At(0), Untouched);
    // Unlike a face at exactly the radius, this one is not culled: it only gets no coordinates,
    // and the stage still reports its stream.
    EXPECT_EQ(scene.pipeline.effectiveFaceCodes[0], 0);
}

TEST(MeshPipelineTexGen, SphereMapFromRotatedOrCameraSpaceNormals)
{
    Faces scene = Flat({1});
    scene.mesh.normals[0] = CVector4(0.6f, 0.0f, 0.8f, 0.0f);
    // A half turn about z seen from the camera: x and y change sign.
    scene.node.SetRotation(CTransform::Root, CQuaternion(C3DVector(0.0f, 0.0f, 1.0f), std::numbers::pi_v<float>));
    scene.pipeline.texGenModes[0] = TexGenSphereMap;
    EXPECT_EQ(scene.Generate(), std::uint32_t(DrawKeyTexStage0));
    // The normal turns into (-0.6, 0, 0.8), and u = 0.5 + 0.5 * -0.6 = 0.2, with v = 0.5 for y =
    // 0.
    ExpectCoord(scene.At(0), 0.2f, 0.5f);
    EXPECT_EQ(scene.At(3), Untouched);

    // A deformed mesh reads the camera-space normals rebuilt from the face normals.
    Faces deformed = Flat();
    // The length of 2 must be normalized away: y = 1 gives v = 0.5 + 0.5 = 1. The mesh's own
    // normals along z would give 0.5, so the result shows they were not read.
    deformed.pipeline.faceNormals[0] = CVector4(0.0f, 2.0f, 0.0f, 0.0f);
    deformed.pipeline.faceNormals[1] = CVector4(0.0f, 2.0f, 0.0f, 0.0f);
    deformed.pipeline.texGenModes[0] = TexGenSphereMap;
    EXPECT_EQ(deformed.Generate(DrawKeyDeformed), std::uint32_t(DrawKeyTexStage0));
    ExpectCoord(deformed.At(0), 0.5f, 1.0f, 1e-3f);
}

TEST(MeshPipelineTexGen, SphereMapOfAMeshWithoutRenderVerticesGivesNothing)
{
    for (const std::uint32_t key : {0u, std::uint32_t(DrawKeyDeformed)}) {
        SCOPED_TRACE(key);
        Faces scene = Flat();
        // The mesh still has two visible faces, so the mode has to give up before it looks up a
        // corner in the emptied arrays.
        scene.mesh.renderVertexCount = 0;
        scene.mesh.normals.clear();
        scene.mesh.cornerRenderVertices.clear();
        scene.pipeline.texGenModes[0] = TexGenSphereMap;
        EXPECT_EQ(scene.Generate(key), 0u);
        EXPECT_EQ(scene.pipeline.effectiveTexCoords[0], nullptr);
    }
}
