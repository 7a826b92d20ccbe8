// sprconv: builds a ".SPR" or ".SPW" file from a description and its pictures.
//
// Description, one item a line ('#' starts a comment; picture names are relative to
// the description's folder; pictures are PNG or TGA):
//   frame <picture> [x y]              a sprite image and its export coordinates
// or, for a sprite world:
//   world <face size>
//   frame                              starts a frame
//   face <face> <picture> <x> <y>      the frame's part on that face: ft (+z), bk (-z),
//                                      up (-y), dn (+y), lf (-x), rt (+x), or 0 to 5
//                                      in that order
#include "sprconv/SpriteWriter.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sprconv <description> <output .spr or .spw>\n");
        return 2;
    }
    std::string error;
    const auto bytes = SprConv::BuildFromDescription(argv[1], error);
    if (!bytes) {
        std::fprintf(stderr, "sprconv: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    return out ? 0 : 1;
}
