// The fixed 3D view's passes over its 3D items on small frames of the software device: the
// reflections in its mirror and the shadows of its shadow lights.

#include "items/FixedView3DItem.h"
#include "items/Item3D.h"

#include "display/device/Display.h"
#include "display/device/RenderState.h"

#include "core/ItemFolder.h"
#include "support/BackBufferPixel.h"
#include "support/DisplayModule.h"
#include "world3d/ModelFixtures.h"
#include "world3d/model/ModelRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The floor square of 10 by 10 at z = 0, seen by "Eye" from 10 in front; the mirror covers
// the right half of the screen at z = 5, turned to face the room. A point light 8 in front of
// the floor casts shadows (no level is current: its mark is "#Shadow#"); its range runs from
// 100 to 200 and its colour is white unless told.
std::string Room(const char* lightFlags, const char* lightPlace = "0 0 -8", const char* range = "100 200",
                 const char* colour = "FFFFFFFF")
{
    return std::string("mesh Floor\n"
                       "vertex -5 -5 0\nvertex 5 -5 0\nvertex 5 5 0\nvertex -5 5 0\n"
                       "face 0 1 2 Stone\nface 0 2 3 Stone\nface 0 2 1 Stone\nface 0 3 2 Stone\n"
                       "mesh Glass\n"
                       "vertex -50 -50 0\nvertex 0 -50 0\nvertex 0 50 0\nvertex -50 50 0\n"
                       "face 0 1 2 Stone\nface 0 2 3 Stone\nface 0 2 1 Stone\nface 0 3 2 Stone\n"
                       "material Stone 0 FFFFFFFF 0 0 0 0 0 \"\"\n"
                       "node Floor \"\" Floor \"\" 0 0 0 0 0 0 0 1 1\n"
                       "node _Mirror \"\" Glass \"\" 0 0 0 5 0 1 0 0 1\n"
                       "camera Eye 0 0 -10 0 0 0 1 1.0 1 1000\n"
                       "light Lamp#Shadow# ") +
           lightPlace + " 0 0 0 1 " + lightFlags + " 0 " + colour + " 0 " + range + " 0 0 1\n";
}

// A square of 2 by 2 facing both ways, at the node's place.
std::string Square(const char* place)
{
    return std::string("mesh Square\n"
                       "vertex -1 -1 0\nvertex 1 -1 0\nvertex 1 1 0\nvertex -1 1 0\n"
                       "face 0 1 2 Red\nface 0 2 3 Red\nface 0 2 1 Red\nface 0 3 2 Red\n"
                       "material Red 0 FFFF0000 FFFF0000 0 0 0 0 \"\"\n"
                       "node Square \"\" Square \"\" 0 ") +
           place + " 0 0 0 1 1\n";
}

constexpr DWORD Picture = 0x3060A0;

class FixedViewPassesTest : public testing::Test, public ItemFolder {
public:
    FixedViewPassesTest()
    {
        InitializeDisplayOnce();
        // A core of an earlier test took the immediate-mode buffer with it when it shut down.
        const CDisplayMode mode = CDisplay::GetMode();
        CDisplay::Reset(mode);
        itemCore->screenWidth = 64;
        itemCore->screenHeight = 48;
        itemCore->developerMode = false;
        CRenderState::ResetAll();
        CRenderState::SetViewport(CClipRect{0, 0, 63, 47});
    }
    ~FixedViewPassesTest() override { CRenderState::ResetAll(); }

    CFixedView3DItem& View(const std::string& room)
    {
        Store("room/room.db", room);
        view = std::make_unique<CFixedView3DItem>();
        EXPECT_TRUE(view->Create("view", "", "room/room.db", 0, 0, 64, 48));
        return *view;
    }

    C3DItem& Item(const char* place)
    {
        Store("props/square.db", SceneFile(Square(place).c_str()));
        item = std::make_unique<C3DItem>();
        EXPECT_TRUE(item->Create("Square", "props/square.db"));
        item->SetView(view.get());
        return *item;
    }

    // The picture, then the view's layer with the item.
    void Frame()
    {
        CCamera* eye = view->FindCamera("Eye");
        ASSERT_NE(eye, nullptr);
        CDisplay::BeginScene();
        CDisplay::Clear(3, CColor(0xFF000000 | Picture), 1.0f, 0);
        view->DrawLayer(eye, {item.get()});
        CDisplay::EndScene();
    }

    static DWORD Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }

    std::unique_ptr<CFixedView3DItem> view;
    std::unique_ptr<C3DItem> item;
};

} // namespace

TEST_F(FixedViewPassesTest, TheMirrorShowsReflectionsOnlyInsideItselfAndNotOfItemsBehindIt)
{
    const struct {
        const char* what;
        const char* place;
        int x; // where the reflection would fall
        bool reflected;
    } cases[] = {
        // Reflected to z = 10: 20 from the eye, 3 to the right.
        {"in front of the mirror", "3 0 0", 41, true},
        {"reflected beside the mirror", "-3 0 0", 23, false},
        {"wholly behind the mirror", "3 0 8", 46, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View(SceneFile(Room("0").c_str()));
        Item(c.place);
        Frame();
        EXPECT_EQ(Pixel(c.x, 24) != Picture, c.reflected) << std::hex << Pixel(c.x, 24);
        EXPECT_EQ(Pixel(1, 1), Picture) << "the picture stays where nothing is reflected";
    }
}

TEST_F(FixedViewPassesTest, AShadowLightDarkensThePictureUnderTheItemUnlessItGivesNoIntensity)
{
    // The light 5 from the item, up and to the left: the square at z = -4 throws its shadow onto
    // the floor's right part (x from 3 to 5, 50 to 62 on the screen), beside the item itself
    // (22 to 42); the mirror shows the item only near the middle.
    const struct {
        const char* what;
        const char* flags;
        const char* range;
        const char* colour;
        DWORD lowest;  // bounds of each channel under the shadow, as a share of the picture's
        DWORD highest; // in 255ths
    } cases[] = {
        {"a point light within its range start", "20000008", "100 200", "FFFFFFFF", 0, 2},
        {"a grey light darkens by half", "20000008", "100 200", "FF808080", 120, 135},
        {"a light neither point nor spot", "20000002", "100 200", "FFFFFFFF", 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View(SceneFile(Room(c.flags, "-4 0 -7", c.range, c.colour).c_str()));
        Item("0 0 -4");
        Frame();
        const DWORD shadowed = Pixel(56, 24);
        for (int shift : {0, 8, 16}) {
            const DWORD picture = (Picture >> shift) & 0xFF;
            const DWORD seen = (shadowed >> shift) & 0xFF;
            EXPECT_GE(seen * 255, picture * c.lowest) << std::hex << shadowed;
            EXPECT_LE(seen * 255, picture * c.highest + 255) << std::hex << shadowed;
        }
        EXPECT_EQ(Pixel(56, 4), Picture) << "no shadow beside it";
        EXPECT_EQ(Pixel(1, 24), Picture) << "no shadow on the other side";
    }
}

TEST_F(FixedViewPassesTest, AnItemWithoutAViewDrawsWithoutLightsProjectorOrFog)
{
    View(SceneFile(Room("0").c_str()));
    CCamera* eye = view->FindCamera("Eye");
    ASSERT_NE(eye, nullptr);
    Item("3 0 0").SetView(nullptr);
    CModelRenderer renderer;
    CDisplay::BeginScene();
    CDisplay::Clear(3, CColor(0xFF000000 | Picture), 1.0f, 0);
    item->Draw(renderer, *eye);
    CDisplay::EndScene();
    // 10 from the eye, 3 to the right.
    EXPECT_NE(Pixel(49, 24), Picture);
    EXPECT_EQ(Pixel(20, 24), Picture);
}
