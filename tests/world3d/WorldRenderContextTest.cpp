// The world's render passes: the key a pass runs with, the walker a key chooses, what the
// walkers step, the per-instance material copies and the deferred end-of-frame scan.

#include "ModelFixtures.h"
#include "geometry/PipelineCamera.h"
#include "support/DisplayModule.h"
#include "world3d/unreached/WorldRenderContext.h"
#include "world3d/unreached/WorldScene.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Three batches of 2, 0 and 3 faces, without geometry: only what the walkers read.
CMesh BatchedMesh()
{
    CMesh mesh;
    // Five faces with three corners apiece give the 15 entries of both corner arrays. A walker
    // that steps through the whole mesh therefore ends 5 past the first face code and 15 past the
    // first corner.
    mesh.faceCount = 5;
    mesh.batchCount = 3;
    for (const std::uint16_t n : {2, 0, 3})
        mesh.batchFaceCounts.push_back(n);
    mesh.faceIndices.assign(15, 0);
    mesh.cornerRenderVertices.assign(15, 0);
    return mesh;
}

// A square of two faces, one material each, 5 in front of the camera, built as the world does.
constexpr const char* SquareScene = "mesh Square\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n"
                                    "face 0 1 2 Wood\nface 1 3 2 Glass\n";

// Holds the inputs of a pass. The entry points into the materials map, so the map is declared
// first and outlives it; std::map keeps its elements in place when others are added.
struct SquareFixture {
    SquareFixture()
    {
        InitializeDisplayOnce();
        CDbScene scene;
        std::string error;
        EXPECT_TRUE(DbPack::ParseDescription(SquareScene, scene, error)) << error;
        materials["Wood"].name = "Wood";
        materials["Glass"].name = "Glass";
        // One of the two materials carries the flag, so a drawn instance adds exactly one copy.
        materials["Glass"].flags = CMaterial::CopyPerInstance;
        BuildMaterialMesh(scene.meshes.at("Square"), entry, materials, 2);
        // Shifting the unit square by half its side centres it in x and y, inside the view. The
        // second transform puts the same mesh 50 behind, where the geometry stage rejects it.
        placed.SetPosition(CTransform::Root, C3DVector(-0.5f, -0.5f, 5.0f));
        behind.SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, -50.0f));
    }

    std::map<std::string, CMaterial> materials;
    CMaterialMeshEntry entry;
    CCamera camera = TestCamera();
    CTransform placed;
    CTransform behind;
    CWorldRenderContext context{2048, 2048, 16, 2048};
};

} // namespace

// The low 20 bits of the caller's key are dropped and rebuilt: 0x7fffff comes back as 0x700000. A
// boned mesh adds 0x1000000 and 0x80000, so 0x700000 becomes 0x1780000. Without lights 0x400000 is
// taken out, leaving 0x300000. The camera part fits (mode & 6) << 8: mode 2 gives 0x200, mode 6
// gives 0x600 and mode 8 gives nothing.
TEST(WorldRenderPass, TheKeyKeepsTheCallersHighBitsAndAddsSkinAndCameraBits)
{
    struct Case {
        std::uint32_t caller;
        std::uint32_t meshFlags;
        unsigned cameraMode;
        bool lights;
        std::uint32_t key;
    };
    const Case cases[] = {
        {0x700000, 0, CCamera::ModePerspective, true, 0x700000},             // software road
        {0x1700000, 0, CCamera::ModePerspective, true, 0x1700000},           // deformed
        {0x7fffff, 0, CCamera::ModePerspective, true, 0x700000},             // low bits go
        {0x700000, MeshFlag::SkeletonBones, 1, true, 0x1780000},             // one bone a vertex
        {0x700000, 0, CCamera::ModePerspective, false, 0x100000 | 0x200000}, // no lights
        {0x10c00000, MeshFlag::RenderVertices, 1, false, 0x10000000},        // reuse stays
        {0x700000, 0, CCamera::ModeOrthographic, true, 0x700200},            // kind 2
        {0x700000, 0, CCamera::ModeEyePointFar, true, 0x700400},             // kind 4
        {0x700000, 0, 6, true, 0x700600},                                    // kind 6
        {0x700000, 0, CCamera::ModeEyePoint, true, 0x700000},                // kind 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.caller << " " << c.meshFlags << " " << c.cameraMode);
        EXPECT_EQ(PassKey(c.caller, c.meshFlags, c.cameraMode, c.lights), c.key);
    }
}

// In these cases 0x20000 and 0x40000, alone or together, ask for render vertices, 0x1 for texture
// stage 0 and 0x3 for both stages. 0x2 without 0x1 has no walker and falls back to the plain one.
// So does a key with a further masked bit, such as 0x201, while bits outside the mask are ignored:
// 0xfff00001 still picks Stage0.
TEST(WorldRenderPass, TheMaskedKeyChoosesTheWalkerAndEverythingElseTakesThePlainOne)
{
    using enum BatchWalker;
    const std::pair<std::uint32_t, BatchWalker> cases[] = {
        {0x0, Plain},
        {0x20000, RenderVertices},
        {0x40000, RenderVertices},
        {0x60000, RenderVertices},
        {0x1, Stage0},
        {0x20001, RenderVerticesStage0},
        {0x60001, RenderVerticesStage0},
        {0x3, Stages01},
        {0x40003, RenderVerticesStages01},
        {0x60003, RenderVerticesStages01},
        {0x2, Plain},
        {0x20002, Plain},
        {0x201, Plain},
        {0x60403, Plain},
        {0x20005, Plain}, // a bit of 0xfc
        {0x80, Plain},
        {0xfff00001, Stage0}, // outside the mask
        {0x1000, Plain},      // outside the mask, not a walker of its own
        {0x20000 | 0x1000, RenderVertices},
    };
    for (const auto& [key, walker] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << key);
        EXPECT_EQ(WalkerOfKey(key), walker);
    }
}

TEST(WorldRenderPass, WalkersStepTheirCursorsAndCountOnlyNonEmptyBatchesOfAnOverrideStream)
{
    struct Case {
        BatchWalker walker;
        bool renderVertices;
        int stages; // texture stages stepped
    };
    const Case cases[] = {
        {BatchWalker::Plain, false, 0},    {BatchWalker::RenderVertices, true, 0},
        {BatchWalker::Stage0, false, 1},   {BatchWalker::RenderVerticesStage0, true, 1},
        {BatchWalker::Stages01, false, 2}, {BatchWalker::RenderVerticesStages01, true, 2},
    };
    const CMesh mesh = BatchedMesh();
    const CCamera camera = TestCamera();
    std::array<std::uint8_t, 5> codes{};
    std::array<CDbTexCoord, 15> stage0{};
    std::array<CDbTexCoord, 15> stage1{};
    const std::array<std::uint32_t, 5> overrides{};
    for (const Case& c : cases) {
        for (const bool withOverrides : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(c.walker) << " overrides " << withOverrides);
            // A new context for each run, because a walk advances effectiveTexCoords in the
            // context itself and a second walk would start at the end of the arrays.
            CWorldRenderContext context(64, 64, 1, 16);
            context.effectiveFaceCodes = codes.data();
            context.effectiveTexCoords[0] = stage0.data();
            context.effectiveTexCoords[1] = stage1.data();
            context.faceOverrides = withOverrides ? overrides.data() : nullptr;
            context.WalkBatches(camera, mesh, c.walker);

            EXPECT_EQ(context.faceCodeCursor, codes.data() + 5);
            EXPECT_EQ(context.faceIndexCursor, mesh.faceIndices.data() + 15);
            EXPECT_EQ(context.renderVertexCursor, c.renderVertices ? mesh.cornerRenderVertices.data() + 15 : nullptr);
            // A stage the walker does not use keeps its start pointer: Stage0 moves stage 0 by 15
            // and leaves stage 1 where it was.
            EXPECT_EQ(context.effectiveTexCoords[0], stage0.data() + (c.stages >= 1 ? 15 : 0));
            EXPECT_EQ(context.effectiveTexCoords[1], stage1.data() + (c.stages == 2 ? 15 : 0));
            // Of the batches with 2, 0 and 3 faces the empty one is left out, giving 2; with no
            // override stream nothing is counted.
            EXPECT_EQ(context.batchesWalked, withOverrides ? 2u : 0u);
        }
    }
}

TEST(WorldRenderPass, FlaggedMaterialsAreCopiedPerInstanceAndBatch)
{
    CMaterial plain;
    plain.name = "Plain";
    CMaterial flagged;
    flagged.name = "Flagged";
    flagged.flags = CMaterial::CopyPerInstance;
    CMaterialMeshEntry entry;
    entry.mesh = BatchedMesh();
    // One slot per batch. The null slot checks that a batch without a material is passed on as
    // null and not copied.
    entry.materials = {&flagged, nullptr, &plain};
    CWorldRenderContext context(64, 64, 1, 16);

    context.CollectBatchMaterials(entry, 0);
    ASSERT_EQ(context.batchMaterials.size(), 4u);
    ASSERT_EQ(context.materialCopies.size(), 1u);
    EXPECT_EQ(context.batchMaterials[0], &context.materialCopies.back());
    EXPECT_EQ(context.batchMaterials[0]->name, "Flagged");
    EXPECT_EQ(context.batchMaterials[1], nullptr);
    EXPECT_EQ(context.batchMaterials[2], &plain);
    EXPECT_EQ(context.batchMaterials[3], nullptr);

    // The per-batch overrides take the mesh's place, each flagged one copied for its batch.
    CMaterial* perBatch[] = {&flagged, &flagged, nullptr};
    context.batchOverrideMaterials = perBatch;
    context.CollectBatchMaterials(entry, 0);
    // The list is rebuilt by the call but the copies pile up: one from the first call and two from
    // this one, although both slots name the same material.
    EXPECT_EQ(context.materialCopies.size(), 3u);
    EXPECT_NE(context.batchMaterials[0], context.batchMaterials[1]);
    EXPECT_EQ(context.batchMaterials[2], nullptr);

    // One override material: copied once, the copy serving every batch.
    context.overrideMaterial = &flagged;
    // The per-batch array is still set, so this also shows that the single override goes before
    // it.
    context.CollectBatchMaterials(entry, 0);
    EXPECT_EQ(context.materialCopies.size(), 4u);
    EXPECT_EQ(context.batchMaterials, (BatchMaterialList{&context.materialCopies.back(), &context.materialCopies.back(),
                                                         &context.materialCopies.back(), nullptr}));
    context.overrideMaterial = &plain;
    context.CollectBatchMaterials(entry, 0);
    EXPECT_EQ(context.materialCopies.size(), 4u);
    EXPECT_EQ(context.batchMaterials, (BatchMaterialList{&plain, &plain, &plain, nullptr}));

    // A mesh without batches: the closing null alone.
    context.ClearOverrides();
    CMaterialMeshEntry empty;
    context.CollectBatchMaterials(empty, 0);
    EXPECT_EQ(context.batchMaterials, BatchMaterialList{nullptr});
}

TEST(WorldRenderPass, AnInstanceCulledByTheGeometryKeepsThePreviousMaterialsAndClearsTheOverrides)
{
    SquareFixture f;
    f.context.DrawPass(f.camera, f.placed, f.entry, 0x700000);
    ASSERT_EQ(f.context.batchMaterials.size(), 3u);
    EXPECT_EQ(f.context.batchMaterials[0], f.entry.materials[0]);
    EXPECT_EQ(f.context.materialCopies.size(), 1u); // one flagged material, one instance
    const BatchMaterialList seen = f.context.batchMaterials;
    const double drawStart = f.context.timers[CWorldRenderContext::TimerDraw].start;

    // All three kinds of override are set, so the checks show that a pass that draws nothing still
    // uses them up; otherwise they would carry over to the next instance.
    CMaterial other;
    f.context.overrideMaterial = &other;
    CMaterial* perBatch[] = {&other, &other};
    f.context.batchOverrideMaterials = perBatch;
    const std::uint32_t overrides[] = {0, 0};
    f.context.faceOverrides = overrides;
    f.context.DrawPass(f.camera, f.behind, f.entry, 0x700000);
    EXPECT_EQ(f.context.batchMaterials, seen);
    EXPECT_EQ(f.context.materialCopies.size(), 1u);
    // An unchanged start time shows that the rejected pass did not get as far as starting the draw
    // timer.
    EXPECT_EQ(f.context.timers[CWorldRenderContext::TimerDraw].start, drawStart);
    EXPECT_EQ(f.context.overrideMaterial, nullptr);
    EXPECT_EQ(f.context.batchOverrideMaterials, nullptr);
    EXPECT_EQ(f.context.faceOverrides, nullptr);
    EXPECT_EQ(f.context.batchesWalked, 0u);
}

TEST(WorldRenderPass, AVisibleInstanceWithAnOverrideStreamCountsItsBatches)
{
    SquareFixture f;
    const std::uint32_t overrides[] = {0, 0};
    f.context.faceOverrides = overrides;
    f.context.DrawPass(f.camera, f.placed, f.entry, 0x700000);
    EXPECT_EQ(f.context.batchesWalked, f.entry.mesh.batchCount);
    EXPECT_EQ(f.context.faceIndexCursor, f.entry.mesh.faceIndices.data() + 3 * f.entry.mesh.faceCount);
    EXPECT_EQ(f.context.faceOverrides, nullptr);
}

TEST(WorldRenderPass, TheDeferredScanSortsStablyByDepthAndEndsOnTheLastNewStatePair)
{
    CWorldRenderContext context(64, 64, 1, 16);
    DeferredRecord marker;
    // A placeholder that a real flush would replace. With an empty deferred list the flush leaves
    // both the sorted list and the timer alone.
    context.sortedDeferred.push_back(&marker);
    context.FlushDeferred();
    EXPECT_EQ(context.sortedDeferred, std::vector<DeferredRecord*>{&marker});
    EXPECT_EQ(context.timers[CWorldRenderContext::TimerDraw].start, 0.0);

    // Sorted by rising depth this gives record 3 at 0.5, then 1, 2 and 4 at 1.0 in the order they
    // were added, then 0 at 2.0. The three equal depths are what tests stability.
    const float depths[] = {2.0f, 1.0f, 1.0f, 0.5f, 1.0f};
    for (std::uint32_t i = 0; i < 5; ++i) {
        DeferredRecord& record = context.deferred.emplace_back();
        record.depthKey = depths[i];
        record.stateKeyA = i;
        record.stateKeyB = 10 + i;
    }
    context.FlushDeferred();
    // The base pointer is taken after the loop, since emplace_back may move the records as the
    // list grows.
    DeferredRecord* r = context.deferred.data();
    EXPECT_EQ(context.sortedDeferred, (std::vector<DeferredRecord*>{r + 3, r + 1, r + 2, r + 4, r + 0}));
    // Every record has its own state pair, so the state left over is that of the last one in
    // sorted order, record 0 with 0 and 10, not of the last one added.
    EXPECT_EQ(context.currentStateA, 0u);
    EXPECT_EQ(context.currentStateB, 10u);
}
