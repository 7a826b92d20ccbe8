/*
 * Paints an inventory screen's pictures from rectangles, discs and segment numerals, and returns
 * them as named files in memory: one JPEG background and a set of sprites. A sprite starts as one
 * Canvas per image; At joins the painted picture to its place, and Sprite hands the list of frames
 * to BuildSprite. Places are mostly fractions of a 1024 by 768 screen, which Px turns into whole
 * pixels. The order of the frames carries meaning, as a button state, a digit, a level or an
 * outfit, so it has to stay in step with whatever picks an image by number.
 */
#include "demogen/DemoAtelier.h"

#include "pictures/JpegWriter.h"
#include "sprconv/SpriteWriter.h"

#include <cmath>
#include <string>

namespace DemoGen {

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
// Alpha is the top byte, so 0 is a fully transparent pixel. Painting replaces pixels without
// blending, which means that painting Clear cuts a hole.
constexpr std::uint32_t Clear = 0;

// A picture being painted; pixels off it are dropped.
struct Canvas {
    // Rows run from the top, each width pixels long, so pixel (x, y) is at y * width + x.
    SprConv::Picture picture;

    Canvas(int width, int height, std::uint32_t colour = Clear)
    {
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(std::size_t(width) * std::size_t(height), colour);
    }
    // Rect and Disc rely on this bounds test when a shape runs over the edge. Without it an x of
    // -1 would land at the end of the row above.
    void Set(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
            picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] = colour;
    }
    void Rect(int left, int top, int width, int height, std::uint32_t colour)
    {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                Set(x, y, colour);
    }
    // The centre pixel counts, so a disc is 2 * radius + 1 across: radius 27 around 28 covers
    // columns 1 to 55.
    void Disc(int cx, int cy, int radius, std::uint32_t colour)
    {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    Set(x, y, colour);
    }
    SprConv::SpriteFrame At(int x, int y) const { return {picture, x, y}; }
};

// The design pixel of a screen fraction.
int Px(float fraction, int size) { return int(std::lround(fraction * float(size))); }

// Adds step to red, green and blue, holds each within 0 to 255 and keeps alpha. For example
// 0xFFD0D0F0 with step 40 gives 248, 248 and 255, as 240 + 40 is cut off. Without the limits a
// channel would spill into its neighbour.
std::uint32_t Shade(std::uint32_t colour, int step)
{
    const auto channel = [&](int shift) {
        const int value = int(colour >> shift & 0xFF) + step;
        return std::uint32_t(value < 0 ? 0 : value > 255 ? 255 : value) << shift;
    };
    return (colour & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// A button's four images (normal, under the mouse, disabled, pressed): a rounded plate of the
// colour with a mark painted by mark on it.
template <typename Mark>
std::vector<SprConv::SpriteFrame> Button(int x, int y, int width, int height, std::uint32_t colour, Mark mark)
{
    std::vector<SprConv::SpriteFrame> frames;
    // One brightness step for each state, in the order normal, under the mouse, disabled, pressed.
    // Reordering these numbers swaps the images of every button.
    for (int step : {0, 40, -60, -30}) {
        Canvas canvas(width, height);
        // The plate is two crossing bars with a disc in each corner. At 24 by 24 the radius r is
        // 6, the bars are 12 thick, and the discs sit at 6 and 17, so they reach exactly columns 0
        // and 23.
        const int r = std::min(width, height) / 4;
        canvas.Rect(r, 0, width - 2 * r, height, Shade(colour, step));
        canvas.Rect(0, r, width, height - 2 * r, Shade(colour, step));
        for (int cx : {r, width - r - 1})
            for (int cy : {r, height - r - 1})
                canvas.Disc(cx, cy, r, Shade(colour, step));
        // The mark comes after the plate, which would otherwise cover it. Its colours are not
        // shaded with the state.
        mark(canvas);
        frames.push_back(canvas.At(x, y));
    }
    return frames;
}

DemoSound Sprite(const char* name, const std::vector<SprConv::SpriteFrame>& frames)
{
    return {name, SprConv::BuildSprite(frames)};
}

// Ten numerals of one size at one place.
DemoSound Digits(const char* name, float x, float y, int width, int height, std::uint32_t colour)
{
    // Image n shows numeral n, so a digit can be used directly as the image number.
    std::vector<SprConv::SpriteFrame> frames;
    for (int digit = 0; digit < 10; ++digit)
        frames.push_back(
            {{width, height, Numeral(digit, width, height, colour)}, Px(x, ScreenWidth), Px(y, ScreenHeight)});
    return Sprite(name, frames);
}

// The character in one outfit: head, body in the outfit's colour, legs.
SprConv::SpriteFrame Portrait(std::uint32_t outfit)
{
    Canvas canvas(150, 230);
    canvas.Disc(75, 30, 24, 0xFFE0B090u);
    canvas.Rect(35, 58, 80, 100, outfit);
    canvas.Rect(15, 62, 20, 80, outfit);
    canvas.Rect(115, 62, 20, 80, outfit);
    canvas.Rect(45, 158, 25, 70, 0xFF303040u);
    canvas.Rect(80, 158, 25, 70, 0xFF303040u);
    // The fractions are rounded to six places, so Px must round to the nearest pixel: 0.800781 *
    // 1024 is 819.9997, which plain truncation would turn into 819 instead of 820.
    return canvas.At(Px(0.800781f, ScreenWidth), Px(0.145833f, ScreenHeight));
}

std::vector<std::uint8_t> Background()
{
    std::vector<std::uint8_t> rgb(std::size_t(ScreenWidth) * ScreenHeight * 3);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            // Each pixel starts as plain wood, and the two darkenings below add up. Wood is 90,
            // 60, 40; a grain row takes it to 70, 40, 20, and on a board that row becomes 40, 10,
            // 0, the last channel stopping at 0.
            std::uint32_t colour = AtelierWood;
            // The grain, and the darker board under the slots and the portrait.
            if (y % 37 == 0)
                colour = Shade(colour, -20);
            // Left and top edges are included, right and bottom ones are not. The second board
            // leaves a border around the portrait, which covers columns 820 to 969 and rows 112 to
            // 341.
            if ((x >= 140 && x < 800 && y >= 340 && y < 620) || (x >= 790 && x < 1000 && y >= 95 && y < 350))
                colour = Shade(colour, -30);
            // Three bytes a pixel in the order red, green, blue; alpha is dropped.
            const std::size_t at = (std::size_t(y) * ScreenWidth + std::size_t(x)) * 3;
            rgb[at] = std::uint8_t(colour >> 16);
            rgb[at + 1] = std::uint8_t(colour >> 8);
            rgb[at + 2] = std::uint8_t(colour);
        }
    return EncodeJpeg(rgb, ScreenWidth, ScreenHeight, 3);
}

} // namespace

std::vector<std::uint32_t> Numeral(int digit, int width, int height, std::uint32_t colour)
{
    // Segments a to g, as a seven-segment display lights them.
    static constexpr std::uint8_t Segments[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    Canvas canvas(width, height);
    // Bar thickness, at least 1 so that a figure narrower than 5 pixels still has bars.
    const int t = std::max(width / 5, 1);
    // The top row of the middle bar. For 19 by 27, t is 3 and middle is 12: the upper side bars
    // take rows 3 to 11, the middle bar 12 to 14, the lower side bars 15 to 23 and the bottom bar
    // 24 to 26.
    const int middle = (height - t) / 2;
    // A digit outside 0 to 9 takes the entry for 8, which keeps the index inside the table.
    const std::uint8_t lit = Segments[digit < 0 || digit > 9 ? 8 : digit];
    // Bit n of lit switches bars[n], so this order and the bits of Segments must change together.
    const struct {
        int x, y, w, h;
    } bars[] = {
        {t, 0, width - 2 * t, t},                            // a
        {width - t, t, t, middle - t},                       // b
        {width - t, middle + t, t, height - middle - 2 * t}, // c
        {t, height - t, width - 2 * t, t},                   // d
        {0, middle + t, t, height - middle - 2 * t},         // e
        {0, t, t, middle - t},                               // f
        {t, middle, width - 2 * t, t},                       // g
    };
    for (int segment = 0; segment < 7; ++segment)
        if (lit & (1 << segment))
            canvas.Rect(bars[segment].x, bars[segment].y, bars[segment].w, bars[segment].h, colour);
    return canvas.picture.pixels;
}

std::vector<DemoSound> AtelierFiles()
{
    std::vector<DemoSound> files;
    std::vector<std::uint8_t> background = Background();
    // The background is made first, so a failed encoding returns an empty list before any sprite
    // is built, not a partial set.
    if (background.empty())
        return {};
    files.push_back({"Jpg\\I_fond_inventaire.jpg", std::move(background)});
    // The outfits: the leather jacket, the doublet, the guard's coat.
    files.push_back(Sprite("Spr\\Valdo.spr", {Portrait(0xFF7A4A20u), Portrait(0xFFA02030u), Portrait(0xFF284890u)}));
    // The companion, a small dog, a shade brighter at each of its six levels, in one picture a
    // garment.
    for (const char* name : {"Spr\\Babou_Neutre.spr", "Spr\\Babou_Garde.spr", "Spr\\Babou_Pourpoint.spr"}) {
        std::vector<SprConv::SpriteFrame> frames;
        // The same six images go under each of the three names. Level 5 adds 75 to a coat of 128,
        // 96, 64, giving 203, 171, 139, so no channel reaches its limit.
        for (int level = 0; level < 6; ++level) {
            Canvas canvas(60, 40);
            const std::uint32_t coat = Shade(0xFF806040u, level * 15);
            canvas.Rect(10, 12, 40, 18, coat);
            canvas.Disc(50, 10, 9, coat);
            canvas.Rect(12, 30, 6, 10, coat);
            canvas.Rect(40, 30, 6, 10, coat);
            frames.push_back(canvas.At(740, 300));
        }
        files.push_back(Sprite(name, frames));
    }
    // The accessories over the portrait: the reeds at the mouth, the beekeeper's mask over the
    // head, the gloves at the hands.
    Canvas reeds(30, 40);
    // The reeds stand at columns 4, 13 and 22 and are 40, 34 and 28 pixels long, all hanging from
    // the top edge.
    for (int reed = 0; reed < 3; ++reed)
        reeds.Rect(4 + reed * 9, 0, 5, 40 - reed * 6, 0xFF90A040u);
    files.push_back(Sprite("Spr\\Tuba.spr", {reeds.At(Px(0.836914f, ScreenWidth), Px(0.136719f, ScreenHeight))}));
    Canvas mask(56, 56);
    mask.Disc(28, 28, 27, 0xFFE8E8D0u);
    for (int row = 8; row < 48; row += 6)
        mask.Rect(10, row, 36, 2, 0xFF404040u);
    files.push_back(Sprite("Spr\\apiculteur.SPR", {mask.At(Px(0.831055f, ScreenWidth), Px(0.13151f, ScreenHeight))}));
    Canvas gloves(120, 30);
    gloves.Rect(0, 0, 24, 28, 0xFFC09050u);
    // Column 96 is 120 - 24, which sets the second glove flush with the right edge.
    gloves.Rect(96, 0, 24, 28, 0xFFC09050u);
    files.push_back(Sprite("Spr\\Gant.spr", {gloves.At(Px(0.805664f, ScreenWidth), Px(0.239583f, ScreenHeight))}));
    // The gauge: 21 images, from the demon's red at the bottom (-10) to the angel's white at the
    // top (+10), the marker at the level.
    std::vector<SprConv::SpriteFrame> gauge;
    for (int frame = 0; frame <= 20; ++frame) {
        Canvas canvas(40, 140);
        for (int y = 0; y < 140; ++y)
            canvas.Rect(12, y, 16, 1,
                        0xFF000000u | std::uint32_t(255 - y / 2) << 16 | std::uint32_t(255 - y * 2) << 8 |
                            std::uint32_t(255 - y * 2));
        // The marker moves up 6 rows an image: row 134 for image 0, 74 for image 10, which is
        // level 0, and 14 for image 20.
        canvas.Rect(0, 134 - frame * 6, 40, 6, 0xFFFFD700u);
        gauge.push_back(canvas.At(Px(0.0878906f, ScreenWidth), Px(0.140625f, ScreenHeight)));
    }
    files.push_back(Sprite("Spr\\I_jauge.SPR", gauge));
    // Works from the size of the canvas, so one mark serves the 24 pixel and the 18 pixel buttons.
    // On 24 the bars cover pixels 10 to 13 and stop 4 short of each edge.
    const auto plus = [](Canvas& c) {
        c.Rect(c.picture.width / 2 - 2, 4, 4, c.picture.height - 8, 0xFFFFFFFFu);
        c.Rect(4, c.picture.height / 2 - 2, c.picture.width - 8, 4, 0xFFFFFFFFu);
    };
    const auto minus = [](Canvas& c) { c.Rect(4, c.picture.height / 2 - 2, c.picture.width - 8, 4, 0xFFFFFFFFu); };
    // Button calls its mark for each state, so a button without one still needs something to call.
    const auto plain = [](Canvas&) {};
    files.push_back(Sprite("Spr\\I_jauge_ange.SPR",
                           Button(Px(0.147461f, ScreenWidth), Px(0.326823f, ScreenHeight), 24, 24, 0xFFD0D0F0u, plus)));
    files.push_back(Sprite("Spr\\I_jauge_demon.SPR",
                           Button(Px(0.09375f, ScreenWidth), Px(0.326823f, ScreenHeight), 24, 24, 0xFFB02020u, plus)));
    // The three digit places are columns 109, 127 and 145, 18 apart for numerals 19 wide, so
    // neighbours share one column.
    files.push_back(Digits("Spr\\I_jauge_chiffre1.SPR", 0.106445f, 0.371094f, 19, 27, 0xFFF0E0A0u));
    files.push_back(Digits("Spr\\I_jauge_chiffre2.SPR", 0.124023f, 0.371094f, 19, 27, 0xFFF0E0A0u));
    files.push_back(Digits("Spr\\I_jauge_chiffre3.SPR", 0.141602f, 0.371094f, 19, 27, 0xFFF0E0A0u));
    // The purse, its buttons and digits, and the coins in hand.
    Canvas purse(40, 40);
    purse.Disc(20, 24, 15, 0xFF8A5A2Au);
    purse.Rect(14, 4, 12, 8, 0xFF6A3A1Au);
    files.push_back(
        Sprite("Spr\\i_argent_pieces.SPR", {purse.At(Px(0.841797f, ScreenWidth), Px(0.585938f, ScreenHeight))}));
    files.push_back(Sprite("Spr\\I_argent_plus.SPR",
                           Button(Px(0.883789f, ScreenWidth), Px(0.567708f, ScreenHeight), 18, 18, 0xFF408040u, plus)));
    files.push_back(Sprite("Spr\\I_argent_moins.SPR", Button(Px(0.883789f, ScreenWidth), Px(0.635417f, ScreenHeight),
                                                             18, 18, 0xFF804040u, minus)));
    files.push_back(Digits("Spr\\I_argent_chiffre1.SPR", 0.904297f, 0.602865f, 13, 20, 0xFFFFD700u));
    files.push_back(Digits("Spr\\I_argent_chiffre2.SPR", 0.917969f, 0.602865f, 13, 20, 0xFFFFD700u));
    for (int coins = 1; coins <= 3; ++coins) {
        Canvas canvas(48, 48);
        // Each further coin lies 10 to the right, 10 higher and 20 darker, over the one before.
        // The third is centred at (34, 14), so with radius 12 the pile stays inside the 48 pixel
        // canvas.
        for (int coin = 0; coin < coins; ++coin)
            canvas.Disc(14 + coin * 10, 34 - coin * 10, 12, Shade(0xFFE0B020u, -coin * 20));
        const std::string name = "Spr\\O_Or" + std::to_string(coins) + ".SPR";
        // Minus half of the 48 pixel size, so the picture is centred on the point where it is
        // drawn.
        files.push_back(Sprite(name.c_str(), {canvas.At(-24, -24)}));
    }
    // The journal and menu buttons, and the five tabs.
    files.push_back(Sprite("Spr\\journal.SPR", Button(Px(0.827148f, ScreenWidth), Px(0.398438f, ScreenHeight), 155, 125,
                                                      0xFF6A4A8Au, plain)));
    files.push_back(Sprite("Spr\\retourmenu.spr",
                           Button(Px(0.84375f, ScreenWidth), Px(0.710938f, ScreenHeight), 86, 85, 0xFF4A6A4Au, plain)));
    // These give rows 347, 399, 450, 502 and 553. The steps are 52 or 51 for buttons 52 high, so
    // the tabs stand without a gap.
    const float tabs[] = {0.451823f, 0.519531f, 0.585938f, 0.653646f, 0.720052f};
    for (int tab = 0; tab < 5; ++tab) {
        const std::string name = "Spr\\i_onglet" + std::to_string(tab + 1) + ".SPR";
        const auto number = [tab](Canvas& c) {
            // The 14 by 22 numeral goes to (24, 15), about the middle of the 61 by 52 plate. Only
            // its non-zero pixels are copied; copying the transparent ones would cut a box out of
            // the plate.
            const std::vector<std::uint32_t> digit = Numeral(tab + 1, 14, 22, 0xFFFFFFFFu);
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 14; ++x)
                    if (digit[std::size_t(y * 14 + x)])
                        c.Set(24 + x, 15 + y, digit[std::size_t(y * 14 + x)]);
        };
        files.push_back(Sprite(name.c_str(), Button(Px(0.0449219f, ScreenWidth), Px(tabs[tab], ScreenHeight), 61, 52,
                                                    Shade(0xFF7A5A3Au, tab * 12), number)));
    }
    // The mood: a face, its smile rising with the companion's level.
    std::vector<SprConv::SpriteFrame> mood;
    for (int level = 0; level < 6; ++level) {
        Canvas canvas(44, 44);
        canvas.Disc(22, 22, 21, 0xFFF0D060u);
        canvas.Disc(14, 16, 3, 0xFF000000u);
        canvas.Disc(30, 16, 3, 0xFF000000u);
        // The division is whole, so the mouth moves once in two levels: row 30 for levels 0 and 1,
        // 29 for 2 and 3, 28 for 4 and 5.
        canvas.Rect(12, 30 - level / 2, 20, 3, 0xFF000000u);
        mood.push_back(canvas.At(200, 120));
    }
    files.push_back(Sprite("Spr\\I_Humeur.spr", mood));
    // The guard's torn page, as the slots show it (images 1 and 2).
    std::vector<SprConv::SpriteFrame> page;
    // The canvas starts filled with paper, and the ink gets 30 lighter with each image.
    for (int image = 0; image < 3; ++image) {
        Canvas canvas(48, 56, 0xFFE8DCC0u);
        for (int row = 8; row < 50; row += 7)
            canvas.Rect(6, row, 36, 2, Shade(0xFF605040u, image * 30));
        // Cuts a triangle from the top right corner: row 0 loses columns 36 to 47, row 11 only
        // column 47. It follows the text lines so that it removes their ink too.
        for (int y = 0; y < 12; ++y)
            canvas.Rect(48 - 12 + y, y, 12 - y, 1, Clear);
        page.push_back(canvas.At(-24, -28));
    }
    files.push_back(Sprite("Spr\\O_Feuillet3.SPR", page));
    return files;
}

} // namespace DemoGen
