#include "demogen/DemoStudy.h"

#include "apcenc/VorbisWriter.h"
#include "pictures/TgaWriter.h"

#include <string>

namespace DemoGen {

namespace {

// A tenor's pitch, well above the guard's, so that the two men are told apart by ear.
constexpr double HeroPitch = 165.0;

// His coat's and his face's colours, the probe colours of the playthrough. His meshes carry
// no texture coordinates, so each texture is one colour.
constexpr std::uint32_t CoatColour = 0x304868;
constexpr std::uint32_t FaceColour = 0xE0B090;
constexpr std::uint16_t SwatchSize = 2;

DemoSound Swatch(const char* name, std::uint32_t colour)
{
    CTgaPicture picture;
    picture.width = SwatchSize;
    picture.height = SwatchSize;
    picture.pixels.assign(std::size_t{SwatchSize} * SwatchSize, 0xFF000000u | colour);
    return {name, WriteTgaFile(picture)};
}

} // namespace

std::vector<DemoSound> StudyFiles()
{
    // Syllable lengths in milliseconds, a line each.
    const std::vector<std::vector<int>> lines = {
        {140, 180, 120, 220},
        {160, 140, 200, 150, 260},
        {120, 170, 150, 190, 140, 240},
        {180, 160, 300},
    };
    std::vector<DemoSound> files;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::uint8_t> vorbis = EncodeVorbis(VoiceSamples(HeroPitch, lines[i]), 1, Rate);
        if (vorbis.empty())
            return {};
        files.push_back({"OGG\\Hero0" + std::to_string(i + 1) + ".ogg", std::move(vorbis)});
    }
    files.push_back(Swatch("db\\HeroCoat.tga", CoatColour));
    files.push_back(Swatch("db\\HeroFace.tga", FaceColour));
    return files;
}

} // namespace DemoGen
