#pragma once

#include "geometry/CollisionTree.h"
#include "geometry/Light.h"
#include "geometry/Material.h"
#include "geometry/ModelNode.h"
#include "world3d/animation/KeyTrack.h"
#include "world3d/db/DbScene.h"
#include "world3d/model/ModelTexture.h"

#include "foundation/Camera.h"
#include "foundation/Vector.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CLoader;

// What a segment cast against a model's collision meshes hit: the world point, the node and
// its collision mesh; (0, 0, 0) and nulls when nothing was hit.
struct CRayCastResult {
    C3DVector point;
    CModelNode* node = nullptr;
    CMeshEntry* mesh = nullptr;
};

// A 3D set or character read from one ".db" file: the scene itself and the engine objects
// built from it. Materials and meshes are held in name maps and lent by pointer to the
// nodes and the draw meshes; the node trees point into the maps, so a model stays where it
// was built (its owner makes a fresh one for another scene).
class C3DModel : public CDbScene {
public:
    C3DModel() = default;
    C3DModel(const C3DModel&) = delete;
    C3DModel& operator=(const C3DModel&) = delete;

    // Reads the file through loader (null: the core's file manager) and builds everything
    // but the collision meshes; a second load adds to what the first built. A ".db" file
    // that cannot be read throws "Load, invalid .db file" with every stream closed.
    void Load(const std::string& name, CLoader* loader);
    // Empties scene, then reads the file into it when the name holds ".db" or ".DB".
    void LoadDb(const std::string& name, CDbScene& scene);

    // The skeleton tree when it holds nodes, else the visible tree.
    CModelNodeTree* GetActiveNodes();

    // Collision meshes (with their trees) of the meshes named in selection, or of every mesh
    // when it is empty, for names not built yet; then a collision node for every hierarchy
    // record, appended to what earlier calls made.
    void BuildMeshes(std::set<std::string> selection);
    // The segment p0 -> p1 (world) against the front faces of every collision node's mesh,
    // each tree box widened by margin: the hit nearest to p0.
    CRayCastResult& RayCast(CRayCastResult& out, const C3DVector& p0, const C3DVector& p1, float margin);

    std::vector<CCamera> cameras;
    std::vector<CLight> lights;
    std::map<std::string, NamedSurface> textures;
    std::map<std::string, CMaterial> materials;
    std::map<std::string, CMaterialMeshEntry> drawMeshes;
    std::map<std::string, CKeyTrack> keyTracks;
    CModelNodeTree visibleTree;
    std::vector<CKeyTrack*> visibleTracks; // parallel to visibleTree's nodes
    CModelNodeTree skeletonTree;
    std::vector<CKeyTrack*> skeletonTracks; // parallel to skeletonTree's nodes
    ModelTextureFormats textureFormats;
    float length = 0.0f; // frames of the first key track
    std::map<std::string, CMeshEntry> collisionMeshes;
    CModelNodeTree collisionTree;
    CLoader* loader = nullptr;
    COrientedBox bounds;

private:
    void BuildTextures();
    void BuildDrawMeshes();
    void BuildTrees();
    void AddMeshNodes();

    // The collision mesh entry of each mesh the collision nodes point to.
    std::map<const CMesh*, CMeshEntry*> m_collisionEntries;
};

// The node of that name in the model's active tree, the first in list order; null for none.
CModelNode* FindModelNode(C3DModel& model, const std::string& name);

// The box around the meshes of root's nodes in the frame of reference: centre and half
// extents with the reference's axes. All zero for an empty tree.
void ComputeNodeBounds(COrientedBox& out, CTransform& reference, CModelNodeTree& root);
