#include "world3d/db/DbAnimationRecords.h"

#include "world3d/db/DbPrimitives.h"

namespace {

// Spline keys of records below this version carry one more value, dropped on reading.
constexpr std::uint32_t CurrentKeyLayout = 9;

constexpr std::size_t SplineSize = 20;

bool OldKeyLayout(const CDbReader& in) { return in.animationVersion < CurrentKeyLayout; }

} // namespace

void ReadDbSplineParams(CDbReader& in, CDbSplineParams& params)
{
    params.continuity = in.F32();
    params.bias = in.F32();
    params.tension = in.F32();
    params.easeTo = in.F32();
    params.easeFrom = in.F32();
}

void WriteDbSplineParams(ByteWriter& out, const CDbSplineParams& params)
{
    out.F32(params.continuity);
    out.F32(params.bias);
    out.F32(params.tension);
    out.F32(params.easeTo);
    out.F32(params.easeFrom);
}

void ReadDbRotationKey(CDbReader& in, CDbRotationKey& key)
{
    key.time = in.I32();
    ReadDbQuaternion(in, key.value);
    if (OldKeyLayout(in))
        in.Skip(16);
    ReadDbQuaternion(in, key.inTangent);
    ReadDbQuaternion(in, key.outTangent);
    key.keyWord = in.U32();
    ReadDbSplineParams(in, key.spline);
}

void WriteDbRotationKey(ByteWriter& out, const CDbRotationKey& key)
{
    out.I32(key.time);
    WriteDbQuaternion(out, key.value);
    WriteDbQuaternion(out, key.inTangent);
    WriteDbQuaternion(out, key.outTangent);
    out.U32(key.keyWord);
    WriteDbSplineParams(out, key.spline);
}

void ReadDbScaleKey(CDbReader& in, CDbScaleKey& key)
{
    key.time = in.I32();
    ReadDbVector(in, key.value);
    if (OldKeyLayout(in))
        in.Skip(12);
    ReadDbSplineParams(in, key.spline);
}

void WriteDbScaleKey(ByteWriter& out, const CDbScaleKey& key)
{
    out.I32(key.time);
    WriteDbVector(out, key.value);
    WriteDbSplineParams(out, key.spline);
}

void ReadDbPositionKey(CDbReader& in, CDbPositionKey& key)
{
    key.time = in.I32();
    ReadDbVector(in, key.value);
    if (OldKeyLayout(in))
        in.Skip(12);
    ReadDbVector(in, key.inTangent);
    ReadDbVector(in, key.outTangent);
    ReadDbSplineParams(in, key.spline);
}

void WriteDbPositionKey(ByteWriter& out, const CDbPositionKey& key)
{
    out.I32(key.time);
    WriteDbVector(out, key.value);
    WriteDbVector(out, key.inTangent);
    WriteDbVector(out, key.outTangent);
    WriteDbSplineParams(out, key.spline);
}

void ReadDbMeshKey(CDbReader& in, CDbMeshKey& key)
{
    ReadDbString(in, key.name);
    key.time = in.I32();
    in.Block(key.positions);
    ReadDbSplineParams(in, key.spline);
}

void WriteDbMeshKey(ByteWriter& out, const CDbMeshKey& key)
{
    WriteDbString(out, key.name);
    out.I32(key.time);
    WriteDbBlock(out, key.positions);
    WriteDbSplineParams(out, key.spline);
}

void ReadDbEvent(CDbReader& in, CDbEvent& event)
{
    event.time = in.I32();
    ReadDbString(in, event.text);
}

void WriteDbEvent(ByteWriter& out, const CDbEvent& event)
{
    out.I32(event.time);
    WriteDbString(out, event.text);
}

void ReadDbPlainRotationKey(CDbReader& in, CDbPlainRotationKey& key)
{
    key.time = in.I32();
    ReadDbQuaternion(in, key.value);
}

void WriteDbPlainRotationKey(ByteWriter& out, const CDbPlainRotationKey& key)
{
    out.I32(key.time);
    WriteDbQuaternion(out, key.value);
}

void ReadDbPlainVectorKey(CDbReader& in, CDbPlainVectorKey& key)
{
    key.time = in.I32();
    ReadDbVector(in, key.value);
}

void WriteDbPlainVectorKey(ByteWriter& out, const CDbPlainVectorKey& key)
{
    out.I32(key.time);
    WriteDbVector(out, key.value);
}

void ReadDbAnimation(CDbReader& in, CDbAnimation& animation)
{
    const std::uint32_t version = in.U32();
    in.animationVersion = version;
    if (version >= 1) {
        ReadDbString(in, animation.name);
        ReadDbString(in, animation.secondName);
        animation.frameCount = in.I32();
        in.List(animation.rotationKeys, 56 + SplineSize, ReadDbRotationKey);
        in.List(animation.scaleKeys, 16 + SplineSize, ReadDbScaleKey);
        in.List(animation.positionKeys, 40 + SplineSize, ReadDbPositionKey);
        in.List(animation.meshKeys, 12 + SplineSize, ReadDbMeshKey);
    }
    if (version >= 4)
        in.List(animation.events, 8, ReadDbEvent);
    if (version >= 11) {
        in.List(animation.plainRotationKeys, 20, ReadDbPlainRotationKey);
        in.List(animation.plainScaleKeys, 16, ReadDbPlainVectorKey);
        in.List(animation.plainPositionKeys, 16, ReadDbPlainVectorKey);
    }
}

void WriteDbAnimation(ByteWriter& out, const CDbAnimation& animation)
{
    out.U32(18);
    WriteDbString(out, animation.name);
    WriteDbString(out, animation.secondName);
    out.I32(animation.frameCount);
    WriteDbList(out, animation.rotationKeys, WriteDbRotationKey);
    WriteDbList(out, animation.scaleKeys, WriteDbScaleKey);
    WriteDbList(out, animation.positionKeys, WriteDbPositionKey);
    WriteDbList(out, animation.meshKeys, WriteDbMeshKey);
    WriteDbList(out, animation.events, WriteDbEvent);
    WriteDbList(out, animation.plainRotationKeys, WriteDbPlainRotationKey);
    WriteDbList(out, animation.plainScaleKeys, WriteDbPlainVectorKey);
    WriteDbList(out, animation.plainPositionKeys, WriteDbPlainVectorKey);
}

void ReadDbAnimationMap(CDbReader& in, std::map<std::string, CDbAnimation>& map)
{
    ReadDbMap(in, map, ReadDbAnimation);
}
