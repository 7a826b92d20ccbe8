#pragma once

#include "base/ByteWriter.h"
#include "foundation/DbCamera.h"
#include "geometry/DbLight.h"
#include "world3d/db/DbBoxRecord.h"
#include "world3d/db/DbParamRecord.h"
#include "world3d/db/DbReader.h"

#include <map>
#include <string>

// The camera, light, parameter and box records of ".db" files, and the retired section of
// file versions 3 to 8. Only parameter records carry a record version.

void ReadDbCamera(CDbReader& in, CDbCamera& camera);
void WriteDbCamera(ByteWriter& out, const CDbCamera& camera);
void ReadDbLight(CDbReader& in, CDbLight& light);
void WriteDbLight(ByteWriter& out, const CDbLight& light);
// Read whole whatever its record version; value 8 from version 15 on.
void ReadDbParamRecord(CDbReader& in, CDbParamRecord& record);
void WriteDbParamRecord(ByteWriter& out, const CDbParamRecord& record);
void ReadDbBoxRecord(CDbReader& in, CDbBoxRecord& record);
void WriteDbBoxRecord(ByteWriter& out, const CDbBoxRecord& record);

void ReadDbCameraMap(CDbReader& in, std::map<std::string, CDbCamera>& map);
void ReadDbLightMap(CDbReader& in, std::map<std::string, CDbLight>& map);
void ReadDbParamMap(CDbReader& in, std::map<std::string, CDbParamRecord>& map);
void ReadDbBoxMap(CDbReader& in, std::map<std::string, CDbBoxRecord>& map);
void WriteDbBoxMap(ByteWriter& out, const std::map<std::string, CDbBoxRecord>& map);

// Names, each with a list of 4-byte values; read and dropped.
void ReadDbRetiredSection(CDbReader& in);
