// The model renderer watched through the render-state stack: the states each material sets,
// the lights, which nodes draw, and the three roads a batch takes to the device.

#include "world3d/model/ModelRenderer.h"

#include "RenderRecorder.h"
#include "display/surface/PixelFormat.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

namespace {

// A square at z = 10 facing the camera, one face a batch, drawn in immediate mode.
void FillSquare(CMaterialMeshEntry& entry, std::vector<CMaterial*> materials)
{
    // Positions are shared between faces, three indices a face, while texture coordinates and
    // normals go by corner. Batch 0 takes corners 0 to 2 (vertices 0, 1, 2) and batch 1 corners 3
    // to 5 (vertices 0, 2, 3).
    CMesh& mesh = entry.mesh;
    mesh.positions = {C3DVector(-1, -1, 10), C3DVector(1, -1, 10), C3DVector(1, 1, 10), C3DVector(-1, 1, 10)};
    mesh.faceIndices = {0, 1, 2, 0, 2, 3};
    // One pair per entry of faceIndices, not per position: vertex 2 is both corner 2 and corner 4,
    // so (1, 1) stands twice.
    mesh.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    mesh.cornerNormalVectors.assign(6, C3DVector(0, 0, -1));
    mesh.batchCount = 2;
    // The face counts add up to the two faces in faceIndices. A test that changes the indices or
    // batchCount has to keep them in step.
    mesh.batchFaceCounts = {1, 1};
    mesh.box = COrientedBox(C3DVector(0, 0, 10), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 0);
    // One pointer per batch, in batch order; null means a batch without material. The entry holds
    // plain pointers, so the materials must outlive the drawing.
    entry.materials = std::move(materials);
}

// Gives each colour channel and attenuation factor its own value, so a mixed-up field shows in the
// recorded light. The light comes back by value while AddLight takes its address, so the caller
// must keep it in place for as long as the renderer draws with it.
CLight MakeLight(std::uint32_t flags, const C3DVector& position)
{
    CLight light;
    light.flags = flags;
    light.ambient = {0.1f, 0.2f, 0.3f, 1.0f};
    light.diffuse = {0.4f, 0.5f, 0.6f, 1.0f};
    light.specular = {0.7f, 0.8f, 0.9f, 1.0f};
    light.a0 = 2.0f;
    light.a1 = 3.0f;
    light.a2 = 4.0f;
    light.transform.SetPosition(CTransform::Root, position);
    // A quarter turn about y: (0, 0, 1) becomes (1, 0, 0).
    light.transform.SetRotation(CTransform::Root, CQuaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    return light;
}

// Compares component by component with a tolerance, since the rotated directions and transformed
// positions carry rounding errors.
bool Close(const C3DVector& a, const C3DVector& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// The tolerance is ten times that of the vector version.
bool Close(const CMatrix& a, const CMatrix& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-4f)
            return false;
    return true;
}

CMatrix Translation(float x, float y, float z) { return CMatrix(C3DVector(x, y, z)); }

// The states a caller leaves around the renderer in these tests.
void CallerStates()
{
    // This level stays pushed when the function returns; the test must pop it after drawing. Cull
    // mode 2 and stage operation 1 are the values the batch without material is later expected to
    // show.
    CRenderState::Push(true);
    CRenderState::SetCullMode(2);
    CRenderState::SetTextureCombine(0, 3, 1, 0, 3, 1, 0);
}

} // namespace

// Runs one square per row with the row's material on the first batch and none on the second. The
// first draw shows what the material set, the second that nothing of it stayed behind.
TEST(ModelRendererMaterials, EachMaterialSetsItsStatesOnTopOfTheCallers)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        float alpha;
        DWORD textureFormat; // 0: no texture
        bool withLight;
        bool materialsOn;
        bool constant;
        std::uint32_t cull;
        bool blend;
        // Compared just for rows with blend set; in the others the 0, 0, 1 is a placeholder.
        std::uint32_t source, op, destination;
        bool alphaTest;
        // False in a single row: a texture with alpha blends without writing depth. A translucent
        // diffuse colour alone keeps the write, and so does the alpha texture once flag 1 adds the
        // alpha test.
        bool depthWrite;
        // 1 is the caller's operation, left alone when materials are off; 2 is expected for a
        // material without texture and 3 for one with a texture.
        std::uint32_t colorOp; // stage 0
    } cases[] = {
        {"lit, untextured", 0, 1.0f, 0, true, true, false, 2, false, 0, 0, 1, false, true, 2},
        {"unlit, untextured: constant colour", 0, 1.0f, 0, false, true, true, 2, false, 0, 0, 1, false, true, 2},
        {"constant colour", 0x1000, 1.0f, 0, true, true, true, 2, false, 0, 0, 1, false, true, 2},
        {"two-sided", 0x40, 1.0f, 0, true, true, false, 0, false, 0, 0, 1, false, true, 2},
        {"translucent diffuse", 0, 0.5f, 0, true, true, false, 2, true, 7, 0, 9, false, true, 2},
        {"additive", 2, 1.0f, 0, true, true, false, 2, true, 1, 0, 1, false, true, 2},
        {"subtractive", 4, 1.0f, 0, true, true, false, 2, true, 1, 1, 1, false, true, 2},
        {"additive and subtractive: additive", 6, 1.0f, 0, true, true, false, 2, true, 1, 0, 1, false, true, 2},
        {"alpha test", 1, 1.0f, 0, true, true, false, 2, false, 0, 0, 1, true, true, 2},
        {"opaque texture", 0, 1.0f, PF_X8R8G8B8, false, true, false, 2, false, 0, 0, 1, false, true, 3},
        {"texture with alpha", 0, 1.0f, PF_A8R8G8B8, true, true, false, 2, true, 7, 0, 9, false, false, 3},
        {"texture with alpha, alpha test", 1, 1.0f, PF_A8R8G8B8, true, true, false, 2, true, 7, 0, 9, true, true, 3},
        {"texture alpha not blended", 0x10000, 1.0f, PF_A8R8G8B8, true, true, false, 2, false, 0, 0, 1, false, true, 3},
        {"materials off", 0x43, 0.5f, PF_A8R8G8B8, false, false, false, 2, false, 0, 0, 1, false, true, 1},
    };
    for (const Case& c : cases) {
        RenderRecorder recorder;
        NamedSurface texture;
        // Nothing but the format is filled in, and that is what separates the opaque rows from the
        // blended ones: no pixels are needed.
        texture.surface.format = c.textureFormat;
        CMaterial material;
        material.diffuse = CVector4(1.0f, 0.5f, 0.25f, c.alpha);
        material.ambient = CVector4(0.1f, 0.1f, 0.1f, 1.0f);
        material.flags = c.flags;
        material.power = 8.0f;
        material.texture = c.textureFormat != 0 ? &texture : nullptr;
        CMaterialMeshEntry entry;
        FillSquare(entry, {&material, nullptr});
        CLight light = MakeLight(CLight::Directional, C3DVector());
        CModelRenderer renderer;
        renderer.materialsOn = c.materialsOn;
        // Without a light the untextured row expects the constant colour, while the unlit row with
        // an opaque texture does not.
        if (c.withLight)
            renderer.AddLight(&light);
        CModelNodeTree tree;
        tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "Square", 0u, &entry.mesh);
        CallerStates();
        renderer.DrawNodes(tree, true);
        // Popped ahead of the assertions: a failing ASSERT leaves the test at once and would
        // otherwise leave the caller's level on the stack.
        CRenderState::Pop();

        // One draw for each of the two batches. This has to be an ASSERT, as the lines below index
        // both.
        ASSERT_EQ(recorder.Draws().size(), 2u) << c.what;
        const RecordedDraw& d = recorder.Draws()[0];
        EXPECT_EQ(d.primitive, 5u) << c.what;
        // Flag 0x1000 turns the constant colour on even with a light; otherwise it takes a
        // material with neither light nor texture.
        EXPECT_EQ(d.states.color.constantEnable, c.constant) << c.what;
        // Flag 0x40 gives cull mode 0. The last row carries the same bit (0x43 is 0x40, 2 and 1)
        // but keeps the caller's 2, because its materials are off.
        EXPECT_EQ(d.states.raster.cull, c.cull) << c.what;
        EXPECT_EQ(d.states.blend.enable, c.blend) << c.what;
        if (c.blend) {
            EXPECT_EQ(d.states.blend.source, c.source) << c.what;
            EXPECT_EQ(d.states.blend.op, c.op) << c.what;
            EXPECT_EQ(d.states.blend.destination, c.destination) << c.what;
        }
        EXPECT_EQ(d.alphaTest.enable, c.alphaTest) << c.what;
        if (c.alphaTest) {
            EXPECT_EQ(d.alphaTest.func, 4u) << c.what;
            EXPECT_EQ(d.alphaTest.reference, 0.5f) << c.what;
        }
        EXPECT_EQ(d.states.depth.write, c.depthWrite) << c.what;
        EXPECT_EQ(d.states.stage.colorOp, c.colorOp) << c.what;
        // The alpha operation is expected to follow the colour operation in every row.
        EXPECT_EQ(d.states.stage.alphaOp, c.colorOp) << c.what;
        // The batch without material draws with the caller's states alone.
        const RecordedDraw& bare = recorder.Draws()[1];
        EXPECT_EQ(bare.states.stage.colorOp, 1u) << c.what;
        EXPECT_FALSE(bare.states.blend.enable) << c.what;
        EXPECT_EQ(bare.states.raster.cull, 2u) << c.what;
        // With materials off the renderer takes nothing from the material, so there is no material
        // value to compare below.
        if (!c.materialsOn)
            continue;
        EXPECT_EQ(d.states.stage.colorArg1, 3u) << c.what;
        EXPECT_EQ(d.states.stage.colorArg2, 0u) << c.what;
        // Checked in rows where constantEnable is false too: the colour is handed over whether or
        // not it is switched on. Exact comparison works because 0.5 passes through unchanged.
        EXPECT_EQ(d.states.color.constant.y, 0.5f) << c.what;
        EXPECT_EQ(d.material.diffuse.z, 0.25f) << c.what;
        EXPECT_EQ(d.material.ambient.x, 0.1f) << c.what;
        EXPECT_EQ(d.material.power, 8.0f) << c.what;
    }
}

TEST(ModelRendererMaterials, TheVertexColourIsTheDiffuseColourInBytes)
{
    RenderRecorder recorder;
    CMaterial material;
    // Each channel is scaled by 255 and cut: 1.0 gives FF, 0.5 gives 127.5 and so 7F, 0.25 gives
    // 63.75 and so 3F. Alpha 2.0 would give 510 and overflow its byte without the clamp. With
    // alpha on top this makes FFFF7F3F.
    material.diffuse = CVector4(1.0f, 0.5f, 0.25f, 2.0f);
    CMaterialMeshEntry entry;
    FillSquare(entry, {&material, &material});
    CLight light = MakeLight(CLight::Directional, C3DVector());
    CModelRenderer renderer;
    renderer.AddLight(&light);
    CModelNodeTree tree;
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "", 0u, &entry.mesh);
    renderer.DrawNodes(tree, true);

    ASSERT_EQ(recorder.Draws().size(), 2u);
    const RecordedDraw& d = recorder.Draws()[0];
    // Immediate mode sends the batch's own three corners, not the mesh's four shared positions.
    ASSERT_EQ(d.vertices.size(), 3u);
    EXPECT_EQ(d.vertices[0].diffuse, 0xFFFF7F3Fu); // truncated, alpha 2.0 clamped to 255
    // Corners in face order, each with its texture coordinates and normal.
    EXPECT_TRUE(Close(C3DVector(d.vertices[1].position[0], d.vertices[1].position[1], d.vertices[1].position[2]),
                      C3DVector(1, -1, 10)));
    EXPECT_EQ(d.vertices[1].texture[0][0], 1.0f);
    EXPECT_EQ(d.vertices[2].texture[0][1], 1.0f);
    EXPECT_EQ(d.vertices[2].normal[2], -1.0f);
    // The second batch has to start reading at corner 3, after the face of the first. Its last
    // vertex is then corner 5, which names position 3.
    const RecordedDraw& second = recorder.Draws()[1];
    ASSERT_EQ(second.vertices.size(), 3u);
    EXPECT_EQ(second.vertices[2].position[1], 1.0f); // the second face's corner (-1, 1, 10)
    EXPECT_EQ(second.vertices[2].position[0], -1.0f);
}

TEST(ModelRendererLights, NoLightSwitchesLightingOffAndOnlyEightOfALongListAreSet)
{
    // Each pair is the light's flags and the type expected on the device. Any of the bits 0x1000,
    // 0x2000 and 0x4000 adds 0x10 here, as in 2 becoming 0x12, and combined kinds combine their
    // types: 2 and 1 make 3. The ninth entry is there to exceed the eight slots.
    const std::uint32_t kinds[][2] = {
        {CLight::Directional, 2},
        {CLight::Point, 1},
        {CLight::Spot, 4},
        {CLight::Directional | 0x1000, 0x12},
        {CLight::Point | 0x2000, 0x11},
        {CLight::Spot | 0x4000, 0x14},
        {CLight::Ambient, 0},
        {CLight::Directional | CLight::Point, 3},
        {CLight::Directional, 2},
    };
    // A list keeps its elements in place as it grows, so the addresses given to AddLight stay
    // valid. Each light's x is its index, which later tells which light landed in which slot.
    std::list<CLight> lights;
    for (const auto& kind : kinds)
        lights.push_back(MakeLight(kind[0], C3DVector(float(lights.size()), 5, 6)));
    // No light, fewer than the slots, and one more than the eight slots.
    for (std::size_t count : {std::size_t(0), std::size_t(3), std::size_t(9)}) {
        RenderRecorder recorder;
        CMaterialMeshEntry entry;
        FillSquare(entry, {nullptr, nullptr});
        CModelRenderer renderer;
        auto light = lights.begin();
        for (std::size_t i = 0; i < count; ++i)
            renderer.AddLight(&*light++);
        CModelNodeTree tree;
        tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "", 0u, &entry.mesh);
        CRenderState::Push(true);
        // Lighting and the lights start switched on, so the renderer has to switch off what it
        // does not use: lighting itself for count 0, slots 3 to 7 for count 3.
        CRenderState::EnableLighting(true);
        for (int slot = 0; slot < CRenderState::Lights; ++slot)
            CRenderState::EnableLight(slot, true);
        renderer.DrawNodes(tree, false);
        CRenderState::Pop();

        ASSERT_FALSE(recorder.Draws().empty()) << count;
        const RecordedDraw& d = recorder.Draws()[0];
        EXPECT_EQ(d.lighting, count != 0) << count;
        // With lighting off the slots have no effect, so their contents are left unchecked.
        if (count == 0)
            continue;
        for (std::size_t slot = 0; slot < 8; ++slot) {
            const CLightState& s = d.lights[slot];
            // For count 9 this holds for all eight slots; the ninth light has no slot and must not
            // disturb the others.
            EXPECT_EQ(s.enable, slot < count) << count << " lights, slot " << slot;
            if (slot >= count)
                continue;
            EXPECT_EQ(s.type, kinds[slot][1]) << slot;
            EXPECT_EQ(s.range, 10000000.0f);
            EXPECT_EQ(s.attenuation1, 3.0f);
            EXPECT_EQ(s.ambient.y, 0.2f);
            EXPECT_EQ(s.diffuse.z, 0.6f);
            EXPECT_EQ(s.specular.x, 0.7f);
            EXPECT_EQ(s.falloff + s.inner + s.outer, 0.0f);
            EXPECT_TRUE(Close(s.position, C3DVector(float(slot), 5, 6))) << slot;
            // The direction is the light's own z axis turned by the rotation from MakeLight, so
            // (0, 0, 1) arrives as (1, 0, 0).
            EXPECT_TRUE(Close(s.direction, C3DVector(1, 0, 0))) << slot;
        }
    }
}

TEST(ModelRendererLights, ClearAndRemoveWorkOnTheWholeList)
{
    // Ten lights less the first and the last leave exactly eight, enough to fill the slots. Had
    // the renderer dropped lights beyond the eighth when they were added, removing the first would
    // leave seven and slot 7 would be off.
    std::list<CLight> lights(10);
    CModelRenderer renderer;
    for (CLight& light : lights)
        renderer.AddLight(&light);
    renderer.RemoveLight(&lights.front());
    renderer.RemoveLight(&lights.back()); // the tenth, past the slots
    renderer.RemoveLight(&lights.back()); // no longer there: nothing

    RenderRecorder recorder;
    CMaterialMeshEntry entry;
    FillSquare(entry, {nullptr, nullptr});
    CModelNodeTree tree;
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "", 0u, &entry.mesh);
    renderer.DrawNodes(tree, false);
    ASSERT_FALSE(recorder.Draws().empty());
    for (std::size_t slot = 0; slot < 8; ++slot)
        EXPECT_TRUE(recorder.Draws()[0].lights[slot].enable) << slot;

    // Empties the record so that index 0 below is the draw made after ClearLights, not the earlier
    // one.
    RecordedDraws().clear();
    renderer.ClearLights();
    renderer.DrawNodes(tree, false);
    ASSERT_FALSE(recorder.Draws().empty());
    EXPECT_FALSE(recorder.Draws()[0].lighting);
}

TEST(ModelRendererNodes, HiddenNamesAndTheViewDecideWhichNodesDraw)
{
    // The node at index i stands at x = i, so the x of a recorded draw tells which name it had.
    // With hiding on, "_a" (0) and "#Trigger" (5) drop out, while the empty name and those
    // starting with a digit or a letter stay.
    const char* names[] = {"_a", "", "9", "\xC9", "Box", "#Trigger", "z"};
    CMaterialMeshEntry entry;
    FillSquare(entry, {nullptr, nullptr});
    // One batch a node, so each drawn node leaves a single entry in the record.
    entry.mesh.batchCount = 1;
    CModelNodeTree tree;
    float x = 0.0f;
    for (const char* name : names)
        tree.nodes.emplace_back(&tree.root, C3DVector(x++, 0, 0), CQuaternion(), 1.0f, name, 0u, &entry.mesh);
    // Far out of the camera's view, so it is missing from both DrawNodes rows but present, as
    // 1000, in the skinned one.
    tree.nodes.emplace_back(&tree.root, C3DVector(1000, 0, 0), CQuaternion(), 1.0f, "Outside", 0u, &entry.mesh);
    // A node without a mesh must be passed over on all three roads; it adds no entry to any
    // expected list.
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "NoMesh", 0u, nullptr);
    CCamera camera; // 640 by 480 at 76 degrees: at z = 10 it sees x up to 7.8
    camera.SetScreenCenter(320, 240);
    camera.SetClipRect(0, 479, 639, 0);

    const auto drawnAt = [](const RenderRecorder& recorder) {
        std::vector<float> xs;
        for (const RecordedDraw& d : recorder.Draws())
            xs.push_back(d.world.m[12]);
        return xs;
    };
    struct Case {
        const char* what;
        int road; // 0 DrawNodes hiding names, 1 DrawNodes showing them, 2 DrawSkinnedNodes
        std::vector<float> drawn;
    } cases[] = {
        // A byte past ASCII is a letter.
        {"hiding names, culled", 0, {1, 2, 3, 4, 6}},
        {"showing names, culled", 1, {0, 1, 2, 3, 4, 5, 6}},
        {"skinned: names hidden, nothing culled", 2, {1, 2, 3, 4, 6, 1000}},
    };
    for (const Case& c : cases) {
        RenderRecorder recorder;
        CModelRenderer renderer;
        renderer.SetCamera(&camera);
        if (c.road == 2)
            renderer.DrawSkinnedNodes(nullptr, tree);
        else
            renderer.DrawNodes(tree, c.road == 0);
        // Comparing whole vectors checks the order as well: nodes draw in the order they have in
        // the tree. The positions are small whole numbers, so exact equality holds.
        EXPECT_EQ(drawnAt(recorder), c.drawn) << c.what;
    }
}

TEST(ModelRendererNodes, TheCameraGivesTheViewAndProjection)
{
    RenderRecorder recorder;
    CCamera camera;
    camera.GetTransform().SetPosition(CTransform::Root, C3DVector(1, 2, 3));
    CModelRenderer renderer;
    renderer.SetCamera(&camera);
    // SetCamera writes both matrices at once, without a draw. The view is the inverse of the
    // camera's pose, so a camera at (1, 2, 3) moves the world by (-1, -2, -3).
    EXPECT_TRUE(Close(CRenderState::GetTransform(CRenderState::MatrixView), Translation(-1, -2, -3)));
    EXPECT_TRUE(Close(CRenderState::GetTransform(CRenderState::MatrixProjection), camera.GetProjectionMatrix()));
}

TEST(ModelRendererBatches, PartsDrawTheirTriangleListsWithBlendMatricesOfTheSkeleton)
{
    RenderRecorder recorder;
    CModelNodeTree skeleton;
    skeleton.nodes.emplace_back(&skeleton.root, C3DVector(1, 0, 0), CQuaternion(), 1.0f, "A", 1u, nullptr);
    skeleton.nodes.emplace_back(&skeleton.root, C3DVector(2, 0, 0), CQuaternion(), 1.0f, "B", 1u, nullptr);
    CRefPtr<CVertexBuffer> vertices(new MemoryVertexBuffer(4));
    CRefPtr<CIndexBuffer> first(new MemoryIndexBuffer(6));
    CRefPtr<CIndexBuffer> second(new MemoryIndexBuffer(9));
    CMaterialMeshEntry entry;
    FillSquare(entry, {nullptr, nullptr});
    entry.mesh.batchCount = 1;
    entry.mesh.flags = MeshFlag::Bound;
    MeshPart part;
    part.vertexBuffer = vertices;
    // Each entry pairs a primitive type with its index buffer and becomes a draw of its own, in
    // list order.
    part.triangleLists = {{5, first}, {6, second}};
    part.boneNames = {"B", "A"};
    part.boneRemap = {1, 0};
    // The nodes differ in x and these matrices in y, so a result names both its sources. Bone 0
    // maps to node 1, B at x = 2, giving (2, 10, 0); bone 1 maps to A, giving (1, 20, 0).
    part.boneMatrices = {Translation(0, 10, 0), Translation(0, 20, 0)};
    // A part with no vertex buffer is skipped although it has a triangle list, hence four draws in
    // all and not six.
    MeshPart withoutBuffer;
    withoutBuffer.triangleLists = {{5, first}};
    entry.mesh.parts = {{part, withoutBuffer}};
    CModelNodeTree tree;
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "Body", 0u, &entry.mesh);

    CModelRenderer renderer;
    renderer.DrawSkinnedNodes(&skeleton, tree);
    // Drawn after the skinned pass on purpose of order: the blend count of 2 must not carry over
    // into these two draws, which expect 0.
    renderer.DrawNodes(tree, true); // without a skeleton: no blending

    ASSERT_EQ(recorder.Draws().size(), 4u);
    const std::uint32_t primitives[] = {5, 6, 5, 6};
    const CIndexBuffer* indices[] = {first.Get(), second.Get(), first.Get(), second.Get()};
    for (std::size_t i = 0; i < 4; ++i) {
        const RecordedDraw& d = recorder.Draws()[i];
        EXPECT_EQ(d.buffer, vertices.Get()) << i;
        EXPECT_EQ(d.primitive, primitives[i]) << i;
        EXPECT_EQ(d.indices, indices[i]) << i;
        EXPECT_EQ(d.count, indices[i]->GetIndexCount()) << i;
        EXPECT_EQ(d.blendCount, i < 2 ? 2u : 0u) << i;
    }
    // Bone j: the world matrix of the skeleton node boneRemap[j], after the bone's matrix.
    EXPECT_TRUE(Close(recorder.Draws()[0].bones[0], Translation(2, 10, 0)));
    EXPECT_TRUE(Close(recorder.Draws()[0].bones[1], Translation(1, 20, 0)));
}

TEST(ModelRendererBatches, TheVertexBufferRoadDrawsEachBatchWithItsIndexBuffer)
{
    RenderRecorder recorder;
    CRefPtr<CVertexBuffer> vertices(new MemoryVertexBuffer(4));
    CRefPtr<CIndexBuffer> first(new MemoryIndexBuffer(6));
    CMaterialMeshEntry entry;
    FillSquare(entry, {nullptr, nullptr, nullptr});
    entry.mesh.batchCount = 3;
    // The first batch's two faces match the six indices of its buffer. The second has a face but
    // an empty buffer pointer, and the third lies beyond the end of indexBuffers, so one draw
    // remains.
    entry.mesh.batchFaceCounts = {2, 1, 0};
    entry.mesh.vertexBuffer = vertices;
    entry.mesh.indexBuffers = {first, CRefPtr<CIndexBuffer>()}; // the second has none, the third is past them
    CModelNodeTree tree;
    tree.nodes.emplace_back(&tree.root, C3DVector(3, 0, 0), CQuaternion(), 1.0f, "Box", 0u, &entry.mesh);
    CModelRenderer renderer;
    renderer.DrawNodes(tree, true);

    ASSERT_EQ(recorder.Draws().size(), 1u);
    const RecordedDraw& d = recorder.Draws()[0];
    EXPECT_EQ(d.buffer, vertices.Get());
    EXPECT_EQ(d.indices, first.Get());
    EXPECT_EQ(d.primitive, 5u);
    EXPECT_EQ(d.count, 6u);
    EXPECT_TRUE(Close(d.world, Translation(3, 0, 0)));
}

TEST(ModelRendererBatches, BoundImmediateMeshesBlendOneBonePerVertexThroughTheRenderersBuffer)
{
    // The tests that call CreateVertexBuffer set up the display module first; those working with
    // memory buffers do without.
    InitializeDisplayOnce();
    RenderRecorder recorder;
    CModelNodeTree skeleton;
    for (int k = 0; k < 3; ++k)
        skeleton.nodes.emplace_back(&skeleton.root, C3DVector(float(k + 1), 0, 0), CQuaternion(), 1.0f, "Bone", 1u,
                                    nullptr);
    CMaterialMeshEntry entry;
    FillSquare(entry, {nullptr, nullptr});
    entry.mesh.flags = MeshFlag::Bound;
    // One bone index per position, not per corner. Each corner finds its bone through faceIndices,
    // so the first face, vertices 0, 1 and 2, gets bones 0, 1 and 1.
    entry.mesh.vertexBones = {0, 1, 1, 0};
    // Fewer matrices than skeleton nodes: the blend matrices stop at the shorter.
    entry.mesh.boneMatrices = {Translation(0, 10, 0), Translation(0, 20, 0)};
    CModelNodeTree tree;
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "Body", 0u, &entry.mesh);
    CModelRenderer renderer;
    // Must come before drawing, since this road sends the bound mesh through the renderer's own
    // buffer.
    renderer.CreateVertexBuffer();
    ASSERT_NE(renderer.GetVertexBuffer(), nullptr);
    EXPECT_EQ(renderer.GetVertexBuffer()->GetVertexCount(), 1024u);
    EXPECT_EQ(renderer.GetVertexBuffer()->GetFormat().attributes, 0x2211u);
    EXPECT_EQ(renderer.GetVertexBuffer()->GetFormat().textureSets, 2u);
    EXPECT_EQ(renderer.GetVertexBuffer()->GetFlags(), 0x100u);
    CRenderState::Push(false);
    // A marker in the third bone slot. If the renderer went by the three skeleton nodes instead of
    // the two matrices, it would overwrite this. The surrounding Push and Pop keep it out of later
    // tests.
    CRenderState::SetTransform(CRenderState::MatrixBone + 2, Translation(7, 7, 7));
    renderer.DrawSkinnedNodes(&skeleton, tree);
    CRenderState::Pop();

    ASSERT_GE(recorder.Draws().size(), 1u);
    const RecordedDraw& d = recorder.Draws()[0];
    EXPECT_EQ(d.buffer, renderer.GetVertexBuffer());
    EXPECT_EQ(d.primitive, 5u);
    EXPECT_EQ(d.blendCount, 2u);
    EXPECT_TRUE(Close(d.bones[0], Translation(1, 10, 0)));
    EXPECT_TRUE(Close(d.bones[1], Translation(2, 20, 0)));
    EXPECT_TRUE(Close(d.bones[2], Translation(7, 7, 7))) << "no third matrix to set";
    ASSERT_EQ(d.vertices.size(), 3u);
    const int bones[] = {0, 1, 1}; // corners 0, 1, 2 are vertices 0, 1, 2
    for (std::size_t i = 0; i < 3; ++i) {
        // Each vertex hangs on one bone with full weight; the unused second index is 0.
        EXPECT_EQ(d.vertices[i].blendWeights[0], 1.0f) << i;
        EXPECT_EQ(d.vertices[i].blendIndices[0], bones[i]) << i;
        EXPECT_EQ(d.vertices[i].blendIndices[1], 0) << i;
    }
    EXPECT_EQ(d.vertices[1].position[0], 1.0f);

    renderer.ReleaseVertexBuffer();
    EXPECT_EQ(renderer.GetVertexBuffer(), nullptr);
}

TEST(ModelRendererBatches, TheBlendCountStopsAtTheMatricesTheRendererSets)
{
    InitializeDisplayOnce();
    CModelNodeTree skeleton;
    skeleton.nodes.emplace_back(&skeleton.root, C3DVector(1, 0, 0), CQuaternion(), 1.0f, "A", 1u, nullptr);
    // The mesh has 300 matrices for a skeleton of one node. The count passed to the device follows
    // the mesh's matrices, not the nodes, and is cut at MaxBlendMatrices.
    const std::vector<CMatrix> matrices(300, Translation(0, 10, 0));
    // Parts and the renderer's own buffer set the blend count on separate roads, so the limit is
    // checked on both.
    for (const bool parts : {false, true}) {
        SCOPED_TRACE(parts ? "parts" : "the renderer's buffer");
        RenderRecorder recorder;
        CMaterialMeshEntry entry;
        FillSquare(entry, {nullptr, nullptr});
        entry.mesh.flags = MeshFlag::Bound;
        if (parts) {
            MeshPart part;
            part.vertexBuffer = CRefPtr<CVertexBuffer>(new MemoryVertexBuffer(4));
            part.triangleLists = {{5, CRefPtr<CIndexBuffer>(new MemoryIndexBuffer(6))}};
            part.boneNames = {"A"};
            // Each of the 300 bones points at node 0, the only valid index in this skeleton.
            part.boneRemap.assign(matrices.size(), 0);
            part.boneMatrices = matrices;
            entry.mesh.batchCount = 1;
            entry.mesh.parts = {{part}};
        } else {
            entry.mesh.vertexBones = {0, 0, 0, 0};
            entry.mesh.boneMatrices = matrices;
        }
        CModelNodeTree tree;
        tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "Body", 0u, &entry.mesh);
        CModelRenderer renderer;
        renderer.CreateVertexBuffer();
        renderer.DrawSkinnedNodes(&skeleton, tree);
        ASSERT_GE(recorder.Draws().size(), 1u);
        EXPECT_EQ(recorder.Draws()[0].blendCount, CModelRenderer::MaxBlendMatrices);
        renderer.ReleaseVertexBuffer();
    }
}

TEST(ModelRendererBatches, TranslucentBatchesDrawAtOnceAndAnEmptyMeshDrawsNothing)
{
    RenderRecorder recorder;
    CMaterial material;
    material.diffuse.w = 0.25f;
    CMaterialMeshEntry entry;
    FillSquare(entry, {&material, &material});
    CModelNodeTree tree;
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "Glass", 0u, &entry.mesh);
    CMaterialMeshEntry empty; // as the mesh builder leaves a record it cannot use
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "Empty", 0u, &empty.mesh);
    CModelRenderer renderer;
    renderer.DrawNodes(tree, true);
    // Both draws belong to the glass square and are there as soon as DrawNodes returns, so nothing
    // is held back for a later pass. The empty mesh adds none.
    EXPECT_EQ(recorder.Draws().size(), 2u);
}

TEST(ModelRendererBatches, AFaceNamingAMissingPositionIsLeftOutWholeAndTheNextKeepsItsCorners)
{
    RenderRecorder recorder;
    CMaterialMeshEntry entry;
    FillSquare(entry, {nullptr});
    // Index 9 is past the four positions, which spoils the first of the batch's two faces.
    entry.mesh.faceIndices = {0, 1, 9, 0, 2, 3};
    entry.mesh.batchCount = 1;
    entry.mesh.batchFaceCounts = {2};
    CModelNodeTree tree;
    tree.nodes.emplace_back(&tree.root, C3DVector(), CQuaternion(), 1.0f, "", 0u, &entry.mesh);
    CModelRenderer renderer;
    renderer.DrawNodes(tree, true);

    ASSERT_EQ(recorder.Draws().size(), 1u);
    const RecordedDraw& d = recorder.Draws()[0];
    // Three vertices mean the whole face went. Dropping just the bad corner would leave five and
    // shift the triangles that follow.
    ASSERT_EQ(d.vertices.size(), 3u);
    EXPECT_EQ(d.vertices[1].position[0], 1.0f); // (1, 1, 10), the second face's second corner
    EXPECT_EQ(d.vertices[1].position[1], 1.0f);
    // The skipped face still uses up its three corners, so this vertex reads corner 4, (1, 1).
    // Counting kept corners alone would read corner 1, (1, 0), and give 0 here.
    EXPECT_EQ(d.vertices[1].texture[0][1], 1.0f); // with that corner's coordinates (1, 1)
}
