// dbpack: writes a ".db" scene file from its text description (dbpack/DbDescription.h).
//   dbpack <description.txt> <file.db>
#include "dbpack/DbDescription.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dbpack <description.txt> <file.db>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dbpack: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    CDbScene scene;
    std::string error;
    if (!DbPack::ParseDescription(text, scene, error)) {
        std::fprintf(stderr, "dbpack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    SaveDbFile(out, scene);
    if (!out) {
        std::fprintf(stderr, "dbpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
