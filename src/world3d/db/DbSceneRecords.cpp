/*
 * Reads and writes camera, light, parameter and box records, and wraps them as whole sections
 * through the shared map templates. A section is a count followed by names and records, with no
 * byte length, so each reader must consume exactly what its record holds for the next entry to
 * start in the right place. Cameras, lights and boxes have one fixed layout; a parameter record
 * opens with a version word that decides its last field.
 */
#include "world3d/db/DbSceneRecords.h"

#include "world3d/db/DbPrimitives.h"

#include <vector>

void ReadDbCamera(CDbReader& in, CDbCamera& camera)
{
    ReadDbString(in, camera.name);
    ReadDbString(in, camera.secondName);
    ReadDbQuaternion(in, camera.rotation);
    ReadDbVector(in, camera.position);
    camera.fieldOfView = in.F32();
    camera.nearDistance = in.F32();
    camera.farDistance = in.F32();
    camera.cameraWord = in.U32();
}

void WriteDbCamera(ByteWriter& out, const CDbCamera& camera)
{
    WriteDbString(out, camera.name);
    WriteDbString(out, camera.secondName);
    WriteDbQuaternion(out, camera.rotation);
    WriteDbVector(out, camera.position);
    out.F32(camera.fieldOfView);
    out.F32(camera.nearDistance);
    out.F32(camera.farDistance);
    out.U32(camera.cameraWord);
}

void ReadDbLight(CDbReader& in, CDbLight& light)
{
    ReadDbString(in, light.name);
    ReadDbString(in, light.secondName);
    ReadDbQuaternion(in, light.rotation);
    ReadDbVector(in, light.position);
    light.ambient = in.U32();
    light.diffuse = in.U32();
    light.specular = in.U32();
    // The array's size sets how many floats are taken from the file here, so changing it shifts
    // all later fields.
    for (float& value : light.values)
        value = in.F32();
    light.coneAngle = in.F32();
    light.intensity = in.F32();
    light.flags = in.U32();
}

void WriteDbLight(ByteWriter& out, const CDbLight& light)
{
    WriteDbString(out, light.name);
    WriteDbString(out, light.secondName);
    WriteDbQuaternion(out, light.rotation);
    WriteDbVector(out, light.position);
    out.U32(light.ambient);
    out.U32(light.diffuse);
    out.U32(light.specular);
    for (float value : light.values)
        out.F32(value);
    out.F32(light.coneAngle);
    out.F32(light.intensity);
    out.U32(light.flags);
}

void ReadDbParamRecord(CDbReader& in, CDbParamRecord& record)
{
    const std::uint32_t version = in.U32();
    for (std::string& text : record.texts)
        ReadDbString(in, text);
    record.word1 = in.U32();
    for (float& value : record.values)
        value = in.F32();
    record.word2 = in.U32();
    // Older records end at word2, and value8 keeps what the record held: 0.0 in a fresh map entry.
    if (version >= 15)
        record.value8 = in.F32();
}

void WriteDbParamRecord(ByteWriter& out, const CDbParamRecord& record)
{
    // Any number from 15 up makes the reader expect value8, so it has to be written below.
    out.U32(18);
    for (const std::string& text : record.texts)
        WriteDbString(out, text);
    out.U32(record.word1);
    for (float value : record.values)
        out.F32(value);
    out.U32(record.word2);
    out.F32(record.value8);
}

void ReadDbBoxRecord(CDbReader& in, CDbBoxRecord& record)
{
    // A plain field, not a record version: no later read depends on it.
    record.word = in.U32();
    for (std::string& text : record.texts)
        ReadDbString(in, text);
    ReadDbOrientedBox(in, record.box);
}

void WriteDbBoxRecord(ByteWriter& out, const CDbBoxRecord& record)
{
    out.U32(record.word);
    for (const std::string& text : record.texts)
        WriteDbString(out, text);
    WriteDbOrientedBox(out, record.box);
}

void ReadDbCameraMap(CDbReader& in, std::map<std::string, CDbCamera>& map) { ReadDbMap(in, map, ReadDbCamera); }

void ReadDbLightMap(CDbReader& in, std::map<std::string, CDbLight>& map) { ReadDbMap(in, map, ReadDbLight); }

void ReadDbParamMap(CDbReader& in, std::map<std::string, CDbParamRecord>& map)
{
    ReadDbMap(in, map, ReadDbParamRecord);
}

void ReadDbBoxMap(CDbReader& in, std::map<std::string, CDbBoxRecord>& map) { ReadDbMap(in, map, ReadDbBoxRecord); }

void WriteDbBoxMap(ByteWriter& out, const std::map<std::string, CDbBoxRecord>& map)
{
    WriteDbMap(out, map, WriteDbBoxRecord);
}

void ReadDbRetiredSection(CDbReader& in)
{
    // There is no section length to skip by, so the entries are parsed in full into a local map
    // that goes away on return. This leaves the reader at the start of the next section.
    std::map<std::string, std::vector<std::uint32_t>> retired;
    ReadDbMap(in, retired, [](CDbReader& reader, std::vector<std::uint32_t>& values) { reader.Block(values); });
}
