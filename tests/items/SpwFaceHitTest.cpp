/*
 * Checks the geometry that ties a screen point to a pixel of a panorama face, without drawing
 * anything. The fixture readies the sprite library and a panorama; each test turns the class-wide
 * panorama camera, then sends screen points through ScreenPointToRay. The resulting face pixels
 * are held against sprite-world collision, against the world axes of each face, and against the
 * visible rectangles that UpdateFaceViews computes. Camera and faces outlive a single test, so the
 * fixture releases the faces on both sides and turns the camera back at the end.
 */
#include "items/SpwData.h"

#include "core/world/WarpScene.h"

#include "display/sprite/Spr.h"
#include "display/sprite/SprLib.h"
#include "display/surface/PixelFormat.h"
#include "foundation/CoreLink.h"
#include "geometry/ViewTable.h"
#include "items/WarpItem.h"
#include "foundation/Matrix3.h"
#include "sprconv/SpriteWriter.h"

#include "PanoramaFixture.h"
#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Frame j of the world holds one opaque square on face j only, a quarter of the face wide,
// its top-left corner at the face's centre.
std::string OneFacePerFrame(int side)
{
    // With a side of 512 the square is 128 pixels wide and covers 256 to 383 on both axes, so a
    // point left of or above the face's centre misses it.
    const int quarter = side / 4;
    const SprConv::Picture square{quarter, quarter,
                                  std::vector<std::uint32_t>(std::size_t(quarter) * std::size_t(quarter), 0xFF30C050)};
    std::vector<SprConv::WorldFrame> frames(6);
    for (std::size_t j = 0; j < frames.size(); ++j)
        frames[j].faces[j] = SprConv::FacePart{square, side / 2, side / 2};
    const std::vector<std::uint8_t> bytes = SprConv::BuildWorld(side, frames);
    return std::string(bytes.begin(), bytes.end());
}

// A 640 by 480 panorama whose camera the test turns, and the sprite library reading the
// data folder.
class SpwFaceHitTest : public testing::Test, public ItemFolder {
public:
    SpwFaceHitTest()
    {
        // Faces and sprite library are shared state, so whatever an earlier test left is dropped
        // before they are set up again.
        CWarpItem::ReleaseFaces();
        Spr_Release();
        const std::array<BYTE, 8> layout = SprLayoutParameters(PF_X8R8G8B8);
        Spr_Init(SPR_INIT_CODE, layout.data(), 0);
        Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB,
                         &CCoreLink::Get().GetFileManager());
        // Flat pictures of 8 pixels are enough, since no test here reads a drawn pixel. Their
        // names carry a face code where the name given to Create has "zz", and they must be stored
        // before that call.
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\c0") + FaceCodes[k] + "0000.tga", FlatTga(8, 8, FaceColors[std::size_t(k)]));
        // An ASSERT returns from its function and so can't be used in a constructor; a failure
        // here is recorded and the test body still runs.
        EXPECT_TRUE(panorama.Create("pano", "Warp\\c0zz0000.tga", 0, 0, 640, 480));
    }
    ~SpwFaceHitTest() override
    {
        // The camera belongs to the class, not to this panorama, so a rotation left in place would
        // turn the view of the next test.
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion());
        CWarpItem::ReleaseFaces();
        Spr_Release();
    }

    // The face pixel under a screen point of the panorama camera.
    static CFacePoint Under(int x, int y)
    {
        CFacePoint point;
        // The answer depends on the camera's rotation at the time of the call, so a test sets the
        // rotation first.
        ScreenPointToRay(*CWarpItem::GetViewTable(), point, CWarpItem::GetCamera(), {x, y});
        return point;
    }

    CWarpItem panorama;
};

TEST_F(SpwFaceHitTest, TheMouseHitsTheFrameOfTheFaceTheCameraLooksAt)
{
    CViewTable& table = *CWarpItem::GetViewTable();
    // The clip edge is the last pixel's index: 511 gives a side of 512. The sprite world is built
    // to this side so that its pixels and those of the view table agree.
    const int side = table.GetCamera().GetClipRight() + 1;
    Store("Spw\\faces.spw", OneFacePerFrame(side));
    CSpwData data;
    ASSERT_TRUE(data.Load("Spw\\faces.spw"));
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(FaceCodes[k]);
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, table.GetFaceRotation(k));
        const CFacePoint centre = Under(320, 240);
        EXPECT_EQ(centre.face, k);
        EXPECT_NEAR(centre.x, side / 2, 1);
        EXPECT_NEAR(centre.y, side / 2, 1);
        // Right of and below the screen's centre is right of and below the face's centre.
        const CFacePoint inside = Under(360, 280);
        // Forty pixels up and left of the screen's centre, this lands before the square's corner
        // and must miss even on the frame that has a part on this face.
        const CFacePoint outside = Under(280, 200);
        ASSERT_EQ(inside.face, k);
        ASSERT_EQ(outside.face, k);
        // Each face is tried against all six frames, so a collision test that ignored the frame or
        // the face would report a hit where frame and face differ.
        for (int frame = 0; frame < 6; ++frame) {
            const SprPoint in{inside.x, inside.y};
            const SprPoint out{outside.x, outside.y};
            EXPECT_EQ(Spw_Collision(data.GetHandle(), &in, frame, inside.face), frame == k ? 1 : 0) << frame;
            EXPECT_EQ(Spw_Collision(data.GetHandle(), &out, frame, outside.face), 0) << frame;
        }
    }
}

TEST_F(SpwFaceHitTest, FacePixelsRunAlongTheAxesOfTheFormat)
{
    struct Case {
        C3DVector looks, columns, rows, up;
    };
    // Each face's axis, the world directions of its columns and rows, and an up for a camera
    // turned off the axis.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}},
    };
    const int side = CWarpItem::GetViewTable()->GetCamera().GetClipRight() + 1;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(FaceCodes[k]);
        const Case& c = cases[k];
        // On a face plane one unit away the face spans -1 to 1. The offsets differ and are both
        // positive, so swapped or mirrored axes would land elsewhere.
        const C3DVector direction = c.looks + c.columns * 0.3f + c.rows * 0.2f;
        // The screen's centre looks along the direction itself; the up vector only rolls the
        // picture around it and does not move the expected pixel.
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion(direction, c.up));
        const CFacePoint centre = Under(320, 240);
        EXPECT_EQ(centre.face, k);
        // An offset of 0.3 lies at 0.65 of the side, about pixel 333 of 512; the row's 0.2 lies at
        // 0.6, about 307. Mirrored columns would give about 179.
        EXPECT_NEAR(centre.x, (0.3 + 1) / 2 * side, 2);
        EXPECT_NEAR(centre.y, (0.2 + 1) / 2 * side, 2);
    }
}

TEST_F(SpwFaceHitTest, FaceViewsHoldEveryFacePixelOnTheScreen)
{
    CViewTable& table = *CWarpItem::GetViewTable();
    const int side = table.GetCamera().GetClipRight() + 1;
    struct Case {
        const char* what;
        CQuaternion rotation;
        std::array<bool, 6> visible;
    };
    // A true flag demands that the face is visible; a false one demands nothing by itself. The
    // rolled case sets none and is judged by the sampled points alone.
    const Case cases[] = {
        {"straight ahead", CQuaternion(), {true, false, false, false, false, false}},
        {"between ft and rt",
         CQuaternion(C3DVector(1, 0, 1), C3DVector(0, -1, 0)),
         {true, false, false, false, false, true}},
        {"up and left",
         CQuaternion(C3DVector(-1, -1.2f, 1), C3DVector(0, -1, 0)),
         {true, false, true, false, true, false}},
        {"rolled, towards bk and dn", CQuaternion(CMatrix3(C3DVector(0.3f, 0.8f, -0.5f), 2.5f)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, c.rotation);
        std::array<CFaceView, 6> views;
        CWarpScene::UpdateFaceViews(CWarpItem::GetCamera(), table, views);
        // Each screen point's face pixel lies in its face's view, and each view stays inside
        // its face. The views bound the screen's rectangle brought onto the face, so on a
        // face seen aslant they reach past the pixels the points reach.
        std::array<CFaceView, 6> reached;
        // Steps of 8 end at column 632 and row 472, so the two extra points add the screen's last
        // column and last row, where a view cut short would show.
        for (int y = 0; y < 480; y += 8)
            for (int x = 0; x < 640; x += 8)
                for (const CScreenPoint point : {CScreenPoint{x, y}, CScreenPoint{639, y}, CScreenPoint{x, 479}}) {
                    CFacePoint at;
                    ScreenPointToRay(table, at, CWarpItem::GetCamera(), point);
                    // The face number indexes the arrays below, so a miss has to end the test
                    // here.
                    ASSERT_GE(at.face, 0);
                    const CFaceView& view = views[std::size_t(at.face)];
                    ASSERT_TRUE(view.visible) << at.face;
                    EXPECT_TRUE(at.x >= view.left && at.x <= view.right && at.y >= view.top && at.y <= view.bottom)
                        << "face " << at.face << " pixel " << at.x << "," << at.y;
                    CFaceView& r = reached[std::size_t(at.face)];
                    // The first pixel on a face seeds all four bounds; otherwise the minimum and
                    // maximum would mix in the values of an empty view.
                    if (!r.visible)
                        r = {at.y, at.y, at.x, at.x, true};
                    r = {std::min(r.top, at.y), std::max(r.bottom, at.y), std::max(r.right, at.x),
                         std::min(r.left, at.x), true};
                }
        // For a side of 512 this is 32 face pixels, the limit for a view that no sampled point
        // reached.
        const int slack = side / 16;
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(FaceCodes[k]);
            const CFaceView& view = views[std::size_t(k)];
            const CFaceView& r = reached[std::size_t(k)];
            if (c.visible[std::size_t(k)]) {
                EXPECT_TRUE(view.visible);
            }
            // A face can show in a strip narrower than the sampling step, so an unreached face may
            // still be visible as long as its view is thin in one direction.
            if (!r.visible) {
                // A sliver between the points at most.
                EXPECT_TRUE(!view.visible || std::min(view.right - view.left, view.bottom - view.top) < slack);
                continue;
            }
            EXPECT_GE(view.left, 0);
            EXPECT_LT(view.right, side);
            EXPECT_GE(view.top, 0);
            EXPECT_LT(view.bottom, side);
        }
    }
}

} // namespace
