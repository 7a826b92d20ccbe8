/*
 * Paints the six faces of a cube panorama pixel by pixel from plain formulas, synthesises two
 * sounds, and packs them all as named files in memory. PierFace picks one painter function by face
 * code and runs it over the square; PierFiles stores each face as a JPEG chunk of the JP6
 * container, then adds the waves and the gull. A failure reported by a face's chunk or by the
 * ".apc" encoder gives an empty list, not a partial one.
 */
#include "demogen/DemoPier.h"

#include "demogen/DemoSynth.h"

#include "apcenc/ApcEncoder.h"
#include "pictures/Jp6Writer.h"
#include "pictures/JpegWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace DemoGen {

namespace {

constexpr int Side = PierFaceSide;
constexpr int Horizon = PierHorizon;
// The planks' first row on the front face.
constexpr int PlanksTop = 290;
constexpr Rgb SkyTop{60, 40, 90};
constexpr Rgb SkyLow{200, 120, 90};
constexpr Rgb PlankGap{70, 50, 30};
constexpr Rgb Wall{90, 60, 50};

// The channels promote to int before the subtraction, so b may be smaller than a; t must stay
// within 0 to 1 for the result to fit a byte.
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double t) { return std::uint8_t(std::lround(a + (b - a) * t)); }

Rgb Sky(int row)
{
    // Row 128 gives t = 0.5 and so a red of 60 + 140 * 0.5 = 130.
    const double t = std::clamp(double(row) / Horizon, 0.0, 1.0);
    return {Mix(SkyTop.r, SkyLow.r, t), Mix(SkyTop.g, SkyLow.g, t), Mix(SkyTop.b, SkyLow.b, t)};
}

// Planks run across, a dark gap every 24 rows.
Rgb Plank(int row) { return row % 24 == 0 ? PlankGap : PierPlanks; }

// The sea ahead over the planks; the coil of rope on them is a sprite of the scene.
Rgb FrontPixel(int, int y)
{
    if (y < Horizon)
        return Sky(y);
    if (y < PlanksTop)
        return PierSea;
    return Plank(y);
}

Rgb BackPixel(int x, int y)
{
    if (y < 100)
        return Sky(y);
    return x >= 200 && x < 312 && y >= 180 ? PierDoor : Wall;
}

Rgb SidePixel(int, int y) { return y < Horizon ? Sky(y) : PierSea; }

// The boat moored on the right, across the face's middle: its hull, close by, hides the horizon
// behind it, under a mast and a sail.
constexpr Rgb Sail{220, 200, 160};
constexpr Rgb Mast{60, 40, 30};
constexpr int Waterline = 290;

Rgb RightPixel(int x, int y)
{
    // The tests run front to back, hull first. The hull's limit is 80 pixels either side of column
    // 256 at its top row and shrinks by one every two rows: at row 289 it is 80 - 26 = 54.
    if (y >= 236 && y < Waterline && std::abs(x - 256) < 80 - (y - 236) / 2)
        return PierHull;
    if (x >= 252 && x < 260 && y >= 130 && y < 236)
        return Mast;
    if (x >= 262 && x < 262 + (y - 130) * 2 / 3 && y >= 140 && y < 226)
        return Sail;
    return SidePixel(x, y);
}

// Flat, and equal to Sky(0), so the top rows of the side faces meet it without a seam.
Rgb UpPixel(int, int) { return SkyTop; }
Rgb DownPixel(int, int y) { return Plank(y); }

} // namespace

std::vector<std::uint8_t> PierFace(const char* code)
{
    // Any code not listed, "lf" among them, gets SidePixel.
    Rgb (*paint)(int, int) = std::strcmp(code, "ft") == 0   ? FrontPixel
                             : std::strcmp(code, "bk") == 0 ? BackPixel
                             : std::strcmp(code, "up") == 0 ? UpPixel
                             : std::strcmp(code, "dn") == 0 ? DownPixel
                             : std::strcmp(code, "rt") == 0 ? RightPixel
                                                            : SidePixel;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(Side) * Side * 3);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const Rgb c = paint(x, y);
            pixels.insert(pixels.end(), {c.r, c.g, c.b});
        }
    return pixels;
}

std::vector<std::int16_t> WavesSamples()
{
    Noise noise(0x1F3A5C7Eu);
    const std::size_t frames = Frames(3000);
    std::vector<std::int16_t> out;
    out.reserve(frames);
    double low = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        low += 0.08 * (noise.Next() - low);
        // One sine period over the loop: the gain starts at 0.6, peaks at 1.0 after a quarter,
        // dips to 0.2 at three quarters and comes back to 0.6.
        const double swell = 0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * double(i) / double(frames));
        out.push_back(Clamp(40000.0 * swell * low));
    }
    return out;
}

std::vector<std::int16_t> GullSamples()
{
    std::vector<std::int16_t> out;
    for (int call = 0; call < 3; ++call) {
        const std::size_t frames = Frames(call == 2 ? 380 : 220);
        double phase = 0.0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = double(i) / double(frames);
            // The phase is summed step by step because the pitch changes on the way; multiplying
            // the current pitch by the elapsed time would distort the glide.
            phase += 2.0 * std::numbers::pi * (1800.0 - 900.0 * t) / Rate;
            const double envelope = std::sin(std::numbers::pi * t);
            const double tone = std::sin(phase) + 0.4 * std::sin(2.0 * phase) + 0.2 * std::sin(3.0 * phase);
            // 1.6 is the sum of the three partials' weights, 1 + 0.4 + 0.2, so the peak cannot
            // pass 14000.
            out.push_back(Clamp(14000.0 * envelope * tone / 1.6));
        }
        out.insert(out.end(), Frames(90), 0);
    }
    return out;
}

std::vector<DemoSound> PierFiles()
{
    CJp6Writer panorama(Side, Side);
    for (const char* code : {"bk", "dn", "ft", "lf", "rt", "up"})
        if (!panorama.WriteChunk(Jp6FlagJpeg, EncodeJpeg(PierFace(code), Side, Side, 3)))
            return {};
    const std::vector<std::int16_t> waves = WavesSamples();
    std::vector<std::uint8_t> apc = EncodeApc(waves, Rate, false);
    if (apc.empty())
        return {};
    return {
        {"Warp\\Quay.jp6", panorama.Finish()},
        {"Snd\\Quay.apc", std::move(apc)},
        {"Snd\\Gull.wav", WritePcmWave(PcmWave{Rate, 1, GullSamples()})},
    };
}

} // namespace DemoGen
