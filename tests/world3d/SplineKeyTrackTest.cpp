/*
 * Builds spline key tracks from animation records and checks the poses they give against values
 * worked out by hand. Build turns a CDbAnimation into a track, an evaluation writes the track's
 * pose at a time into a transform, and the tests read that transform back relative to its parent.
 * The transform starts with values that no key has, so a channel that should be left alone can be
 * checked for its old value. The ease curve is tested by itself first, and later used to work out
 * what an eased pose must be.
 */
#include "world3d/unreached/SplineKeyTrack.h"

#include "world3d/animation/KeyTrack.h"
#include "world3d/db/DbAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A quaternion holds the sine and cosine of half the angle. All rotations here turn about z, so a
// slerp between two of them is a plain interpolation of their angles. This holds while they differ
// by less than half a turn; the widest pair, -1 and 2 radians, differs by 3.
CQuaternion AboutZ(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

void ExpectNear(const C3DVector& v, const C3DVector& expected)
{
    EXPECT_NEAR(v.x, expected.x, 1e-5f);
    EXPECT_NEAR(v.y, expected.y, 1e-5f);
    EXPECT_NEAR(v.z, expected.z, 1e-5f);
}

// Up to sign: q and -q are one rotation.
void ExpectNear(const CQuaternion& q, const CQuaternion& expected)
{
    // A negative dot product means the two lie on opposite sides, so one is flipped before
    // comparing. For example (0, 0, 0, -1) against the identity gives -1, and the flipped value
    // matches.
    const float sign = q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(q.x * sign, expected.x, 1e-5f);
    EXPECT_NEAR(q.y * sign, expected.y, 1e-5f);
    EXPECT_NEAR(q.z * sign, expected.z, 1e-5f);
    EXPECT_NEAR(q.w * sign, expected.w, 1e-5f);
}

// Starts at position (1, 1, 1), 0.5 radian about z and scale 5. The getters ask for values
// relative to the parent, which is how the expected values are stated.
struct Node {
    Node() : transform(CTransform::Root, {1, 1, 1}, AboutZ(0.5f), 5.0f) {}
    C3DVector Position() { return transform.GetPosition(transform.GetParent()); }
    CQuaternion Rotation() { return transform.GetRotation(transform.GetParent()); }
    float Scale() { return transform.GetScale(transform.GetParent()); }
    CTransform transform;
};

// Two keys 10 frames apart: positions (0, 0, 0) and (4, 0, 0) with outgoing tangent (8, 0, 0)
// on the first, rotations of 0 and 1 radian about z with tangents of their own.
CDbAnimation TwoKeys(float easeTo = 0, float easeFrom = 0)
{
    CDbAnimation animation;
    animation.name = "arm";
    animation.frameCount = 10;
    CDbPositionKey p0, p1;
    p0.time = 0;
    p0.outTangent = {8, 0, 0};
    // The ease of a segment is split over its two keys: the key it leaves gives easeFrom and the
    // key it reaches gives easeTo. The other two eases keep their defaults.
    p0.spline.easeFrom = easeFrom;
    p1.time = 10;
    p1.value = {4, 0, 0};
    p1.spline.easeTo = easeTo;
    animation.positionKeys = {p0, p1};
    CDbRotationKey r0, r1;
    r0.time = 0;
    // The tangents lie well away from the key rotations of 0 and 1 radian, so a squad result
    // differs from a plain slerp except where the two happen to meet, as at the middle.
    r0.outTangent = AboutZ(-1);
    r0.spline.easeFrom = easeFrom;
    r1.time = 10;
    r1.value = AboutZ(1);
    r1.inTangent = AboutZ(2);
    r1.spline.easeTo = easeTo;
    animation.rotationKeys = {r0, r1};
    // A scale key is in the record so that the tests can see it is not carried into the track.
    CDbScaleKey scale;
    scale.value = {3, 3, 3};
    animation.scaleKeys = {scale};
    // Two events share time 5, so that the tests can tell which of them a track keeps.
    animation.events = {{5, "step"}, {5, "second"}, {8, "stop"}};
    return animation;
}

CSplineKeyTrack Built(const CDbAnimation& animation)
{
    CSplineKeyTrack track;
    CSplineKeyTrack::Build(animation, track);
    return track;
}

} // namespace

TEST(SplineKeyTrack, BuildTakesTheRotationAndPositionKeysWithTheirEases)
{
    const CSplineKeyTrack track = Built(TwoKeys(0.25f, 0.5f));
    EXPECT_EQ(track.name, "arm");
    EXPECT_EQ(track.length, 10u);
    ASSERT_EQ(track.positionKeys.size(), 2u);
    ASSERT_EQ(track.rotationKeys.size(), 2u);
    EXPECT_TRUE(track.scaleKeys.empty());
    EXPECT_EQ(track.positionKeys[0].outTangent, C3DVector(8, 0, 0));
    EXPECT_EQ(track.positionKeys[0].easeFrom, 0.5f);
    EXPECT_EQ(track.rotationKeys[1].inTangent, AboutZ(2));
    EXPECT_EQ(track.rotationKeys[1].easeTo, 0.25f);
    // Three events become two: of the pair at time 5 the first stays, as the name found below
    // shows.
    EXPECT_EQ(track.events.size(), 2u);
    // The event found is the latest one at or before the time. Time 6 lies between 5 and 8 and
    // gives the one at 5; time 4 comes before them all and gives an empty name.
    EXPECT_EQ(CSplineKeyTrack::GetEventAt(track, 6), "step");
    EXPECT_EQ(CSplineKeyTrack::GetEventAt(track, 4), "");
}

TEST(SplineKeyTrack, ARecordWithoutSplineKeysGivesEventsOnly)
{
    CDbAnimation animation;
    // Plain keys are a separate list from the spline keys, and Build does not turn them into
    // spline keys. Evaluating the track then has nothing to write, and the node keeps its starting
    // pose.
    animation.plainPositionKeys = {{0, {1, 2, 3}}};
    animation.events = {{2, "go"}};
    const CSplineKeyTrack track = Built(animation);
    EXPECT_TRUE(track.positionKeys.empty());
    EXPECT_TRUE(track.rotationKeys.empty());
    EXPECT_EQ(CSplineKeyTrack::GetEventAt(track, 9), "go");
    Node node;
    CSplineKeyTrack::EvaluatePose(track, 1, node.transform, 0);
    ExpectNear(node.Position(), {1, 1, 1});
    EXPECT_FLOAT_EQ(node.Scale(), 5);
}

TEST(SplineKeyTrack, TheEaseCurveIsContinuousAndScalesLargeEases)
{
    struct Case {
        float easeTo, easeFrom;
    };
    const Case cases[] = {{0.3f, 0.2f}, {0.5f, 0.5f}, {0.0f, 0.4f}, {0.6f, 0.0f}, {0.9f, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.easeTo << ", " << c.easeFrom);
        const float sum = c.easeTo + c.easeFrom;
        // Eases that add up to more than 1 would overlap, so both are divided by their sum. With
        // 0.9 and 0.7 the sum is 1.6, giving a = 0.5625 and b = 0.4375, and the two joints b and 1
        // - a fall together.
        const float a = sum > 1 ? c.easeTo / sum : c.easeTo;
        const float b = sum > 1 ? c.easeFrom / sum : c.easeFrom;
        const auto ease = [&](float u) { return CSplineKeyTrack::EaseKeyParameter(u, c.easeTo, c.easeFrom); };
        EXPECT_NEAR(ease(0), 0, 1e-6f);
        EXPECT_NEAR(ease(1), 1, 1e-6f);
        for (float joint : {b, 1 - a}) {
            if (joint <= 0 || joint >= 1)
                continue; // no piece on the far side within the keys
            // The points lie 1e-4 to either side of the joint, so a jump of more than the 1e-3
            // tolerance between two pieces of the curve fails.
            EXPECT_NEAR(ease(joint - 1e-4f), ease(joint), 1e-3f) << joint;
            EXPECT_NEAR(ease(joint + 1e-4f), ease(joint), 1e-3f) << joint;
        }
        // Steps of 0.125 are exact in binary, so the last comparison ends at exactly 1 and the
        // loop covers the whole range.
        for (float u = 0; u < 1; u += 0.125f)
            EXPECT_LT(ease(u), ease(u + 0.125f)) << u;
    }
    // Both eases 1.0 are halved to 0.5 each; no eases leave u as it is.
    for (float u : {0.1f, 0.25f, 0.5f, 0.8f}) {
        EXPECT_EQ(CSplineKeyTrack::EaseKeyParameter(u, 1, 1), CSplineKeyTrack::EaseKeyParameter(u, 0.5f, 0.5f));
        EXPECT_EQ(CSplineKeyTrack::EaseKeyParameter(u, 0, 0), u);
    }
    // With both eases 0.5 the curve is two parabolas: 2 * 0.25 * 0.25 = 0.125 in the first half
    // and, mirrored, 1 - 0.125 = 0.875 in the second.
    EXPECT_FLOAT_EQ(CSplineKeyTrack::EaseKeyParameter(0.25f, 0.5f, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(CSplineKeyTrack::EaseKeyParameter(0.75f, 0.5f, 0.5f), 0.875f);
}

TEST(SplineKeyTrack, SplinePosesMeetTheKeysAndFollowHermiteAndSquadBetween)
{
    const CSplineKeyTrack track = Built(TwoKeys());
    struct Case {
        float time;
        C3DVector position;
        CQuaternion rotation;
    };
    // At u = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125; squad slerps the keys' half
    // way (0.5 rad) and the tangents' (0.5 rad) by 0.5.
    const Case cases[] = {
        {0, {0, 0, 0}, CQuaternion()},
        {10, {4, 0, 0}, AboutZ(1)},
        {20, {4, 0, 0}, AboutZ(1)},
        {5, {3, 0, 0}, AboutZ(0.5f)},
    };
    // At time 5 the position is 0.5 * 4 + 0.125 * 8 = 3, where a straight line would give 2, so
    // the tangent has to be used. Time 20 is past the last key and holds that key's pose.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Node node;
        CSplineKeyTrack::EvaluatePose(track, c.time, node.transform, 0);
        ExpectNear(node.Position(), c.position);
        ExpectNear(node.Rotation(), c.rotation);
        EXPECT_FLOAT_EQ(node.Scale(), 5); // no scale keys
    }
    // Squad away from the middle: r0 = 0.25 rad, r1 = slerp(-1, 2 rad, 0.25) = -0.25 rad,
    // then slerp by 2 u (1 - u) = 0.375.
    Node node;
    // The flag limits the evaluation to the rotation, so the position must keep its starting
    // value; 0 in the loop above lets both through.
    CSplineKeyTrack::EvaluatePose(track, 2.5f, node.transform, CKeyTrack::PoseRotation);
    // This comes to 0.25 - 0.1875 = 0.0625 radian, against 0.25 for a plain slerp.
    ExpectNear(node.Rotation(), AboutZ(0.25f - 0.375f * 0.5f));
    ExpectNear(node.Position(), {1, 1, 1});
}

TEST(SplineKeyTrack, LinearPosesAndBlendsInterpolateTheKeyValues)
{
    const CSplineKeyTrack track = Built(TwoKeys(0.5f, 0.5f));
    Node node;
    // The track has eases of 0.5, but the linear pose ignores them and the tangents: a quarter of
    // the way gives 0.25 * 4 = 1 and 0.25 radian.
    CSplineKeyTrack::EvaluatePoseLinear(track, 2.5f, node.transform, 0);
    ExpectNear(node.Position(), {1, 0, 0});
    ExpectNear(node.Rotation(), AboutZ(0.25f));

    // The eased spline pose at u = 0.25 runs at u = 0.125.
    const float eased = CSplineKeyTrack::EaseKeyParameter(0.25f, 0.5f, 0.5f);
    const float u2 = eased * eased;
    const float u3 = u2 * eased;
    CSplineKeyTrack::EvaluatePose(track, 2.5f, node.transform, CKeyTrack::PosePosition);
    // With u = 0.125 the terms are 4 * 0.04296875 and 8 * 0.095703125, together 0.9375. Without
    // the ease, u = 0.25 would give 1.75.
    ExpectNear(node.Position(), {4 * (-2 * u3 + 3 * u2) + 8 * (u3 - 2 * u2 + eased), 0, 0});

    Node blended;
    // The blend runs from what the transform holds to the track's pose: half way from (1, 1, 1) to
    // (4, 0, 0) is (2.5, 0.5, 0.5). A weight of 1 below therefore equals the pose itself, and 0
    // changes nothing.
    CSplineKeyTrack::EvaluateBlendLinear(track, 10, 0.5f, blended.transform, CKeyTrack::PosePosition);
    ExpectNear(blended.Position(), {2.5f, 0.5f, 0.5f});
    Node full;
    CSplineKeyTrack::EvaluateBlend(track, 5, 1, full.transform, 0);
    Node posed;
    CSplineKeyTrack::EvaluatePose(track, 5, posed.transform, 0);
    ExpectNear(full.Position(), posed.Position());
    ExpectNear(full.Rotation(), posed.Rotation());
    Node kept;
    CSplineKeyTrack::EvaluateBlend(track, 5, 0, kept.transform, 0);
    ExpectNear(kept.Position(), {1, 1, 1});
    ExpectNear(kept.Rotation(), AboutZ(0.5f));
}
