#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

// A node of a 3D scene's hierarchy: its place under its parent and the mesh it shows.
struct CDbNode {
    // The kind word of a skeleton node.
    static constexpr std::uint32_t SkeletonKind = 1;

    std::string name;
    std::string meshName;   // a name of no mesh record gives a node without mesh
    std::string parentName; // empty at the top of the tree
    std::string kindText;   // "skeleton" marks a skeleton node
    CQuaternion rotation;
    C3DVector position;
    float scale = 1.0f;
    std::uint32_t kindWord = 0;
    // Carried along unchanged.
    std::vector<std::uint32_t> values;
    std::vector<std::uint64_t> pairs;
    std::vector<std::string> texts;
    std::vector<std::uint16_t> shorts;

    bool operator==(const CDbNode&) const = default;
};
