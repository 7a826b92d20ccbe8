#pragma once

#include "geometry/Material.h"
#include "geometry/Mesh.h"
#include "geometry/unreached/MeshPipeline.h"

#include "foundation/Camera.h"
#include "foundation/Transform.h"

#include <cstdint>
#include <list>
#include <vector>

// An end-of-frame record of the world's passes; the passes read only the depth key and the
// state pair.
struct DeferredRecord {
    std::uint32_t words[3] = {0, 0, 0};
    float depthKey = 0.0f;
    std::uint32_t stateKeyA = 0;
    std::uint32_t stateKeyB = 0;
    std::uint32_t moreWords[2] = {0, 0};
};

// What a batch walker steps besides the face indices and the face codes.
enum class BatchWalker : std::uint8_t {
    Plain,
    RenderVertices,
    Stage0,
    RenderVerticesStage0,
    Stages01,
    RenderVerticesStages01,
};

// The key a pass runs the pipeline with: the caller's high bits, the two-bone skin bits for
// a mesh bound to one bone each, the camera's parallel and off-centre bits, and no lighting
// without lights.
std::uint32_t PassKey(std::uint32_t callerKey, std::uint32_t meshFlags, unsigned cameraMode, bool haveLights);
// The walker of key & 0x60eff; every value without a walker of its own takes the plain one.
BatchWalker WalkerOfKey(std::uint32_t key);

// One of the world's two render contexts: the geometry pipeline plus the passes that walk
// an instance's batches after the stages. The walkers only keep the books: they step their
// cursors through the per-face data and count batches, and draw nothing.
class CWorldRenderContext : public CMeshPipeline {
public:
    // The pipeline slot the walkers and the deferred pass are timed in.
    static constexpr int TimerDraw = 7;
    static constexpr std::uint32_t DispatchMask = 0x60eff;

    CWorldRenderContext(std::uint32_t vertexCapacity, std::uint32_t faceCapacity, std::uint32_t lightCapacity,
                        std::size_t listRoom);

    // The software road: the pipeline stages and the walker of one instance.
    void DrawPass(CCamera& camera, CTransform& transform, const CMaterialMeshEntry& entry, std::uint32_t key);
    // Rebuilds the batch material list for the draw mesh (one entry per batch and a final
    // null), copying flagged materials; the key is not read.
    void CollectBatchMaterials(const CMaterialMeshEntry& entry, std::uint32_t key);
    // The walker of the key, timed.
    void DrawBatches(const CCamera& camera, const CMesh& mesh, std::uint32_t key);
    void WalkBatches(const CCamera& camera, const CMesh& mesh, BatchWalker walker);
    // Sorts the deferred records by depth (stably) and scans their state pairs.
    void FlushDeferred();
    // Clears the per-instance overrides.
    void ClearOverrides();

    std::vector<DeferredRecord> deferred;
    std::vector<DeferredRecord*> sortedDeferred;
    const std::uint16_t* faceIndexCursor = nullptr;
    const std::uint16_t* renderVertexCursor = nullptr;
    const std::uint8_t* faceCodeCursor = nullptr;
    CMaterial* overrideMaterial = nullptr;
    CMaterial** batchOverrideMaterials = nullptr;
    const std::uint32_t* faceOverrides = nullptr;
    std::list<CMaterial> materialCopies;
    // The state pair the last deferred scan ended on.
    std::uint32_t currentStateA = 0;
    std::uint32_t currentStateB = 0;

private:
    CMaterial* CopyWhenFlagged(CMaterial* material);
    void TimedWalk(const CCamera& camera, const CMesh& mesh, std::uint32_t key);
    std::uint32_t ColourStages(CCamera& camera, CTransform& transform, const CMesh& mesh, std::uint32_t key);
};
