// The debug shapes as the render-state stack receives them, and the screen rectangle on the
// software device.

#include "world3d/DebugDraw.h"

#include "RenderRecorder.h"
#include "display/device/DebugRect.h"
#include "display/device/Display.h"
#include "support/BackBufferPixel.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

C3DVector Position(const CVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// The tolerance is absolute and applies per component, wide enough for the rounding of sine and
// cosine at these small coordinates. A NaN fails the comparison, so it cannot pass as close.
bool Close(const C3DVector& a, const C3DVector& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// A failed ASSERT_EQ returns from this helper alone and the calling test runs on, so code after a
// call must not rely on the vertex count having matched.
void ExpectPositions(const RecordedDraw& d, const std::vector<C3DVector>& expected, const std::string& what)
{
    ASSERT_EQ(d.vertices.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(Close(Position(d.vertices[i]), expected[i]))
            << what << " vertex " << i << ": " << d.vertices[i].position[0] << " " << d.vertices[i].position[1] << " "
            << d.vertices[i].position[2];
}

} // namespace

// A strip of n segments needs n + 1 vertices to come back to its start, and the segments are
// capped at 4096: 5000 and 1000000 both give 4097 vertices. One further vertex is allowed, so a
// strip that repeats its end point still passes.
TEST(DebugCircle, ThreeClosedStripsAndTheDiametersForSensibleCountsAndNothingOrACapOtherwise)
{
    struct Case {
        int segments;
        std::size_t fewest; // vertices a strip holds: this or one more
    } cases[] = {{24, 25}, {1, 2}, {4096, 4097}, {5000, 4097}, {1000000, 4097}};
    const C3DVector c(1, 2, 3);
    for (const Case& k : cases) {
        RenderRecorder recorder;
        DrawDebugCircle(c, 2.0f, k.segments, 0);
        ASSERT_EQ(recorder.Draws().size(), 4u) << k.segments;
        for (std::size_t s = 0; s < 3; ++s) {
            const RecordedDraw& strip = recorder.Draws()[s];
            EXPECT_EQ(strip.primitive, 3u);
            EXPECT_GE(strip.vertices.size(), k.fewest) << k.segments;
            EXPECT_LE(strip.vertices.size(), k.fewest + 1) << k.segments;
        }
        // The centre is (1, 2, 3) and the radius 2, so the first strip starts at (1 + 2, 2, 3).
        // The index of the full turn follows the cap: for 5000 segments it is vertex 4096.
        const RecordedDraw& first = recorder.Draws()[0];
        EXPECT_TRUE(Close(Position(first.vertices[0]), C3DVector(3, 2, 3)));
        // One whole turn comes back to the start.
        EXPECT_TRUE(Close(Position(first.vertices[std::size_t(std::min(k.segments, 4096))]), C3DVector(3, 2, 3)));
        EXPECT_TRUE(Close(Position(recorder.Draws()[1].vertices[0]), C3DVector(1, 4, 3)));
        EXPECT_TRUE(Close(Position(recorder.Draws()[2].vertices[0]), C3DVector(3, 2, 3)));
        EXPECT_EQ(recorder.Draws()[3].primitive, 2u);
        ExpectPositions(recorder.Draws()[3], {{-1, 2, 3}, {3, 2, 3}, {1, 0, 3}, {1, 4, 3}, {1, 2, 1}, {1, 2, 5}},
                        "diameters");
    }
    // Zero and negative counts must draw nothing, diameters included, for both shapes.
    for (int segments : {0, -3}) {
        RenderRecorder recorder;
        DrawDebugCircle(c, 2.0f, segments, 0);
        DrawDebugEllipsoid(c, C3DVector(1, 2, 3), segments);
        EXPECT_TRUE(recorder.Draws().empty()) << segments;
    }
}

TEST(DebugCircle, AnEllipsoidTakesOneRadiusPerAxis)
{
    RenderRecorder recorder;
    // Four segments put vertex 1 a quarter turn on, where the starting axis contributes nothing
    // and one radius stands alone: 2 for y, 3 for z. The radii differ, so swapped axes would show.
    DrawDebugEllipsoid(C3DVector(), C3DVector(1, 2, 3), 4);
    ASSERT_EQ(recorder.Draws().size(), 4u);
    // A quarter turn along each strip.
    EXPECT_TRUE(Close(Position(recorder.Draws()[0].vertices[1]), C3DVector(0, 2, 0)));
    EXPECT_TRUE(Close(Position(recorder.Draws()[1].vertices[1]), C3DVector(0, 0, 3)));
    EXPECT_TRUE(Close(Position(recorder.Draws()[2].vertices[0]), C3DVector(1, 0, 0)));
    EXPECT_TRUE(Close(Position(recorder.Draws()[2].vertices[1]), C3DVector(0, 0, 3)));
    ExpectPositions(recorder.Draws()[3], {{-1, 0, 0}, {1, 0, 0}, {0, -2, 0}, {0, 2, 0}, {0, 0, -3}, {0, 0, 3}},
                    "diameters");
}

TEST(DebugRect, FourCornersDownAcrossAndUpWithTheirTextureCoordinates)
{
    for (bool filled : {false, true}) {
        RenderRecorder recorder;
        const CClipRect rect(10, 20, 30, 40); // left, top, right, bottom
        DrawDebugRect(&rect, 0.5f, filled);
        ASSERT_EQ(recorder.Draws().size(), 1u);
        const RecordedDraw& d = recorder.Draws()[0];
        if (filled) {
            EXPECT_EQ(d.primitive, 7u);
            ExpectPositions(d, {{10, 20, 0.5f}, {10, 40, 0.5f}, {30, 40, 0.5f}, {30, 20, 0.5f}}, "fan");
        } else {
            // A loop is a strip closed at its end: the last line goes back to (left, top).
            EXPECT_EQ(d.primitive, 3u);
            ExpectPositions(d, {{10, 20, 0.5f}, {10, 40, 0.5f}, {30, 40, 0.5f}, {30, 20, 0.5f}, {10, 20, 0.5f}},
                            "loop");
        }
        // u goes from 0 at the left to 1 at the right and v from 0 at the top to 1 at the bottom.
        // The size check in the loop guards against a short draw, as a failed position check does
        // not end the test.
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (std::size_t i = 0; i < 4 && i < d.vertices.size(); ++i) {
            EXPECT_EQ(d.vertices[i].texture[0][0], uv[i][0]) << i;
            EXPECT_EQ(d.vertices[i].texture[0][1], uv[i][1]) << i;
        }
    }
}

TEST(DebugBox, TwelveEdgesOrSixFansEachAfterItsOutwardNormal)
{
    // An axis-aligned box: K0 .. K7 from the signs (-,-,+) (+,-,+) (+,+,+) (-,+,+) and the same at -.
    const COrientedBox box(C3DVector(1, 2, 3), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 2, 3);
    // Centre (1, 2, 3) with half sizes 1, 2, 3: K0 with signs (-, -, +) is (1 - 1, 2 - 2, 3 + 3) =
    // (0, 0, 6), and K6 with (+, +, -) is (2, 4, 0).
    const C3DVector k[8] = {{0, 0, 6}, {2, 0, 6}, {2, 4, 6}, {0, 4, 6}, {0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}};
    // The same box as bounds: K0 (b0, b4, b2) .. K7 (b3, b1, b2).
    const float bounds[6] = {0, 0, 0, 2, 4, 6};
    // The bounds hold the minimum (0, 0, 0) and then the maximum (2, 4, 6), so K0 = (b0, b4, b2) =
    // (0, 4, 0). These are the same eight points as above under other numbers.
    const C3DVector b[8] = {{0, 4, 0}, {0, 4, 6}, {2, 4, 6}, {2, 4, 0}, {0, 0, 0}, {0, 0, 6}, {2, 0, 6}, {2, 0, 0}};
    const int edges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 7, 4}, {3, 2, 6, 7}, {6, 2, 1, 5}, {5, 1, 0, 4}};
    // The corner order of a face does not give its outward side: faces 0 and 1 of the oriented box
    // run the same way round, yet point to +z and -z. The normals are therefore listed, and per
    // shape, because face 0 lies at z = 6 on the box but at y = 4 on the bounds.
    const C3DVector boxNormals[6] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}};
    const C3DVector boundsNormals[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    struct Case {
        const char* what;
        const C3DVector* corners;
        const C3DVector* normals;
        bool bounds;
    } cases[] = {{"oriented box", k, boxNormals, false}, {"bounds", b, boundsNormals, true}};
    for (const Case& c : cases) {
        {
            RenderRecorder recorder;
            c.bounds ? DrawDebugBounds(bounds, false) : DrawDebugBox(box, false);
            ASSERT_EQ(recorder.Draws().size(), 1u) << c.what;
            EXPECT_EQ(recorder.Draws()[0].primitive, 2u);
            std::vector<C3DVector> expected;
            for (int e : edges)
                expected.push_back(c.corners[e]);
            ExpectPositions(recorder.Draws()[0], expected, c.what);
        }
        RenderRecorder recorder;
        c.bounds ? DrawDebugBounds(bounds, true) : DrawDebugBox(box, true);
        ASSERT_EQ(recorder.Draws().size(), 6u) << c.what;
        for (std::size_t f = 0; f < 6; ++f) {
            const RecordedDraw& fan = recorder.Draws()[f];
            EXPECT_EQ(fan.primitive, 7u);
            ExpectPositions(
                fan, {c.corners[faces[f][0]], c.corners[faces[f][1]], c.corners[faces[f][2]], c.corners[faces[f][3]]},
                std::string(c.what) + " face " + std::to_string(f));
            for (const CVertex& v : fan.vertices)
                EXPECT_TRUE(Close(C3DVector(v.normal[0], v.normal[1], v.normal[2]), c.normals[f]))
                    << c.what << " face " << f;
        }
    }
}

TEST(DebugAxes, RedGreenAndBlueLinesWithTheCallersStatesKept)
{
    RenderRecorder recorder;
    // The caller has a grey constant colour switched on, which would hide the axes' own colours.
    // The drawing must switch it off for its lines and put it back, so the state is copied before
    // and compared after.
    CRenderState::EnableColor(true);
    CRenderState::SetColor(CVector4(0.5f, 0.5f, 0.5f, 1.0f));
    const CColorState before = CRenderState::Color().Current();
    DrawDebugAxes(20.0f);
    const CColorState after = CRenderState::Color().Current();
    EXPECT_EQ(after.constantEnable, before.constantEnable);
    EXPECT_EQ(after.constant.x, before.constant.x);

    ASSERT_EQ(recorder.Draws().size(), 3u);
    const C3DVector ends[3] = {{20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
    const DWORD colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (std::size_t i = 0; i < 3; ++i) {
        const RecordedDraw& d = recorder.Draws()[i];
        EXPECT_EQ(d.primitive, 2u);
        EXPECT_FALSE(d.states.color.constantEnable) << "vertex colours apply";
        ExpectPositions(d, {{0, 0, 0}, ends[i]}, "axis");
        for (const CVertex& v : d.vertices)
            EXPECT_EQ(v.diffuse, colours[i]) << i;
    }
}

TEST(DebugPlane, TheSquareFollowsTheTangentRuleAndLeavesWhiteCurrent)
{
    // For the two normals across z the tangent is (n.y, -n.x, 0), so (1, 0, 0) gives (0, -1, 0);
    // along z, where that would be zero, it is (-n.z, 0, 0).
    struct Case {
        C3DVector normal;
        C3DVector tangent; // before the factor 20
    } cases[] = {
        {{0, 0, 1}, {-1, 0, 0}},
        {{0, 0, -1}, {1, 0, 0}},
        {{1, 0, 0}, {0, -1, 0}},
        {{0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        for (bool filled : {false, true}) {
            RenderRecorder recorder;
            DrawDebugPlane(CPlane(c.normal, 2.0f), filled);
            // The point is a probe for the colour that the plane leaves current after its blue
            // normal line.
            DrawDebugPoint(C3DVector());
            // For normal (0, 0, 1) and distance 2: o = (0, 0, 2), u = (-20, 0, 0), v = (0, -20,
            // 0). The corners are then (20, -20, 2), (20, 20, 2), (-20, 20, 2) and (-20, -20, 2),
            // a square of side 40 around o.
            const C3DVector o = c.normal * 2.0f;
            const C3DVector u = c.tangent * 20.0f;
            const C3DVector v = Cross(c.normal, c.tangent) * 20.0f;
            const std::vector<C3DVector> square = {o - u + v, o - u - v, o + u - v, o + u + v};
            ASSERT_EQ(recorder.Draws().size(), 3u);
            const RecordedDraw& shape = recorder.Draws()[0];
            // The filled square faces both ways: the four corners come once with the normal and
            // then in reverse order with the negated normal, which begins at vertex 4.
            if (filled) {
                EXPECT_EQ(shape.primitive, 7u);
                ExpectPositions(
                    shape, {square[0], square[1], square[2], square[3], square[3], square[2], square[1], square[0]},
                    "two-sided fan");
                EXPECT_EQ(shape.vertices[0].normal[0], c.normal.x);
                EXPECT_EQ(shape.vertices[4].normal[2], -c.normal.z);
            } else {
                EXPECT_EQ(shape.primitive, 3u);
                ExpectPositions(shape, {square[0], square[1], square[2], square[3], square[0]}, "loop");
            }
            EXPECT_EQ(shape.vertices[0].diffuse, 0xFFFFFFFFu);
            const RecordedDraw& line = recorder.Draws()[1];
            ExpectPositions(line, {o, o + c.normal * 20.0f}, "normal");
            EXPECT_EQ(line.vertices[0].diffuse, 0xFF0000FFu);
            EXPECT_EQ(recorder.Draws()[2].vertices[0].diffuse, 0xFFFFFFFFu) << "white stays current";
        }
    }
    RenderRecorder recorder;
    const CPlane planes[2] = {CPlane(C3DVector(0, 0, 1), 0), CPlane(C3DVector(1, 0, 0), 1)};
    // Two draws per plane, the square and its normal line, make 4 for two planes.
    DrawDebugPlanes(planes, 2, false);
    EXPECT_EQ(recorder.Draws().size(), 4u);
}

TEST(DebugFrustum, TheViewVolumeUpToTheFarDistanceForPerspectiveAndParallelCameras)
{
    CCamera camera;
    camera.SetNear(2.0f);
    camera.SetFar(10.0f);
    const float x0 = camera.GetProjectionLeft(), x1 = camera.GetProjectionRight();
    const float y0 = camera.GetProjectionTop(), y1 = camera.GetProjectionBottom();
    const C3DVector n[4] = {{x0, y0, 2}, {x1, y0, 2}, {x1, y1, 2}, {x0, y1, 2}};
    for (unsigned mode : {unsigned(CCamera::ModePerspective), unsigned(CCamera::ModeOrthographic)}) {
        camera.SetMode(mode);
        // In perspective the window grows with distance, from near 2 to far 10 by 10 / 2 = 5. A
        // parallel camera keeps x and y and changes just z.
        const bool perspective = mode == CCamera::ModePerspective;
        C3DVector f[4];
        for (int i = 0; i < 4; ++i)
            f[i] = perspective ? n[i] * 5.0f : C3DVector(n[i].x, n[i].y, 10.0f);
        {
            RenderRecorder recorder;
            // A distance of 0 stands for the camera's own far value, so the far corners are
            // expected at z = 10.
            DrawDebugFrustum(camera, 0.0f, false);
            ASSERT_EQ(recorder.Draws().size(), 1u);
            // Sixteen lines in drawing order: four from the eye to the near corners, expected for
            // the parallel camera too, four around the near rectangle, four around the far one,
            // and four joining them.
            std::vector<C3DVector> expected;
            for (const C3DVector& corner : n)
                expected.insert(expected.end(), {C3DVector(), corner});
            for (const C3DVector* rect : {static_cast<const C3DVector*>(n), static_cast<const C3DVector*>(f)})
                for (int i = 0; i < 4; ++i)
                    expected.insert(expected.end(), {rect[i], rect[(i + 1) % 4]});
            for (int i = 0; i < 4; ++i)
                expected.insert(expected.end(), {f[i], n[i]});
            EXPECT_EQ(recorder.Draws()[0].primitive, 2u);
            ExpectPositions(recorder.Draws()[0], expected, perspective ? "perspective" : "parallel");
        }
        RenderRecorder recorder;
        DrawDebugFrustum(camera, 4.0f, true);
        ASSERT_EQ(recorder.Draws().size(), 1u);
        const RecordedDraw& d = recorder.Draws()[0];
        EXPECT_EQ(d.primitive, 5u);
        // Four triangles to the eye for a perspective camera, eight for the sides, two far.
        ASSERT_EQ(d.vertices.size(), perspective ? 42u : 30u);
        const CVertex& last = d.vertices.back();
        // The requested distance 4 replaces the camera's 10, so the scale is 4 / 2 = 2 in
        // perspective, while the parallel corner stays at x0.
        const float farX = perspective ? x0 * 2.0f : x0;
        EXPECT_TRUE(Close(Position(last), C3DVector(farX, perspective ? y1 * 2.0f : y1, 4.0f)));
    }
}

TEST(DebugLines, IndexedTrianglesAndNormalsOneLineAnEntry)
{
    const C3DVector points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const C3DVector directions[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const std::uint16_t indices[6] = {2, 1, 0, 0, 1, 2};
    {
        RenderRecorder recorder;
        DrawDebugLines(6, points, indices);
        ASSERT_EQ(recorder.Draws().size(), 1u);
        EXPECT_EQ(recorder.Draws()[0].primitive, 5u);
        ExpectPositions(recorder.Draws()[0], {points[2], points[1], points[0], points[0], points[1], points[2]},
                        "lines");
    }
    {
        RenderRecorder recorder;
        DrawDebugLines(0, points, indices);
        // A count of zero may give no draw at all or a draw without vertices; summing accepts
        // either.
        std::size_t vertices = 0;
        for (const RecordedDraw& d : recorder.Draws())
            vertices += d.vertices.size();
        EXPECT_EQ(vertices, 0u);
    }
    RenderRecorder recorder;
    // An entry gives one line from a point to that point plus 3 times its direction: (1, 0, 0)
    // with (0, 1, 0) ends at (1, 3, 0). The third entry lies beyond the count of 2 and must not
    // appear.
    DrawDebugNormals(2, points, directions, 3.0f);
    ASSERT_EQ(recorder.Draws().size(), 1u);
    EXPECT_EQ(recorder.Draws()[0].primitive, 2u);
    ExpectPositions(recorder.Draws()[0], {{0, 0, 0}, {0, 0, 3}, {1, 0, 0}, {1, 3, 0}}, "normals");
    // Clearing the shared list, which the recorder reads from, makes the point the first draw
    // again.
    RecordedDraws().clear();
    DrawDebugPoint(C3DVector(4, 5, 6));
    ASSERT_EQ(recorder.Draws().size(), 1u);
    EXPECT_EQ(recorder.Draws()[0].primitive, 1u);
    ExpectPositions(recorder.Draws()[0], {{4, 5, 6}}, "point");
}

TEST(DebugRectPixels, TheOutlineRunsThroughTheCornersAndTheQuadCoversTheWholeTarget)
{
    InitializeDisplayOnce();
    const auto draw = [](const CClipRect& rect, bool filled) {
        CDisplay::BeginScene();
        // Clearing to black matters most for the last picture: its outside pixels must be black
        // although the picture before filled the target with red.
        CDisplay::Clear(3, CColor(0xFF000000), 1.0f, 0);
        CRenderState::Push(true);
        CRenderState::SetTransform(CRenderState::MatrixProjection, PixelProjection());
        CRenderState::SetCullMode(0);
        CRenderState::SetDepthTest(0);
        CRenderState::EnableColor(true);
        CRenderState::SetColor(CVector4(1, 0, 0, 1));
        CRenderState::SetTextureCombine(0, 0, 2, 0, 0, 2, 0);
        DrawDebugRect(&rect, 0.0f, filled);
        CRenderState::Pop();
        CDisplay::EndScene();
    };
    // The outline includes its right and bottom edges: x = 30 and y = 20 are lit, while the inside
    // at (20, 15) and the pixels diagonally outside two corners stay black.
    draw(CClipRect(10, 10, 30, 20), false);
    struct Case {
        int x, y;
        DWORD rgb;
    } outline[] = {
        {10, 10, 0xFF0000}, {20, 10, 0xFF0000}, {30, 15, 0xFF0000}, {20, 20, 0xFF0000},
        {10, 15, 0xFF0000}, {20, 15, 0x000000}, {9, 9, 0x000000},   {31, 21, 0x000000},
    };
    for (const Case& c : outline)
        EXPECT_EQ(BackBufferPixel(c.x, c.y) & 0xFFFFFF, c.rgb) << "outline " << c.x << "," << c.y;
    draw(CClipRect(0, 0, 64, 64), true);
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {32, 24}})
        EXPECT_EQ(BackBufferPixel(x, y) & 0xFFFFFF, 0xFF0000u) << "filled " << x << "," << y;
    draw(CClipRect(10, 10, 20, 20), true);
    // A filled rectangle stops before its right and bottom: from 10 to 20 it covers pixels 10 to
    // 19, so 20 is black where an outline would be lit.
    const Case quad[] = {{10, 10, 0xFF0000}, {19, 19, 0xFF0000}, {20, 15, 0x000000}, {15, 20, 0x000000}};
    for (const Case& c : quad)
        EXPECT_EQ(BackBufferPixel(c.x, c.y) & 0xFFFFFF, c.rgb) << "quad " << c.x << "," << c.y;
    // The display is set up once and outlives this test, so the states and the viewport are put
    // back for whatever runs next.
    CRenderState::ResetAll();
    CRenderState::SetViewport(CClipRect{0, 0, 63, 47});
}
