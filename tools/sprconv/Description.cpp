/*
 * Builds the bytes of a sprite or sprite world from a text description. BuildFromDescription reads
 * it line by line, loads each named picture at once, and gathers either sprite frames or world
 * frames; a "world" line before any frame decides which. The gathered frames then go to
 * BuildSprite or BuildWorld. The first bad line ends the work with its number in the error.
 */
#include "sprconv/SpriteWriter.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace SprConv {

namespace {

std::string Resolve(const std::filesystem::path& folder, const std::string& name)
{
    // Relative names start from the description's folder, so the result doesn't depend on the
    // working directory.
    const std::filesystem::path path(name);
    return (path.is_absolute() ? path : folder / path).string();
}

// The faces in the panorama's order, by the codes of its face pictures.
constexpr std::array<std::string_view, 6> FaceCodes = {"ft", "bk", "up", "dn", "lf", "rt"};

// A face by its code or its number; -1 for neither.
int FaceOf(const std::string& word)
{
    // The position in FaceCodes is the face's index, so "up" and "2" both give 2.
    for (std::size_t k = 0; k < FaceCodes.size(); ++k)
        if (word == FaceCodes[k] || word == std::to_string(k))
            return int(k);
    return -1;
}

} // namespace

std::optional<std::vector<std::uint8_t>> BuildFromDescription(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::vector<SpriteFrame> sprite;
    std::vector<WorldFrame> world;
    int faceSize = 0;
    bool isWorld = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string keyword;
        if (!(words >> keyword))
            continue;
        // Returns nullopt, so a caller can set the message and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (keyword == "world") {
            // The size is limited to 65535 because the file stores it in 16 bits.
            if (!(words >> faceSize) || faceSize <= 0 || faceSize > 65535 || !sprite.empty() || !world.empty())
                return fail("'world <face size>' must come first");
            isWorld = true;
        } else if (keyword == "frame" && isWorld) {
            // Opens an empty frame; the "face" lines that follow fill the last one opened.
            world.emplace_back();
        } else if (keyword == "frame") {
            std::string file;
            SpriteFrame frame;
            if (!(words >> file))
                return fail("'frame <picture> [x y]' expected");
            // The coordinates are optional, so the stream's state is not tested here.
            words >> frame.offsetX >> frame.offsetY;
            auto picture = ReadPicture(Resolve(folder, file));
            if (!picture)
                return fail("cannot read picture " + file);
            frame.picture = std::move(*picture);
            // Frames keep the order of their lines, which becomes their order in the file.
            sprite.push_back(std::move(frame));
        } else if (keyword == "face" && isWorld && !world.empty()) {
            std::string faceWord;
            std::string file;
            FacePart part;
            if (!(words >> faceWord >> file >> part.x >> part.y) || FaceOf(faceWord) < 0)
                return fail("'face <ft|bk|up|dn|lf|rt or 0..5> <picture> <x> <y>' expected");
            const int face = FaceOf(faceWord);
            auto picture = ReadPicture(Resolve(folder, file));
            if (!picture)
                return fail("cannot read picture " + file);
            // A part may touch the edge: on a face of 256, a picture 56 wide at x 200 ends at 256
            // and fits, one 64 wide ends at 264 and is refused.
            if (part.x < 0 || part.y < 0 || part.x + picture->width > faceSize || part.y + picture->height > faceSize)
                return fail("part lies outside its face");
            part.picture = std::move(*picture);
            // A second part for the same face of a frame replaces the first.
            world.back().faces[face] = std::move(part);
        } else {
            return fail("unknown line '" + keyword + "'");
        }
    }
    if (isWorld ? world.empty() : sprite.empty()) {
        error = path + ": no frame";
        return std::nullopt;
    }
    return isWorld ? BuildWorld(faceSize, world) : BuildSprite(sprite);
}

} // namespace SprConv
