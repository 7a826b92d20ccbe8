#include "sprconv/SpriteWriter.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace SprConv {

namespace {

std::string Resolve(const std::filesystem::path& folder, const std::string& name)
{
    const std::filesystem::path path(name);
    return (path.is_absolute() ? path : folder / path).string();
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
        auto fail = [&](const std::string& why) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (keyword == "world") {
            if (!(words >> faceSize) || faceSize <= 0 || faceSize > 65535 || !sprite.empty() || !world.empty())
                return fail("'world <face size>' must come first");
            isWorld = true;
        } else if (keyword == "frame" && isWorld) {
            world.emplace_back();
        } else if (keyword == "frame") {
            std::string file;
            SpriteFrame frame;
            if (!(words >> file))
                return fail("'frame <picture> [x y]' expected");
            words >> frame.offsetX >> frame.offsetY;
            auto picture = ReadPicture(Resolve(folder, file));
            if (!picture)
                return fail("cannot read picture " + file);
            frame.picture = std::move(*picture);
            sprite.push_back(std::move(frame));
        } else if (keyword == "face" && isWorld && !world.empty()) {
            int face = -1;
            std::string file;
            FacePart part;
            if (!(words >> face >> file >> part.x >> part.y) || face < 0 || face > 5)
                return fail("'face <0..5> <picture> <x> <y>' expected");
            auto picture = ReadPicture(Resolve(folder, file));
            if (!picture)
                return fail("cannot read picture " + file);
            if (part.x < 0 || part.y < 0 || part.x + picture->width > faceSize || part.y + picture->height > faceSize)
                return fail("part lies outside its face");
            part.picture = std::move(*picture);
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
