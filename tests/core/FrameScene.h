#pragma once

// ".db" scenes given in code, as a decor makes its frames and cameras from them, and ".db"
// files written from their description by the dbpack writer.

#include "dbpack/DbDescription.h"
#include "world3d/db/DbScene.h"

#include <initializer_list>
#include <string>
#include <vector>

// A node at the top of the hierarchy with that place.
inline CDbNode FrameNode(const char* name, const C3DVector& position, const CQuaternion& rotation = {},
                         float scale = 1.0f)
{
    CDbNode node;
    node.name = name;
    node.position = position;
    node.rotation = rotation;
    node.scale = scale;
    return node;
}

// The nodes and cameras, each under its own name.
inline CDbScene FrameScene(std::initializer_list<CDbNode> nodes, std::initializer_list<CDbCamera> cameras = {})
{
    CDbScene scene;
    for (const CDbNode& node : nodes)
        scene.hierarchy[node.name] = node;
    for (const CDbCamera& camera : cameras)
        scene.cameras[camera.name] = camera;
    return scene;
}

// The bytes of the ".db" file of that description; empty when the description does not read (a
// written file never is), so a caller can tell its fixture from a broken one.
inline std::string DescribedDbFile(const char* description)
{
    CDbScene scene;
    std::string error;
    if (!DbPack::ParseDescription(description, scene, error))
        return {};
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
    return std::string(bytes.begin(), bytes.end());
}
