// strtab SOURCE OUTPUT: builds a text database from the tool's source form.

#include "strtab/StringTableWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: strtab SOURCE OUTPUT\n");
        return 2;
    }
    // Binary mode passes line ends through unchanged; the parser drops a trailing '\r' itself.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "strtab: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream source;
    source << in.rdbuf();
    std::vector<StringTableEntry> entries;
    int badLine = 0;
    if (!ParseStringTableSource(source.str(), entries, badLine)) {
        std::fprintf(stderr, "strtab: %s:%d: expected id<TAB>voice<TAB>text\n", argv[1], badLine);
        return 1;
    }
    std::vector<std::uint8_t> table = WriteStringTable(entries);
    // Opening truncates the target, so this comes after parsing: a malformed source leaves an
    // existing output file as it was.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    // A failed open also ends up here, because writing to a stream that did not open leaves it in
    // a failed state.
    if (!out) {
        std::fprintf(stderr, "strtab: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
