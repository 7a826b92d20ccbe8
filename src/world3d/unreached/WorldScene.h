#pragma once

#include "geometry/CollisionTree.h"
#include "geometry/Light.h"
#include "geometry/DbMesh.h"
#include "geometry/Material.h"
#include "geometry/ModelNode.h"
#include "world3d/db/DbNode.h"

#include "foundation/Camera.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class C3DWorld;

// Builds the entry's mesh from record and binds, per material name of the record in its
// order, the material of that name, or null when the map has none.
void BuildMaterialMesh(const CDbMesh& record, CMaterialMeshEntry& entry, std::map<std::string, CMaterial>& materials,
                       std::uint32_t mode);

// Appends to tree every hierarchy record below parentName, depth first, children in name
// order, each with the mesh its mesh name names in meshes (or null). A node hangs from the
// first node of the list named as its parent, or from the root. A walk never enters a name
// already on its path, so a loop of names ends.
void AddChildNodes(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                   std::map<std::string, CMaterialMeshEntry>& meshes, CModelNodeTree& tree);
void AddChildNodes(const std::map<std::string, CDbNode>& hierarchy, const std::string& parentName,
                   std::map<std::string, CMeshEntry>& meshes, CModelNodeTree& tree);

// A scene of the world's own: its node trees over the world's shared meshes, the camera it
// is drawn with, and its cameras and lights. The world owns it.
class CWorldScene {
public:
    // The view of a scene without cameras of its own.
    static constexpr float DefaultNear = 5.0f;
    static constexpr float DefaultFar = 50000.0f;
    // The stages every node is drawn with: geometry, box test and lighting.
    static constexpr std::uint32_t RenderKey = 0x700000;

    CWorldScene(std::string fileName, C3DWorld* owner);
    CWorldScene(const CWorldScene&) = delete;
    CWorldScene& operator=(const CWorldScene&) = delete;

    // Reads the file named by the scene's name through the core's file manager into the
    // world's maps and the scene. False, with the maps unchanged, when there is no such file;
    // a file that cannot be read throws after its stream is closed.
    bool BuildFromDb();

    // Hands the scene's lights to the world's active render context, in order.
    void SubmitLights();
    // Every node of the render tree through the active context, in list order.
    void RenderItems(std::uint32_t deformed);
    // One node through the active context: the geometry stages and the batch walker, with
    // the deformed bit when deformed is not 0. A node without a mesh draws nothing.
    void RenderItem(CModelNode& node, std::uint32_t deformed);
    // The first render node with a mesh (or, for the second, without one) named name.
    CModelNode* FindMeshNode(const std::string& nodeName);
    CModelNode* FindTransformNode(const std::string& nodeName);
    void RenderNodeByName(const std::string& nodeName, std::uint32_t deformed);
    // Each render node named as the mesh of a collision node, in the collision tree's order.
    void RenderLinkedNodes(std::uint32_t deformed);

    C3DWorld* world;
    CModelNodeTree renderTree;
    CModelNodeTree collisionTree;
    CCamera camera;
    std::string name;
    std::vector<CCamera> cameras;
    std::vector<CLight> lights;
};

// The camera of a scene without cameras: the screen's centre and size, near 5, far 50000.
CCamera DefaultSceneCamera(unsigned width, unsigned height);
// The light a scene's light records are converted over, one after the other.
CLight WorkingSceneLight();
