#pragma once

#include "base/ByteWriter.h"
#include "geometry/DbMesh.h"
#include "world3d/db/DbReader.h"

#include <vector>

// The mesh records of ".db" files, every record version read, version 18 written.

void ReadDbMesh(CDbReader& in, CDbMesh& mesh);
void WriteDbMesh(ByteWriter& out, const CDbMesh& mesh);

// The ready-made parts: groups of parts, each its vertices, triangle lists and bone names.
void ReadDbMeshPartGroups(CDbReader& in, std::vector<std::vector<CDbMeshPart>>& groups);
void WriteDbMeshPartGroups(ByteWriter& out, const std::vector<std::vector<CDbMeshPart>>& groups);

// The 212-byte vertex of the file: the tangent (bytes 28 to 39) before the binormal.
void ReadDbVertex(CDbReader& in, CVertex& vertex);
void WriteDbVertex(ByteWriter& out, const CVertex& vertex);
