// bfpack: packs a folder tree into a ".bf" archive.
//   bfpack [--store] <folder> <archive.bf>
// Members are compressed with the archive codec unless --store is given.
#include "bfpack/BigFileWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    CBigFileWriter::Storage storage = CBigFileWriter::Storage::Compressed;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--store") {
        storage = CBigFileWriter::Storage::Stored;
        first = 2;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: bfpack [--store] <folder> <archive.bf>\n");
        return 2;
    }
    CBigFileWriter writer;
    if (!writer.AddTree(argv[first], storage)) {
        std::fprintf(stderr, "bfpack: cannot read %s\n", argv[first]);
        return 1;
    }
    if (!writer.Save(argv[first + 1])) {
        std::fprintf(stderr, "bfpack: cannot write %s\n", argv[first + 1]);
        return 1;
    }
    return 0;
}
