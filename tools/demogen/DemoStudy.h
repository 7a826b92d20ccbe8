#pragma once

// The demo study's generated files: the voices of the man who waits there and the textures of
// his coat and face.

#include "demogen/DemoSounds.h"

#include <vector>

namespace DemoGen {

// His lines as Ogg Vorbis, "OGG\\Hero01.ogg" to "OGG\\Hero04.ogg", the names the demo's
// text database gives them, and "db\\HeroCoat.tga" and "db\\HeroFace.tga", which his
// model's materials name; empty when the encoder fails.
std::vector<DemoSound> StudyFiles();

} // namespace DemoGen
