#include "demogen/DemoNotebook.h"

#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/GearPuzzle.h"
#include "game/screens/notebook/SignCodePuzzle.h"
#include "sprconv/SpriteWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace DemoGen {

namespace {

using SprConv::Picture;
using SprConv::SpriteFrame;

constexpr std::uint32_t Parchment = 0xFFE1CDA0u;
constexpr std::uint32_t ParchmentEdge = 0xFFB89A68u;
constexpr std::uint32_t Ink = 0xFF3C2814u;
constexpr std::uint32_t PaleInk = 0xFF9C8460u;
constexpr std::uint32_t Gold = 0xFFD8A020u;
constexpr std::uint32_t Chalk = 0xFFB42A1Eu;
constexpr std::uint32_t Clear = 0x00000000u;
constexpr std::uint32_t Charcoal = 0xFF4A4A4Eu;
constexpr std::uint32_t Brass = 0xFFC8962Cu;
constexpr std::uint32_t Bronze = 0xFF8C5A28u;

// The pages' places on the 1024 by 768 notebook: the verso left, the recto right.
constexpr int PageTop = 18;
constexpr int VersoLeft = 52;
constexpr int RectoLeft = 458;
constexpr int PageWidth = 404;
constexpr int PageHeight = 588;

// Glyphs of 3 by 5 (digits) and 5 by 5 (the code's signs), one row a string.
using Digit = std::array<const char*, 5>;
constexpr std::array<Digit, 10> Digits = {{
    {"111", "101", "101", "101", "111"},
    {"010", "110", "010", "010", "111"},
    {"111", "001", "111", "100", "111"},
    {"111", "001", "111", "001", "111"},
    {"101", "101", "111", "001", "001"},
    {"111", "100", "111", "001", "111"},
    {"111", "100", "111", "101", "111"},
    {"111", "001", "010", "010", "010"},
    {"111", "101", "111", "101", "111"},
    {"111", "101", "111", "001", "111"},
}};
// The sign that stands for each digit.
constexpr std::array<Digit, 10> Signs = {{
    {"01110", "10001", "10001", "10001", "01110"},
    {"00100", "01010", "10001", "11111", "00000"},
    {"00100", "00100", "11111", "00100", "00100"},
    {"10001", "01010", "00100", "01010", "10001"},
    {"11111", "10001", "10001", "10001", "11111"},
    {"00100", "01110", "10101", "00100", "00100"},
    {"10001", "11011", "10101", "10001", "10001"},
    {"11111", "01010", "00100", "01010", "11111"},
    {"00100", "01010", "10001", "01010", "00100"},
    {"01010", "10101", "00000", "01010", "10101"},
}};

class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill) : picture{width, height, {}}
    {
        picture.pixels.assign(std::size_t(width) * std::size_t(height), fill);
    }
    void Set(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
            picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] = colour;
    }
    void FillRect(int left, int top, int right, int bottom, std::uint32_t colour)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Set(x, y, colour);
    }
    void Frame(int left, int top, int right, int bottom, int thickness, std::uint32_t colour)
    {
        FillRect(left, top, right, top + thickness, colour);
        FillRect(left, bottom - thickness, right, bottom, colour);
        FillRect(left, top, left + thickness, bottom, colour);
        FillRect(right - thickness, top, right, bottom, colour);
    }
    // A glyph with its top-left at (x, y), each cell a square of scale pixels.
    void Glyph(const Digit& rows, int x, int y, int scale, std::uint32_t colour)
    {
        for (int row = 0; row < 5; ++row)
            for (int column = 0; rows[std::size_t(row)][column] != '\0'; ++column)
                if (rows[std::size_t(row)][column] == '1')
                    FillRect(x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale,
                             colour);
    }
    // The digits of a number, left to right from (x, y).
    void Number(const std::string& digits, int x, int y, int scale, std::uint32_t colour)
    {
        for (char digit : digits) {
            Glyph(Digits[std::size_t(digit - '0')], x, y, scale, colour);
            x += 4 * scale;
        }
    }
    std::uint32_t Get(int x, int y) const
    {
        return picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
    }
    int Width() const { return picture.width; }
    int Height() const { return picture.height; }
    SpriteFrame At(int x, int y) const { return {picture, x, y}; }

private:
    Picture picture;
};

int Width(const CPageRect& rect) { return int(rect.right - rect.left); }
int Height(const CPageRect& rect) { return int(rect.bottom - rect.top); }

SpriteFrame PieceFrame(const Canvas& canvas, const CPageRect& rect) { return canvas.At(int(rect.left), int(rect.top)); }

DemoSound Sprite(const std::string& file, const std::vector<SpriteFrame>& frames)
{
    return {"Spr\\" + file, SprConv::BuildSprite(frames)};
}

// A key of the code: its sign above the digit it stands for; lit, on gold.
SpriteFrame KeyImage(const CPageRect& rect, int digit, bool lit)
{
    Canvas canvas(Width(rect), Height(rect), lit ? Gold : Clear);
    canvas.Frame(0, 0, canvas.Width(), canvas.Height(), 2, Ink);
    const int scale = std::max(2, canvas.Height() / 14);
    canvas.Glyph(Signs[std::size_t(digit)], (canvas.Width() - 5 * scale) / 2, 4, scale, Ink);
    canvas.Glyph(Digits[std::size_t(digit)], (canvas.Width() - 3 * scale) / 2, canvas.Height() - 5 * scale - 4, scale,
                 lit ? Chalk : Ink);
    return PieceFrame(canvas, rect);
}

// The chalked digits of an answer box: each a glyph of this scale, the row's number centred.
constexpr int BoxDigitScale = 6;

// The left of the digit at place (0 first) of a number of count digits, in the box.
int BoxDigitLeft(const CPageRect& box, int place, int count)
{
    const int width = count * 4 * BoxDigitScale - BoxDigitScale;
    return int(box.left) + (Width(box) - width) / 2 + place * 4 * BoxDigitScale;
}

// A coded sign: plain, lit, and written: its digit chalked in its place in the row's answer
// box, so a box shows the digits of the signs written into it and no others.
SpriteFrame SignImage(const CPageRect& rect, const CPageRect& box, int place, int count, int digit, int image)
{
    const int left = int(std::min(rect.left, box.left));
    const int top = int(std::min(rect.top, box.top));
    const int right = int(std::max(rect.right, box.right));
    const int bottom = int(std::max(rect.bottom, box.bottom));
    Canvas canvas(right - left, bottom - top, Clear);
    const int signLeft = int(rect.left) - left;
    const int signTop = int(rect.top) - top;
    if (image == 1)
        canvas.FillRect(signLeft, signTop, signLeft + Width(rect), signTop + Height(rect), Gold);
    const int scale = std::max(2, std::min(Width(rect), Height(rect)) / 8);
    canvas.Glyph(Signs[std::size_t(digit)], signLeft + (Width(rect) - 5 * scale) / 2, signTop + 2, scale, Ink);
    if (image == 2)
        canvas.Glyph(Digits[std::size_t(digit)], BoxDigitLeft(box, place, count) - left,
                     int(box.top) - top + (Height(box) - 5 * BoxDigitScale) / 2, BoxDigitScale, Chalk);
    return canvas.At(left, top);
}

// An answer box: an empty frame in red chalk, which the written signs fill.
SpriteFrame BoxImage(const CPageRect& rect)
{
    Canvas canvas(Width(rect), Height(rect), Clear);
    canvas.Frame(0, 0, canvas.Width(), canvas.Height(), 3, Chalk);
    return PieceFrame(canvas, rect);
}

// The digit a key stands for: keys 1 to 9, then 0.
int KeyDigit(int key) { return (key + 1) % 10; }

std::vector<DemoSound> SignCodeFiles()
{
    std::vector<DemoSound> files;
    const SignCode::CodePieces pieces = SignCode::MakePieces();
    // Zone names end in the row's number and the sign's letter: "ZSigneL1A".
    const auto rowOf = [&](int i) { return pieces[std::size_t(i)].zoneName[7] - '1'; };
    std::array<int, SignCode::BoxCount> rowCounts{};
    for (int i = SignCode::FirstSign; i < SignCode::FirstBox; ++i)
        ++rowCounts[std::size_t(rowOf(i))];
    std::array<int, SignCode::BoxCount> placed{};
    for (int i = 0; i < SignCode::PieceCount; ++i) {
        const CCodePiece& piece = pieces[std::size_t(i)];
        if (i < SignCode::FirstSign) {
            const int digit = KeyDigit(i);
            files.push_back(
                Sprite(piece.spriteFile, {KeyImage(piece.rect, digit, false), KeyImage(piece.rect, digit, true)}));
        } else if (i < SignCode::FirstBox) {
            const int digit = KeyDigit(piece.value);
            const std::size_t row = std::size_t(rowOf(i));
            const CPageRect& box = pieces[std::size_t(SignCode::FirstBox) + row].rect;
            std::vector<SpriteFrame> images;
            for (int image = 0; image < 3; ++image)
                images.push_back(SignImage(piece.rect, box, placed[row], rowCounts[row], digit, image));
            ++placed[row];
            files.push_back(Sprite(piece.spriteFile, images));
        } else {
            files.push_back(Sprite(piece.spriteFile, {BoxImage(piece.rect)}));
        }
    }
    return files;
}

// A wheel turned to a position of 10 degrees: its ring with a tick every 30 degrees, the
// body it carries (by wheel: sun, star, moon, planet) and a pointer; with the codes known the
// pointer and ticks are red chalk.
SpriteFrame WheelImage(const CPageRect& rect, int wheel, int position, bool known)
{
    Canvas canvas(Width(rect), Height(rect), Clear);
    const double cx = canvas.Width() / 2.0;
    const double cy = canvas.Height() / 2.0;
    const double radius = std::min(cx, cy) - 1.0;
    const double turn = position * 10.0 * std::numbers::pi / 180.0;
    const std::uint32_t marks = known ? Chalk : Ink;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double r = std::hypot(dx, dy);
            if (r > radius)
                continue;
            // The angle clockwise from straight up, in the wheel's own turned frame.
            double angle = std::atan2(dx, -dy) - turn;
            angle = std::remainder(angle, 2.0 * std::numbers::pi);
            const double degrees = angle * 180.0 / std::numbers::pi;
            std::uint32_t colour = Parchment;
            if (r > radius - 3.0)
                colour = Ink;
            else if (r > radius - 9.0 && std::fabs(std::remainder(degrees, 30.0)) < 3.0)
                colour = marks;
            else if (std::fabs(degrees) < 6.0 && r > radius * 0.45)
                colour = marks;
            else if (r < radius * 0.35) {
                const double body = radius * 0.35;
                switch (wheel) {
                case 0:
                    colour = r < body * 0.7 || std::fabs(std::remainder(degrees, 45.0)) < 8.0 ? Gold : Parchment;
                    break;
                case 1:
                    colour = r < body * (0.45 + 0.55 * std::fabs(std::cos(2.5 * angle))) ? Ink : Parchment;
                    break;
                case 2:
                    colour = std::hypot(dx - body * 0.35, dy) > body * 0.8 ? PaleInk : Parchment;
                    break;
                default:
                    colour = r < body * 0.55 || std::fabs(dy) < 2.0 ? PaleInk : Parchment;
                    break;
                }
            }
            canvas.Set(x, y, colour);
        }
    return PieceFrame(canvas, rect);
}

// A turning zone's arrow: a bar with a head towards the zone's own side of the wheel.
SpriteFrame ArrowImage(const CPageRect& rect, bool right)
{
    Canvas canvas(Width(rect), Height(rect), Clear);
    const int cy = canvas.Height() / 2;
    canvas.FillRect(6, cy - 3, canvas.Width() - 6, cy + 3, Ink);
    for (int i = 0; i < canvas.Height() / 3; ++i) {
        const int x = right ? canvas.Width() - 6 - i : 6 + i;
        canvas.FillRect(x, cy - canvas.Height() / 3 + i, x + 1, cy + canvas.Height() / 3 - i, Ink);
    }
    return PieceFrame(canvas, rect);
}

// The hiding place: a red cross where it is, then the manuscript found there.
SpriteFrame HidingImage(const CPageRect& rect, int image)
{
    Canvas canvas(Width(rect), Height(rect), Clear);
    if (image == 0) {
        for (int i = 0; i < std::min(canvas.Width(), canvas.Height()); ++i) {
            canvas.FillRect(i, i, i + 3, i + 3, Chalk);
            canvas.FillRect(canvas.Width() - 3 - i, i, canvas.Width() - i, i + 3, Chalk);
        }
    } else {
        canvas.FillRect(4, 4, canvas.Width() - 4, canvas.Height() - 4, Parchment);
        canvas.Frame(4, 4, canvas.Width() - 4, canvas.Height() - 4, 2, Ink);
        for (int line = 10; line < canvas.Height() - 6; line += 5)
            canvas.FillRect(8, line, canvas.Width() - 8, line + 1, PaleInk);
    }
    return PieceFrame(canvas, rect);
}

std::vector<DemoSound> CelestialMapFiles()
{
    std::vector<DemoSound> files;
    const CelestialMap::MapPieces pieces = CelestialMap::MakePieces();
    for (int i = 0; i < CelestialMap::FirstPlace; ++i) {
        const CMapPiece& piece = pieces[std::size_t(i)];
        std::vector<SpriteFrame> images;
        if (i < CelestialMap::FirstWheel) {
            images.push_back(ArrowImage(piece.rect, piece.zoneName.ends_with("Droite")));
        } else if (i < CelestialMap::HidingPlace) {
            for (bool known : {false, true})
                for (int position = 0; position < CelestialMap::PositionCount; ++position)
                    images.push_back(WheelImage(piece.rect, i - CelestialMap::FirstWheel, position, known));
        } else {
            images = {HidingImage(piece.rect, 0), HidingImage(piece.rect, 1)};
        }
        files.push_back(Sprite(piece.spriteFile, images));
    }
    return files;
}

Canvas BlankPage()
{
    Canvas page(PageWidth, PageHeight, Parchment);
    page.Frame(0, 0, PageWidth, PageHeight, 4, ParchmentEdge);
    return page;
}

// Sheet 8's verso: the key table's frame; sheet 9's recto: a ruled line under each row.
std::vector<DemoSound> SignCodePages()
{
    Canvas verso = BlankPage();
    verso.Frame(70 - VersoLeft, 90 - PageTop, 420 - VersoLeft, 525 - PageTop, 2, PaleInk);
    Canvas recto = BlankPage();
    for (int row : {140, 275, 400, 535})
        recto.FillRect(580 - RectoLeft, row - PageTop, 850 - RectoLeft, row - PageTop + 2, PaleInk);
    return {Sprite("Feuillet_8_verso_S.SPR", {verso.At(VersoLeft, PageTop)}),
            Sprite("Feuillet_9_S.SPR", {recto.At(RectoLeft, PageTop)})};
}

// The castle plan across the spread: a wall round the rooms, each room the outline of its
// place zone, cut at the fold into sheet 9's verso and sheet 10's recto.
std::vector<DemoSound> CastlePages()
{
    Canvas plan(RectoLeft + PageWidth - VersoLeft, PageHeight, Parchment);
    plan.Frame(80 - VersoLeft, 160 - PageTop, 810 - VersoLeft, 440 - PageTop, 4, Ink);
    const CelestialMap::MapPieces pieces = CelestialMap::MakePieces();
    for (int i = CelestialMap::FirstPlace; i < CelestialMap::PieceCount; ++i) {
        const CPageRect& rect = pieces[std::size_t(i)].rect;
        plan.Frame(int(rect.left) - VersoLeft, int(rect.top) - PageTop, int(rect.right) - VersoLeft,
                   int(rect.bottom) - PageTop, 2, PaleInk);
    }
    Canvas verso = BlankPage();
    Canvas recto = BlankPage();
    for (int y = 4; y < PageHeight - 4; ++y)
        for (int x = 4; x < PageWidth - 4; ++x) {
            verso.Set(x, y, plan.Get(x, y));
            recto.Set(x, y, plan.Get(x + RectoLeft - VersoLeft, y));
        }
    return {Sprite("Feuillet_9_verso_S.SPR", {verso.At(VersoLeft, PageTop)}),
            Sprite("Feuillet_10_S.SPR", {recto.At(RectoLeft, PageTop)})};
}

// Sheet 3's recto in its five states: blank but for its ruling; the upper half rubbed, showing
// the clock's top; the lower half rubbed; both; and both with the stopped hands picked out in
// red chalk once the mirror has read it. Its verso: the four elements in mirror writing.
std::vector<DemoSound> RubbingPages()
{
    constexpr int ZoneLeft = 473 - RectoLeft;
    constexpr int ZoneRight = ZoneLeft + 360;
    constexpr int UpperTop = 53 - PageTop;
    constexpr int LowerTop = 308 - PageTop;
    constexpr int HalfHeight = 260;
    const int cx = (ZoneLeft + ZoneRight) / 2;
    const int cy = LowerTop;
    const auto rub = [&](Canvas& page, int top) {
        for (int y = top; y < top + HalfHeight; ++y)
            for (int x = ZoneLeft; x < ZoneRight; ++x) {
                const double r = std::hypot(x - cx, y - cy);
                // The hidden drawing stays paper under the charcoal: a ring and its hour ticks.
                const double angle = std::atan2(y - cy, x - cx) * 6.0 / std::numbers::pi;
                const bool ring = std::fabs(r - 150.0) < 4.0;
                const bool tick = r > 128.0 && r < 146.0 && std::fabs(angle - std::round(angle)) < 0.06;
                page.Set(x, y, ring || tick ? Parchment : Charcoal);
            }
    };
    // A quarter past three, as the rubbing's text reads: the long hand on the three, the short
    // one a quarter of the way on from the three to the four.
    const auto hand = [&](Canvas& page, double hours, int length, std::uint32_t colour) {
        const double angle = hours * std::numbers::pi / 6.0;
        for (int step = 0; step <= length; ++step) {
            const int x = cx + int(std::lround(std::sin(angle) * step));
            const int y = cy - int(std::lround(std::cos(angle) * step));
            page.FillRect(x - 3, y - 3, x + 3, y + 3, colour);
        }
    };
    const auto hands = [&](Canvas& page, std::uint32_t colour) {
        hand(page, 3.0, 100, colour);
        hand(page, 3.25, 65, colour);
    };
    std::vector<SpriteFrame> frames;
    for (int state = 0; state < 5; ++state) {
        Canvas page = BlankPage();
        for (int row = 60; row < PageHeight - 30; row += 24)
            page.FillRect(30, row, PageWidth - 30, row + 1, PaleInk);
        if (state == 1 || state >= 3)
            rub(page, UpperTop);
        if (state >= 2)
            rub(page, LowerTop);
        if (state >= 3)
            hands(page, state == 4 ? Chalk : Parchment);
        frames.push_back(page.At(RectoLeft, PageTop));
    }
    Canvas verso = BlankPage();
    const CPageRect elements[] = {
        {110, 233, 216, 289}, {263, 233, 377, 289}, {110, 428, 216, 485}, {263, 423, 377, 480}};
    for (const CPageRect& element : elements)
        for (int line = int(element.top) + 8; line < int(element.bottom) - 6; line += 10)
            // Mirror writing: each line flush right and ragged on the left.
            verso.FillRect(int(element.left) + 8 + (line * 7) % 23 - VersoLeft, line - PageTop,
                           int(element.right) - 8 - VersoLeft, line + 2 - PageTop, Ink);
    return {Sprite("Feuillet_3_S.SPR", frames), Sprite("Feuillet_3_verso_S.SPR", {verso.At(VersoLeft, PageTop)})};
}

// A gear of the board in one of its four turning images: a toothed rim, a hub and four spokes,
// drawn around its centre as the board places it.
SpriteFrame GearImage(int width, int height, int teeth, int image, std::uint32_t colour)
{
    Canvas canvas(width, height, Clear);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    const double outer = std::min(cx, cy) - 0.5;
    const double turn = image * std::numbers::pi / (2.0 * teeth);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double r = std::hypot(dx, dy);
            const double angle = std::atan2(dy, dx) + turn;
            const double toothPhase = angle * teeth / (2.0 * std::numbers::pi);
            const bool tooth = toothPhase - std::floor(toothPhase) < 0.5;
            const bool spoke = std::fabs(std::remainder(angle, std::numbers::pi / 2.0)) * r < 2.0;
            const bool solid = (r < outer - 5.0 && r > outer - 9.0) || (r <= outer && r >= outer - 5.0 && tooth) ||
                               (r < outer - 9.0 && spoke) || (r < 6.0 && r > 2.5);
            if (solid)
                canvas.Set(x, y, colour);
        }
    SpriteFrame frame = canvas.At(-width / 2, -height / 2);
    return frame;
}

// Sheet 5's recto: the gear board with a dot every grid step, the fixed gears' places ringed and
// a dial of twelve ticks round the needle's gear; the eleven gears in two sizes; the needle in
// twelve positions round that gear's centre.
std::vector<DemoSound> GearBoardFiles()
{
    Canvas board = BlankPage();
    const int boardLeft = GearPuzzle::BoardX - RectoLeft;
    const int boardTop = GearPuzzle::BoardY - PageTop;
    for (int y = 20; y < PageHeight - 40; y += GearPuzzle::GridStep)
        for (int x = 20; x < PageWidth - 20; x += GearPuzzle::GridStep)
            board.Set(boardLeft + x, boardTop + y, PaleInk);
    const GearPuzzle::GearLayout& needleGear = GearPuzzle::GearLayouts[GearPuzzle::NeedleGear];
    const int dialX = GearPuzzle::BoardX + needleGear.startX;
    const int dialY = GearPuzzle::BoardY + needleGear.startY;
    for (int hour = 0; hour < 12; ++hour) {
        const double angle = hour * std::numbers::pi / 6.0;
        for (int r = 34; r < 40; ++r)
            board.FillRect(dialX - RectoLeft + int(std::lround(r * std::cos(angle))),
                           dialY - PageTop + int(std::lround(r * std::sin(angle))),
                           dialX - RectoLeft + int(std::lround(r * std::cos(angle))) + 2,
                           dialY - PageTop + int(std::lround(r * std::sin(angle))) + 2, Ink);
    }
    std::vector<SpriteFrame> small;
    std::vector<SpriteFrame> large;
    for (int image = 0; image < 4; ++image) {
        small.push_back(GearImage(44, 41, 10, image, Brass));
        large.push_back(GearImage(63, 60, 14, image, Bronze));
    }
    std::vector<SpriteFrame> needle;
    constexpr int NeedleSize = 66;
    for (int position = 0; position < 12; ++position) {
        Canvas canvas(NeedleSize, NeedleSize, Clear);
        const double angle = position * std::numbers::pi / 6.0 - std::numbers::pi / 2.0;
        for (int r = 0; r < NeedleSize / 2 - 2; ++r)
            canvas.FillRect(NeedleSize / 2 + int(std::lround(r * std::cos(angle))) - 1,
                            NeedleSize / 2 + int(std::lround(r * std::sin(angle))) - 1,
                            NeedleSize / 2 + int(std::lround(r * std::cos(angle))) + 2,
                            NeedleSize / 2 + int(std::lround(r * std::sin(angle))) + 2, Chalk);
        needle.push_back(canvas.At(dialX - NeedleSize / 2, dialY - NeedleSize / 2));
    }
    return {Sprite("Feuillet_5_S.SPR", {board.At(RectoLeft, PageTop)}), Sprite("H_petit_S.SPR", small),
            Sprite("H_Grand_S.SPR", large), Sprite("H_Aiguille_S.SPR", needle)};
}

} // namespace

std::vector<DemoSound> NotebookFiles()
{
    std::vector<DemoSound> files = SignCodeFiles();
    for (std::vector<DemoSound> more :
         {CelestialMapFiles(), SignCodePages(), CastlePages(), RubbingPages(), GearBoardFiles()})
        files.insert(files.end(), more.begin(), more.end());
    return files;
}

} // namespace DemoGen
