/*
 * Builds small sprite worlds in memory, draws them into six software faces and checks the pixels
 * and cell marks that result. SpwFolder stores the files, sets up the sprite library and owns the
 * surfaces that the shared face table points to, so it must stay alive while a test draws. The
 * tests go from loading, through drawing and the arithmetic of clipping and tiling, to a character
 * that loads, paints and marks its current frame. Faces start as zeros and are not wiped between
 * draws, so pixel counts add up within a test.
 */
#include "items/SpwData.h"

#include "core/world/Scene.h"
#include "items/SpwItem.h"

#include "display/sprite/Spr.h"
#include "display/sprite/SprLib.h"
#include "display/surface/MemorySurface.h"
#include "display/surface/PixelFormat.h"
#include "foundation/CoreLink.h"
#include "items/WarpItem.h"
#include "sprconv/SpriteWriter.h"

#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD FaceFormat = PF_X8R8G8B8;
constexpr int FaceSide = 16;
// Any nonzero value would do, since a pixel counts as drawn when it differs from the zero the
// faces start with.
constexpr std::uint32_t Red = 0xFFFF0000;

SprConv::Picture Flat(int width, int height, std::uint32_t pixel)
{
    return {width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), pixel)};
}

// Frame 0: a 3 by 2 part at (4, 5) of face 0 and a 1 by 1 part at (15, 15) of face 3.
std::string World()
{
    SprConv::WorldFrame frame;
    // Covers columns 4 to 6 and rows 5 to 6, the numbers the drawing and marking tests rely on.
    frame.faces[0] = SprConv::FacePart{Flat(3, 2, Red), 4, 5};
    // The last pixel of a 16 by 16 face, so an edge that is off by one would lose it.
    frame.faces[3] = SprConv::FacePart{Flat(1, 1, Red), 15, 15};
    const std::vector<std::uint8_t> bytes = SprConv::BuildWorld(FaceSide, {frame});
    // Built from the range and not from a C string, because the bytes may contain zeros.
    return std::string(bytes.begin(), bytes.end());
}

// Software faces of 32-bit pixels on a panorama whose camera sees every face whole.
class SpwFolder : public ItemFolder {
public:
    SpwFolder()
    {
        // The library's state belongs to the process, so whatever an earlier test left is dropped
        // before it is set up for this pixel format.
        Spr_Release();
        const std::array<BYTE, 8> layout = SprLayoutParameters(FaceFormat);
        Spr_Init(SPR_INIT_CODE, layout.data(), 0);
        // Sprite files are opened through the core link's file manager, so the callbacks must be
        // in place before the first load.
        Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB,
                         &CCoreLink::Get().GetFileManager());
        for (int k = 0; k < 6; ++k) {
            faces[std::size_t(k)] = std::make_unique<CMemorySurface>(FaceSide, FaceSide, FaceFormat);
            std::fill_n(static_cast<std::uint32_t*>(faces[std::size_t(k)]->bits), FaceSide * FaceSide, 0u);
            // The table gets a plain pointer; ownership stays with the faces array here.
            CWarpItem::GetFaces().SetFace(k, faces[std::size_t(k)].get());
        }
        // Bounds are inclusive, so 15 is the last column and row of a face.
        for (CFaceView& view : panorama.GetFaceViews())
            view = {0, FaceSide - 1, FaceSide - 1, 0, true};
        for (CFaceCellMask& mask : panorama.GetCellMasks())
            mask.SetUp(FaceSide, FaceSide);
    }
    // The face table is shared and outlives this object, so its pointers are cleared in the body,
    // before the surfaces are freed with the members.
    ~SpwFolder()
    {
        for (int k = 0; k < 6; ++k)
            CWarpItem::GetFaces().SetFace(k, nullptr);
        Spr_Release();
    }

    std::uint32_t Pixel(int k, int x, int y) const
    {
        // Takes the rows as packed, FaceSide pixels apart, as the clearing in the constructor
        // does.
        return static_cast<const std::uint32_t*>(faces[std::size_t(k)]->bits)[y * FaceSide + x];
    }
    int CountSet(int k) const
    {
        int n = 0;
        for (int y = 0; y < FaceSide; ++y)
            for (int x = 0; x < FaceSide; ++x)
                n += Pixel(k, x, y) != 0;
        return n;
    }

    std::array<std::unique_ptr<CMemorySurface>, 6> faces;
    CWarpItem panorama;
};

} // namespace

TEST(SpwData, LoadRefusesWhatCannotBeAWorld)
{
    SpwFolder folder;
    folder.Store("Spw\\good.spw", World());
    folder.Store("Spw\\empty.spw", "");
    folder.Store("Spw\\junk.spw", "not a sprite world at all");
    struct Case {
        std::string name;
        bool loads;
        std::int32_t frames;
    };
    const Case cases[] = {
        {"Spw\\good.spw", true, 1},
        {"Spw\\missing.spw", false, 0},
        {"Spw\\empty.spw", false, 0},
        {"Spw\\junk.spw", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpwData data;
        EXPECT_EQ(data.Load(c.name.c_str()), c.loads);
        EXPECT_EQ(data.GetFrameCount(), c.frames);
        EXPECT_EQ(data.GetHandle() != nullptr, c.loads);
    }
    // Empties the log of the failed loads above, so the line found below must come from the
    // overlong name.
    folder.TakeLog();
    CSpwData data;
    ASSERT_TRUE(data.Load("Spw\\good.spw"));
    // The prefix of 4 and 256 letters make a name of 260 characters.
    const std::string longName = "Spw\\" + std::string(256, 'a');
    EXPECT_FALSE(data.Load(longName.c_str()));
    EXPECT_EQ(data.GetFrameCount(), 0); // the earlier file is let go
    EXPECT_NE(folder.TakeLog().find("CSpwData::Load"), std::string::npos);
}

TEST(SpwData, DrawsIntoVisibleFacesInsideTheirViewsAndMarksTheirCells)
{
    SpwFolder folder;
    folder.Store("w.spw", World());
    CSpwData data;
    ASSERT_TRUE(data.Load("w.spw"));
    data.Draw(0); // no panorama yet
    EXPECT_EQ(folder.CountSet(0), 0);
    ASSERT_TRUE(data.SetWarp(&folder.panorama));

    auto& views = folder.panorama.GetFaceViews();
    views[3].visible = false;
    // The part spans columns 4 to 6; with column 6 out of view, two columns by two rows leave 4
    // pixels.
    views[0].right = 5; // only columns 0..5 of face 0 are seen
    data.Draw(0);
    EXPECT_EQ(folder.CountSet(0), 4);
    EXPECT_NE(folder.Pixel(0, 4, 5), 0u);
    EXPECT_NE(folder.Pixel(0, 5, 6), 0u);
    EXPECT_EQ(folder.Pixel(0, 6, 5), 0u);
    EXPECT_EQ(folder.CountSet(3), 0);
    // Drawing must not leave the surface locked.
    EXPECT_EQ(folder.faces[0]->flags & Tarnwel::SurfaceLockBits, 0u);

    // The file has one frame, so -1 and 1 are the nearest indices on either side of the valid
    // range.
    for (const std::int32_t outside : {-1, 1})
        data.Draw(outside);
    EXPECT_EQ(folder.CountSet(1), 0);

    // Marking follows the same visibility as drawing: face 3 has a part but is hidden, and face 1
    // has none, so neither is marked. Rows 5 and 6 are those of the part on face 0.
    data.MarkCells(0);
    const auto& masks = folder.panorama.GetCellMasks();
    EXPECT_TRUE(masks[0].marked);
    EXPECT_EQ(masks[0].firstRow, 5);
    EXPECT_EQ(masks[0].lastRow, 6);
    EXPECT_FALSE(masks[3].marked);
    EXPECT_FALSE(masks[1].marked);
}

TEST(SpwData, ClipToFaceKeepsTheEdgeMargin)
{
    struct Case {
        std::int32_t faceSize;
        SprRect box;
        SprRect clipped;
        std::int32_t clipLeft, clipTop, clipRight, clipBottom;
    };
    // The margin is 2 pixels on the 1024 face and 1 on the smaller ones. In the second case the
    // limit is 1022, so a box at 1020, 1019 keeps 2 columns and 3 rows. A box lying wholly in the
    // margin ends with a width or height of 0, as in the last two cases.
    const Case cases[] = {
        {1024, {0, 0, 10, 10}, {2, 2, 8, 8}, 2, 2, 1024, 1024},
        {1024, {1020, 1019, 4, 5}, {1020, 1019, 2, 3}, 0, 0, 1022, 1022},
        {512, {0, 511, 5, 1}, {1, 511, 4, 0}, 1, 0, 512, 511},
        {768, {767, 3, 1, 4}, {767, 3, 0, 4}, 0, 0, 767, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faceSize);
        // The clip starts as the whole face, so a side the box does not run into must come back
        // unchanged.
        SprTarget target{nullptr, 0, 0, c.faceSize, 0, c.faceSize};
        SprRect box = c.box;
        CSpwData::ClipToFace(target, box, c.faceSize);
        EXPECT_EQ(box.x, c.clipped.x);
        EXPECT_EQ(box.y, c.clipped.y);
        EXPECT_EQ(box.width, c.clipped.width);
        EXPECT_EQ(box.height, c.clipped.height);
        EXPECT_EQ(target.clipLeft, c.clipLeft);
        EXPECT_EQ(target.clipTop, c.clipTop);
        EXPECT_EQ(target.clipRight, c.clipRight);
        EXPECT_EQ(target.clipBottom, c.clipBottom);
    }
}

TEST(SpwData, PartsTakeTheSmallestTextureAboveThemOrTilesOf127)
{
    struct Case {
        SprRect box;
        std::int32_t side;
        std::vector<std::int32_t> widths;
    };
    // The side must be strictly larger than the box: 15 fits a texture of 16, but 16 already needs
    // 32. At 128 the side stays 128 and the box is split into 127 and 1.
    const Case cases[] = {
        {{0, 0, 15, 3}, 16, {15}},
        {{0, 0, 16, 16}, 32, {16}},
        {{0, 0, 127, 40}, 128, {127}},
        {{0, 0, 128, 10}, 128, {127, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.width);
        EXPECT_EQ(CSpwData::TextureSideFor(c.box), c.side);
        const SprTarget clip{nullptr, 0, 0, 1024, 0, 1024};
        const std::vector<CSpwData::Tile> tiles = CSpwData::TilesFor(c.box, clip);
        ASSERT_EQ(tiles.size(), c.widths.size());
        for (std::size_t i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i].box.width, c.widths[i]);
    }
    // 200 by 130 splits into columns of 127 and 73 and rows of 127 and 3. Tile 1 is the lower one
    // of the first column, at y 20 + 127 = 147; tile 2 starts the second column at x 10 + 127 =
    // 137.
    const std::vector<CSpwData::Tile> grid = CSpwData::TilesFor({10, 20, 200, 130}, {nullptr, 0, 0, 1024, 0, 1024});
    ASSERT_EQ(grid.size(), 4u); // column by column, each row by row
    EXPECT_EQ(grid[1].box.x, 10);
    EXPECT_EQ(grid[1].box.y, 147);
    EXPECT_EQ(grid[1].box.height, 3);
    EXPECT_EQ(grid[2].box.x, 137);
    EXPECT_EQ(grid[2].box.width, 73);
    // The clip reaches a full tile from its left edge, 137 + 127 = 264, and not just to the end of
    // the box at 210.
    EXPECT_EQ(grid[2].clipRight, 264);
    EXPECT_EQ(grid[2].extra, 1);
}

TEST(SpwData, SpriteCharactersLoadASpriteWorldForASpwNameWhateverItsCase)
{
    SpwFolder folder;
    folder.Store("Spw\\GUAR.SPW", World());
    struct Case {
        const char* file;
        bool created;
        const char* key; // as the name spells it
    };
    // The stored file is found under either spelling, while the key keeps the case of the name
    // that was asked for.
    const Case cases[] = {
        {"Spw\\GUAR.SPW", true, "GUR"}, {"Spw\\guar.spw", true, "gur"}, {"", false, ""}, {"Spw\\none.spw", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CSpwItem item;
        EXPECT_EQ(item.Create("Guard", c.file, 66), c.created);
        if (!c.created)
            continue;
        EXPECT_TRUE(item.IsSpriteWorld());
        EXPECT_EQ(item.GetSpwData().GetFrameCount(), 1);
        EXPECT_EQ(item.GetFramePeriodOfItem(), 66);
        EXPECT_EQ(item.GetSpriteKey(), c.key);
        EXPECT_EQ(item.GetName(), "Guard");
    }
}

TEST(SpwData, TheCreaterWantsABlockAndASceneWithABackground)
{
    SpwFolder folder;
    folder.Store("Spw\\GUAR.spw", World());
    // The registry is the process's: a core started by an earlier test may have filled it.
    if (!CItem::FindLoader("CSpwItem")) {
        // Registered only when the entry is absent, so the test does not depend on which tests ran
        // before it.
        ASSERT_TRUE(CSpwItem::Register());
    }
    const CItemLoaderEntry* entry = CItem::FindLoader("CSpwItem");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->recordSize, 88u);
    EXPECT_EQ(entry->creater, &CSpwItem::Creater);
    // Complete and naming a file that exists, so the last refusal below comes from the empty scene
    // and not from the block.
    SpwItemParams block;
    block.name = "Guard";
    block.file = "Spw\\GUAR.spw";
    CScene scene;
    EXPECT_EQ(CSpwItem::Creater(nullptr, &scene), nullptr);
    EXPECT_EQ(CSpwItem::Creater(&block, nullptr), nullptr);
    EXPECT_EQ(CSpwItem::Creater(&block, &scene), nullptr); // no panorama or view in the scene
}

TEST(SpwData, ASpriteWorldCharacterPaintsAndMarksItsCurrentFrame)
{
    SpwFolder folder;
    folder.Store("Spw\\GUAR.spw", World());
    SpwItemParams block;
    // The frame range keeps its initial values, and frame 0 is what gets painted.
    SpwAnimRecord& idle = block.anims["idle"];
    idle.hasLoop = true;
    idle.loopCount = -1;
    CSpwItem item;
    ASSERT_TRUE(item.Create("Guard", "Spw\\GUAR.spw", 66));
    item.SetBackground(&folder.panorama);
    item.SetAnimations(&block.anims);
    // Without a current animation there is no frame to show, so both calls must leave faces and
    // masks untouched.
    item.OnPaint(); // no animation yet
    item.MarkDirtyCells();
    EXPECT_EQ(folder.CountSet(0), 0);
    EXPECT_FALSE(folder.panorama.GetCellMasks()[0].marked);

    ASSERT_TRUE(item.PlayAnim("idle", -1, true));
    item.SetTransparence(12);
    EXPECT_EQ(item.GetTransparence(), 12);
    // The level set on the character has to reach its sprite data as well.
    EXPECT_EQ(item.GetSpwData().GetTransparence(), 12);
    item.MarkDirtyCells();
    EXPECT_TRUE(folder.panorama.GetCellMasks()[0].marked);
    // All views are visible here, so face 3 is marked too.
    EXPECT_TRUE(folder.panorama.GetCellMasks()[3].marked);
    // The qualified call runs the base class's version, whatever CSpwItem itself has under that
    // name.
    item.CItem::SetVisible(false);
    item.OnPaint();
    EXPECT_EQ(folder.CountSet(0), 0);
    item.CItem::SetVisible(true);
    item.OnPaint(); // software drawing ignores the level
    // The whole 3 by 2 part is in view this time, hence 6 pixels, plus the single one on face 3.
    EXPECT_EQ(folder.CountSet(0), 6);
    EXPECT_EQ(folder.CountSet(3), 1);
}
