#include "demogen/DemoHall.h"

#include "pictures/TgaWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace DemoGen {

namespace {

constexpr int Side = HallFaceSide;

constexpr std::uint32_t Cornice = 0x644632;
constexpr std::uint32_t Wainscot = 0x5C3A24;
constexpr std::uint32_t WainscotLine = 0x462A1A;
constexpr std::uint32_t Skirting = 0x3C2416;
constexpr std::uint32_t DoorFrame = 0x3C2314;
constexpr std::uint32_t DoorLine = 0x000000;
constexpr std::uint32_t Brass = 0xC8AA3C;
constexpr std::uint32_t Shelf = 0x4A2C18;
constexpr std::uint32_t Plaster = 0x6E503C;
constexpr std::uint32_t Beam = 0x462D1E;
constexpr std::uint32_t Board = 0x7D5534;
constexpr std::uint32_t BoardGap = 0x462D1C;
constexpr std::uint32_t Rug = 0x782828;
constexpr std::uint32_t RugBorder = 0xB48C3C;
constexpr std::uint32_t Tread = 0x825A37;
constexpr std::uint32_t Riser = 0x5F3E26;
constexpr std::uint32_t Rail = 0x503220;
constexpr std::uint32_t PictureFrame = 0x462D19;
constexpr std::uint32_t Painting = 0x3C5046;
constexpr std::uint32_t SkyTop = 0x3C285A;
constexpr std::uint32_t SkyLow = 0xC8785A;

// Rows of the walls: the cornice, the plaster, the wainscot and the skirting, which meets the
// floor at the face's bottom edge, as the walls are the cube's sides.
constexpr int CorniceEnd = 12;
constexpr int WainscotTop = 380;
constexpr int SkirtingTop = 500;

// A door round the zone of the level that leads through it (x and y of its zone from -1000 to
// 1000 at a distance of 5000, the face's pixels 205 to 307), down to the floor.
struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Box DoorPanel{200, 150, 312, Side};
constexpr Box StudyDoorPanel{200, 150, 312, 330};
constexpr int FrameWidth = 8;
// The lantern's shelf under the lantern's zone, left of the landing's door.
constexpr Box LanternShelf{158, 307, 202, 313};
// The desk under its zone right of the door (the face's pixels 327 to 389 across, 271 to 307
// down), the notebook on it; the guard stands at it.
constexpr Box DeskTop{322, 283, 394, 289};
constexpr Box DeskDrawer{326, 289, 390, 301};
constexpr Box DeskNotebook{364, 277, 388, 283};
constexpr std::uint32_t DeskWood = 0x6E4628;
constexpr std::uint32_t DeskTopWood = 0x825532;
constexpr std::uint32_t Paper = 0xE6DCC0;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const double from = double(a >> shift & 0xFF);
        const double to = double(b >> shift & 0xFF);
        out |= std::uint32_t(from + (to - from) * std::clamp(t, 0.0, 1.0) + 0.5) << shift;
    }
    return out;
}

std::uint32_t Wall(int x, int y)
{
    if (y < CorniceEnd)
        return Cornice;
    if (y < WainscotTop)
        return HallWall;
    if (y < SkirtingTop)
        return x % 64 < 2 || y < WainscotTop + 2 ? WainscotLine : Wainscot;
    return Skirting;
}

std::uint32_t Sky(const Box& window, int y)
{
    return Mix(SkyTop, SkyLow, double(y - window.top) / (window.bottom - window.top));
}

// A door of that colour in its frame, two panels and a brass knob, over the wall.
std::uint32_t Door(const Box& panel, std::uint32_t colour, int x, int y)
{
    const Box frame{panel.left - FrameWidth, panel.top - FrameWidth, panel.right + FrameWidth, panel.bottom};
    if (!frame.Holds(x, y))
        return 0;
    if (!panel.Holds(x, y))
        return DoorFrame;
    if (std::abs(x - 296) < 4 && std::abs(y - (panel.top + panel.bottom) / 2) < 4)
        return Brass;
    const int middle = (panel.left + panel.right) / 2;
    if (x == middle || y == panel.top + 40)
        return Mix(colour, DoorLine, 0.4);
    return colour;
}

// A window onto the dusk sky, with its cross bars.
std::uint32_t Window(const Box& window, int x, int y)
{
    const Box frame{window.left - 6, window.top - 6, window.right + 6, window.bottom + 6};
    if (!frame.Holds(x, y))
        return 0;
    if (!window.Holds(x, y) || std::abs(x - (window.left + window.right) / 2) < 3 ||
        std::abs(y - (window.top + window.bottom) / 2) < 3)
        return DoorFrame;
    return Sky(window, y);
}

std::uint32_t Picture(const Box& picture, int x, int y)
{
    if (!picture.Holds(x, y))
        return 0;
    const Box canvas{picture.left + 8, picture.top + 8, picture.right - 8, picture.bottom - 8};
    if (!canvas.Holds(x, y))
        return PictureFrame;
    // A harbour at dusk: a sky over the sea.
    return y < (canvas.top + canvas.bottom) / 2 ? Sky(canvas, y) : Painting;
}

std::uint32_t Desk(int x, int y)
{
    if (DeskNotebook.Holds(x, y))
        return Paper;
    if (DeskTop.Holds(x, y))
        return DeskTopWood;
    if (DeskDrawer.Holds(x, y))
        return std::abs(y - 295) < 1 && std::abs(x - 358) < 6 ? Brass : DeskWood;
    const bool leg = (x >= 326 && x < 332) || (x >= 384 && x < 390);
    return leg && y >= DeskDrawer.bottom && y < 336 ? DeskWood : 0;
}

// A rail rising along the wall towards the front: from row start at the face's left edge to row
// end at its right.
std::uint32_t RailAt(int start, int end, int x, int y)
{
    const int row = start + (end - start) * x / (Side - 1);
    return std::abs(y - row) < 3 ? Rail : 0;
}

// The flight up to the study's door, its steps widening towards the player.
std::uint32_t Stairs(int x, int y)
{
    if (y < StudyDoorPanel.bottom)
        return 0;
    const int step = (y - StudyDoorPanel.bottom) / 30;
    const int half = 70 + step * 14;
    if (std::abs(x - 256) >= half)
        return 0;
    return (y - StudyDoorPanel.bottom) % 30 < 10 ? Tread : Riser;
}

std::uint32_t Ceiling(int, int y) { return y % 128 >= 118 ? Beam : Plaster; }

std::uint32_t Floor(int x, int y)
{
    const Box rug{160, 160, 352, 352};
    if (rug.Holds(x, y)) {
        const Box inner{rug.left + 10, rug.top + 10, rug.right - 10, rug.bottom - 10};
        return inner.Holds(x, y) ? Rug : RugBorder;
    }
    return x % 32 < 2 ? BoardGap : Board;
}

// The first drawn of the layers, else the wall.
std::uint32_t Layered(std::initializer_list<std::uint32_t> layers, int x, int y)
{
    for (std::uint32_t layer : layers)
        if (layer)
            return layer;
    return Wall(x, y);
}

std::uint32_t LandingPixel(const char* code, int x, int y)
{
    if (std::strcmp(code, "ft") == 0)
        return Layered({Door(DoorPanel, HallStairsDoor, x, y), LanternShelf.Holds(x, y) ? Shelf : 0u, Desk(x, y)}, x,
                       y);
    if (std::strcmp(code, "bk") == 0)
        return Layered({Window({232, 180, 280, 230}, x, y), Door(DoorPanel, HallHarbourDoor, x, y)}, x, y);
    if (std::strcmp(code, "lf") == 0)
        return Layered({Window({180, 120, 332, 300}, x, y)}, x, y);
    if (std::strcmp(code, "rt") == 0)
        return Layered({Picture({190, 140, 322, 262}, x, y)}, x, y);
    if (std::strcmp(code, "up") == 0)
        return Ceiling(x, y);
    return Floor(x, y);
}

std::uint32_t StairsPixel(const char* code, int x, int y)
{
    if (std::strcmp(code, "ft") == 0)
        return Layered({Door(StudyDoorPanel, HallStudyDoor, x, y), Stairs(x, y)}, x, y);
    if (std::strcmp(code, "bk") == 0)
        return Layered({Window({180, 120, 332, 300}, x, y)}, x, y);
    if (std::strcmp(code, "lf") == 0)
        return Layered({RailAt(430, 260, x, y)}, x, y);
    if (std::strcmp(code, "rt") == 0)
        return Layered({RailAt(260, 430, x, y)}, x, y);
    if (std::strcmp(code, "up") == 0)
        return Ceiling(x, y);
    return Floor(x, y);
}

} // namespace

std::vector<std::uint32_t> HallFace(int scene, const char* code)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(Side) * Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            pixels.push_back(0xFF000000u | (scene == 0 ? LandingPixel(code, x, y) : StairsPixel(code, x, y)));
    return pixels;
}

std::vector<DemoSound> HallFiles()
{
    std::vector<DemoSound> files;
    for (int scene : {0, 1})
        for (const char* code : {"ft", "bk", "up", "dn", "lf", "rt"}) {
            CTgaPicture picture;
            picture.width = Side;
            picture.height = Side;
            picture.pixels = HallFace(scene, code);
            picture.runLength = true;
            files.push_back({"Warp\\demo" + std::to_string(scene) + code + "0000.tga", WriteTgaFile(picture)});
        }
    return files;
}

} // namespace DemoGen
