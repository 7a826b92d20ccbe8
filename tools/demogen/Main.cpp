// demogen FOLDER: writes the demo's generated files below the data folder FOLDER, each under
// its engine name ("wav\\clic_retour.wav" as FOLDER/wav/clic_retour.wav): its sounds, the
// hall's panoramas, the pier's files, the study's voices and textures, the notebook's spreads, the inventory screen's,
// the title menu's and the profile screen's pictures.

#include "demogen/DemoAtelier.h"
#include "demogen/DemoFountain.h"
#include "demogen/DemoHall.h"
#include "demogen/DemoMenu.h"
#include "demogen/DemoNotebook.h"
#include "demogen/DemoPier.h"
#include "demogen/DemoProfiles.h"
#include "demogen/DemoSounds.h"
#include "demogen/DemoStudy.h"
#include "sound/Adpcm.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

// Gathers the files of all nine generators in memory before the first one is written, so a failed
// encoder leaves the target folder as it was. The exit code is 2 for a wrong argument count, 1 for
// a failed encoder or write, and 0 once all files are out.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen FOLDER\n");
        return 2;
    }
    Adpcm_Init(AdpcmLibraryVersion);
    std::vector<DemoGen::DemoSound> sounds = DemoGen::DemoSounds();
    std::vector<DemoGen::DemoSound> pier = DemoGen::PierFiles();
    std::vector<DemoGen::DemoSound> atelier = DemoGen::AtelierFiles();
    std::vector<DemoGen::DemoSound> study = DemoGen::StudyFiles();
    std::vector<DemoGen::DemoSound> profiles = DemoGen::ProfilesFiles();
    // An empty list is the failure signal tested here.
    if (sounds.empty() || pier.empty() || atelier.empty() || study.empty() || profiles.empty()) {
        std::fprintf(stderr, "demogen: an encoder failed\n");
        return 1;
    }
    sounds.insert(sounds.end(), pier.begin(), pier.end());
    sounds.insert(sounds.end(), atelier.begin(), atelier.end());
    sounds.insert(sounds.end(), study.begin(), study.end());
    sounds.insert(sounds.end(), profiles.begin(), profiles.end());
    // Later lists go behind earlier ones, and since opening a file for writing truncates it, the
    // last entry would win if two shared a name.
    const std::vector<DemoGen::DemoSound> notebook = DemoGen::NotebookFiles();
    sounds.insert(sounds.end(), notebook.begin(), notebook.end());
    const std::vector<DemoGen::DemoSound> fountain = DemoGen::FountainFiles();
    sounds.insert(sounds.end(), fountain.begin(), fountain.end());
    const std::vector<DemoGen::DemoSound> hall = DemoGen::HallFiles();
    sounds.insert(sounds.end(), hall.begin(), hall.end());
    const std::vector<DemoGen::DemoSound> menu = DemoGen::MenuFiles();
    sounds.insert(sounds.end(), menu.begin(), menu.end());
    for (const DemoGen::DemoSound& sound : sounds) {
        std::string relative = sound.name;
        // On POSIX systems a backslash is an ordinary character in a file name, so without this
        // the folders would become part of one long name.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path path = std::filesystem::path(argv[1]) / relative;
        std::error_code error;
        // The error code keeps this call from throwing. It isn't looked at, because a missing
        // folder makes the open below fail.
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(sound.bytes.data()), static_cast<std::streamsize>(sound.bytes.size()));
        // A failed open sets the same stream state as a failed write, so one test reports both.
        // Files written earlier in the loop stay in place.
        if (!out) {
            std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
