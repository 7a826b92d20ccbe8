// inspack: writes the packed copy of a data folder for manifest mode (inspack/PackedCopy.h):
// its lookup folders as ".bf" archives copied to the hard disk and the manifest listing them.
//   inspack <data folder> <packed folder>
#include "inspack/PackedCopy.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: inspack <data folder> <packed folder>\n");
        return 2;
    }
    std::string error;
    if (!WritePackedCopy(argv[1], argv[2], ManifestVersion{}, error)) {
        std::fprintf(stderr, "inspack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
