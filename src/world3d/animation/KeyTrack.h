#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CDbAnimation;

// The keyframes of one animated node, taken from one animation record of a ".db" scene,
// with its timed event texts. Times are frames. Evaluating the track at a time writes the
// key pose into a transform's local values, or the key motion since the first key added to
// the current pose (relative), or a weighted step towards the key pose (blend). Each key
// array is expected in ascending time order, as the record gives it.
class CKeyTrack {
public:
    // Pose flags: the channels to evaluate (none of the three meaning all), then the mode.
    enum PoseFlag : std::uint32_t {
        PoseRotation = 1,
        PosePosition = 2,
        PoseScale = 4,
        PoseAbsolute = 0x20, // wins over PoseRelative
        PoseRelative = 0x40,
    };
    static constexpr std::uint32_t PoseChannels = PoseRotation | PosePosition | PoseScale;
    // What the scene items pass: every channel, in the track's own mode.
    static constexpr std::uint32_t PoseItems = 31;

    struct PositionKey {
        float time = 0.0f;
        C3DVector value;
    };
    struct RotationKey {
        float time = 0.0f;
        CQuaternion value;
    };
    struct ScaleKey {
        float time = 0.0f;
        float value = 1.0f;
    };

    // Appends the animation's keys and events to track (callers pass a fresh one). The plain
    // key lists are taken only when the three spline lists are all empty, and only then
    // does relative set the track's flag. A scale of 0.0 is stored as 1.0; of two events of
    // one time the first stays.
    static void Build(const CDbAnimation& animation, CKeyTrack& track, std::uint8_t relative);
    // Writes the pose at time into transform's local values (its parent's frame), each
    // channel only when asked for and keyed.
    static void EvaluatePose(const CKeyTrack& track, float time, CTransform& transform, std::uint32_t flags);
    // Moves the local values towards the key pose at time by weight (0 keeps them, 1 gives
    // the key pose); no relative mode.
    static void EvaluateBlend(const CKeyTrack& track, float time, float weight, CTransform& transform,
                              std::uint32_t flags);
    // The text of the event of the greatest time not after time; empty when there is none.
    static std::string GetEventAt(const CKeyTrack& track, float time);
    // The same rule over any track's event map (the spline tracks keep one of their own).
    static std::string GetEventAt(const std::map<float, std::string>& events, float time);

    // The index of the first key whose time is not less than t: a halving search; the key
    // count when every key is earlier. Each halving is chosen without a branch: poses are asked
    // for at times the searches cannot predict, and a mispredicted halving cost more than it.
    template <typename Key>
    static std::size_t FindKeyAtOrAfter(const std::vector<Key>& keys, float t)
    {
        std::size_t first = 0;
        std::size_t count = keys.size();
        while (count > 0) {
            const std::size_t step = count / 2;
            const bool later = t > keys[first + step].time;
            first = later ? first + step + 1 : first;
            count = later ? count - step - 1 : step;
        }
        return first;
    }

    // Where t falls in a non-empty key array: on one key whose value holds, or between the key
    // before `key` and `key`, offset into a span of the given length.
    struct KeySpan {
        std::size_t key = 0;
        bool between = false;
        float offset = 0.0f;
        float span = 0.0f;
    };
    template <typename Key>
    static KeySpan LocateKey(const std::vector<Key>& keys, float t)
    {
        const std::size_t k = FindKeyAtOrAfter(keys, t);
        if (k == keys.size())
            return {k - 1};
        if (keys[k].time == t || k == 0)
            return {k};
        const float span = keys[k].time - keys[k - 1].time;
        // Keys out of time order would divide by zero or less: the key found holds.
        if (!(span > 0.0f))
            return {k};
        return {k, true, t - keys[k - 1].time, span};
    }

    // The channel values at t, interpolated between the keys around it; before the first
    // key and after the last the pose holds. Each expects a non-empty array.
    C3DVector PositionAt(float t) const;
    CQuaternion RotationAt(float t) const;
    float ScaleAt(float t) const;

    bool IsRelative() const { return relative != 0; }
    bool IsEmpty() const { return positionKeys.empty() && rotationKeys.empty() && scaleKeys.empty(); }

    std::string name;
    std::uint32_t length = 0;
    std::vector<PositionKey> positionKeys;
    std::vector<RotationKey> rotationKeys;
    std::vector<ScaleKey> scaleKeys;
    std::map<float, std::string> events;
    std::uint8_t relative = 0;
};
