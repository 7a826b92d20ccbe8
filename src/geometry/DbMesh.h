#pragma once

#include "geometry/Plane.h"

#include "display/device/Vertex.h"
#include "foundation/Camera.h"
#include "foundation/Matrix.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

// One texture-coordinate pair of a corner.
struct CDbTexCoord {
    float u = 0.0f;
    float v = 0.0f;
    bool operator==(const CDbTexCoord&) const = default;
};

// Up to four weighted bones of a vertex: indices into the skin bone names, -1 for a slot
// left unused.
struct CDbSkinWeight {
    std::int32_t bones[4] = {-1, -1, -1, -1};
    float weights[4] = {};
    bool operator==(const CDbSkinWeight&) const = default;
};

// Indices into a part's vertices, drawn as one primitive type (as the render states number
// them).
struct TriangleList {
    std::uint32_t primitiveType = 0;
    std::vector<std::uint16_t> indices;
    bool operator==(const TriangleList&) const = default;
};

// Ready-made vertex and index lists of a mesh, with the bones their blend indices name.
struct CDbMeshPart {
    std::vector<CVertex> vertices;
    std::vector<TriangleList> triangleLists;
    std::vector<std::string> boneNames;
    bool operator==(const CDbMeshPart&) const = default;
};

// One triangle mesh of a 3D scene file as the modelling tool left it: face f has the
// corners 3f, 3f + 1 and 3f + 2. The scene-file reader fills it; the mesh builder and the
// collision tree read it.
struct CDbMesh {
    // The record holds its own matrix (record version 17 and later).
    static constexpr std::uint32_t HasMatrix = 0x10;

    std::string name;
    COrientedBox bounds;
    std::string secondName;
    std::uint32_t vertexCount = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t cornerCount = 0;
    std::vector<std::string> materialNames;
    std::vector<C3DVector> positions;
    std::vector<std::uint32_t> wordListA;
    std::vector<std::uint8_t> faceMaterials; // per face, into materialNames
    std::vector<std::uint32_t> recordWords;
    std::vector<std::uint16_t> faceIndices; // per corner, into positions
    std::vector<std::uint32_t> cornerColors;
    std::vector<C3DVector> cornerNormals;
    std::vector<CDbTexCoord> texCoords[3];
    std::vector<std::uint32_t> wordListB;
    std::vector<std::uint16_t> shortWords;
    std::vector<std::uint16_t> facesPerMaterial;
    std::vector<std::string> boneNames;
    std::vector<std::uint8_t> vertexBones; // per vertex, into boneNames
    std::vector<std::uint16_t> cornerRenderVertices;
    std::vector<std::uint16_t> renderVerticesPerMaterial;
    std::vector<std::uint16_t> renderVertexPositions;
    std::vector<std::uint16_t> renderVertexNormals;
    std::vector<C3DVector> distinctNormals;
    std::vector<CPlane> facePlanes; // unit normals
    std::vector<CPlane> edgePlanes; // three per face
    std::uint32_t flags = 0;        // never stored: rebuilt from the record version
    std::vector<std::string> skinBoneNames;
    std::vector<CDbSkinWeight> skinWeights; // per vertex
    CMatrix matrix;
    std::uint32_t partVertexFormat[2] = {};
    std::vector<std::vector<CDbMeshPart>> parts;

    bool operator==(const CDbMesh&) const = default;
};
