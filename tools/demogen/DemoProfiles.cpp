#include "demogen/DemoProfiles.h"

#include "pictures/JpegWriter.h"

namespace DemoGen {

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;

// The lines lie at x 0.31125 to 0.6575 and y 0.358 to 0.841 of the screen; the panel frames
// them with a margin.
constexpr int PanelLeft = 290;
constexpr int PanelTop = 250;
constexpr int PanelRight = 702;
constexpr int PanelBottom = 670;
constexpr int Border = 6;
constexpr std::uint32_t PanelBorder = 0xFF465064u;

// The sky from deep blue at the top to a dull rose at the bottom.
std::uint32_t Sky(int y)
{
    const auto mix = [y](int top, int bottom) { return std::uint32_t(top + (bottom - top) * y / (ScreenHeight - 1)); };
    return 0xFF000000u | mix(24, 120) << 16 | mix(34, 70) << 8 | mix(64, 80);
}

std::uint32_t ColourAt(int x, int y)
{
    const bool inPanel = x >= PanelLeft && x < PanelRight && y >= PanelTop && y < PanelBottom;
    if (!inPanel)
        return Sky(y);
    const bool inside =
        x >= PanelLeft + Border && x < PanelRight - Border && y >= PanelTop + Border && y < PanelBottom - Border;
    return inside ? ProfilesPanel : PanelBorder;
}

} // namespace

std::vector<DemoSound> ProfilesFiles()
{
    std::vector<std::uint8_t> rgb(std::size_t(ScreenWidth) * ScreenHeight * 3);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const std::uint32_t colour = ColourAt(x, y);
            const std::size_t at = (std::size_t(y) * ScreenWidth + std::size_t(x)) * 3;
            rgb[at] = std::uint8_t(colour >> 16);
            rgb[at + 1] = std::uint8_t(colour >> 8);
            rgb[at + 2] = std::uint8_t(colour);
        }
    std::vector<std::uint8_t> jpeg = EncodeJpeg(rgb, ScreenWidth, ScreenHeight, 3);
    if (jpeg.empty())
        return {};
    return {{"Jpg\\Profiles_Jv3.jpg", std::move(jpeg)}};
}

} // namespace DemoGen
