#pragma once

#include "base/ByteWriter.h"
#include "world3d/db/DbMaterial.h"
#include "world3d/db/DbNode.h"
#include "world3d/db/DbReader.h"

// The hierarchy and material records of ".db" files, every record version read, version 18
// written.

void ReadDbNode(CDbReader& in, CDbNode& node);
void WriteDbNode(ByteWriter& out, const CDbNode& node);

void ReadDbMaterial(CDbReader& in, CDbMaterial& material);
void WriteDbMaterial(ByteWriter& out, const CDbMaterial& material);
