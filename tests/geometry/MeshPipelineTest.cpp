/*
 * Runs a mesh pipeline's array handling and its geometry stage on small hand-made meshes and
 * compares the results with numbers worked out by hand. A mesh goes through Process, which fits
 * the arrays to it, rejects it or brings its vertices to camera space with clip codes, gives its
 * faces codes, and projects the vertices that visible faces use. Results stay in public arrays of
 * the pipeline and carry over from one mesh to the next, so many tests write a marker value first
 * and then look at whether it survived. The key passed to Process picks the path, and the same
 * mesh can take different paths under different keys.
 */
#include "geometry/unreached/MeshPipeline.h"

#include "PipelineCamera.h"

#include "foundation/Camera.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// With this key alone the mesh's box may decide the clip result for the whole mesh. Adding
// DrawKeyDeformed makes the stage ignore the box and classify vertex by vertex, which is why tests
// about vertices add that bit.
constexpr std::uint32_t Geometry = DrawKeyGeometry | DrawKeyBoxTest;

// Tests for a 64-byte boundary. A null pointer also gives true, since 0 % 64 is 0, so this says
// nothing about whether an array holds anything; the sizes are checked separately.
bool IsAligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; }

// A mesh of the given points and triangles: face planes from the corners' cross product,
// the box around the points.
CMesh TestMesh(std::initializer_list<C3DVector> points, std::initializer_list<std::uint16_t> corners)
{
    CMesh mesh;
    mesh.positions.assign(points.begin(), points.end());
    mesh.faceIndices.assign(corners.begin(), corners.end());
    // The counts are separate fields and must agree with the arrays. A test that swaps or extends
    // the arrays afterwards has to keep them in step itself. With no corners faceCount is 0 and
    // the plane loop doesn't run.
    mesh.vertexCount = std::uint32_t(points.size());
    mesh.faceCount = std::uint32_t(corners.size() / 3);
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
        const C3DVector& a = mesh.positions[mesh.faceIndices[3 * f]];
        // The order of the corners decides which way a face looks. For corners (2, 0.5, 10), (2,
        // 1.5, 10), (3, 0.5, 10) the edges are (0, 1, 0) and (1, 0, 0), their cross product is (0,
        // 0, -1), towards a camera at the origin, and the plane offset is -10. Swapping two
        // corners turns the face round.
        const C3DVector n = Normalize(
            Cross(mesh.positions[mesh.faceIndices[3 * f + 1]] - a, mesh.positions[mesh.faceIndices[3 * f + 2]] - a));
        mesh.facePlanes.push_back(CPlane(n, Dot(n, a)));
    }
    // The first point seeds both extremes, so the list of points must not be empty.
    C3DVector low = mesh.positions[0], high = mesh.positions[0];
    for (const C3DVector& p : mesh.positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const C3DVector half = (high - low) * 0.5f;
    // The box keeps the object's axes and takes half extents, not full ones. FrontAndBack spans x
    // 1 to 3, y 0 to 1.5 and z 10 only, which gives centre (2, 0.75, 10) and halves 1, 0.75 and 0:
    // a flat box is normal here.
    mesh.box = COrientedBox((low + high) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half.x, half.y, half.z);
    return mesh;
}

// Two triangles at depth 10 in front of the camera: face 0 faces it, face 1 turns away.
CMesh FrontAndBack()
{
    // Both faces share vertices 0 and 2, but vertex 3 belongs to the culled face alone. That makes
    // it the one vertex that must stay unmarked and unprojected, hence the expected count of 3
    // projected vertices in the tests below.
    return TestMesh({{2.0f, 0.5f, 10.0f}, {2.0f, 1.5f, 10.0f}, {3.0f, 0.5f, 10.0f}, {1.0f, 0.0f, 10.0f}},
                    {0, 1, 2, 0, 3, 2});
}

// Gives the array a value that no tested transform produces, so an untouched entry can be told
// from a written one.
void FillPositions(CMeshPipeline& pipeline, float value)
{
    for (CVector4& p : pipeline.positions)
        p = CVector4(value, value, value, value);
}

} // namespace

//-- The context: capacities, lights and the end of a mesh

TEST(MeshPipeline, ConstructionReservesEveryArrayAligned)
{
    CMeshPipeline pipeline(2048, 2048, 16);
    EXPECT_EQ(pipeline.vertexCapacity, 2048u);
    EXPECT_EQ(pipeline.faceCapacity, 2048u);
    EXPECT_EQ(pipeline.renderVertexCapacity, 2048u);
    EXPECT_EQ(pipeline.lightCapacity, 16u);
    EXPECT_EQ(pipeline.positions.size(), 2048u);
    // Texture coordinates are held per face corner, not per vertex, so their size is three times
    // the face capacity.
    EXPECT_EQ(pipeline.texCoords[0].size(), 3u * 2048);
    EXPECT_EQ(pipeline.texCoords[1].size(), 3u * 2048);
    EXPECT_EQ(pipeline.pipelineLights.size(), 16u);
    for (const void* data : std::initializer_list<const void*>{
             pipeline.positions.data(), pipeline.screenVertices.data(), pipeline.clipCodes.data(),
             pipeline.faceCodes.data(), pipeline.maskedFaceCodes.data(), pipeline.faceNormals.data(),
             pipeline.vertexNormals.data(), pipeline.pipelineLights.data(), pipeline.diffuseColours.data(),
             pipeline.specularColours.data(), pipeline.texCoords[0].data(), pipeline.texCoords[1].data()})
        EXPECT_TRUE(IsAligned(data));
    // Looks at the last element, so the default normal has to reach the end of the array and not
    // just its start.
    EXPECT_EQ(pipeline.faceNormals[2047], CVector4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(pipeline.pipelineLights[0].specular, CVector4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(pipeline.texGenModes[0], TexGenSource);
    // A new pipeline has stage 1 switched off, while ResetFrame puts both stages on TexGenSource.
    // The state before the first mesh is therefore not the same as the state between meshes.
    EXPECT_EQ(pipeline.texGenModes[1], TexGenNone);
    EXPECT_EQ(pipeline.diffuseMode, DiffuseNone);
    EXPECT_EQ(pipeline.fogMode, FogNone);
    EXPECT_EQ(pipeline.occlusionBuffer, nullptr);
    EXPECT_EQ(pipeline.faceMask, nullptr);
}

TEST(MeshPipeline, EnsureCapacityGrowsToTheNextStepAboveTheCount)
{
    struct Case {
        const char* what;
        std::uint32_t vertices, faces, renderVertices;
        std::uint32_t vertexCapacity, faceCapacity, renderVertexCapacity;
    };
    // An array grows only when the count exceeds the capacity, and then to the next multiple of
    // 2048 strictly above the count. So 2048 stays as it is, 2049 gives 4096, 5000 gives 6144, and
    // 4096 gives 6144 although 4096 would just fit.
    const Case cases[] = {
        {"exactly the capacity", 2048, 2048, 2048, 2048, 2048, 2048},
        {"one vertex more", 2049, 10, 0, 4096, 2048, 2048},
        {"twice the capacity", 4096, 10, 0, 6144, 2048, 2048},
        {"one face more", 10, 2049, 0, 2048, 4096, 2048},
        {"more render vertices", 10, 10, 5000, 2048, 2048, 6144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMeshPipeline pipeline(2048, 2048, 16);
        const void* positions = pipeline.positions.data();
        CMesh mesh;
        mesh.vertexCount = c.vertices;
        mesh.faceCount = c.faces;
        mesh.renderVertexCount = c.renderVertices;
        pipeline.EnsureCapacity(mesh);
        EXPECT_EQ(pipeline.vertexCapacity, c.vertexCapacity);
        EXPECT_EQ(pipeline.faceCapacity, c.faceCapacity);
        EXPECT_EQ(pipeline.renderVertexCapacity, c.renderVertexCapacity);
        EXPECT_EQ(pipeline.positions.size(), c.vertexCapacity);
        EXPECT_EQ(pipeline.faceCodes.size(), c.faceCapacity);
        EXPECT_EQ(pipeline.diffuseColours.size(), c.renderVertexCapacity);
        // Checks both directions at once: the storage must stay put when the vertex capacity is
        // unchanged, even if faces or render vertices grew, and must move when it changed.
        // Pointers taken from these arrays don't outlive a growth.
        EXPECT_EQ(pipeline.positions.data() == positions, c.vertexCapacity == 2048);
    }
}

TEST(MeshPipeline, RenderVertexCapacityFollowsAGrownVertexCapacityOnTheNextMesh)
{
    CMeshPipeline pipeline(2048, 2048, 16);
    CMesh large;
    large.vertexCount = 2049;
    pipeline.EnsureCapacity(large);
    // The first call raises only the vertex capacity, so the render vertex capacity lags behind at
    // 2048. The next call lifts it to 4096, although the small mesh needs just 3, so the two
    // capacities can't be assumed equal right after a growth.
    EXPECT_EQ(pipeline.renderVertexCapacity, 2048u);
    CMesh small;
    small.vertexCount = 3;
    small.renderVertexCount = 3;
    pipeline.EnsureCapacity(small);
    EXPECT_EQ(pipeline.vertexCapacity, 4096u);
    EXPECT_EQ(pipeline.renderVertexCapacity, 4096u);
    EXPECT_EQ(pipeline.vertexNormals.size(), 4096u);
}

TEST(MeshPipeline, ReserveRenewsOnlyTheGroupsWhoseCapacityChanged)
{
    CMeshPipeline pipeline(2048, 2048, 16);
    // Markers in two face arrays and one vertex array. Only the face capacity changes below, so
    // the first two must return to their defaults, as renewed arrays don't keep their contents,
    // and the third must survive.
    pipeline.faceNormals[5] = CVector4(1, 2, 3, 4);
    pipeline.texCoords[1][7] = {0.5f, 0.25f};
    pipeline.clipCodes[9] = 0x80;
    const void* clipCodes = pipeline.clipCodes.data();
    const void* diffuse = pipeline.diffuseColours.data();
    pipeline.Reserve(2048, 4096, 2048, 16);
    EXPECT_EQ(pipeline.clipCodes.data(), clipCodes);
    EXPECT_EQ(pipeline.clipCodes[9], 0x80);
    EXPECT_EQ(pipeline.diffuseColours.data(), diffuse);
    EXPECT_EQ(pipeline.faceNormals.size(), 4096u);
    EXPECT_EQ(pipeline.faceNormals[5], CVector4(0, 0, 1, 0));
    EXPECT_EQ(pipeline.texCoords[1].size(), 3u * 4096);
    EXPECT_EQ(pipeline.texCoords[1][7], CDbTexCoord());
}

TEST(MeshPipeline, LightsGrowTheRecordsByEight)
{
    CMeshPipeline pipeline(2048, 2048, 16);
    // The pipeline stores the addresses it is given, so the lights must not move while it holds
    // them. The vector gets its full size here and is not resized later.
    std::vector<CLight> lights(17);
    for (int i = 0; i < 16; ++i)
        pipeline.AddLight(&lights[i]);
    EXPECT_EQ(pipeline.lightCapacity, 16u);
    // A marker in the records: its return to 0 after the seventeenth light shows that growing from
    // 16 to 24 renews them instead of copying.
    pipeline.pipelineLights[0].a0 = 5.0f;
    pipeline.AddLight(&lights[16]);
    EXPECT_EQ(pipeline.lightCapacity, 24u);
    ASSERT_EQ(pipeline.pipelineLights.size(), 24u);
    EXPECT_EQ(pipeline.pipelineLights[0].a0, 0.0f);
    EXPECT_EQ(pipeline.lights.size(), 17u);
    EXPECT_EQ(pipeline.lights[16], &lights[16]);

    // A light capacity of 0 keeps the records, so the next light grows them to 8.
    pipeline.Reserve(2048, 2048, 2048, 0);
    EXPECT_EQ(pipeline.lightCapacity, 0u);
    EXPECT_EQ(pipeline.pipelineLights.size(), 24u);
    pipeline.ClearLights();
    EXPECT_TRUE(pipeline.lights.empty());
    // Growth counts from lightCapacity, not from the size of the array. With a capacity of 0 and
    // no lights, one more light gives 0 + 8 = 8, and the records shrink from 24 to 8.
    pipeline.AddLight(&lights[0]);
    EXPECT_EQ(pipeline.lightCapacity, 8u);
    EXPECT_EQ(pipeline.pipelineLights.size(), 8u);
}

TEST(MeshPipeline, ResetFrameEndsTheMesh)
{
    CMeshPipeline pipeline(16, 16, 1);
    // These two locals only supply addresses that are not null, so that the reset has something to
    // clear.
    const std::uint32_t word = 0;
    const CDbTexCoord pair;
    pipeline.effectiveDiffuse = &word;
    pipeline.effectiveSpecular = &word;
    pipeline.texGenModes[0] = TexGenPlanar;
    pipeline.texGenModes[1] = TexGenNone;
    pipeline.texSources[0] = pipeline.texSources[1] = &pair;
    pipeline.diffuseMode = DiffusePreset;
    pipeline.fogMode = FogDepth;
    pipeline.ResetFrame();
    EXPECT_EQ(pipeline.effectiveDiffuse, nullptr);
    EXPECT_EQ(pipeline.effectiveSpecular, nullptr);
    for (int stage = 0; stage < 2; ++stage) {
        EXPECT_EQ(pipeline.texGenModes[stage], TexGenSource);
        EXPECT_EQ(pipeline.texSources[stage], nullptr);
    }
    EXPECT_EQ(pipeline.diffuseMode, DiffuseNone);
    EXPECT_EQ(pipeline.fogMode, FogNone);
}

//-- Transform and clip codes

TEST(MeshPipelineGeometry, ClipCodesAreTheCameraOutcodes)
{
    // The side planes lie one pixel outside the screen edge. The slope is -321 / 100 = -3.21, so
    // at depth 10 the plane is at x = -32.1, which projects to 100 * -32.1 / 10 + 320 = -1. A
    // point exactly on the plane counts as inside.
    const float leftSlope = (0.0f - 320.0f - 1.0f) / 100.0f;
    const std::vector<C3DVector> points = {
        {0, 0, 10},       {-40, 0, 10},    {40, 0, 10},
        {0, -30, 10},     {0, 30, 10},     {0, 0, 0.5f},
        {0, 0, 150},      {-40, -30, 0},   {10.0f * leftSlope, 0, 10}, // on the left plane: inside
        {1.5f, 0.2f, 10}, {3.2f, 2.4f, 20}};
    for (unsigned kind : {unsigned(CCamera::ModePerspective), unsigned(CCamera::ModeOrthographic),
                          unsigned(CCamera::ModeEyePointFar)}) {
        SCOPED_TRACE(kind);
        CCamera camera = TestCamera(kind);
        if (kind == CCamera::ModeEyePointFar)
            camera.SetEyePoint({0.0f, 0.0f, 200.0f});
        CMesh mesh;
        mesh.positions.assign(points.begin(), points.end());
        mesh.vertexCount = std::uint32_t(points.size());
        CMeshPipeline pipeline(16, 16, 1);
        CTransform node;
        // DrawKeyDeformed is needed here: the mesh has no box set, and only the path by vertices
        // gives each point a code of its own.
        pipeline.Process(camera, node, mesh, Geometry | DrawKeyDeformed);
        // All bits set and no bits set are the neutral starting values for the AND and the OR. A
        // bit left in the AND means that every point is outside that same plane.
        std::uint32_t all = ~0u, any = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            const unsigned expected = camera.ClassifyPoint(points[i]);
            EXPECT_EQ(pipeline.clipCodes[i], expected);
            all &= expected;
            any |= expected;
        }
        EXPECT_EQ(pipeline.clipAnd, all);
        EXPECT_EQ(pipeline.clipOr, any);
    }
    EXPECT_EQ(TestCamera().ClassifyPoint({10.0f * leftSlope, 0, 10}), 0u);
}

TEST(MeshPipelineGeometry, BoxInsideTakesTheFastRoad)
{
    CCamera camera = TestCamera();
    CTransform node;
    const CMesh mesh = FrontAndBack();
    CMeshPipeline pipeline(16, 16, 1);
    // A leftover code on the vertex no visible face uses. The fast path skips the clip tests but
    // still has to clear the codes, or this one would be taken for a clipped vertex.
    pipeline.clipCodes[3] = 0x3f;
    pipeline.Process(camera, node, mesh, Geometry);
    EXPECT_EQ(pipeline.clipAnd, 0u);
    EXPECT_EQ(pipeline.clipOr, 0u);
    EXPECT_EQ(pipeline.meshesProcessed, 1u);
    EXPECT_EQ(pipeline.meshesVisible, 1u);
    // Unclipped face codes: 0 or culled; the front face's corners are used.
    EXPECT_EQ(pipeline.faceCodes[0], 0);
    EXPECT_EQ(pipeline.faceCodes[1], FaceCode::Culled);
    // The front face marks its corners 0, 1 and 2 as used; vertex 3 ends at 0, with neither the
    // leftover nor a mark. Projection follows these marks, so three vertices are projected out of
    // four.
    const std::uint8_t codes[] = {0x80, 0x80, 0x80, 0};
    EXPECT_EQ(std::memcmp(pipeline.clipCodes.data(), codes, 4), 0);
    EXPECT_EQ(pipeline.effectiveFaceCodes, pipeline.faceCodes.data());
    EXPECT_EQ(pipeline.projectedVertices, 3u);
    EXPECT_EQ(pipeline.positions[1], CVector4(2.0f, 1.5f, 10.0f, 0.0f));
}

TEST(MeshPipelineGeometry, RejectedMeshesWriteNoVertex)
{
    // A mesh from depth 0.5 to 5, across the near plane.
    const CMesh acrossNear = TestMesh({{0, 0, 0.5f}, {0, 1, 5}, {1, 0, 5}}, {0, 1, 2});
    struct Case {
        const char* what;
        unsigned kind;
        CMesh mesh;
        float z; // the node's depth
        std::uint32_t key;
    };
    const Case cases[] = {
        {"box behind the camera", CCamera::ModePerspective, FrontAndBack(), -60.0f, Geometry},
        {"no box test, kind without a rule", 3, FrontAndBack(), 0.0f, Geometry | DrawKeyDeformed},
        // Kind 8 has a box rule but no vertex rule: a mesh across the volume is lost.
        {"kind 8 across the volume", CCamera::ModeEyePoint, acrossNear, 0.0f, Geometry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera = TestCamera(c.kind);
        CTransform node(CTransform::Root, {0.0f, 0.0f, c.z}, CQuaternion(), 1.0f);
        // Makes sure that the box test lets this mesh through, so that its loss comes from the
        // vertex step and not from the box.
        if (c.kind == CCamera::ModeEyePoint) {
            camera.SetEyePoint({0.0f, 0.0f, 200.0f});
            ASSERT_EQ(camera.ClassifyBox(CRelativeTransform(), c.mesh.box) & CCamera::Outside, 0u);
        }
        CMeshPipeline pipeline(16, 16, 1);
        FillPositions(pipeline, 7.0f);
        pipeline.Process(camera, node, c.mesh, c.key);
        // A nonzero value in the low six bits is how the pipeline reports a rejected mesh, and
        // callers have to test it before using the arrays. The mesh still counts as processed, but
        // not as visible, and the positions keep the marker 7.
        EXPECT_NE(pipeline.clipAnd & 63u, 0u);
        EXPECT_EQ(pipeline.meshesVisible, 0u);
        EXPECT_EQ(pipeline.meshesProcessed, 1u);
        EXPECT_EQ(pipeline.positions[0], CVector4(7, 7, 7, 7));
        EXPECT_EQ(pipeline.projectedVertices, 0u);
    }
}

TEST(MeshPipelineGeometry, ADeformedMeshIgnoresItsBox)
{
    CCamera camera = TestCamera();
    CTransform node;
    CMesh mesh = FrontAndBack();
    mesh.box.centre = {0.0f, 0.0f, -500.0f}; // a stale box behind the camera
    CMeshPipeline pipeline(16, 16, 1);
    pipeline.Process(camera, node, mesh, Geometry | DrawKeyDeformed);
    EXPECT_EQ(pipeline.clipAnd & 63u, 0u);
    EXPECT_EQ(pipeline.positions[0], CVector4(2.0f, 0.5f, 10.0f, 0.0f));
    // Faces are culled in camera space, with the normals kept.
    EXPECT_EQ(pipeline.faceCodes[0], 0);
    EXPECT_EQ(pipeline.faceCodes[1], FaceCode::Culled);
    EXPECT_EQ(pipeline.faceNormals[0], CVector4(0.0f, 0.0f, -1.0f, 0.0f));
    // These normals are plain cross products, not unit vectors. For face 1 the edges are (-1,
    // -0.5, 0) and (1, 0, 0), which gives (0, 0, 0.5); code that needs unit length has to
    // normalise them.
    EXPECT_EQ(pipeline.faceNormals[1], CVector4(0.0f, 0.0f, 0.5f, 0.0f));
}

TEST(MeshPipelineGeometry, TwoBoneVerticesFollowTheParentWhenMarked)
{
    CCamera camera = TestCamera();
    CTransform parent(CTransform::Root, {0.0f, 0.0f, 10.0f}, CQuaternion(), 1.0f);
    CTransform node(&parent, {5.0f, 0.0f, 0.0f}, CQuaternion(), 1.0f);
    CMesh mesh = TestMesh({{0, 0, 0}, {0, 0, 0}, {1, 1, 0}}, {});
    // A marked vertex is placed by the parent, an unmarked one by the node itself. Vertices 0 and
    // 1 have equal coordinates, so only the mark separates them: the node sits at (5, 0, 10) and
    // the parent at (0, 0, 10).
    mesh.vertexMarks = {0, 1, 0};
    CMeshPipeline pipeline(16, 16, 1);
    pipeline.Process(camera, node, mesh, Geometry | DrawKeyTwoBone);
    EXPECT_EQ(pipeline.positions[0], CVector4(5, 0, 10, 0));
    EXPECT_EQ(pipeline.positions[1], CVector4(0, 0, 10, 0));
    EXPECT_EQ(pipeline.positions[2], CVector4(6, 1, 10, 0));
    EXPECT_EQ(pipeline.clipAnd, 0u);
}

TEST(MeshPipelineGeometry, AMeshLargerThanTheCapacitiesGrowsThemFirst)
{
    CCamera camera = TestCamera();
    CTransform node;
    CMesh mesh = FrontAndBack();
    mesh.vertexCount = 3000;
    mesh.positions.resize(3000);
    // The added vertices belong to no face but still get transformed and classified, so they are
    // put in plain view. The last one, 2999, shows that the whole range was written after the
    // growth from 16 to 4096.
    for (std::uint32_t i = 4; i < 3000; ++i)
        mesh.positions[i] = {0.0f, 0.0f, 10.0f};
    CMeshPipeline pipeline(16, 16, 1);
    pipeline.Process(camera, node, mesh, Geometry | DrawKeyDeformed);
    EXPECT_EQ(pipeline.vertexCapacity, 4096u);
    EXPECT_EQ(pipeline.positions[2999], CVector4(0, 0, 10, 0));

    // The same mesh again: no array is replaced.
    const void* positions = pipeline.positions.data();
    const void* faces = pipeline.faceCodes.data();
    pipeline.Process(camera, node, mesh, Geometry | DrawKeyDeformed);
    EXPECT_EQ(pipeline.positions.data(), positions);
    EXPECT_EQ(pipeline.faceCodes.data(), faces);

    CMesh empty;
    pipeline.Process(camera, node, empty, Geometry);
    EXPECT_EQ(pipeline.effectiveFaceCodes, pipeline.faceCodes.data());
}

//-- Face stage

TEST(MeshPipelineGeometry, ClippedFacesCarryTheirCornersCodes)
{
    CCamera camera = TestCamera();
    CTransform node;
    // Face 0 lies wholly left of the volume, facing the camera; face 1 crosses the right
    // side; face 2 is inside; face 3 has a corner before near; face 4 reuses corners that
    // earlier faces marked used.
    const CMesh mesh = TestMesh({{-60, 0, 10},
                                 {-60, 1, 10},
                                 {-59, 0, 10},
                                 {30, 0, 10},
                                 {30, 1, 10},
                                 {50, 0, 10},
                                 {0, 0, 10},
                                 {0, 1, 10},
                                 {1, 0, 10},
                                 {0, 0, 0.5f},
                                 {0, 1, 10},
                                 {1, 0, 10}},
                                {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 6, 7, 5});
    CMeshPipeline pipeline(16, 16, 1);
    // Marks every screen record, so that one the projection skips can be recognised by its -1.
    for (CScreenVertex& s : pipeline.screenVertices)
        s = {-1.0f, -1.0f, -1.0f, -1.0f};
    pipeline.Process(camera, node, mesh, Geometry);
    EXPECT_EQ(pipeline.clipAnd, 0u);
    EXPECT_EQ(pipeline.faceCodes[0], FaceCode::Culled);
    // A face code is the OR of its corners' clip codes, while a bit shared by all three corners
    // culls the face. Here x = 30 projects to 620 and is inside, x = 50 projects to 820 and is
    // outside, so the face is kept with Right set.
    EXPECT_EQ(pipeline.faceCodes[1], ClipCode::Right);
    EXPECT_EQ(pipeline.faceCodes[2], 0);
    EXPECT_EQ(pipeline.faceCodes[3], ClipCode::Near);
    // Corners are read before the face marks them, so the used mark shows up in a face code only
    // if an earlier face already marked a corner. Faces 1 and 2 did that for 5, 6 and 7. The bit
    // depends on face order and says nothing about clipping.
    EXPECT_EQ(pipeline.faceCodes[4], ClipCode::Right | ClipCode::Used);
    EXPECT_EQ(pipeline.clipCodes[0], ClipCode::Left); // no visible face uses it
    EXPECT_EQ(pipeline.clipCodes[5], ClipCode::Right | ClipCode::Used);
    EXPECT_EQ(pipeline.clipCodes[9], ClipCode::Near | ClipCode::Used);
    // The vertex before near keeps its screen record; the others of face 3 are projected.
    EXPECT_EQ(pipeline.screenVertices[9].x, -1.0f);
    EXPECT_EQ(pipeline.screenVertices[9].rhw, -1.0f);
    EXPECT_EQ(pipeline.screenVertices[10].rhw, 0.1f);
    // Visible faces use vertices 3 to 11, nine in all; vertex 9 lies before near and is skipped,
    // which leaves 8. The corners that face 4 reuses are counted once.
    EXPECT_EQ(pipeline.projectedVertices, 8u);
}

TEST(MeshPipelineGeometry, ObjectSpaceFaceTestsUseTheEyeOrTheViewDirection)
{
    struct Case {
        const char* what;
        std::uint32_t key;
        C3DVector eyeOffset;
        std::uint8_t front, back;
    };
    // In the parallel case face 1 is exactly edge-on, its normal (1, 0, 0) against the direction
    // (0, 0, 1) giving 0, and such a face is culled. The off-centre eye becomes (50, 0, 0.5) in
    // object space: past the plane z = 0 of face 0, so behind it, and beyond x = 1, so in front of
    // face 1.
    const Case cases[] = {
        {"eye point", 0, {}, 0, FaceCode::Culled},
        {"view direction", DrawKeyParallel, {}, 0, FaceCode::Culled},
        // An eye far to the side sees the back of face 0 and the front of face 1.
        {"off-centre eye", DrawKeyOffCentre, {100.0f, 0.0f, 11.0f}, FaceCode::Culled, 0},
    };
    // Node at depth 10, scaled by 2: the camera is at (0, 0, -5) in its object space.
    CTransform node(CTransform::Root, {0.0f, 0.0f, 10.0f}, CQuaternion(), 2.0f);
    // Face 0 faces -z; face 1 faces +x at x = 1.
    const CMesh mesh = TestMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}}, {0, 1, 2, 3, 4, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera = TestCamera();
        camera.SetEyePoint(c.eyeOffset);
        CMeshPipeline pipeline(16, 16, 1);
        pipeline.Process(camera, node, mesh, Geometry | c.key | DrawKeyNoProjection);
        EXPECT_EQ(pipeline.faceCodes[0], c.front);
        EXPECT_EQ(pipeline.faceCodes[1], c.back);
        // This stays the camera's own position, (0 - 10) / 2 = -5 in z, even when an off-centre
        // eye decides the face tests.
        EXPECT_EQ(pipeline.eyePosition, C3DVector(0.0f, 0.0f, -5.0f));
        if (c.key == DrawKeyParallel) {
            // The direction has unit length although the node scales by 2.
            EXPECT_EQ(pipeline.viewDirection, C3DVector(0.0f, 0.0f, 1.0f));
        }
    }
}

TEST(MeshPipelineGeometry, CameraSpaceStageWithTheOffCentreBitDoesNothing)
{
    CCamera camera = TestCamera();
    CTransform node;
    CMeshPipeline pipeline(16, 16, 1);
    pipeline.faceCodes[0] = 0x11;
    pipeline.faceCodes[1] = 0x22;
    pipeline.Process(camera, node, FrontAndBack(), Geometry | DrawKeyDeformed | DrawKeyOffCentre);
    // Shows that the mesh was not rejected, so the untouched face codes come from the face stage
    // itself. With no corner marked as used, nothing is projected either.
    EXPECT_EQ(pipeline.clipAnd & 63u, 0u);
    EXPECT_EQ(pipeline.faceCodes[0], 0x11);
    EXPECT_EQ(pipeline.faceCodes[1], 0x22);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pipeline.clipCodes[i] & ClipCode::Used, 0);
    EXPECT_EQ(pipeline.projectedVertices, 0u);
}

//-- Projection and face mask

TEST(MeshPipelineGeometry, ProjectionsAgainstHandNumbers)
{
    // The first vertex, (2, 0.5, 10): r = 0.1, depth = A - r B with A = B = 100 / 99.
    struct Case {
        const char* what;
        std::uint32_t key;
        float x, y;
    };
    const Case cases[] = {
        {"perspective", 0, 340.0f, 250.0f},            // 100 * 2 / 10 + 320, 200 * 0.5 / 10 + 240
        {"parallel", DrawKeyParallel, 520.0f, 340.0f}, // 100 * 2 + 320, 200 * 0.5 + 240
        // s = 10 / (10 + 10) = 0.5: (1 * 0.5 + 2 * 0.5) * 100 + 320, (2 * 0.5 + 0.5 * 0.5) * 200 + 240
        {"off-centre", DrawKeyOffCentre, 470.0f, 490.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera = TestCamera();
        // The eye is set in all cases, but only the off-centre result depends on it; the other two
        // must come out as if it were not there.
        camera.SetEyePoint({1.0f, 2.0f, -10.0f});
        CTransform node;
        CMeshPipeline pipeline(16, 16, 1);
        pipeline.Process(camera, node, FrontAndBack(), Geometry | c.key);
        const CScreenVertex& s = pipeline.screenVertices[0];
        EXPECT_FLOAT_EQ(s.x, c.x);
        EXPECT_FLOAT_EQ(s.y, c.y);
        EXPECT_FLOAT_EQ(s.rhw, 0.1f);
        // The reciprocal depth is 0.1, so the depth is 100 / 99 * (1 - 0.1), about 0.909. Neither
        // this nor rhw changes with the kind of projection, even in the parallel case, where x and
        // y are not divided.
        EXPECT_FLOAT_EQ(s.depth, 100.0f / 99.0f * 0.9f);
        EXPECT_EQ(pipeline.projectedVertices, 3u);
    }
}

TEST(MeshPipelineGeometry, TheFaceMaskServesOneMesh)
{
    CCamera camera = TestCamera();
    CTransform node;
    // The same visible triangle four times, so any difference between the face codes can come only
    // from the mask.
    const CMesh mesh = TestMesh({{0, 0, 10}, {0, 1, 10}, {1, 0, 10}}, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2});
    CMeshPipeline pipeline(16, 16, 1);
    const std::uint8_t mask[] = {1, 1, 1, 0};
    // One byte per face, where 0 hides the face. The pipeline takes the pointer for the next
    // Process and then drops it, so a mask has to be set again for each mesh. The masked codes go
    // to an array of their own and faceCodes stays as computed, so readers must go through
    // effectiveFaceCodes.
    pipeline.faceMask = mask;
    pipeline.Process(camera, node, mesh, Geometry);
    EXPECT_EQ(pipeline.effectiveFaceCodes, pipeline.maskedFaceCodes.data());
    EXPECT_EQ(pipeline.effectiveFaceCodes[2], 0);
    EXPECT_EQ(pipeline.effectiveFaceCodes[3], FaceCode::Culled);
    EXPECT_EQ(pipeline.faceCodes[3], 0);
    EXPECT_EQ(pipeline.faceMask, nullptr);
    pipeline.Process(camera, node, mesh, Geometry);
    EXPECT_EQ(pipeline.effectiveFaceCodes, pipeline.faceCodes.data());
    EXPECT_EQ(pipeline.effectiveFaceCodes[3], 0);
}

TEST(MeshPipelineGeometry, BoneGroupsPlaceEachRunByItsNode)
{
    CCamera camera = TestCamera();
    std::vector<CTransform> skeleton(3);
    skeleton[0].SetPosition(CTransform::Root, {0.0f, 0.0f, 10.0f});
    skeleton[2].SetPosition(CTransform::Root, {1.0f, 0.0f, 20.0f});
    CMesh mesh = FrontAndBack();
    // Vertices are stored in runs, one per node in skeleton order: the first three go to node 0,
    // none to node 1 and the last to node 2. The counts add up to the mesh's 4 vertices.
    mesh.boneUsage = {3, 0, 1};
    // The positions are now relative to their nodes, so the planes and the box built by TestMesh
    // no longer fit them. DrawKeyDeformed in the key keeps the pipeline from relying on these.
    mesh.positions = {{2, 0.5f, 0}, {2, 1.5f, 0}, {3, 0.5f, 0}, {0, 0, 0}};
    CMeshPipeline pipeline(16, 16, 1);
    pipeline.ProcessBoneGroups(camera, skeleton, mesh, Geometry | DrawKeyDeformed);
    EXPECT_EQ(pipeline.positions[2], CVector4(3, 0.5f, 10, 0));
    EXPECT_EQ(pipeline.positions[3], CVector4(1, 0, 20, 0));
    EXPECT_EQ(pipeline.faceCodes[0], 0);
    // This entry point leaves both mesh counters alone, unlike Process.
    EXPECT_EQ(pipeline.meshesProcessed, 0u);
    EXPECT_EQ(pipeline.meshesVisible, 0u);
}
