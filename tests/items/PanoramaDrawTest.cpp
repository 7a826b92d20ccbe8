/*
 * Renders a panorama of six flat-coloured faces headless and reads the pixel at the screen's
 * centre to tell which face, or what else, was painted. Each test stores the pictures, then calls
 * MakeCore, Create and MakePanorama in that order, since the panorama is loaded from those files.
 * The faces, the camera and the view table are reached through CWarpItem itself and not through
 * one item, so they are shared state that outlives a single panorama.
 */
#include "items/WarpItem.h"

#include "app/PanoramaServices.h"
#include "core/world/Level.h"

#include "base/ByteWriter.h"
#include "core/CoreServices.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "geometry/ViewTable.h"
#include "levelpack/LevelWriter.h"
#include "levelpack/WarpRecordWriter.h"

#include "PanoramaCore.h"
#include "PanoramaFixture.h"
#include "support/BackBufferPixel.h"
#include "support/FontconfigLeak.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(PanoramaDraw, TheScreenCentreShowsTheFaceTheCameraLooksAt)
{
    struct Source {
        const char* what;
        bool jp6;
    };
    // Twelve panoramas in all: two renderers, three face sizes, two kinds of source. The
    // PanoramaCore built for each one releases the faces of the one before.
    for (const bool hardware : {true, false})
        for (const int side : {512, 768, 1024})
            for (const Source source : {Source{"TGA faces", false}, Source{"a JP6 container", true}}) {
                SCOPED_TRACE(testing::Message()
                             << (hardware ? "hardware, " : "software, ") << side << ", " << source.what);
                // The zz in the TGA name stands where each stored file has its face code, so one
                // name covers six files; the JP6 container is a single file.
                PanoramaCore folder(hardware, source.jp6 ? "Warp\\room.jp6" : "Warp\\x0zz0000.tga");
                if (source.jp6)
                    folder.Store("Warp\\room.jp6", FlatJp6(side));
                else
                    for (int k = 0; k < 6; ++k)
                        folder.Store(std::string("Warp\\x0") + FaceCodes[k] + "0000.tga",
                                     FlatTga(side, side, FaceColors[std::size_t(k)]));
                folder.MakeCore();
                ASSERT_TRUE(folder.Create());
                ASSERT_NE(folder.MakePanorama(), nullptr) << folder.Log();
                EXPECT_EQ(CWarpItem::GetFaceSize(), side);
                CViewTable& table = *CWarpItem::GetViewTable();
                for (int k = 0; k < 6; ++k) {
                    SCOPED_TRACE(FaceCodes[k]);
                    CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, table.GetFaceRotation(k));
                    const std::uint32_t centre = folder.CentreAfterFrame();
                    EXPECT_TRUE(Near(centre, FaceColors[std::size_t(k)].Rgb(), 4)) << std::hex << centre;
                }
                // Nine tenths of the way to the edge of face 0, where a 768 picture's texture
                // holds no picture unless its coordinates are scaled to it.
                CWarpItem::GetCamera().GetTransform().SetRotation(
                    CTransform::Root, CQuaternion(C3DVector(0.8f, 0, 1), C3DVector(0, -1, 0)));
                const std::uint32_t nearEdge = folder.CentreAfterFrame();
                EXPECT_TRUE(Near(nearEdge, FaceColors[0].Rgb(), 4)) << std::hex << nearEdge;
            }
}

TEST(PanoramaDraw, AHiddenPanoramaClearsToGrey)
{
    for (const bool hardware : {true, false}) {
        SCOPED_TRACE(hardware);
        PanoramaCore folder(hardware, "Warp\\x0zz0000.tga");
        for (int k = 0; k < 6; ++k)
            folder.Store(std::string("Warp\\x0") + FaceCodes[k] + "0000.tga",
                         FlatTga(16, 16, FaceColors[std::size_t(k)]));
        folder.MakeCore();
        ASSERT_TRUE(folder.Create());
        ASSERT_NE(folder.MakePanorama(), nullptr);
        // The camera is not set here: the grey must fill the centre whichever way an earlier test
        // left it turned.
        folder.item->SetVisible(false);
        EXPECT_EQ(folder.CentreAfterFrame(), 0x808080u);

        // Shutting the core down frees the faces before the display's resources go.
        folder.level.reset();
        folder.core->Destroy();
        EXPECT_EQ(CWarpItem::GetFaceSize(), -1);
        // The surface object outlives its pixels, so it can still be asked about them. Its class
        // follows the bUseHardware setting, which decides the cast below.
        Tarnwel::CSurface* face = CWarpItem::GetFaceSurface(0);
        if (hardware)
            EXPECT_EQ(static_cast<Tarnwel::CDirectDrawSurface*>(face)->GetTexture(), nullptr);
        else
            EXPECT_TRUE(static_cast<CImageBuffer*>(face)->IsEmpty());
    }
}

TEST(PanoramaDraw, SoftwareFramesShowWhatSpritesDrewIntoTheFaceAndThenTheCleanFace)
{
    PanoramaCore folder(false, "Warp\\x0zz0000.tga");
    for (int k = 0; k < 6; ++k)
        folder.Store(std::string("Warp\\x0") + FaceCodes[k] + "0000.tga",
                     FlatTga(512, 512, FaceColors[std::size_t(k)]));
    folder.MakeCore();
    ASSERT_TRUE(folder.Create());
    CWarpItem& item = *folder.MakePanorama();
    CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CWarpItem::GetViewTable()->GetFaceRotation(0));
    ASSERT_TRUE(Near(folder.CentreAfterPaint(), FaceColors[0].Rgb(), 4));

    // A frame of the software cycle: mark, save, draw a "sprite" into the face, paint, restore.
    CFaceCellMask& mask = item.GetCellMasks()[0];
    // The order is top, bottom, right, left with both ends included: rows and columns 200 to 311,
    // around the middle of a 512 face, where the centre pixel is read.
    mask.MarkRect({200, 311, 311, 200});
    Tarnwel::CSurface& face = *CWarpItem::GetFaceSurface(0);
    face.VirtualLock(0);
    // The save copies what lies under the marks, so it comes after the mark and the lock and
    // before the sprite overwrites those pixels.
    CWarpItem::SaveMaskedFacePixels(item.GetCellMasks().data());
    for (int y = 200; y < 312; ++y)
        for (int x = 200; x < 312; ++x)
            static_cast<std::uint32_t*>(face.bits)[y * face.pitch + x] = 0xFF102030;
    face.VirtualUnlock();
    EXPECT_TRUE(Near(folder.CentreAfterPaint(), 0x102030, 2)) << "the sprite's rows were uploaded";
    face.VirtualLock(0);
    // The restore follows the same marks as the save, so the masks may be cleared only after it.
    CWarpItem::RestoreMaskedFacePixels(item.GetCellMasks().data());
    face.VirtualUnlock();
    item.ClearCellMasks();

    // The masks are empty by now, yet the restored rows must still reach the screen: uploading
    // only the rows marked in this frame would leave 0x102030 showing.
    EXPECT_TRUE(Near(folder.CentreAfterPaint(), FaceColors[0].Rgb(), 4)) << "the previous frame's rows again";
}
