#pragma once

#include "base/ByteWriter.h"
#include "world3d/db/DbAnimation.h"
#include "world3d/db/DbReader.h"

#include <map>
#include <string>

// The animation records of ".db" files and their keys. The spline key readers take the
// layout from the reader's animation record version, which ReadDbAnimation sets first:
// below version 9 a rotation key carries one more quaternion after its value, a scale or
// position key one more vector, read and dropped.

void ReadDbAnimationMap(CDbReader& in, std::map<std::string, CDbAnimation>& map);
void ReadDbAnimation(CDbReader& in, CDbAnimation& animation);
void WriteDbAnimation(ByteWriter& out, const CDbAnimation& animation);

void ReadDbSplineParams(CDbReader& in, CDbSplineParams& params);
void WriteDbSplineParams(ByteWriter& out, const CDbSplineParams& params);
void ReadDbRotationKey(CDbReader& in, CDbRotationKey& key);
void WriteDbRotationKey(ByteWriter& out, const CDbRotationKey& key);
void ReadDbScaleKey(CDbReader& in, CDbScaleKey& key);
void WriteDbScaleKey(ByteWriter& out, const CDbScaleKey& key);
void ReadDbPositionKey(CDbReader& in, CDbPositionKey& key);
void WriteDbPositionKey(ByteWriter& out, const CDbPositionKey& key);
void ReadDbMeshKey(CDbReader& in, CDbMeshKey& key);
void WriteDbMeshKey(ByteWriter& out, const CDbMeshKey& key);
void ReadDbEvent(CDbReader& in, CDbEvent& event);
void WriteDbEvent(ByteWriter& out, const CDbEvent& event);
void ReadDbPlainRotationKey(CDbReader& in, CDbPlainRotationKey& key);
void WriteDbPlainRotationKey(ByteWriter& out, const CDbPlainRotationKey& key);
// Plain scale and position keys share their form.
void ReadDbPlainVectorKey(CDbReader& in, CDbPlainVectorKey& key);
void WriteDbPlainVectorKey(ByteWriter& out, const CDbPlainVectorKey& key);
