#pragma once

#include "geometry/Light.h"
#include "geometry/Material.h"
#include "geometry/ModelNode.h"

#include "display/device/VertexBuffer.h"
#include "foundation/Camera.h"
#include "foundation/Matrix.h"
#include "foundation/RefPtr.h"

#include <cstdint>
#include <vector>

// The draw-mesh entry whose mesh a model node shows: a node's mesh is always the first member
// of its model's entry.
CMaterialMeshEntry* MaterialMeshEntryOf(CMesh* mesh);

// Draws the node trees of a model through the render-state stack: the view from a camera, up
// to eight lights, and every node's mesh batch by batch under its material's states; skinned
// meshes blend one matrix per skeleton node. The callers push and pop around a frame's draws.
class CModelRenderer {
public:
    // The render state's light slots: lights past them are not set.
    static constexpr std::size_t MaxLights = 8;
    // The blend matrices the device holds.
    static constexpr std::size_t MaxBlendMatrices = 256;

    CModelRenderer() = default;
    CModelRenderer(const CModelRenderer&) = delete;
    CModelRenderer& operator=(const CModelRenderer&) = delete;

    // The dynamic buffer of bone-indexed immediate draws, in place of the one held.
    void CreateVertexBuffer();
    void ReleaseVertexBuffer();
    CVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer.Get(); }

    // Keeps the camera and sets the view and projection transforms from it.
    void SetCamera(CCamera* camera);

    void AddLight(CLight* light);
    void ClearLights();
    // The first equal pointer leaves the list.
    void RemoveLight(CLight* light);

    // The meshes of root's nodes, those outside the camera's view left out, and with
    // hideNames those whose name begins with neither an ASCII letter nor a digit.
    void DrawNodes(CModelNodeTree& root, bool hideNames);
    // The meshes of root's nodes without view culling, names hidden as above; meshes bound
    // to the skeleton blend its nodes' matrices.
    void DrawSkinnedNodes(CModelNodeTree* skeleton, CModelNodeTree& root);
    // One mesh at once at the transform's world matrix, batch by batch in order; skeleton may
    // be null.
    void DrawNodeMesh(CTransform& transform, CMaterialMeshEntry* mesh, CModelNodeTree* skeleton);

    // When false, meshes draw with the states their caller set.
    bool materialsOn = true;

private:
    void SetupLights();
    void DrawSkinnedNodeMesh(CTransform& transform, CModelNodeTree* skeleton, CMaterialMeshEntry* mesh);
    void ApplyMaterial(const CMaterial* material);
    void DrawBatch(CMaterialMeshEntry& entry, std::uint32_t batch, std::uint32_t faceCount, std::uint32_t firstFace,
                   CModelNodeTree* skeleton);
    void DrawParts(CMesh& mesh, std::uint32_t batch, CModelNodeTree* skeleton);
    void DrawImmediate(CMesh& mesh, std::uint32_t faceCount, std::uint32_t firstFace);

    CCamera* m_camera = nullptr;
    CRefPtr<CVertexBuffer> m_vertexBuffer;
    std::vector<CLight*> m_lights;
};
