#pragma once

// The demo pier's generated files: its panorama, six faces of 512 in a JP6 container, the
// waves' ambient loop as ".apc" and the gull's cry as WAV.

#include "demogen/DemoSounds.h"

#include <array>
#include <cstdint>
#include <vector>

namespace DemoGen {

constexpr int PierFaceSide = 512;
// The sea's far edge: the middle row of the four side faces, the eye's height, so that it runs
// on unbroken across their edges; the sky is above it.
constexpr int PierHorizon = PierFaceSide / 2;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// The colours the pier's faces are painted in, which the tests probe: the sea, the planks, the
// house's door and the hull of the boat moored on the right; and the coil of rope's, which is
// no part of the faces but a sprite of the scene (Spw\\rope.spw), gone once taken.
constexpr Rgb PierSea{30, 60, 100};
constexpr Rgb PierPlanks{110, 80, 50};
constexpr Rgb PierRope{190, 160, 100};
constexpr Rgb PierDoor{50, 30, 20};
constexpr Rgb PierHull{120, 40, 30};

// One face, top row first, red, green and blue a pixel; face codes "ft", "bk", "up", "dn",
// "lf", "rt".
std::vector<std::uint8_t> PierFace(const char* code);
// The waves: noise, smoothed, under a swell that comes round once in the loop's length, so
// that the loop joins without a click.
std::vector<std::int16_t> WavesSamples();
// The gull's cry: three calls, each a tone falling from 1800 to 900 hertz with overtones.
std::vector<std::int16_t> GullSamples();

// "Warp\\Quay.jp6", "Snd\\Quay.apc" and "Snd\\Gull.wav"; empty when an encoder fails. The
// ".apc" encoder must have been initialised.
std::vector<DemoSound> PierFiles();

} // namespace DemoGen
