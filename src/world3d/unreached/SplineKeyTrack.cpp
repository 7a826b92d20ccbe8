/*
 * Evaluates keyed rotations, positions and scales at a time and writes them into a transform
 * relative to its parent. The public evaluators differ only in the interpolation mode they hand to
 * the shared pose and blend helpers. These pick the channels, and for each one the key interval is
 * located, its parameter eased in spline mode, and the two keys interpolated. Build has to fill a
 * track first; a channel without keys leaves the transform's value untouched.
 */
#include "world3d/unreached/SplineKeyTrack.h"

#include "world3d/animation/KeyTrack.h"
#include "world3d/db/DbAnimation.h"

namespace {

// Applies to rotations and positions; scales are interpolated linearly in both modes.
enum class Interpolation { Linear, Spline };

// Keeps a computed scale from collapsing the transform: halfway between keys of 2 and -2 the sum
// is 0, and 1 is used instead.
float OneForZero(float scale) { return scale == 0.0f ? 1.0f : scale; }

std::uint32_t WithChannels(std::uint32_t flags)
{
    return (flags & CKeyTrack::PoseChannels) == 0 ? flags | CKeyTrack::PoseChannels : flags;
}

// The key found for t and the parameter between the key before it and it.
struct KeyPlace {
    // The later key of the interval when between is true, so key - 1 is valid only then.
    std::size_t key = 0;
    bool between = false;
    float u = 0.0f;
};

template <typename Key>
KeyPlace Locate(const std::vector<Key>& keys, float t)
{
    const CKeyTrack::KeySpan at = CKeyTrack::LocateKey(keys, t);
    // The division is made only inside an interval, where offset 3 in a span of 12 gives u = 0.25.
    return {at.key, at.between, at.between ? at.offset / at.span : 0.0f};
}

template <typename Key>
float EasedU(const Key& k0, const Key& k1, float u, Interpolation mode)
{
    if (mode == Interpolation::Linear)
        return u;
    // The motion leaves k0 and arrives at k1, hence the ease-from of the first and the ease-to of
    // the second.
    return CSplineKeyTrack::EaseKeyParameter(u, k1.easeTo, k0.easeFrom);
}

C3DVector PositionAt(const CSplineKeyTrack& track, float t, Interpolation mode)
{
    // The keys must not be empty, since one is read whatever the time; Pose and Blend check this
    // before calling.
    const KeyPlace at = Locate(track.positionKeys, t);
    const CSplineKeyTrack::PositionKey& k1 = track.positionKeys[at.key];
    if (!at.between)
        return k1.value;
    const CSplineKeyTrack::PositionKey& k0 = track.positionKeys[at.key - 1];
    const float u = EasedU(k0, k1, at.u, mode);
    if (mode == Interpolation::Linear)
        return k0.value + (k1.value - k0.value) * u;
    // The cubic Hermite basis.
    const float u2 = u * u;
    const float u3 = u2 * u;
    // At u = 0.5 the weights are 0.5 and 0.5 for the values, 0.125 and -0.125 for the tangents.
    // The tangents are not scaled by the interval's length, so they count per interval, not per
    // unit of time.
    return k0.value * (2 * u3 - 3 * u2 + 1) + k1.value * (-2 * u3 + 3 * u2) + k0.outTangent * (u3 - 2 * u2 + u) +
           k1.inTangent * (u3 - u2);
}

CQuaternion RotationAt(const CSplineKeyTrack& track, float t, Interpolation mode)
{
    const KeyPlace at = Locate(track.rotationKeys, t);
    const CSplineKeyTrack::RotationKey& k1 = track.rotationKeys[at.key];
    if (!at.between)
        return k1.value;
    const CSplineKeyTrack::RotationKey& k0 = track.rotationKeys[at.key - 1];
    const float u = EasedU(k0, k1, at.u, mode);
    const CQuaternion r0 = Slerp(k0.value, k1.value, u);
    if (mode == Interpolation::Linear)
        return r0;
    // Squad: between the keys' slerp and their tangents' slerp.
    const CQuaternion r1 = Slerp(k0.outTangent, k1.inTangent, u);
    // The weight is 0 at both ends and 0.5 in the middle, so the curve passes through the keys'
    // own rotations and the tangents only bend it between them.
    return Slerp(r0, r1, 2 * u * (1 - u));
}

float ScaleAt(const CSplineKeyTrack& track, float t)
{
    const KeyPlace at = Locate(track.scaleKeys, t);
    const float s1 = track.scaleKeys[at.key].value;
    if (!at.between)
        return s1;
    const float s0 = track.scaleKeys[at.key - 1].value;
    return OneForZero(s0 + (s1 - s0) * at.u);
}

void Pose(const CSplineKeyTrack& track, float time, CTransform& transform, std::uint32_t flags, Interpolation mode)
{
    flags = WithChannels(flags);
    CTransform* parent = transform.GetParent();
    if ((flags & CKeyTrack::PoseRotation) != 0 && !track.rotationKeys.empty())
        transform.SetRotation(parent, RotationAt(track, time, mode));
    if ((flags & CKeyTrack::PosePosition) != 0 && !track.positionKeys.empty())
        transform.SetPosition(parent, PositionAt(track, time, mode));
    if ((flags & CKeyTrack::PoseScale) != 0 && !track.scaleKeys.empty())
        transform.SetScale(parent, ScaleAt(track, time));
}

void Blend(const CSplineKeyTrack& track, float time, float weight, CTransform& transform, std::uint32_t flags,
           Interpolation mode)
{
    flags = WithChannels(flags);
    CTransform* parent = transform.GetParent();
    if ((flags & CKeyTrack::PoseRotation) != 0 && !track.rotationKeys.empty())
        transform.SetRotation(parent, Slerp(transform.GetRotation(parent), RotationAt(track, time, mode), weight));
    if ((flags & CKeyTrack::PosePosition) != 0 && !track.positionKeys.empty()) {
        const C3DVector current = transform.GetPosition(parent);
        // A current coordinate of 2 and a key pose of 10 with weight 0.25 give 4. The weight is
        // not clamped, so one outside 0..1 goes past either end.
        transform.SetPosition(parent, current + (PositionAt(track, time, mode) - current) * weight);
    }
    if ((flags & CKeyTrack::PoseScale) != 0 && !track.scaleKeys.empty()) {
        const float current = transform.GetScale(parent);
        // The blend itself can reach 0 as well, as from 1 to -1 at weight 0.5, so the result is
        // guarded again.
        transform.SetScale(parent, OneForZero((ScaleAt(track, time) - current) * weight + current));
    }
}

} // namespace

void CSplineKeyTrack::Build(const CDbAnimation& animation, CSplineKeyTrack& track)
{
    track.name = animation.name;
    track.length = static_cast<std::uint32_t>(animation.frameCount);
    // Keys are taken in the record's order without sorting, and their times become floats in the
    // record's own unit, the one that evaluation times must use.
    for (const CDbRotationKey& key : animation.rotationKeys)
        track.rotationKeys.push_back({static_cast<float>(key.time), key.value, key.inTangent, key.outTangent,
                                      key.spline.easeTo, key.spline.easeFrom});
    for (const CDbPositionKey& key : animation.positionKeys)
        track.positionKeys.push_back({static_cast<float>(key.time), key.value, key.inTangent, key.outTangent,
                                      key.spline.easeTo, key.spline.easeFrom});
    for (const CDbEvent& event : animation.events)
        track.events.emplace(static_cast<float>(event.time), event.text);
}

float CSplineKeyTrack::EaseKeyParameter(float u, float easeTo, float easeFrom)
{
    float a = easeTo;
    float b = easeFrom;
    const float sum = a + b;
    if (sum == 0.0f)
        return u;
    // Overlapping eases shrink in proportion: 0.9 and 0.6 become 0.6 and 0.4, which leaves no even
    // piece between them.
    if (sum > 1.0f) {
        a /= sum;
        b /= sum;
    }
    // Half the speed of the even piece, chosen so that the three pieces join and end at 1. With
    // both eases 0.25, k is 2/3: u = 0.25 gives 1/6, 0.5 gives 0.5 and 0.75 gives 5/6.
    const float k = 1.0f / (2.0f - a - b);
    // With b = 0 no u from 0 upwards enters this branch, so the division by b is not reached.
    if (u < b)
        return k * u * u / b;
    // Without an ease-to the even piece runs to u = 1 (the last piece would divide by 0).
    if (u < 1.0f - a || a == 0.0f)
        return k * (2 * u - b);
    return 1.0f - k * (1 - u) * (1 - u) / a;
}

void CSplineKeyTrack::EvaluatePoseLinear(const CSplineKeyTrack& track, float time, CTransform& transform,
                                         std::uint32_t flags)
{
    Pose(track, time, transform, flags, Interpolation::Linear);
}

void CSplineKeyTrack::EvaluatePose(const CSplineKeyTrack& track, float time, CTransform& transform, std::uint32_t flags)
{
    Pose(track, time, transform, flags, Interpolation::Spline);
}

void CSplineKeyTrack::EvaluateBlendLinear(const CSplineKeyTrack& track, float time, float weight, CTransform& transform,
                                          std::uint32_t flags)
{
    Blend(track, time, weight, transform, flags, Interpolation::Linear);
}

void CSplineKeyTrack::EvaluateBlend(const CSplineKeyTrack& track, float time, float weight, CTransform& transform,
                                    std::uint32_t flags)
{
    Blend(track, time, weight, transform, flags, Interpolation::Spline);
}

std::string CSplineKeyTrack::GetEventAt(const CSplineKeyTrack& track, float time)
{
    return CKeyTrack::GetEventAt(track.events, time);
}
