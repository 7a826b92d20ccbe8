/*
 * Runs one instance's mesh through the inherited pipeline stages, then steps cursors over its
 * per-face data batch by batch. A key of bits carries control: PassKey builds it, the stages add
 * bits for the streams they produce, and WalkerOfKey picks from it which cursors to step. Stages
 * and walk share the context's effective stream pointers, so the stages have to run first.
 * Deferred records take a separate path through FlushDeferred.
 */
#include "world3d/unreached/WorldRenderContext.h"

#include "foundation/Clock.h"

#include <algorithm>

namespace {

constexpr std::uint32_t CallerBits = 0xfff00000;
constexpr std::uint32_t LightingBits = DrawKeyLighting | DrawKeySpecularLighting;
constexpr std::uint32_t ColourBits = DrawKeyDiffuse | DrawKeySpecular;
constexpr std::uint32_t StageBits = DrawKeyTexStage0 | DrawKeyTexStage1;

// Steps a walker's cursor; a stream the stages left out stays null.
template <typename T>
void Step(T*& cursor, std::uint32_t count)
{
    if (cursor)
        cursor += count;
}

} // namespace

std::uint32_t PassKey(std::uint32_t callerKey, std::uint32_t meshFlags, unsigned cameraMode, bool haveLights)
{
    std::uint32_t key = callerKey & CallerBits;
    if (meshFlags & MeshFlag::SkeletonBones)
        key |= DrawKeyDeformed | DrawKeyTwoBone;
    // Mode bits 1 and 2 move to key bits 9 and 10: a mode of 2 gives 0x200, 4 gives 0x400, and bit
    // 0 is dropped.
    key |= (cameraMode & 6u) << 8;
    if (!haveLights)
        key &= ~LightingBits;
    return key;
}

BatchWalker WalkerOfKey(std::uint32_t key)
{
    const std::uint32_t masked = key & CWorldRenderContext::DispatchMask;
    // A masked bit outside the colour and stage bits rules out the specialised walkers, whatever
    // else is set.
    if (masked & ~(ColourBits | StageBits))
        return BatchWalker::Plain;
    const bool colours = (masked & ColourBits) != 0;
    switch (masked & StageBits) {
    case 0:
        return colours ? BatchWalker::RenderVertices : BatchWalker::Plain;
    case DrawKeyTexStage0:
        return colours ? BatchWalker::RenderVerticesStage0 : BatchWalker::Stage0;
    case StageBits:
        return colours ? BatchWalker::RenderVerticesStages01 : BatchWalker::Stages01;
    default:
        return BatchWalker::Plain; // stage 1 without stage 0
    }
}

CWorldRenderContext::CWorldRenderContext(std::uint32_t vertexCapacity, std::uint32_t faceCapacity,
                                         std::uint32_t lightCapacity, std::size_t listRoom)
    : CMeshPipeline(vertexCapacity, faceCapacity, lightCapacity)
{
    deferred.reserve(listRoom);
    sortedDeferred.reserve(listRoom);
}

void CWorldRenderContext::ClearOverrides()
{
    overrideMaterial = nullptr;
    batchOverrideMaterials = nullptr;
    faceOverrides = nullptr;
}

CMaterial* CWorldRenderContext::CopyWhenFlagged(CMaterial* material)
{
    if (!material || !(material->flags & CMaterial::CopyPerInstance))
        return material;
    // A list does not move its elements as it grows, so pointers handed out for earlier copies
    // stay valid.
    return &materialCopies.emplace_back(*material);
}

void CWorldRenderContext::CollectBatchMaterials(const CMaterialMeshEntry& entry, std::uint32_t key)
{
    (void)key;
    batchMaterials.clear();
    const std::uint32_t batches = entry.mesh.batchCount;
    // One override is copied at most once and all batches share the result. Otherwise each flagged
    // batch material is copied on its own, even when two batches name the same one.
    if (overrideMaterial) {
        CMaterial* material = CopyWhenFlagged(overrideMaterial);
        batchMaterials.assign(batches, material);
    } else {
        for (std::uint32_t b = 0; b < batches; ++b) {
            CMaterial* own = b < entry.materials.size() ? entry.materials[b] : nullptr;
            batchMaterials.push_back(CopyWhenFlagged(batchOverrideMaterials ? batchOverrideMaterials[b] : own));
        }
    }
    batchMaterials.push_back(nullptr);
}

void CWorldRenderContext::WalkBatches(const CCamera& camera, const CMesh& mesh, BatchWalker walker)
{
    (void)camera;
    const bool renderVertices = walker == BatchWalker::RenderVertices || walker == BatchWalker::RenderVerticesStage0 ||
                                walker == BatchWalker::RenderVerticesStages01;
    const bool stage0 = walker != BatchWalker::Plain && walker != BatchWalker::RenderVertices;
    const bool stage1 = walker == BatchWalker::Stages01 || walker == BatchWalker::RenderVerticesStages01;
    faceIndexCursor = mesh.faceIndices.data();
    faceCodeCursor = effectiveFaceCodes;
    if (renderVertices)
        renderVertexCursor = mesh.cornerRenderVertices.data();
    const std::uint32_t* overrides = faceOverrides;
    for (std::uint32_t b = 0; b < mesh.batchCount; ++b) {
        const std::uint32_t n = mesh.batchFaceCounts[b];
        // Only a walk with face overrides skips empty batches and adds to batchesWalked; without
        // them a count of 0 moves no cursor.
        if (overrides) {
            if (n == 0)
                continue;
            ++batchesWalked;
            overrides += n;
        }
        Step(faceCodeCursor, n);
        Step(faceIndexCursor, 3 * n);
        if (renderVertices)
            Step(renderVertexCursor, 3 * n);
        // These pointers are stepped in place, not through a copy, so after the walk they no
        // longer point at the first face.
        if (stage0)
            Step(effectiveTexCoords[0], 3 * n);
        if (stage1)
            Step(effectiveTexCoords[1], 3 * n);
    }
}

void CWorldRenderContext::TimedWalk(const CCamera& camera, const CMesh& mesh, std::uint32_t key)
{
    StartTimer(TimerDraw);
    WalkBatches(camera, mesh, WalkerOfKey(key));
    StopTimer(TimerDraw);
}

void CWorldRenderContext::DrawBatches(const CCamera& camera, const CMesh& mesh, std::uint32_t key)
{
    TimedWalk(camera, mesh, key);
}

// Settles which colour arrays the walk uses and returns the key with the matching bits. Lighting
// decides effectiveDiffuse if it is on; next comes an array already set, and last the colours
// still held in diffuseColours. Fog follows because it is given the key with the colour bits in
// place.
std::uint32_t CWorldRenderContext::ColourStages(CCamera& camera, CTransform& transform, const CMesh& mesh,
                                                std::uint32_t key)
{
    if (diffuseMode != DiffuseNone) {
        key |= ApplyDiffuseMode(camera, transform, mesh, key);
        effectiveDiffuse = diffuseColours.data();
    }
    if (key & DrawKeyLighting) {
        StartTimer(TimerLighting);
        SetupLights(camera, transform, mesh, key);
        if (key & DrawKeySpecularLighting) {
            effectiveSpecular = LightSpecular(camera, transform, mesh, key);
            key |= DrawKeySpecular;
        }
        effectiveDiffuse = LightVertices(camera, transform, mesh, key);
        key |= DrawKeyDiffuse;
        StopTimer(TimerLighting);
    } else if (effectiveDiffuse) {
        key |= DrawKeyDiffuse;
    } else if (key & DrawKeyReuseDiffuse) {
        effectiveDiffuse = diffuseColours.data();
        key |= DrawKeyDiffuse;
    }
    if (fogMode != FogNone)
        key |= ApplyFogMode(camera, transform, mesh, key);
    return key;
}

void CWorldRenderContext::DrawPass(CCamera& camera, CTransform& transform, const CMaterialMeshEntry& entry,
                                   std::uint32_t key)
{
    const CMesh& mesh = entry.mesh;
    key = PassKey(key, mesh.flags, camera.GetMode(), !lights.empty());
    Process(camera, transform, mesh, key);
    // Any plane bit in clipAnd ends the work on this instance. The second test skips colours and
    // walk if a bit is set after GenerateTexCoords.
    if (!(clipAnd & ClipCode::Planes)) {
        CollectBatchMaterials(entry, key);
        key |= GenerateTexCoords(camera, transform, mesh, key);
        if (!(clipAnd & ClipCode::Planes)) {
            if (mesh.flags & MeshFlag::RenderVertices)
                key = ColourStages(camera, transform, mesh, key);
            TimedWalk(camera, mesh, key);
        }
    }
    // Runs for a clipped instance too, so its overrides cannot reach the next one; they have to be
    // set again before each pass.
    ResetFrame();
    ClearOverrides();
}

void CWorldRenderContext::FlushDeferred()
{
    if (deferred.empty())
        return;
    sortedDeferred.clear();
    for (DeferredRecord& record : deferred)
        sortedDeferred.push_back(&record);
    // Sorts by ascending depth key. The sorted pointers lead into deferred, so they go stale if
    // that vector reallocates.
    std::stable_sort(sortedDeferred.begin(), sortedDeferred.end(),
                     [](const DeferredRecord* a, const DeferredRecord* b) { return a->depthKey < b->depthKey; });
    StartTimer(TimerDraw);
    // The scan starts from the pair 0, 0, so leading records with that pair change nothing. Pairs
    // (0,0), (1,2), (1,2), (1,0) update the state at the second and fourth record.
    currentStateA = 0;
    currentStateB = 0;
    for (const DeferredRecord* record : sortedDeferred) {
        if (record->stateKeyA == currentStateA && record->stateKeyB == currentStateB)
            continue;
        currentStateA = record->stateKeyA;
        currentStateB = record->stateKeyB;
    }
    StopTimer(TimerDraw);
}
