#include "geometry/ScreenProjection.h"
#include "geometry/TriangleTests.h"

#include "foundation/Camera.h"
#include "foundation/Matrix3.h"
#include "foundation/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int ScreenSize = 64;

// A quad about 800 ahead on z, its corners off the pixel centres.
const C3DVector Quad[4] = {
    {-210.3f, -130.7f, 800}, {170.9f, -95.2f, 820}, {150.1f, 180.6f, 790}, {-190.4f, 160.3f, 760}};

// The camera the core gives a panorama, on a 64 x 64 screen.
void SetUpPanoramaCamera(CCamera& camera)
{
    camera.SetScreenCenter(ScreenSize * 0.5f, ScreenSize * 0.5f);
    camera.SetClipRect(0, ScreenSize - 1, ScreenSize - 1, 0);
    camera.SetProjection(76.0f * 3.1415927f * 0.0055555557f, ScreenSize, ScreenSize, ScreenSize, ScreenSize);
    camera.SetNear(1.5f);
    camera.SetFar(100000.0f);
}

// The click zone's test: the sight line under the pixel, from the camera at the origin to
// a point 10000 ahead, turned into the root frame, against the quad's two triangles.
bool PickQuad(CCamera& camera, int x, int y, const C3DVector (&quad)[4])
{
    const C3DVector ahead = camera.Unproject(C3DVector(float(x), float(y), 0.0001f));
    C3DVector end;
    CMatrix3(camera.GetTransform().GetRotation(CTransform::Root)).TransformVector(end, ahead);
    const C3DVector origin;
    return IntersectRayTriangle(origin, end, quad[0], quad[1], quad[2], 3).flags != 0 ||
           IntersectRayTriangle(origin, end, quad[2], quad[3], quad[0], 3).flags != 0;
}

// The signed distance in pixels of (x, y) from the screen edge p -> q.
float EdgeDistance(const C3DVector& p, const C3DVector& q, float x, float y)
{
    const float dx = q.x - p.x, dy = q.y - p.y;
    return ((x - p.x) * dy - (y - p.y) * dx) / std::sqrt(dx * dx + dy * dy);
}

} // namespace

TEST(Picking, SightLinesMeetTheQuadInsideItsProjectedCorners)
{
    struct Case {
        const char* what;
        CQuaternion rotation;
        int hitsAtLeast;
    };
    const Case cases[] = {
        {"straight ahead", {}, 250},
        {"turned right", CQuaternion(C3DVector(0, 1, 0), 0.35f), 100},
        {"turned up and left", CQuaternion(0.2f, -0.3f, 0.05f), 100},
        {"rolled", CQuaternion(C3DVector(0, 0, 1), 0.6f), 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCamera camera;
        SetUpPanoramaCamera(camera);
        camera.GetTransform().SetRotation(CTransform::Root, c.rotation);
        C3DVector corners[4];
        for (int i = 0; i < 4; ++i) {
            const CPointResult screen = ProjectPointToScreen(camera, *CTransform::Root, Quad[i]);
            ASSERT_TRUE(screen.found);
            corners[i] = screen.point;
        }
        int hits = 0;
        int onEdges = 0;
        for (int y = 0; y < ScreenSize; ++y)
            for (int x = 0; x < ScreenSize; ++x) {
                float nearest = 1e30f;
                int leftOf = 0;
                for (int i = 0; i < 4; ++i) {
                    const float distance = EdgeDistance(corners[i], corners[(i + 1) % 4], float(x), float(y));
                    nearest = std::fmin(nearest, std::fabs(distance));
                    leftOf += distance > 0.0f;
                }
                // Inside a convex outline, of either winding: on the same side of every edge.
                const bool inside = leftOf == 0 || leftOf == 4;
                // Within rounding of an edge of the picture either answer is right.
                if (nearest < 1e-3f) {
                    ++onEdges;
                    continue;
                }
                const bool picked = PickQuad(camera, x, y, Quad);
                EXPECT_EQ(picked, inside) << x << ", " << y;
                hits += picked;
            }
        EXPECT_GE(hits, c.hitsAtLeast);
        EXPECT_LE(onEdges, 2);
        EXPECT_LT(hits, ScreenSize * ScreenSize);
    }
}

TEST(Picking, TurnedAwayMissesEverywhere)
{
    CCamera camera;
    SetUpPanoramaCamera(camera);
    camera.GetTransform().SetRotation(CTransform::Root, CQuaternion(C3DVector(0, 1, 0), std::numbers::pi_v<float>));
    for (const C3DVector& corner : Quad)
        EXPECT_FALSE(ProjectPointToScreen(camera, *CTransform::Root, corner).found);
    for (int y = 0; y < ScreenSize; ++y)
        for (int x = 0; x < ScreenSize; ++x)
            ASSERT_FALSE(PickQuad(camera, x, y, Quad)) << x << ", " << y;
}
