/*
 * Checks how a panorama item comes to life, from a level record through Loader and Creater or
 * straight through Create, down to the 16-bit surfaces its six faces are loaded into. The tests
 * store small flat-coloured faces in a data folder, create an item, then look at the surfaces, the
 * camera and the log. Faces, face size, view table and camera are class-wide: they outlive an item
 * and carry over to the next creation, so WarpFolder releases the faces at both ends. A mark in
 * the unused end of a pixel row tells a reused surface from a new one.
 */
#include "items/WarpItem.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/world/Scene.h"
#include "geometry/ViewTable.h"
#include "levelpack/WarpRecordWriter.h"

#include "PanoramaFixture.h"
#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The software-mode faces of an item core without display: the loads fill the face images.
class WarpFolder : public ItemFolder {
public:
    WarpFolder() { CWarpItem::ReleaseFaces(); }
    ~WarpFolder() { CWarpItem::ReleaseFaces(); }

    // The stem, a face code and 0000.tga make up the name, so "Warp\\x0" gives Warp\x0ft0000.tga
    // for face 0. The face numbered skip is left out, and the -1 default stores all six.
    void StoreTgaFaces(const std::string& stem, int side, int skip = -1, std::uint8_t depth = 24)
    {
        for (int k = 0; k < 6; ++k)
            if (k != skip)
                Store(stem + FaceCodes[k] + "0000.tga", FlatTga(side, side, FaceColors[std::size_t(k)], depth));
    }

    // The item is gone when this returns, but its faces stay with the class, so a test can still
    // read them.
    bool CreateItem(const char* file)
    {
        CWarpItem item;
        return item.Create("pano", file, 0, 0, 640, 480);
    }
};

// The first pixel of face k's image and the one just past its width, in the slack of the row.
struct FacePixels {
    // All zero stands for a face that has no surface or no pixels, so tests take a width of 0 as
    // not loaded.
    std::uint32_t first = 0;
    std::uint32_t slack = 0;
    DWORD width = 0;
};

FacePixels ReadFace(int k)
{
    Tarnwel::CSurface* face = CWarpItem::GetFaceSurface(k);
    FacePixels read;
    if (face == nullptr)
        return read;
    // The pixels are reached between lock and unlock. The unlock runs even when the lock gave no
    // bits, so the two stay paired.
    face->VirtualLock(0);
    if (face->bits != nullptr) {
        const auto* row = static_cast<const std::uint16_t*>(face->bits);
        // Reading one pixel past the width stays inside the row, because the pitch is larger than
        // the row's own pixels need.
        read = {row[0], row[face->width], face->width};
    }
    face->VirtualUnlock();
    return read;
}

// A load does not write past a face's width, so the mark lasts exactly as long as the surface
// does. The face must already be loaded, since neither the surface nor its bits are checked here.
void MarkSlack(int k)
{
    Tarnwel::CSurface* face = CWarpItem::GetFaceSurface(k);
    face->VirtualLock(0);
    static_cast<std::uint16_t*>(face->bits)[face->width] = 0xBEEF;
    face->VirtualUnlock();
}

// A face colour as the 16-bit screen format keeps it, before dithering.
std::uint32_t As565(FaceColor c) { return std::uint32_t(c.r >> 3) << 11 | std::uint32_t(c.g >> 2) << 5 | (c.b >> 3); }

} // namespace

TEST(WarpItem, FaceNamesReplaceTheTwoCharactersTenFromTheEnd)
{
    struct Case {
        const char* file;
        std::vector<std::string> names;
    };
    // Ten from the end is index 2 in the 12 characters of x0zz0000.tga and index 0 in zz0000.tga.
    // With 9 characters there is no room for the code, and the name comes back empty. Extension
    // case is kept, and the slot order is ft, bk, up, dn, lf, rt.
    const Case cases[] = {
        {"x0zz0000.tga",
         {"x0ft0000.tga", "x0bk0000.tga", "x0up0000.tga", "x0dn0000.tga", "x0lf0000.tga", "x0rt0000.tga"}},
        {"Warp\\room01ft0000.TGA",
         {"Warp\\room01ft0000.TGA", "Warp\\room01bk0000.TGA", "Warp\\room01up0000.TGA", "Warp\\room01dn0000.TGA",
          "Warp\\room01lf0000.TGA", "Warp\\room01rt0000.TGA"}},
        {"zz0000.tga", {"ft0000.tga", "bk0000.tga", "up0000.tga", "dn0000.tga", "lf0000.tga", "rt0000.tga"}},
        {"z0000.tga", {"", "", "", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(CWarpItem::TgaFaceName(c.file, k), c.names[std::size_t(k)]);
    }
}

TEST(WarpItem, ConstructionAndCreationSetTheFieldsAndTheCamera)
{
    WarpFolder folder;
    folder.StoreTgaFaces("Warp\\x0", 16);
    CWarpItem item;
    EXPECT_EQ(item.GetKind(), std::uint32_t(ItemWarp));
    EXPECT_EQ(item.GetCursorNumbers(), (std::array<std::int32_t, 9>{8, 8, 8, 8, 8, 8, 8, 8, 8}));
    // -1 means that no face size is known. The constructor sets it, although the value belongs to
    // the class.
    EXPECT_EQ(CWarpItem::GetFaceSize(), -1);
    ASSERT_NE(CWarpItem::GetViewTable(), nullptr);
    // The file manager's default quality is "MED\\".
    EXPECT_EQ(CWarpItem::GetViewTable()->GetCamera().GetClipRight(), 767);

    // The stored names end in .tga, so creation with .Tga also shows that case matters neither for
    // choosing the loader nor for finding the files.
    ASSERT_TRUE(item.Create("pano", "Warp\\x0zz0000.Tga", 0, 0, 640, 480));
    const CCamera& camera = CWarpItem::GetCamera();
    EXPECT_FLOAT_EQ(camera.GetScreenCenterX(), 320);
    EXPECT_FLOAT_EQ(camera.GetScreenCenterY(), 240);
    // The clip edges are the last pixels inside, one less than 480 and 640.
    EXPECT_EQ(camera.GetClipBottom(), 479);
    EXPECT_EQ(camera.GetClipRight(), 639);
    // 76 degrees in radians, about 1.326. The comparison is exact, so the factors and their order
    // have to match the item's own calculation.
    EXPECT_EQ(camera.GetFieldOfView(), 76.0f * 3.1415927f * 0.0055555557f);
    EXPECT_FLOAT_EQ(camera.GetNear(), 1.5f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 100000.0f);
    for (CFaceCellMask& mask : item.GetCellMasks()) {
        EXPECT_EQ(mask.rowMasks.size(), 1024u);
        EXPECT_EQ(mask.cellWidth, 16u);
    }
    EXPECT_EQ(CWarpItem::GetFaceSize(), 16);
    // The point lies within the item's 640 by 480, yet the panorama does not report it as inside.
    EXPECT_FALSE(item.IsInside(10, 10));

    // The result counts up from 0 to 8, so each argument lands in the slot of its own number: the
    // first one, 8, in the last slot and the sixth one, 0, in the first.
    item.SetCursorTable(8, 1, 5, 7, 3, 0, 2, 6, 4);
    EXPECT_EQ(item.GetCursorNumbers(), (std::array<std::int32_t, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // The view table is class-wide as well, and Reset lets it go.
    item.Reset();
    EXPECT_EQ(CWarpItem::GetViewTable(), nullptr);
}

TEST(WarpItem, TgaFacesLandInTheirSlotsInTheScreenFormat)
{
    WarpFolder folder;
    folder.StoreTgaFaces("Warp\\x0", 16);
    ASSERT_TRUE(folder.CreateItem("Warp\\x0zz0000.tga"));
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        Tarnwel::CSurface* face = CWarpItem::GetFaceSurface(k);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->format, DWORD(PF_R5G6B5));
        EXPECT_EQ(face->width, 16u);
        // The pitch is read under the lock, like the pixels.
        face->VirtualLock(0);
        EXPECT_EQ(face->pitch, 16 + 32);
        face->VirtualUnlock();
        // The dither moves a channel by at most one step.
        const std::uint32_t pixel = ReadFace(k).first;
        // Red sits in the top five bits, green in the middle six and blue in the low five. The
        // channels are compared one by one, because a single step of red changes the whole value
        // by 2048.
        const std::uint32_t expected = As565(FaceColors[std::size_t(k)]);
        EXPECT_NEAR(int(pixel >> 11), int(expected >> 11), 1);
        EXPECT_NEAR(int((pixel >> 5) & 63), int((expected >> 5) & 63), 1);
        EXPECT_NEAR(int(pixel & 31), int(expected & 31), 1);
    }
}

TEST(WarpItem, AMissingThirdFaceFailsAfterTwoFaces)
{
    WarpFolder folder;
    // Leaves out face 2, the up face, while the three after it are there. The load goes in slot
    // order and stops at the gap.
    folder.StoreTgaFaces("Warp\\x0", 16, 2);
    folder.TakeLog();
    EXPECT_FALSE(folder.CreateItem("Warp\\x0zz0000.tga"));
    // The comparison is with the whole log, so the failure may give this one line and no other.
    EXPECT_EQ(folder.TakeLog(), "Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !\n");
    EXPECT_EQ(ReadFace(0).width, 16u);
    EXPECT_EQ(ReadFace(1).width, 16u);
    EXPECT_EQ(ReadFace(2).width, 0u) << "nothing after the missing face";
    // The two loaded faces stay behind, but without a face size the next load will not reuse them.
    EXPECT_EQ(CWarpItem::GetFaceSize(), -1);
}

TEST(WarpItem, FaceSurfacesAreReusedOnlyForTheSameSize)
{
    WarpFolder folder;
    folder.StoreTgaFaces("Warp\\a0", 16);
    folder.StoreTgaFaces("Warp\\b0", 16);
    folder.StoreTgaFaces("Warp\\c0", 32);
    CWarpItem item;
    ASSERT_TRUE(item.Create("pano", "Warp\\a0zz0000.tga", 0, 0, 640, 480));
    // The mark has to follow the creation, since there is no surface to write to before it.
    MarkSlack(0);

    ASSERT_TRUE(item.Create("pano", "Warp\\b0zz0000.tga", 0, 0, 640, 480));
    EXPECT_EQ(ReadFace(0).slack, 0xBEEFu) << "the same size writes into the same surfaces";

    // A new panorama item starts without a face size, so its load makes them anew.
    ASSERT_TRUE(folder.CreateItem("Warp\\b0zz0000.tga"));
    EXPECT_EQ(ReadFace(0).slack, 0u);

    ASSERT_TRUE(item.Create("pano", "Warp\\b0zz0000.tga", 0, 0, 640, 480));
    MarkSlack(0);
    // Going from 16 to 32 cannot use the old surfaces, so the mark must be gone.
    ASSERT_TRUE(item.Create("pano", "Warp\\c0zz0000.tga", 0, 0, 640, 480));
    EXPECT_EQ(ReadFace(0).width, 32u);
    EXPECT_EQ(ReadFace(0).slack, 0u) << "another size makes them anew";
    EXPECT_EQ(CWarpItem::GetFaceSize(), 32);
    MarkSlack(0);

    // Refresh only has to forget the face size: the next creation then makes new surfaces,
    // although the files are the same.
    item.Refresh();
    EXPECT_EQ(CWarpItem::GetFaceSize(), -1);
    ASSERT_TRUE(item.Create("pano", "Warp\\c0zz0000.tga", 0, 0, 640, 480));
    EXPECT_EQ(ReadFace(0).slack, 0u) << "after a refresh the surfaces are made anew";

    CWarpItem::ReleaseFaces();
    EXPECT_EQ(CWarpItem::GetFaceSize(), -1);
    EXPECT_EQ(ReadFace(0).width, 0u);
}

TEST(WarpItem, JP6FacesComeInSlotOrder)
{
    WarpFolder folder;
    folder.Store("Warp\\room.jp6", FlatJp6(16));
    ASSERT_TRUE(folder.CreateItem("Warp\\room.jp6"));
    EXPECT_EQ(CWarpItem::GetFaceSize(), 16);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const std::uint32_t pixel = ReadFace(k).first;
        const std::uint32_t expected = As565(FaceColors[std::size_t(k)]);
        EXPECT_NEAR(int(pixel >> 11), int(expected >> 11), 1);
        // Green, with six bits the finest channel, is allowed two steps here, where the TGA faces
        // get one.
        EXPECT_NEAR(int((pixel >> 5) & 63), int((expected >> 5) & 63), 2);
        EXPECT_NEAR(int(pixel & 31), int(expected & 31), 1);
    }
}

TEST(WarpItem, BadPanoramasFailTheCreation)
{
    WarpFolder folder;
    std::string jp6 = FlatJp6(16);
    std::string brokenFace = jp6;
    // The last face's stream loses its end, so it cannot be decoded.
    brokenFace.resize(brokenFace.size() - 40);
    std::string badHeader = jp6;
    // Changes the first byte, so the reader refuses the file before it comes to a face.
    badHeader[0] ^= 0x55;
    folder.Store("Warp\\broken.jp6", brokenFace);
    folder.Store("Warp\\header.jp6", badHeader);
    // 1028 is a multiple of four and the faces are square, so their size is what has to fail them.
    folder.Store("Warp\\large.jp6", FlatJp6(1028));
    folder.StoreTgaFaces("Warp\\d3", 16, -1, 32);
    folder.StoreTgaFaces("Warp\\w1", 18);
    for (int k = 0; k < 6; ++k) {
        std::string tga = FlatTga(16, 16, FaceColors[std::size_t(k)]);
        // Only face 4 is cut, to 100 bytes, so the four before it load and the failure comes late
        // in the sequence.
        folder.Store(std::string("Warp\\t1") + FaceCodes[k] + "0000.tga", tga.substr(0, k == 4 ? 100 : tga.size()));
        folder.Store(std::string("Warp\\r1") + FaceCodes[k] + "0000.tga", FlatTga(16, 8, FaceColors[0]));
    }
    // Whole faces outside the data folder, where only a name that leaves it reaches.
    for (int k = 0; k < 6; ++k)
        folder.root.Write(std::string("Bin/o1") + FaceCodes[k] + "0000.tga", FlatTga(16, 16, FaceColors[0]));

    struct Case {
        const char* what;
        const char* file;
        const char* line;
        int faceSize;
    };
    // A null line means that only the closing Create message is checked. The name ab.tga has 6
    // characters where the face code needs 10.
    const Case cases[] = {
        {"a JP6 face that does not decode", "Warp\\broken.jp6", nullptr, -1},
        {"a JP6 header the reader refuses", "Warp\\header.jp6",
         "Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier Warp\\header.jp6 !", -1},
        {"a missing JP6 file", "Warp\\none.jp6",
         "Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier Warp\\none.jp6 !", -1},
        {"JP6 faces larger than the largest data quality's", "Warp\\large.jp6", nullptr, -1},
        {"32-bit TGA faces", "Warp\\d3zz0000.tga", nullptr, -1},
        {"a width that is not a multiple of four", "Warp\\w1zz0000.tga", nullptr, -1},
        {"a truncated fifth face", "Warp\\t1zz0000.tga", nullptr, -1},
        {"faces that are not square", "Warp\\r1zz0000.tga", nullptr, -1},
        {"a TGA name too short for the face code", "ab.tga", nullptr, -1},
        {"names that leave the data folder", "..\\..\\Bin\\o1zz0000.tga", nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without faces or a logged line from the row before, so what is checked
        // belongs to its own file.
        CWarpItem::ReleaseFaces();
        folder.TakeLog();
        EXPECT_FALSE(folder.CreateItem(c.file));
        const std::string log = folder.TakeLog();
        if (c.line) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        }
        EXPECT_NE(log.find("Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !\n"), std::string::npos)
            << log;
        EXPECT_EQ(CWarpItem::GetFaceSize(), c.faceSize);
    }
}

TEST(WarpItem, TheLoaderReadsTwoTextsAndRefusesLengthsTheFileCannotHold)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> record;
        bool loaded;
        std::string name;
        std::string file;
    };
    std::vector<std::uint8_t> plain;
    ByteWriter plainOut(plain);
    LevelPack::WriteWarpRecordBody(plainOut, "pano", "Warp\\x0zz0000.tga");
    // Writes both lengths first and the tail after them, whereas the loader reads a length, its
    // text, then the next length. In lengths(4, 40, "abcd") the first text therefore takes the
    // four bytes of the 40, and abcd is read as a second length far beyond the file.
    const auto lengths = [](std::int32_t first, std::int32_t second, std::string tail = "") {
        std::vector<std::uint8_t> bytes;
        ByteWriter out(bytes);
        out.I32(first);
        out.I32(second);
        out.Text(tail);
        return bytes;
    };
    std::vector<std::uint8_t> zeroInside;
    ByteWriter zeroOut(zeroInside);
    zeroOut.I32(5);
    // The explicit 5 keeps the zero byte in the string. The loader has to consume all five bytes
    // but keep only ab, or the second length would be read from the wrong place.
    zeroOut.Text(std::string("ab\0cd", 5));
    zeroOut.I32(1);
    zeroOut.Text("f");
    // A length of 0 or -1 gives an empty text and takes no bytes after it. The 65,536 is refused
    // although the file holds that many, so this is a limit on the length itself.
    const Case cases[] = {
        {"two texts", plain, true, "pano", "Warp\\x0zz0000.tga"},
        {"lengths 0", lengths(0, 0), true, "", ""},
        {"lengths -1", lengths(-1, -1), true, "", ""},
        {"a zero byte ends a text", zeroInside, true, "ab", "f"},
        {"a length of 65,536", lengths(65536, 0, std::string(65536, 'x')), false, "", ""},
        {"a length beyond the file", lengths(4, 40, "abcd"), false, "", ""},
        {"a length that cannot be read", {4, 0, 0}, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemFolder folder;
        ByteReader file(c.record);
        // A value other than null, so that the check after a failure proves the loader cleared the
        // pointer.
        void* block = reinterpret_cast<void*>(1);
        EXPECT_EQ(CWarpItem::Loader(file, &block), c.loaded);
        const std::string log = folder.TakeLog();
        if (!c.loaded) {
            EXPECT_EQ(block, nullptr);
            EXPECT_NE(log.find("Erreur( CWarpItem \\ Loader ) : Erreur allocation stucture loader  !\n"),
                      std::string::npos)
                << log;
            continue;
        }
        const auto* params = static_cast<CWarpItemParams*>(block);
        EXPECT_EQ(params->name, c.name);
        EXPECT_EQ(params->file, c.file);
        EXPECT_EQ(file.Left(), 0u) << "the whole record is consumed";
        // The block belongs to the caller after a successful load, and Deleter is how it is given
        // back.
        CWarpItem::Deleter(block, nullptr);
    }
    // A null block is accepted, which is what a failed load leaves.
    CWarpItem::Deleter(nullptr, nullptr);
}

TEST(WarpItem, TheCreaterHandsTheSceneItsPanorama)
{
    WarpFolder folder;
    folder.StoreTgaFaces("Warp\\x0", 16);
    // Set before the creation and different from the 640 by 480 used elsewhere, so the item's size
    // can only have come from the core's screen.
    folder.itemCore->screenWidth = 800;
    folder.itemCore->screenHeight = 600;
    CScene scene;
    CWarpItemParams params{"pano", "Warp\\x0zz0000.tga"};
    // The raw pointer passes to the caller, who has to delete it. The parameters stay with the
    // caller too, here on the stack, so Creater must not free them.
    std::unique_ptr<CItem> item(CWarpItem::Creater(&params, &scene));
    ASSERT_NE(item, nullptr);
    auto& warp = static_cast<CWarpItem&>(*item);
    EXPECT_EQ(warp.GetName(), "pano");
    EXPECT_EQ(warp.GetWidth(), 800);
    EXPECT_EQ(warp.GetHeight(), 600);
    EXPECT_EQ(warp.GetScriptItem(), scene.GetScriptHandle());
    EXPECT_TRUE(warp.IsNotifying());
    // A freshly constructed item has 8 in every slot, so these numbers show that Creater filled in
    // the cursor table.
    EXPECT_EQ(warp.GetCursorNumbers(), (std::array<std::int32_t, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    folder.TakeLog();
    CWarpItemParams missing{"pano", "Warp\\none.jp6"};
    // A panorama that cannot be loaded gives null rather than an item without faces, and Creater
    // logs its own line for it.
    EXPECT_EQ(CWarpItem::Creater(&missing, &scene), nullptr);
    EXPECT_NE(folder.TakeLog().find("Erreur( CWarpItem \\ Creater ) : Erreur création objet  !\n"), std::string::npos);
}
