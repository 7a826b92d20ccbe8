#pragma once

#include "geometry/DbMesh.h"
#include "geometry/Mesh.h"

#include <cstdint>
#include <string>

// Bits of the build mode of CMesh::BuildMeshFromDb.
namespace MeshBuildMode {
constexpr std::uint32_t EdgePlanes = 0x1;
constexpr std::uint32_t SurfaceData = 0x2;
constexpr std::uint32_t VertexMarks = 0x10;
// The collision meshes' mode: their callers read positions, faces and planes only.
constexpr std::uint32_t Collision = EdgePlanes | SurfaceData;
} // namespace MeshBuildMode

// Whether a build in mode makes the surface data: bit 0x2, except in the collision mode.
constexpr bool BuildsSurfaceData(std::uint32_t mode)
{
    return (mode & MeshBuildMode::SurfaceData) != 0 && mode != MeshBuildMode::Collision;
}

// What is wrong with record: a count that its list does not hold, an index beyond the list
// it names, or more than the 16-bit numbers can count; empty when the record holds together.
// Every mode checks the whole record, so that a lying record is neither drawn nor hit, and
// no mode expands a list the record's counts cannot justify.
std::string FindDbMeshFault(const CDbMesh& record);
// FindDbMeshFault, with one log line naming the mesh when the record fails.
bool ValidateDbMesh(const CDbMesh& record);

// The callers' road to CMesh::BuildMeshFromDb: 3 for collision meshes, 2 for the world's
// draw meshes, 0x13 for a model's draw meshes.
void BuildCollisionMesh(const CDbMesh& record, CMesh& mesh, std::uint32_t mode);
