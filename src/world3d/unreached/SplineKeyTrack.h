#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CDbAnimation;

// The twin of CKeyTrack that keeps the tangents and ease values of an animation record's
// spline keys, and evaluates them either linearly (slerp for rotations) or with Hermite
// positions and squad rotations over an eased parameter. Poses go into a transform's local
// values; there is no relative mode. Flags as CKeyTrack's: 1 rotation, 2 position, 4 scale,
// none of the three meaning all.
class CSplineKeyTrack {
public:
    struct PositionKey {
        float time = 0.0f;
        C3DVector value;
        C3DVector inTangent;
        C3DVector outTangent;
        float easeTo = 0.0f;
        float easeFrom = 0.0f;
    };
    struct RotationKey {
        float time = 0.0f;
        CQuaternion value;
        CQuaternion inTangent;
        CQuaternion outTangent;
        float easeTo = 0.0f;
        float easeFrom = 0.0f;
    };
    // Nothing fills the scale keys: the record's spline scale keys are not taken.
    struct ScaleKey {
        float time = 0.0f;
        float value = 1.0f;
        float further[4] = {};
    };

    // Appends the record's spline rotation and position keys and its events to track
    // (callers pass a fresh one); of two events of one time the first stays.
    static void Build(const CDbAnimation& animation, CSplineKeyTrack& track);
    static void EvaluatePoseLinear(const CSplineKeyTrack& track, float time, CTransform& transform,
                                   std::uint32_t flags);
    static void EvaluatePose(const CSplineKeyTrack& track, float time, CTransform& transform, std::uint32_t flags);
    // Move the local values towards the key pose at time by weight (0 keeps them, 1 gives the
    // key pose).
    static void EvaluateBlendLinear(const CSplineKeyTrack& track, float time, float weight, CTransform& transform,
                                    std::uint32_t flags);
    static void EvaluateBlend(const CSplineKeyTrack& track, float time, float weight, CTransform& transform,
                              std::uint32_t flags);
    // CKeyTrack::GetEventAt's rule over this track's events.
    static std::string GetEventAt(const CSplineKeyTrack& track, float time);
    // u between two keys eased by the later key's ease-to and the earlier key's ease-from:
    // accelerating over [0, easeFrom), even, then slowing over the last easeTo; two eases
    // adding up to more than 1 are scaled to add up to 1.
    static float EaseKeyParameter(float u, float easeTo, float easeFrom);

    std::string name;
    std::uint32_t length = 0;
    std::vector<PositionKey> positionKeys;
    std::vector<RotationKey> rotationKeys;
    std::vector<ScaleKey> scaleKeys;
    std::map<float, std::string> events;
};
