// levelpack: writes a level file from its text description (levelpack/LevelDescription.h).
//   levelpack <description.txt> <level file>
#include "levelpack/LevelDescription.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// Exit codes: 2 for a wrong argument count, 1 when reading, parsing or writing fails, 0 on
// success.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: levelpack <description.txt> <level file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "levelpack: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    LevelPack::Level level;
    std::string error;
    if (!LevelPack::ParseDescription(text, level, error)) {
        std::fprintf(stderr, "levelpack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The output is opened only after the description has parsed, because opening it truncates an
    // existing level file.
    const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Covers a failed open too: writing to a stream that did not open sets its error state.
    if (!out) {
        std::fprintf(stderr, "levelpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
