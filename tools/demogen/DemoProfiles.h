#pragma once

// The demo profile screen's generated background: a dusk sky over the whole screen with a
// slate panel behind the five player lines, so the lines' black text and the gold focus frame
// read, and the frame moves over a picture that is redrawn every frame.

#include "demogen/DemoSounds.h"

#include <cstdint>
#include <vector>

namespace DemoGen {

// The panel's slate grey, on which the lines' black text and the gold focus frame both read.
constexpr std::uint32_t ProfilesPanel = 0xFF96A0B0u;

// "Jpg\\Profiles_Jv3.jpg", 1024 by 768; empty when the JPEG encoder fails.
std::vector<DemoSound> ProfilesFiles();

} // namespace DemoGen
