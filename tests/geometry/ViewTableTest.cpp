/*
 * Checks the table of six cube faces, whose one camera is turned from face to face, and the search
 * that maps a screen point of a panorama camera to a face and a pixel on it. The search turns the
 * table's camera as it tries the faces in order, so the selected face afterwards is part of the
 * result. The panorama cameras mostly borrow their rotation from the table itself.
 */
#include "geometry/ViewTable.h"

#include "foundation/Camera.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// A panorama camera of a 1024 by 768 screen at the cube's centre.
CCamera ScreenCamera(const CQuaternion& rotation)
{
    CCamera camera;
    camera.SetScreenCenter(512, 384);
    camera.SetClipRect(0, 767, 1023, 0);
    camera.SetProjection(76.0f * std::numbers::pi_v<float> / 180.0f, 1024, 768, 1024, 768);
    camera.GetTransform().SetRotation(CTransform::Root, rotation);
    return camera;
}

// A quaternion and its negative are the same rotation, hence the absolute value of the dot
// product. Both must have unit length. The product is the cosine of half the angle between them,
// so 1e-5 admits a difference of about half a degree.
bool SameRotation(const CQuaternion& a, const CQuaternion& b)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return std::abs(std::abs(d) - 1.0f) < 1e-5f;
}

} // namespace

TEST(ViewTable, TheFaceCameraCoversTheFace)
{
    for (const std::uint32_t size : {512u, 768u, 1024u}) {
        SCOPED_TRACE(size);
        CViewTable table(size);
        CCamera& camera = table.GetCamera();
        EXPECT_EQ(table.GetSelected(), -1);
        EXPECT_FLOAT_EQ(camera.GetScreenCenterX(), size * 0.5f);
        EXPECT_FLOAT_EQ(camera.GetScreenCenterY(), size * 0.5f);
        EXPECT_EQ(camera.GetClipTop(), 0);
        EXPECT_EQ(camera.GetClipLeft(), 0);
        EXPECT_EQ(camera.GetClipBottom(), int(size) - 1);
        EXPECT_EQ(camera.GetClipRight(), int(size) - 1);
        // About 90.2 degrees, slightly more than a quarter turn, so neighbouring faces overlap a
        // little along their shared edge.
        EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 1.5747104f);
        EXPECT_FLOAT_EQ(camera.GetNear(), 1.0f);
    }
}

// The test overwrites the camera's rotation with a marker and looks whether Select replaces it.
// Select goes by the face it remembers, not by the camera's actual rotation, so whoever turns the
// camera directly does not get it turned back by selecting the same face.
TEST(ViewTable, SelectTurnsTheCameraOnlyWhenItLooksElsewhere)
{
    CViewTable table(512);
    CTransform& transform = table.GetCamera().GetTransform();
    const CQuaternion untouched(C3DVector(1, 2, 3), 0.7f);

    transform.SetRotation(CTransform::Root, untouched);
    CCamera& first = table.Select(0);
    EXPECT_EQ(&first, &table.GetCamera());
    EXPECT_TRUE(SameRotation(transform.GetRotation(CTransform::Root), table.GetFaceRotation(0)))
        << "the first selection turns the camera";
    EXPECT_EQ(table.GetSelected(), 0);

    transform.SetRotation(CTransform::Root, untouched);
    table.Select(0);
    EXPECT_TRUE(SameRotation(transform.GetRotation(CTransform::Root), untouched)) << "the same face again";

    // The last value is the smallest int, written as a difference because 2147483648 does not fit
    // an int.
    for (const int outside : {-1, 6, 1000, -2147483647 - 1}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(&table.Select(outside), &table.GetCamera());
        EXPECT_TRUE(SameRotation(transform.GetRotation(CTransform::Root), untouched));
        EXPECT_EQ(table.GetSelected(), 0);
    }

    table.Select(3);
    EXPECT_TRUE(SameRotation(transform.GetRotation(CTransform::Root), table.GetFaceRotation(3)));
    EXPECT_EQ(table.GetSelected(), 3);
}

TEST(ViewTable, TheScreenCentreFallsOnTheFaceTheCameraLooksAt)
{
    for (const std::uint32_t size : {512u, 768u, 1024u}) {
        CViewTable table(size);
        for (int face = 0; face < CViewTable::FaceCount; ++face) {
            SCOPED_TRACE(testing::Message() << "size " << size << " face " << face);
            CCamera camera = ScreenCamera(table.GetFaceRotation(face));
            CFacePoint out;
            ScreenPointToRay(table, out, camera, {512, 384});
            EXPECT_EQ(out.face, face);
            EXPECT_NEAR(out.x, int(size / 2), 1);
            EXPECT_NEAR(out.y, int(size / 2), 1);
            EXPECT_EQ(table.GetSelected(), face) << "the camera stays on the face found";
        }
    }
}

TEST(ViewTable, FacePixelsFollowTheScreenAxes)
{
    // Looking at face 0, a point right of and below the centre lands right of and below the
    // face's centre: face pixels and screen pixels share their axes.
    CViewTable table(512);
    CCamera camera = ScreenCamera(table.GetFaceRotation(0));
    CFacePoint out;
    ScreenPointToRay(table, out, camera, {612, 434});
    EXPECT_EQ(out.face, 0);
    EXPECT_GT(out.x, 256);
    EXPECT_GT(out.y, 256);
}

TEST(ViewTable, AnEdgeSharedByTwoFacesGoesToTheLowerFace)
{
    CViewTable table(512);
    // Looking along the edge between face 0 (+z) and face 5 (+x).
    const CQuaternion diagonal(C3DVector(1, 0, 1), C3DVector(0, -1, 0));
    CCamera camera = ScreenCamera(diagonal);
    CFacePoint out;
    ScreenPointToRay(table, out, camera, {512, 384});
    EXPECT_EQ(out.face, 0);
    EXPECT_GE(out.x, 509) << "at the face's right edge";

    // Face 5 sees the same line of sight at its left edge: only the order decides.
    CViewTable fiveOnly(512);
    fiveOnly.Turn(5);
    const C3DVector inFive = InverseRotateVector(fiveOnly.GetFaceRotation(5), C3DVector(1, 0, 1));
    // The direction is first brought into face 5's own frame. Its length does not matter to a
    // perspective projection, so the factor merely places the point far away.
    const C3DVector screen = fiveOnly.GetCamera().Project(inFive * 10000.0f);
    EXPECT_LE(screen.x, 2.0f);
    EXPECT_GE(screen.x, -1.0f);
}

// Face -1 is the sign of a miss. x and y then hold the screen point, 512 and 384, which look like
// face pixels, so a caller has to test the face first.
TEST(ViewTable, APointNoFaceAcceptsKeepsTheScreenPoint)
{
    CViewTable table(512);
    CCamera camera = ScreenCamera({});
    // The line of sight through the centre ends at the cube's centre, at depth 0 for every
    // face camera.
    camera.GetTransform().SetPosition(CTransform::Root, {0, 0, -10000});
    CFacePoint out;
    ScreenPointToRay(table, out, camera, {512, 384});
    EXPECT_EQ(out.face, -1);
    EXPECT_EQ(out.x, 512);
    EXPECT_EQ(out.y, 384);
    EXPECT_EQ(table.GetSelected(), 5) << "the camera stays on the last face tried";
}
