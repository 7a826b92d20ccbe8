// dbpack: writes a ".db" scene file from its text description (dbpack/DbDescription.h), shows
// one as text, or upgrades one in place to version 18 with plain keys.
//   dbpack <description.txt> <file.db>
//   dbpack --dump <file.db>
//   dbpack --upgrade <file.db>
#include "dbpack/DbDescription.h"

#include "platform/win32/ReplaceFile.h"
#include "world3d/db/DbDump.h"
#include "world3d/db/DbUpgrade.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The new file replaces the old one only once it is whole on the disc.
bool WriteWhole(const char* dbPath, const std::vector<std::uint8_t>& bytes)
{
    // The callback reports success only when fwrite took the full byte count, so a short write
    // returns false. An empty vector gives 0 equal to 0 and counts as success.
    return WriteFileReplacing(
        dbPath, [&](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); });
}

int Pack(const char* descriptionPath, const char* dbPath)
{
    // Binary mode hands the parser the bytes as stored, line ends included.
    std::ifstream in(descriptionPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dbpack: cannot read %s\n", descriptionPath);
        return 1;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    CDbScene scene;
    std::string error;
    if (!DbPack::ParseDescription(text, scene, error)) {
        std::fprintf(stderr, "dbpack: %s: %s\n", descriptionPath, error.c_str());
        return 1;
    }
    // Reached only after the whole text has parsed, so a bad line leaves an existing file at
    // dbPath untouched.
    if (!WriteWhole(dbPath, SaveDbFile(scene))) {
        std::fprintf(stderr, "dbpack: cannot write %s\n", dbPath);
        return 1;
    }
    return 0;
}

// On false the reason is already printed, and both callers return without using scene.
bool Load(const char* dbPath, CDbScene& scene)
{
    std::ifstream in(dbPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dbpack: cannot read %s\n", dbPath);
        return false;
    }
    // A load failure thrown as a std::exception becomes a message and exit code 1 here instead of
    // ending the program.
    try {
        scene.LoadDbScene(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dbpack: %s: %s\n", dbPath, e.what());
        return false;
    }
    return true;
}

int Dump(const char* dbPath)
{
    CDbScene scene;
    if (!Load(dbPath, scene))
        return 1;
    return DumpDbFile(std::cout, scene) ? 0 : 1;
}

int Upgrade(const char* dbPath)
{
    CDbScene scene;
    if (!Load(dbPath, scene)) {
        std::fprintf(stderr, "dbpack: %s not upgraded\n", dbPath);
        return 1;
    }
    // Source and target are the same path. Load's stream closed when it returned, so from here the
    // work is on the scene in memory until WriteWhole.
    scene.UpgradeDbScene(DbUpgradeFlag::ConvertSplineKeys);
    if (!WriteWhole(dbPath, SaveDbFile(scene))) {
        std::fprintf(stderr, "dbpack: cannot write %s; the old file stays\n", dbPath);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Each of the three forms has two arguments, so this one check covers argv[1] and argv[2]
    // below. Exit code 2 means wrong usage, 1 a job that failed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: dbpack <description.txt> <file.db>\n"
                             "       dbpack --dump <file.db>\n"
                             "       dbpack --upgrade <file.db>\n");
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--dump")
        return Dump(argv[2]);
    if (first == "--upgrade")
        return Upgrade(argv[2]);
    // Any other first argument counts as a description path, so a mistyped option is looked up as
    // a file.
    return Pack(argv[1], argv[2]);
}
