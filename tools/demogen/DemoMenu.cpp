#include "demogen/DemoMenu.h"

#include "sprconv/SpriteWriter.h"

#include <cstdint>

namespace DemoGen {

namespace {

// One look of the button: its rim, and the plate's colours at its top and bottom.
struct ButtonLook {
    std::uint32_t rim;
    std::uint32_t top;
    std::uint32_t bottom;
};

// Normal, under the mouse, disabled and pressed, in the sprite's image order.
constexpr ButtonLook Looks[] = {
    {0xFFDCB45Au, 0xFF926630u, 0xFF5D391Au},
    {0xFFFFDC82u, 0xFFBA8844u, 0xFF7B5324u},
    {0xFF969696u, 0xFF6B6B6Bu, 0xFF484848u},
    {0xFFC8A050u, 0xFF523417u, 0xFF7F572Bu},
};

std::uint32_t Blend(std::uint32_t from, std::uint32_t to, int step, int steps)
{
    std::uint32_t colour = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const int a = int(from >> shift & 0xFF);
        const int b = int(to >> shift & 0xFF);
        colour |= std::uint32_t(a + (b - a) * step / (steps > 0 ? steps : 1)) << shift;
    }
    return colour;
}

// Whether (x, y) lies in the rounded rectangle of width by height with corners of radius r.
bool Inside(int x, int y, int width, int height, int r)
{
    const int cx = x < r ? r : x >= width - r ? width - r - 1 : x;
    const int cy = y < r ? r : y >= height - r ? height - r - 1 : y;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The button at one size: a rounded plate shaded from top to bottom inside its rim, drawn
// round its position, as the menus place buttons by their centre.
DemoSound Button(const char* name, int width, int height, int radius, int rim)
{
    std::vector<SprConv::SpriteFrame> frames;
    for (const ButtonLook& look : Looks) {
        SprConv::Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!Inside(x, y, width, height, radius))
                    continue;
                const bool plate = Inside(x - rim, y - rim, width - 2 * rim, height - 2 * rim, radius - rim);
                picture.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                    plate ? Blend(look.top, look.bottom, y - rim, height - 2 * rim - 1) : look.rim;
            }
        }
        frames.push_back({picture, -width / 2, -height / 2});
    }
    return {name, SprConv::BuildSprite(frames)};
}

} // namespace

std::vector<DemoSound> MenuFiles()
{
    return {Button("Spr\\M_Button.SPR", 240, 56, 14, 3), Button("Spr\\M_Button_800.SPR", 188, 44, 11, 2)};
}

} // namespace DemoGen
