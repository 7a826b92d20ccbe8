#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

// Key times are integer frames.

// The Kochanek-Bartels parameters of a spline key, then its ease values.
struct CDbSplineParams {
    float continuity = 0.0f;
    float bias = 0.0f;
    float tension = 0.0f;
    float easeTo = 0.0f;
    float easeFrom = 0.0f;
    bool operator==(const CDbSplineParams&) const = default;
};

struct CDbRotationKey {
    std::int32_t time = 0;
    CQuaternion value;
    CQuaternion inTangent;
    CQuaternion outTangent;
    std::uint32_t keyWord = 0;
    CDbSplineParams spline;
    bool operator==(const CDbRotationKey&) const = default;
};

// The key tracks take value.x as a uniform scale.
struct CDbScaleKey {
    std::int32_t time = 0;
    C3DVector value;
    CDbSplineParams spline;
    bool operator==(const CDbScaleKey&) const = default;
};

struct CDbPositionKey {
    std::int32_t time = 0;
    C3DVector value;
    C3DVector inTangent;
    C3DVector outTangent;
    CDbSplineParams spline;
    bool operator==(const CDbPositionKey&) const = default;
};

struct CDbMeshKey {
    std::string name;
    std::int32_t time = 0;
    std::vector<C3DVector> positions;
    CDbSplineParams spline;
    bool operator==(const CDbMeshKey&) const = default;
};

struct CDbEvent {
    std::int32_t time = 0;
    std::string text;
    bool operator==(const CDbEvent&) const = default;
};

struct CDbPlainRotationKey {
    std::int32_t time = 0;
    CQuaternion value;
    bool operator==(const CDbPlainRotationKey&) const = default;
};

// Plain scale and position keys share one form; x is the uniform scale of a scale key.
struct CDbPlainVectorKey {
    std::int32_t time = 0;
    C3DVector value;
    bool operator==(const CDbPlainVectorKey&) const = default;
};
using CDbPlainScaleKey = CDbPlainVectorKey;
using CDbPlainPositionKey = CDbPlainVectorKey;

// The keys of one animated node, keyed by the node's name.
struct CDbAnimation {
    std::string name;
    std::int32_t frameCount = 0;
    std::string secondName;
    std::vector<CDbRotationKey> rotationKeys;
    std::vector<CDbScaleKey> scaleKeys;
    std::vector<CDbPositionKey> positionKeys;
    std::vector<CDbMeshKey> meshKeys;
    std::vector<CDbEvent> events;
    std::vector<CDbPlainRotationKey> plainRotationKeys;
    std::vector<CDbPlainScaleKey> plainScaleKeys;
    std::vector<CDbPlainPositionKey> plainPositionKeys;

    bool operator==(const CDbAnimation&) const = default;
};
