// demogen FOLDER: writes the demo's generated sounds below the data folder FOLDER, each under
// its engine name ("wav\\clic_retour.wav" as FOLDER/wav/clic_retour.wav).

#include "demogen/DemoSounds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen FOLDER\n");
        return 2;
    }
    const std::vector<DemoGen::DemoSound> sounds = DemoGen::DemoSounds();
    if (sounds.empty()) {
        std::fprintf(stderr, "demogen: the Vorbis encoder failed\n");
        return 1;
    }
    for (const DemoGen::DemoSound& sound : sounds) {
        std::string relative = sound.name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path path = std::filesystem::path(argv[1]) / relative;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(sound.bytes.data()), static_cast<std::streamsize>(sound.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
