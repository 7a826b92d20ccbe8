/*
 * Draws a fountain puzzle's pictures in code, the pages, the machine's moving parts and the pieces
 * to place, and adds a splash sound. Shapes are given in screen coordinates; a Canvas clips them
 * to its own box and puts the box's corner into the frame, so a sprite appears where it was drawn.
 * The press, jack and pump are animated from tables of Segment runs: StateAt turns an image number
 * into a PartState, and the drawing code turns that into pixel positions. FountainFiles gathers
 * the results under their file names, and AddPieces appends the pieces.
 */
#include "demogen/DemoFountain.h"

#include "demogen/DemoSynth.h"

#include "apcenc/ApcEncoder.h"
#include "sprconv/SpriteWriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace DemoGen {

namespace {

constexpr std::uint32_t Clear = 0x00000000u;
constexpr std::uint32_t Steel = 0xFF707880u;
constexpr std::uint32_t Wood = 0xFF8A5A30u;
constexpr std::uint32_t Foam = 0xFFD8ECFFu;
constexpr std::uint32_t Glow = 0xFFF8E070u;
constexpr std::uint32_t Glass = 0xFF90B8A0u;

// A rectangle of the 1024 by 768 design: left, top, width, height.
struct Box {
    // x and y may be negative, as for a picture centred on its own origin; w and h give the size,
    // so x + w is the first column outside.
    int x, y, w, h;
};

// One picture being drawn, placed at its box on the screen.
class Canvas {
public:
    // The vector holds exactly w * h pixels, row by row, and the box stays the same from then on.
    // Fill depends on both.
    explicit Canvas(Box box, std::uint32_t fill = Clear)
        : m_box(box), m_pixels(std::size_t(box.w) * std::size_t(box.h), fill)
    {
    }
    // In screen coordinates; what falls outside the canvas is left out.
    void Fill(Box area, std::uint32_t colour)
    {
        // Cuts the area to the canvas first, so each index below is in range. If nothing overlaps,
        // or a width or height is 0, the loops do not run; the water levels below use this for an
        // empty tank.
        const int left = std::max(area.x, m_box.x);
        const int top = std::max(area.y, m_box.y);
        const int right = std::min(area.x + area.w, m_box.x + m_box.w);
        const int bottom = std::min(area.y + area.h, m_box.y + m_box.h);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                m_pixels[std::size_t(y - m_box.y) * std::size_t(m_box.w) + std::size_t(x - m_box.x)] = colour;
    }
    void Outline(Box area, int thickness, std::uint32_t colour)
    {
        // The four bars lie inside the area, so an outline does not make a shape larger. A Fill of
        // the same area must come before it, or it would cover the bars.
        Fill({area.x, area.y, area.w, thickness}, colour);
        Fill({area.x, area.y + area.h - thickness, area.w, thickness}, colour);
        Fill({area.x, area.y, thickness, area.h}, colour);
        Fill({area.x + area.w - thickness, area.y, thickness, area.h}, colour);
    }
    void Disc(int cx, int cy, int radius, std::uint32_t colour)
    {
        // Goes through Fill a pixel at a time, which gives discs the same clipping.
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x)
                if (x * x + y * y <= radius * radius)
                    Fill({cx + x, cy + y, 1, 1}, colour);
    }
    // A short writing of ink strokes over the area, a line every 12 pixels.
    void Writing(Box area, int seed)
    {
        // An area 90 high gets 7 lines, as 6 * 12 + 8 is 80 and the next would need 92. Stroke
        // lengths and gaps come from x, line and seed alone, so a seed gives the same writing each
        // time. Left of column 0 the remainder can be negative, but the step is still at least 9 -
        // 4 = 5, so the loop moves on.
        for (int line = 0; line * 12 + 8 <= area.h; ++line)
            for (int x = area.x; x < area.x + area.w - 6; x += 9 + (x * 7 + line * 3 + seed) % 5)
                Fill({x, area.y + line * 12 + 4, 5 + (x + line + seed) % 4, 2}, FountainInk);
    }
    SprConv::SpriteFrame Frame() const { return {{m_box.w, m_box.h, m_pixels}, m_box.x, m_box.y}; }

private:
    Box m_box;
    std::vector<std::uint32_t> m_pixels;
};

double Mix(double from, double to, double t) { return from + (to - from) * t; }

// One run of images of a part: where it stands and how full it is from the first image to
// the last, whether it overflows and whether it shines.
struct Segment {
    // Both ends belong to the run. The tables below list these fields in order: images, place from
    // and to, water from and to, overflow, glow.
    int first, last;
    double placeFrom, placeTo;
    double waterFrom, waterTo;
    bool overflow;
    bool glow;
};
struct PartState {
    double place;
    double water;
    bool overflow;
    bool glow;
};

// Finds the run that holds the image and blends its start and end values. The first match wins, so
// runs in a table should not overlap.
PartState StateAt(const std::vector<Segment>& segments, int image)
{
    for (const Segment& s : segments) {
        if (image < s.first || image > s.last)
            continue;
        // A run of one image would divide by zero, so it takes its end values instead. In a run
        // from 1 to 4, image 3 gives t = 2/3.
        const double t = s.last == s.first ? 1.0 : double(image - s.first) / double(s.last - s.first);
        // The shine blinks, on for the first image of a run and every second one after it: in 29
        // to 31 it shows on 29 and 31.
        return {Mix(s.placeFrom, s.placeTo, t), Mix(s.waterFrom, s.waterTo, t), s.overflow,
                s.glow && (image - s.first) % 2 == 0};
    }
    // An image that no run covers comes out at place 0 with no water, so a gap in a table shows as
    // a sudden jump.
    return {0.0, 0.0, false, false};
}

std::vector<std::uint8_t> Sprite(const std::vector<SprConv::SpriteFrame>& frames)
{
    return SprConv::BuildSprite(frames);
}

//-- The pages

constexpr Box RectoPage = {458, 18, 404, 588};
constexpr Box VersoPage = {52, 18, 404, 588};
constexpr Box BombardZone = {311, 413, 121, 148};
constexpr Box ShelfZone = {507, 55, 72, 221};
constexpr Box BasinZone = {594, 170, 142, 43};

std::vector<std::uint8_t> VersoSheet()
{
    Canvas page(VersoPage, FountainPaper);
    page.Outline(VersoPage, 3, FountainInk);
    // The smoke recipe, and the page's text under the bombard's place.
    page.Writing({80, 74, 186, 90}, 3);
    page.Writing({158, 356, 170, 106}, 7);
    // Four pixels outside the zone on each side, so the bombard's own canvas does not cover the
    // frame.
    page.Outline({BombardZone.x - 4, BombardZone.y - 4, BombardZone.w + 8, BombardZone.h + 8}, 1, FountainInk);
    return Sprite({page.Frame()});
}

std::vector<std::uint8_t> RectoSheet()
{
    Canvas page(RectoPage, FountainPaper);
    page.Outline(RectoPage, 3, FountainInk);
    page.Outline(ShelfZone, 2, Wood);
    // The water goes in before the outline, which would otherwise be painted over.
    page.Fill(BasinZone, FountainWater);
    page.Outline(BasinZone, 2, FountainInk);
    // The pipework the pieces complete, from the basin down to the press.
    page.Fill({640, 213, 4, 200}, FountainInk);
    page.Fill({640, 410, 120, 4}, FountainInk);
    page.Fill({730, 213, 4, 120}, FountainInk);
    page.Writing({480, 560, 360, 36}, 11);
    return Sprite({page.Frame()});
}

// The bombard unfolds over six images: its barrel grows out of the carriage.
std::vector<std::uint8_t> Bombard()
{
    std::vector<SprConv::SpriteFrame> frames;
    for (int image = 0; image < 6; ++image) {
        Canvas canvas(BombardZone);
        canvas.Fill({320, 530, 100, 20}, Wood);
        canvas.Disc(340, 550, 10, FountainInk);
        canvas.Disc(400, 550, 10, FountainInk);
        // The top rises 12 rows an image while the length grows by 18, so the lower end sinks by
        // 6: rows 500 to 519 in image 0, 440 to 549 in image 5. Drawn after the carriage, the
        // barrel covers it where they meet.
        const int length = 20 + image * 18;
        canvas.Fill({330, 500 - image * 12, 26, length}, Steel);
        canvas.Outline({330, 500 - image * 12, 26, length}, 2, FountainInk);
        frames.push_back(canvas.Frame());
    }
    return Sprite(frames);
}

//-- The machine

constexpr Box PressZone = {759, 263, 29, 170};
constexpr Box JackZone = {535, 402, 85, 128};
constexpr Box PumpZone = {492, 281, 129, 103};
constexpr Box ScrewZone = {656, 373, 86, 101};

// The press's plate, up (0) or down (1), over its tank.
std::vector<std::uint8_t> Press()
{
    // The runs cover images 0 to 84 without a gap, matching the loop's 85. A run added or moved
    // needs the others and the loop's count adjusted.
    const std::vector<Segment> segments = {
        {0, 0, 0, 0, 0, 0, false, false},   {1, 4, 0, 1, 0, 0, false, false},   {5, 8, 1, 0, 0, 0, false, false},
        {9, 12, 0, 0, 0, 1, false, false},  {13, 28, 0, 1, 1, 1, false, false}, {29, 31, 1, 1, 1, 1, false, true},
        {32, 36, 0, 1, 1, 1, false, false}, {37, 45, 1, 1, 1, 1, true, false},  {46, 59, 1, 1, 0, 1, false, false},
        {60, 63, 1, 1, 1, 1, false, true},  {64, 67, 1, 1, 0, 1, false, false}, {68, 76, 1, 1, 1, 1, true, false},
        {77, 78, 0, 0, 1, 1, true, false},  {79, 84, 0, 0, 1, 1, true, false},
    };
    std::vector<SprConv::SpriteFrame> frames;
    for (int image = 0; image < 85; ++image) {
        const PartState state = StateAt(segments, image);
        // The canvas is wider than the press by 20 on each side, which leaves room for the foam
        // reaching 18 past it.
        Canvas canvas({PressZone.x - 20, PressZone.y - 10, PressZone.w + 40, PressZone.h + 20});
        const int tankTop = PressZone.y + 90;
        canvas.Outline({PressZone.x, tankTop, PressZone.w, 80}, 2, FountainInk);
        // The tank is 80 high with a 2 pixel outline, leaving 76 rows for water. It is filled
        // upwards from row tankTop + 77, so level is also the height of the water.
        const int level = int(state.water * 76);
        canvas.Fill({PressZone.x + 2, tankTop + 78 - level, PressZone.w - 4, level}, FountainWater);
        // The plate travels 70 rows, from 273 to 343. Being 8 high, it ends 2 rows above the
        // tank's rim at 353 when down. Image 3, at two thirds, stands at 273 + 46 = 319.
        const int plate = PressZone.y + 10 + int(state.place * 70);
        canvas.Fill({PressZone.x + 12, PressZone.y, 5, plate - PressZone.y}, Steel);
        canvas.Fill({PressZone.x - 2, plate, PressZone.w + 4, 8}, state.glow ? Glow : FountainBrass);
        // The foam bobs by 0, 2 and 4 rows in turn and is drawn last, over the plate and the rim.
        if (state.overflow)
            canvas.Fill({PressZone.x - 18, tankTop - 6 + (image % 3) * 2, PressZone.w + 36, 10}, Foam);
        frames.push_back(canvas.Frame());
    }
    return Sprite(frames);
}

// The jack, low (0) or high (1), carrying its vessel.
std::vector<std::uint8_t> Jack()
{
    // The runs cover images 0 to 39. Values may jump between runs, as from 7 to 8, where the
    // vessel is full and starts to overflow, and from 9 to 10, where it is suddenly high and
    // empty.
    const std::vector<Segment> segments = {
        {0, 0, 0, 0, 0, 0, false, false},      {1, 2, 0, 1, 0, 0, false, false},
        {3, 7, 0, 0, 0, 1, false, false},      {8, 9, 0, 0, 1, 1, true, false},
        {10, 16, 1, 1, 0, 1, false, false},    {17, 20, 1, 1, 1, 0.2, false, false},
        {21, 24, 1, 1, 0.2, 1, false, false},  {25, 26, 1, 0.5, 1, 1, false, false},
        {27, 27, 0.5, 0.5, 1, 1, true, false}, {28, 29, 1, 0, 0.2, 0.2, false, false},
        {30, 31, 0, 0, 0.2, 1, false, false},  {32, 32, 0, 0, 1, 1, true, false},
        {33, 39, 1, 1, 1, 1, true, false},
    };
    std::vector<SprConv::SpriteFrame> frames;
    for (int image = 0; image < 40; ++image) {
        const PartState state = StateAt(segments, image);
        Canvas canvas({JackZone.x - 15, JackZone.y - 15, JackZone.w + 30, JackZone.h + 20});
        // Place 1 is higher on the screen, so it is subtracted: the vessel's top is at row 462
        // when low and 407 when high. The post below fills whatever is left between the vessel and
        // the foot, 28 or 83 rows.
        const int top = JackZone.y + 60 - int(state.place * 55);
        canvas.Fill({JackZone.x + 38, top + 40, 8, JackZone.y + JackZone.h - top - 40}, Steel);
        canvas.Fill({JackZone.x + 10, JackZone.y + JackZone.h - 8, 65, 8}, FountainInk);
        canvas.Outline({JackZone.x + 15, top, 55, 40}, 2, FountainInk);
        // Inside its outline the 40 pixel vessel has 36 rows for water. In the run from 3 to 7,
        // image 6 is three quarters full, which is 27 rows.
        const int level = int(state.water * 36);
        canvas.Fill({JackZone.x + 17, top + 38 - level, 51, level}, FountainWater);
        if (state.overflow)
            canvas.Fill({JackZone.x, top - 8 + (image % 2) * 3, JackZone.w, 8}, Foam);
        frames.push_back(canvas.Frame());
    }
    return Sprite(frames);
}

// The pump's bucket: down in the basin's water (0) or raised (1).
std::vector<std::uint8_t> Pump()
{
    // Image 0 is the full bucket down, 1 and 2 lift it, 3 and 4 show it raised, full and then
    // empty, and 5 is the empty bucket down again.
    const std::vector<Segment> segments = {
        {0, 0, 0, 0, 1, 1, false, false},
        {1, 2, 0.5, 1, 1, 1, false, false},
        {3, 4, 1, 1, 1, 0, false, false},
        {5, 5, 0, 0, 0, 0, false, false},
    };
    std::vector<SprConv::SpriteFrame> frames;
    for (int image = 0; image < 6; ++image) {
        const PartState state = StateAt(segments, image);
        Canvas canvas(PumpZone);
        canvas.Fill({PumpZone.x + 10, PumpZone.y + 10, 8, PumpZone.h - 20}, Wood);
        canvas.Fill({PumpZone.x + 10, PumpZone.y + 10, 100, 8}, Wood);
        // Row 341 when down, 321 halfway, 301 when raised. The rope below is measured to this row,
        // so it shortens as the bucket rises.
        const int bucket = PumpZone.y + 60 - int(state.place * 40);
        canvas.Fill({PumpZone.x + 80, PumpZone.y + 18, 3, bucket - PumpZone.y - 18}, FountainInk);
        canvas.Outline({PumpZone.x + 66, bucket, 30, 26}, 2, FountainInk);
        const int level = int(state.water * 22);
        canvas.Fill({PumpZone.x + 68, bucket + 24 - level, 26, level}, FountainWater);
        frames.push_back(canvas.Frame());
    }
    return Sprite(frames);
}

// The screw's wheel: a spoke a turn in three images, without water (1 to 3) or with it (4 to 6).
std::vector<std::uint8_t> Screw()
{
    std::vector<SprConv::SpriteFrame> frames;
    const int cx = ScrewZone.x + ScrewZone.w / 2;
    const int cy = ScrewZone.y + ScrewZone.h / 2;
    for (int image = 0; image < 7; ++image) {
        Canvas canvas(ScrewZone);
        canvas.Disc(cx, cy, 40, image >= 4 ? FountainWater : Steel);
        // A paper disc over the larger one leaves a rim 10 pixels wide. The spoke and the hub have
        // to follow it, or it would hide them.
        canvas.Disc(cx, cy, 30, FountainPaper);
        // A third of a turn, in radians, for each image. Images 1 to 3 and 4 to 6 run through the
        // same three angles, so changing between dry and wet keeps the rhythm. Image 0 looks the
        // same as image 3.
        const double angle = double(image % 3) * 2.0943951;
        for (int r = 0; r < 38; ++r)
            canvas.Fill({cx + int(std::cos(angle) * r) - 2, cy + int(std::sin(angle) * r) - 2, 5, 5}, FountainInk);
        canvas.Disc(cx, cy, 6, FountainBrass);
        frames.push_back(canvas.Frame());
    }
    return Sprite(frames);
}

// The water over the machine: it rises over six images and falls back.
std::vector<std::uint8_t> Flood()
{
    std::vector<SprConv::SpriteFrame> frames;
    const Box area = {RectoPage.x + 10, RectoPage.y + 10, RectoPage.w - 20, RectoPage.h - 20};
    for (int image = 0; image < 13; ++image) {
        Canvas canvas(area);
        // Multiplied before it is divided, so the peak is exact: of 568 rows, image 1 covers 94,
        // image 3 284 and image 6 all of them. Images 0 and 12 have no water and stay transparent.
        const int height = (6 - std::abs(image - 6)) * area.h / 6;
        canvas.Fill({area.x, area.y + area.h - height, area.w, height}, FountainWater);
        if (height > 0)
            canvas.Fill({area.x, area.y + area.h - height, area.w, 6}, Foam);
        frames.push_back(canvas.Frame());
    }
    return Sprite(frames);
}

std::vector<std::uint8_t> Frame()
{
    Canvas canvas({480, 40, 330, 510});
    // Only the border is painted; the inside stays transparent and lets the page show.
    canvas.Outline({480, 40, 330, 510}, 6, Wood);
    return Sprite({canvas.Frame()});
}

//-- The pieces

constexpr Box TubePlaces[] = {{649, 213, 19, 79}, {671, 253, 17, 74}, {690, 213, 19, 82}, {708, 325, 17, 62}};
constexpr Box BalloonPlaces[] = {{646, 236, 49, 48}, {668, 299, 47, 48}};

struct PieceLook {
    const char* name;
    bool balloon;
    // Where the piece stands on the shelf, drawn as image 0.
    Box home;
    // The box of image n, places 1 up, by their zones (tube places A to D, balloon places A, B).
    std::vector<Box> places;
    std::uint32_t colour;
};

std::vector<PieceLook> Pieces()
{
    // The order of the places differs between pieces and decides the image numbers: zone A is
    // image 1 for moyen_tube but image 3 for petit_tube.
    const Box* t = TubePlaces;
    const Box* b = BalloonPlaces;
    return {
        {"ballon_asym", true, {529, 116, 48, 49}, {b[0], b[1]}, FountainBrass},
        {"ballon_sym", true, {511, 57, 47, 50}, {b[1], b[0]}, Glass},
        {"grand_tube", false, {507, 139, 11, 126}, {t[2], t[0]}, Steel},
        {"moyen_tube", false, {534, 173, 11, 92}, {t[0], t[2], t[1]}, Wood},
        {"petit_tube", false, {558, 208, 11, 57}, {t[1], t[2], t[0], t[3]}, FountainBrass},
    };
}

void DrawPiece(Canvas& canvas, const PieceLook& piece, Box box)
{
    if (piece.balloon) {
        // Uses the shorter side, so the disc stays round and clear of the edge: a 49 by 48 box
        // gives radius 22.
        canvas.Disc(box.x + box.w / 2, box.y + box.h / 2, std::min(box.w, box.h) / 2 - 2, piece.colour);
        return;
    }
    // A tube is 9 wide in the middle of its box, whatever the box's width: columns 1 to 9 of an 11
    // wide one, 5 to 13 of a 19 wide one. Its length follows the box, so a piece can look longer
    // or shorter in another place.
    canvas.Fill({box.x + box.w / 2 - 4, box.y + 2, 9, box.h - 4}, piece.colour);
    canvas.Outline({box.x + box.w / 2 - 4, box.y + 2, 9, box.h - 4}, 1, FountainInk);
}

void AddPieces(std::vector<DemoSound>& files)
{
    for (const PieceLook& piece : Pieces()) {
        std::vector<SprConv::SpriteFrame> frames;
        // Home comes first, which makes image n the nth place. Each image has a canvas of its own
        // size and position, so a piece with four places gives five images.
        std::vector<Box> boxes = {piece.home};
        boxes.insert(boxes.end(), piece.places.begin(), piece.places.end());
        for (const Box& box : boxes) {
            Canvas canvas(box);
            DrawPiece(canvas, piece, box);
            frames.push_back(canvas.Frame());
        }
        files.push_back({std::string("Spr\\F8_") + piece.name + "_S.SPR", Sprite(frames)});
        // In the hand: the piece at home's size, centred on the mouse.
        const Box home = {0, 0, piece.home.w, piece.home.h};
        // Drawn with its corner at 0, 0; only the frame's offset is then moved to minus half the
        // size. An odd size rounds towards zero, so a width of 11 gives -5.
        Canvas cursor(home);
        DrawPiece(cursor, piece, home);
        SprConv::SpriteFrame frame = cursor.Frame();
        frame.offsetX = -home.w / 2;
        frame.offsetY = -home.h / 2;
        files.push_back({std::string("Spr\\F8_") + piece.name + "_N.SPR", Sprite({frame})});
    }
}

// The loose sheet as the inventory shows it, centred.
std::vector<std::uint8_t> LooseSheet()
{
    // The box runs from -20 to 19 and -24 to 23, so the origin is its middle and the offset needs
    // no change afterwards.
    Canvas canvas({-20, -24, 40, 48}, FountainPaper);
    canvas.Outline({-20, -24, 40, 48}, 2, FountainInk);
    canvas.Writing({-16, -20, 32, 40}, 5);
    return Sprite({canvas.Frame()});
}

} // namespace

std::vector<std::int16_t> SplashSamples()
{
    Noise noise;
    std::vector<std::int16_t> out;
    // The number of samples to make; t below runs from 0 up to just under 1 over them, so the
    // shape of the sound stretches with the length.
    const std::size_t frames = Frames(900);
    // Heavily smoothed noise: a rush of water rather than a hiss.
    double smoothed = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(frames);
        // Each sample moves 8 percent of the way towards new noise, which damps the quick changes.
        // The value has to live outside the loop, because it carries over from one sample to the
        // next.
        smoothed += 0.08 * (noise.Next() - smoothed);
        // The sound swells to full over the first twentieth (20 * 0.05 = 1) and fades throughout,
        // to about 2 percent at the end, as exp(-4) is 0.018. The gain of 60000 is more than 16
        // bits can hold, so the product goes through Clamp.
        out.push_back(Clamp(60000.0 * std::min(1.0, 20.0 * t) * std::exp(-4.0 * t) * smoothed));
    }
    return out;
}

std::vector<DemoSound> FountainFiles()
{
    // Each sheet or animation is built in full here as its entry is made; the functions share no
    // state, so the entries can be reordered freely.
    std::vector<DemoSound> files = {
        {"Spr\\Feuillet_7_verso_S.SPR", VersoSheet()},
        {"Spr\\Feuillet_8_S.SPR", RectoSheet()},
        {"Spr\\Bombarde.SPR", Bombard()},
        {"Spr\\F8_presse_S.SPR", Press()},
        {"Spr\\F8_cric_S.SPR", Jack()},
        {"Spr\\F8_machine_puiser_S.SPR", Pump()},
        {"Spr\\F8_vis_S.SPR", Screw()},
        {"Spr\\F8_inondation_S.SPR", Flood()},
        {"Spr\\F8_cadre_S.SPR", Frame()},
        {"Spr\\O_Feuillet.SPR", LooseSheet()},
        {"wav\\PF_Perdu_Inondation.wav", WritePcmWave(PcmWave{Rate, 1, SplashSamples()})},
    };
    // Adds two files for each of the five pieces, the placed images and the one for the hand,
    // which brings the list from 11 to 21.
    AddPieces(files);
    return files;
}

} // namespace DemoGen
