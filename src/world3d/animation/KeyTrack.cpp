#include "world3d/animation/KeyTrack.h"

#include "world3d/db/DbAnimation.h"

#include <cmath>
#include <iterator>

namespace {

float OneForZero(float scale) { return scale == 0.0f ? 1.0f : scale; }

// The inverse as the relative road forms it, by the norm; a first key of norm 0 has none,
// and the identity stands in for it.
CQuaternion InverseByNorm(const CQuaternion& q)
{
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n == 0.0f)
        return CQuaternion();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

std::uint32_t WithChannels(std::uint32_t flags)
{
    return (flags & CKeyTrack::PoseChannels) == 0 ? flags | CKeyTrack::PoseChannels : flags;
}

template <typename From, typename To>
void AppendKeys(const std::vector<From>& from, std::vector<To>& to, auto value)
{
    to.reserve(to.size() + from.size());
    for (const From& key : from)
        to.push_back({static_cast<float>(key.time), value(key)});
}

} // namespace

//-- Building from a record

void CKeyTrack::Build(const CDbAnimation& animation, CKeyTrack& track, std::uint8_t relative)
{
    track.name = animation.name;
    track.length = static_cast<std::uint32_t>(animation.frameCount);
    const auto scaleOf = [](const auto& key) { return OneForZero(key.value.x); };
    const auto valueOf = [](const auto& key) { return key.value; };
    const bool spline =
        !animation.rotationKeys.empty() || !animation.positionKeys.empty() || !animation.scaleKeys.empty();
    if (spline) {
        // Only the spline keys' values are taken: the track interpolates them linearly.
        AppendKeys(animation.rotationKeys, track.rotationKeys, valueOf);
        AppendKeys(animation.positionKeys, track.positionKeys, valueOf);
        AppendKeys(animation.scaleKeys, track.scaleKeys, scaleOf);
    } else {
        AppendKeys(animation.plainRotationKeys, track.rotationKeys, valueOf);
        AppendKeys(animation.plainPositionKeys, track.positionKeys, valueOf);
        AppendKeys(animation.plainScaleKeys, track.scaleKeys, scaleOf);
        if (relative != 0)
            track.relative = 1;
    }
    for (const CDbEvent& event : animation.events)
        track.events.emplace(static_cast<float>(event.time), event.text);
}

//-- Channel values

C3DVector CKeyTrack::PositionAt(float t) const
{
    const KeySpan at = LocateKey(positionKeys, t);
    const C3DVector& p1 = positionKeys[at.key].value;
    if (!at.between)
        return p1;
    const C3DVector& p0 = positionKeys[at.key - 1].value;
    return p0 + (p1 - p0) * (at.offset * (1.0f / at.span));
}

CQuaternion CKeyTrack::RotationAt(float t) const
{
    const KeySpan at = LocateKey(rotationKeys, t);
    if (!at.between)
        return rotationKeys[at.key].value;
    return Slerp(rotationKeys[at.key - 1].value, rotationKeys[at.key].value, at.offset * (1.0f / at.span));
}

float CKeyTrack::ScaleAt(float t) const
{
    const KeySpan at = LocateKey(scaleKeys, t);
    const float s1 = scaleKeys[at.key].value;
    if (!at.between)
        return s1;
    const float s0 = scaleKeys[at.key - 1].value;
    return OneForZero(s0 + (s1 - s0) * at.offset / at.span);
}

//-- Evaluation

void CKeyTrack::EvaluatePose(const CKeyTrack& track, float time, CTransform& transform, std::uint32_t flags)
{
    flags = WithChannels(flags);
    const bool relative = (track.IsRelative() || (flags & PoseRelative) != 0) && (flags & PoseAbsolute) == 0;
    CTransform* parent = transform.GetParent();
    if ((flags & PoseRotation) != 0 && !track.rotationKeys.empty()) {
        CQuaternion rotation = track.RotationAt(time);
        if (relative)
            rotation = (rotation * InverseByNorm(track.rotationKeys.front().value)) * transform.GetRotation(parent);
        transform.SetRotation(parent, rotation);
    }
    if ((flags & PosePosition) != 0 && !track.positionKeys.empty()) {
        C3DVector position = track.PositionAt(time);
        if (relative)
            position = transform.GetPosition(parent) + (position - track.positionKeys.front().value);
        transform.SetPosition(parent, position);
    }
    if ((flags & PoseScale) != 0 && !track.scaleKeys.empty()) {
        float scale = track.ScaleAt(time);
        if (relative)
            scale = OneForZero(transform.GetScale(parent) * scale / track.scaleKeys.front().value);
        transform.SetScale(parent, scale);
    }
}

void CKeyTrack::EvaluateBlend(const CKeyTrack& track, float time, float weight, CTransform& transform,
                              std::uint32_t flags)
{
    flags = WithChannels(flags);
    CTransform* parent = transform.GetParent();
    if ((flags & PoseRotation) != 0 && !track.rotationKeys.empty())
        transform.SetRotation(parent, Slerp(transform.GetRotation(parent), track.RotationAt(time), weight));
    if ((flags & PosePosition) != 0 && !track.positionKeys.empty()) {
        const C3DVector current = transform.GetPosition(parent);
        transform.SetPosition(parent, current + (track.PositionAt(time) - current) * weight);
    }
    if ((flags & PoseScale) != 0 && !track.scaleKeys.empty()) {
        const float current = transform.GetScale(parent);
        transform.SetScale(parent, OneForZero((track.ScaleAt(time) - current) * weight + current));
    }
}

std::string CKeyTrack::GetEventAt(const CKeyTrack& track, float time) { return GetEventAt(track.events, time); }

std::string CKeyTrack::GetEventAt(const std::map<float, std::string>& events, float time)
{
    if (events.empty())
        return {};
    const auto found = events.lower_bound(time);
    if (found == events.end())
        return events.rbegin()->second;
    if (found->first == time)
        return found->second;
    if (found == events.begin())
        return {};
    return std::prev(found)->second;
}
