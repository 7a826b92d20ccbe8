// Key tracks: built from ".db" animation records, looked up and interpolated, evaluated as
// absolute, relative and blended poses, and their timed events.

#include "world3d/animation/KeyTrack.h"

#include "foundation/Transform.h"
#include "world3d/db/DbAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float Tolerance = 1e-5f;

// A turn by an angle is stored with half of it: a quarter turn gives (0, 0, 0.7071, 0.7071).
// Products of turns about this one axis add their angles, so the expected poses below can be
// written as sums.
CQuaternion AboutZ(float angle) { return {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)}; }

void ExpectNear(const C3DVector& a, const C3DVector& b)
{
    EXPECT_NEAR(a.x, b.x, Tolerance);
    EXPECT_NEAR(a.y, b.y, Tolerance);
    EXPECT_NEAR(a.z, b.z, Tolerance);
}

// The same rotation (q or -q).
void ExpectSameRotation(const CQuaternion& a, const CQuaternion& b)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and its
    // absolute value treats q and -q alike. The tolerance therefore lets through a difference of
    // about 0.009 radians, and a result that lost its unit length fails.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, Tolerance) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

// A plain track: positions (0,0,0) at 0 and (10,20,30) at 10; a quarter turn about z from 0
// to 10; scales 2 at 0 and 4 at 10.
CDbAnimation PlainAnimation()
{
    CDbAnimation animation;
    animation.name = "Walk";
    animation.frameCount = 11;
    animation.plainPositionKeys = {{0, {0, 0, 0}}, {10, {10, 20, 30}}};
    animation.plainRotationKeys = {{0, CQuaternion()}, {10, AboutZ(1.5707964f)}};
    animation.plainScaleKeys = {{0, {2, 0, 0}}, {10, {4, 0, 0}}};
    return animation;
}

// Spline keys with only a time and a value: the track reads nothing else of them.
template <typename Key, typename Value>
Key SplineKey(std::int32_t time, const Value& value)
{
    Key key;
    key.time = time;
    key.value = value;
    return key;
}

// A nonzero relative is only a request: Build drops it when the animation has spline keys.
CKeyTrack Built(const CDbAnimation& animation, std::uint8_t relative = 0)
{
    CKeyTrack track;
    CKeyTrack::Build(animation, track, relative);
    return track;
}

// A node under the root at a known pose.
struct Node {
    // No value here is neutral, neither a zero position, an identity turn nor a scale of 1.
    // Absolute and relative evaluation thus end in different poses, and an untouched channel can
    // be told from one that was reset. The getters read against the parent, the same space the
    // poses are written in.
    Node() : transform(CTransform::Root, {1, 1, 1}, AboutZ(0.5f), 5.0f) {}
    C3DVector Position() { return transform.GetPosition(transform.GetParent()); }
    CQuaternion Rotation() { return transform.GetRotation(transform.GetParent()); }
    float Scale() { return transform.GetScale(transform.GetParent()); }
    CTransform transform;
};

// The result is an index from 0 to the key count. The count itself means that every key lies
// before the time, so a caller must check it before reading a key. An empty list gives 0, which is
// also its count.
TEST(KeyTrackTest, TheHalvingSearchFindsTheFirstKeyNotBeforeTheTime)
{
    using Keys = std::vector<CKeyTrack::ScaleKey>;
    struct Case {
        Keys keys;
        float t;
        std::size_t found;
    };
    // Four keys at three distinct times. At t = 5 the answer is 1, the first key at 10; at t = 15
    // it is 3, past both keys at 10.
    const Keys three = {{0, 1}, {10, 1}, {10, 1}, {20, 1}};
    const Case cases[] = {
        {three, -5, 0},   {three, 0, 0},    {three, 5, 1},  {three, 10, 1}, // the first of equal times
        {three, 15, 3},   {three, 20, 3},   {three, 25, 4}, {{{7, 1}}, 3, 0},
        {{{7, 1}}, 7, 0}, {{{7, 1}}, 9, 1}, {Keys{}, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKeyTrack::FindKeyAtOrAfter(c.keys, c.t), c.found) << c.t << " over " << c.keys.size();
}

TEST(KeyTrackTest, ChannelValuesHoldOutsideTheKeysAndInterpolateBetween)
{
    CKeyTrack track = Built(PlainAnimation());
    struct Case {
        float t;
        C3DVector position;
        float angle;
        float scale;
    };
    // At t = 2.5 a quarter of the way from frame 0 to 10 is done: position (2.5, 5, 7.5), an angle
    // of a quarter of 1.5708, and scale 2 + 0.25 * 2 = 2.5. The times -3 and 40 show the end keys
    // held, not extrapolated.
    const Case cases[] = {
        {-3, {0, 0, 0}, 0, 2},
        {0, {0, 0, 0}, 0, 2},
        {2.5f, {2.5f, 5, 7.5f}, 0.39269908f, 2.5f},
        {10, {10, 20, 30}, 1.5707964f, 4},
        {40, {10, 20, 30}, 1.5707964f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectNear(track.PositionAt(c.t), c.position);
        ExpectSameRotation(track.RotationAt(c.t), AboutZ(c.angle));
        EXPECT_NEAR(track.ScaleAt(c.t), c.scale, Tolerance);
    }

    // One key: that key at every time; equal times: the first of them.
    track.positionKeys = {{5, {1, 2, 3}}};
    for (float t : {-1.0f, 5.0f, 99.0f})
        ExpectNear(track.PositionAt(t), {1, 2, 3});
    // Two keys at one time make a jump. At 5 the search stops at the first of them and gives 1;
    // after 5 the span starts from the second, so 7.5 lies halfway between 2 and 3. Starting from
    // the first would give 2.
    track.positionKeys = {{0, {0, 0, 0}}, {5, {1, 0, 0}}, {5, {2, 0, 0}}, {10, {3, 0, 0}}};
    ExpectNear(track.PositionAt(5), {1, 0, 0});
    ExpectNear(track.PositionAt(7.5f), {2.5f, 0, 0});
}

// A halving search needs sorted times, so which keys it picks here is not fixed and only
// finiteness is checked. The neighbouring keys with equal times matter most: an interpolation that
// divided by their zero span would give infinity or NaN.
TEST(KeyTrackTest, KeysOutOfTimeOrderGiveFinitePoses)
{
    CKeyTrack track;
    track.positionKeys = {{10, {1, 0, 0}}, {0, {2, 0, 0}}, {10, {3, 0, 0}}, {5, {4, 0, 0}}};
    track.scaleKeys = {{10, 1}, {10, 2}, {0, 3}};
    track.rotationKeys = {{10, CQuaternion()}, {0, AboutZ(1.0f)}, {0, AboutZ(2.0f)}};
    // Steps of 0.5 are exact in binary, so the loop meets the key times 0, 5 and 10 exactly and
    // does reach 12.
    for (float t = -2.0f; t <= 12.0f; t += 0.5f) {
        const C3DVector p = track.PositionAt(t);
        const CQuaternion q = track.RotationAt(t);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(track.ScaleAt(t))) << t;
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w)) << t;
    }
    // A first rotation key of norm 0 has no inverse: the relative road takes the identity.
    track.rotationKeys = {{0, {0, 0, 0, 0}}, {10, AboutZ(1.0f)}};
    track.relative = 1;
    Node node;
    // The track still holds the unsorted position and scale keys; the flag keeps them out of this
    // pose. With the identity in place of the missing inverse, the key's turn of 1.0 goes onto the
    // node's 0.5, giving 1.5.
    CKeyTrack::EvaluatePose(track, 10, node.transform, CKeyTrack::PoseRotation);
    ExpectSameRotation(node.Rotation(), AboutZ(1.0f) * AboutZ(0.5f));
}

TEST(KeyTrackTest, BuildTakesThePlainListsOnlyWithoutSplineKeys)
{
    CDbAnimation animation = PlainAnimation();
    animation.plainScaleKeys.push_back({12, {0, 5, 5}});
    // Out of order, and with two events at 12. The track keeps its events in a map by time, which
    // sorts them and holds one text for each time; the first in the list stays.
    animation.events = {{12, "Step"}, {3, "Lift"}, {12, "Again"}};
    const CKeyTrack plain = Built(animation, 1);
    EXPECT_EQ(plain.name, "Walk");
    // The length is the frame count, not the time of the last key, which is 12 for the scales
    // here.
    EXPECT_EQ(plain.length, 11u);
    ASSERT_EQ(plain.positionKeys.size(), 2u);
    EXPECT_EQ(plain.positionKeys[1].time, 10.0f);
    EXPECT_EQ(plain.positionKeys[1].value, C3DVector(10, 20, 30));
    ASSERT_EQ(plain.scaleKeys.size(), 3u);
    EXPECT_EQ(plain.scaleKeys[0].value, 2.0f);
    EXPECT_EQ(plain.scaleKeys[2].value, 1.0f); // 0.0 stored as 1.0; y and z unread
    EXPECT_EQ(plain.rotationKeys.size(), 2u);
    EXPECT_TRUE(plain.IsRelative());
    EXPECT_EQ(plain.events, (std::map<float, std::string>{{3.0f, "Lift"}, {12.0f, "Step"}}));
    EXPECT_FALSE(Built(animation, 0).IsRelative());

    // One spline key of any channel: the spline lists alone, and never relative.
    animation.scaleKeys = {SplineKey<CDbScaleKey>(4, C3DVector(0, 0, 0))};
    animation.positionKeys = {SplineKey<CDbPositionKey>(6, C3DVector(7, 8, 9))};
    const CKeyTrack spline = Built(animation, 1);
    EXPECT_FALSE(spline.IsRelative());
    // The plain rotation keys are still in the record, yet the track has none: the choice between
    // spline and plain lists is made once for all channels, not channel by channel.
    EXPECT_TRUE(spline.rotationKeys.empty());
    ASSERT_EQ(spline.positionKeys.size(), 1u);
    EXPECT_EQ(spline.positionKeys[0].time, 6.0f);
    EXPECT_EQ(spline.positionKeys[0].value, C3DVector(7, 8, 9));
    ASSERT_EQ(spline.scaleKeys.size(), 1u);
    // The change of a scale of 0 to 1 applies to spline keys too.
    EXPECT_EQ(spline.scaleKeys[0].value, 1.0f);
    // Events do not depend on which key lists are taken: the three records again leave two, at 3
    // and 12.
    EXPECT_EQ(spline.events.size(), 2u);
}

TEST(KeyTrackTest, ThePoseFlagsChooseTheChannelsAndTheMode)
{
    CDbAnimation splineAnimation;
    splineAnimation.positionKeys = {SplineKey<CDbPositionKey>(0, C3DVector(0, 0, 0)),
                                    SplineKey<CDbPositionKey>(10, C3DVector(10, 20, 30))};
    splineAnimation.scaleKeys = {SplineKey<CDbScaleKey>(0, C3DVector(2, 0, 0)),
                                 SplineKey<CDbScaleKey>(10, C3DVector(4, 0, 0))};
    splineAnimation.rotationKeys = {SplineKey<CDbRotationKey>(0, CQuaternion()),
                                    SplineKey<CDbRotationKey>(10, AboutZ(1.5707964f))};
    // Both tracks are built with relative = 1, but only the plain one becomes relative. That gives
    // the cases one track of each default mode with the same key values.
    const CKeyTrack relative = Built(PlainAnimation(), 1);
    const CKeyTrack spline = Built(splineAnimation, 1);
    // Halfway between the keys: position (5, 10, 15), half a quarter turn, which is 0.7854, and
    // scale 3.
    const float t = 5.0f;
    const C3DVector keyPosition(5, 10, 15);
    const CQuaternion keyRotation = AboutZ(0.7853982f);

    struct Expected {
        bool rotation, position, scale; // the channels changed
        bool relative;
    };
    struct Case {
        const char* what;
        const CKeyTrack* track;
        std::uint32_t flags;
        Expected expected;
    };
    // The flags hold two choices. The channel bits pick what is written, and no channel bit at all
    // means every channel, as the cases 0, 0x20 and 0x40 show. The mode bits override the track's
    // own mode: 0x20 forces absolute, 0x40 forces relative, and with both set absolute wins.
    const Case cases[] = {
        {"relative track, flags 0: all channels, relative", &relative, 0, {true, true, true, true}},
        {"relative track, the items' 31", &relative, CKeyTrack::PoseItems, {true, true, true, true}},
        {"relative track forced absolute", &relative, 0x20, {true, true, true, false}},
        {"0x20 wins over 0x40", &relative, 0x60, {true, true, true, false}},
        {"spline track: absolute", &spline, 0, {true, true, true, false}},
        {"spline track forced relative", &spline, 0x40, {true, true, true, true}},
        {"position only", &relative, CKeyTrack::PosePosition, {false, true, false, true}},
        {"rotation and scale, absolute",
         &spline,
         CKeyTrack::PoseRotation | CKeyTrack::PoseScale,
         {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh node for each case, since a relative pose builds on the current one and would
        // otherwise add up from case to case.
        Node node;
        const C3DVector position = node.Position();
        const CQuaternion rotation = node.Rotation();
        const float scale = node.Scale();
        CKeyTrack::EvaluatePose(*c.track, t, node.transform, c.flags);
        const Expected& e = c.expected;
        // Relative motion counts from the first key, here (0, 0, 0), so the node moves from (1, 1,
        // 1) to (6, 11, 16).
        ExpectNear(node.Position(), !e.position ? position : e.relative ? position + keyPosition : keyPosition);
        // The key's turn is multiplied on the left of the current one. The first key is the
        // identity, so its inverse drops out.
        ExpectSameRotation(node.Rotation(), !e.rotation ? rotation : e.relative ? keyRotation * rotation : keyRotation);
        // Scales combine by ratio, not by difference: the key 3 over the first key 2, times the
        // node's 5, gives 7.5.
        EXPECT_NEAR(node.Scale(), !e.scale ? scale : e.relative ? scale * 3.0f / 2.0f : 3.0f, Tolerance);
    }

    // A channel without keys is left alone.
    CKeyTrack positions;
    positions.positionKeys = {{0, {4, 5, 6}}};
    Node node;
    CKeyTrack::EvaluatePose(positions, 3, node.transform, 0);
    ExpectNear(node.Position(), {4, 5, 6});
    ExpectSameRotation(node.Rotation(), AboutZ(0.5f));
    // Exact equality fits here, because a channel without keys must not be written at all.
    EXPECT_EQ(node.Scale(), 5.0f);
}

// The first keys are not neutral here, unlike those of the plain track, so leaving out the
// subtraction of the first position or the inverse of the first rotation would show at once.
TEST(KeyTrackTest, RelativePosesAtTheFirstKeyChangeNothing)
{
    CDbAnimation animation = PlainAnimation();
    animation.plainRotationKeys = {{0, AboutZ(0.9f)}, {10, AboutZ(0.1f)}};
    animation.plainPositionKeys = {{0, {5, 5, 5}}, {10, {0, 0, 0}}};
    const CKeyTrack track = Built(animation, 1);
    Node node;
    CKeyTrack::EvaluatePose(track, 0, node.transform, 0);
    ExpectNear(node.Position(), {1, 1, 1});
    ExpectSameRotation(node.Rotation(), AboutZ(0.5f));
    EXPECT_NEAR(node.Scale(), 5.0f, Tolerance);
    // At the end, the motion since the first key: a turn of -0.8 and a step of -5.
    CKeyTrack::EvaluatePose(track, 10, node.transform, 0);
    // 1 + (0 - 5) = -4 on each axis.
    ExpectNear(node.Position(), {-4, -4, -4});
    // 0.5 + (0.1 - 0.9) = -0.3.
    ExpectSameRotation(node.Rotation(), AboutZ(-0.3f));
    // 5 * 4 / 2 = 10, from the scale keys that PlainAnimation left in place.
    EXPECT_NEAR(node.Scale(), 10.0f, Tolerance);
}

TEST(KeyTrackTest, BlendsStepFromTheCurrentPoseByTheirWeight)
{
    const CKeyTrack track = Built(PlainAnimation());
    struct Case {
        float weight;
        C3DVector position;
        float angle;
        float scale;
    };
    // At t = 10 the key pose is (10, 20, 30), a quarter turn and 4; the node starts at
    // (1, 1, 1), a turn of 0.5 and 5.
    const Case cases[] = {{0.0f, {1, 1, 1}, 0.5f, 5.0f},
                          {1.0f, {10, 20, 30}, 1.5707964f, 4.0f},
                          {0.5f, {5.5f, 10.5f, 15.5f}, (0.5f + 1.5707964f) / 2, 4.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        Node node;
        CKeyTrack::EvaluateBlend(track, 10, c.weight, node.transform, 0);
        ExpectNear(node.Position(), c.position);
        ExpectSameRotation(node.Rotation(), AboutZ(c.angle));
        EXPECT_NEAR(node.Scale(), c.scale, Tolerance);
    }
    Node node;
    // The channel flags hold for blends too: even at full weight the position stays where it was.
    CKeyTrack::EvaluateBlend(track, 10, 1.0f, node.transform, CKeyTrack::PoseScale);
    ExpectNear(node.Position(), {1, 1, 1});
}

TEST(KeyTrackTest, AScaleOfZeroBecomesOneOnEveryRoad)
{
    CKeyTrack track;
    // Halfway, 2 + 0.5 * (-2 - 2) is exactly 0. Neither key is 0, so the replacement has to happen
    // after interpolation and not just when the track is built.
    track.scaleKeys = {{0, 2.0f}, {10, -2.0f}};
    EXPECT_EQ(track.ScaleAt(5), 1.0f); // interpolated to 0
    Node absolute;
    CKeyTrack::EvaluatePose(track, 5, absolute.transform, 0);
    EXPECT_EQ(absolute.Scale(), 1.0f);

    // Relative: the current 0 times the key ratio.
    track.relative = 1;
    Node relative;
    relative.transform.SetScale(relative.transform.GetParent(), 0.0f);
    // At the first key the ratio is 2 / 2 = 1, so the product is the node's own 0, which is
    // replaced before it is stored.
    CKeyTrack::EvaluatePose(track, 0, relative.transform, 0);
    EXPECT_EQ(relative.Scale(), 1.0f);

    // Blend: halfway from -2 to the key 2.
    track.scaleKeys = {{0, 2.0f}};
    Node blended;
    blended.transform.SetScale(blended.transform.GetParent(), -2.0f);
    // -2 + 0.5 * (2 - (-2)) = 0, which becomes 1 although both ends of the blend are valid scales.
    CKeyTrack::EvaluateBlend(track, 0, 0.5f, blended.transform, 0);
    EXPECT_EQ(blended.Scale(), 1.0f);
}

TEST(KeyTrackTest, TheEventAtATimeIsTheLastOneNotAfterIt)
{
    CDbAnimation animation;
    // Of the two events at 5 only "Lift" enters the track, so "Shadowed" can be found at no time.
    animation.events = {{5, "Lift"}, {5, "Shadowed"}, {10, "Step"}, {20, "Land"}};
    const CKeyTrack track = Built(animation);
    struct Case {
        float t;
        const char* text;
    };
    // An event holds until the next one begins: 19.5 still gives "Step", and the last one holds
    // for good. Before the first event the text is empty, as it is for a track without events.
    const Case cases[] = {{0, ""}, {5, "Lift"}, {7, "Lift"}, {10, "Step"}, {19.5f, "Step"}, {20, "Land"}, {99, "Land"}};
    for (const Case& c : cases)
        EXPECT_EQ(CKeyTrack::GetEventAt(track, c.t), c.text) << c.t;
    EXPECT_EQ(CKeyTrack::GetEventAt(CKeyTrack(), 5), "");
}

} // namespace
