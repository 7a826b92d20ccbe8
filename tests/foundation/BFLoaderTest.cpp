/*
 * Opens files through a loader that puts a fixed prefix before each name, and checks which joined
 * paths are found in the data folder, here Datas/CMN/CMN. Developer mode is on, and the loose
 * files are written straight to disk.
 */
#include "foundation/BFLoader.h"

#include "foundation/FileManager.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

TEST(BFLoaderTest, OpensThePrefixJoinedToTheNameInsideTheDataFolder)
{
    TempFolder root;
    CoreLinkDouble core;
    core.developerMode = true;
    core.files.SetDataPath((root.Path() + "/Datas").c_str());
    ASSERT_TRUE(core.files.LoadManifest("anything"));
    root.Write("Datas/CMN/CMN/Models/Guard.aut", "walk \"0 1\"\r\n");
    root.Write("Datas/CMN/CMN/Guard.aut", "top");
    root.Write("Outside.aut", "outside");

    struct Case {
        const char* prefix;
        // Prefix and name are simply joined: "Models" and "Guard.aut" make "ModelsGuard.aut",
        // which does not exist. Three steps up from Datas/CMN/CMN reach the root, where
        // Outside.aut does exist, so null there means a refusal.
        const char* name;
        const char* content; // null: refused as a missing file
    } cases[] = {
        {"", "Models\\Guard.aut", "walk \"0 1\"\r\n"}, // read in binary: the CR stays
        {"Models\\", "guard.AUT", "walk \"0 1\"\r\n"},
        {"Models", "Guard.aut", nullptr}, // no separator is added
        {"", "Guard.aut", "top"},
        {"Models\\", "Missing.aut", nullptr},
        {"..\\..\\..\\", "Outside.aut", nullptr},
        {"Models\\..\\..\\..\\", "Outside.aut", nullptr},
        {"\\", "Guard.aut", nullptr},
    };
    for (const Case& c : cases) {
        CBFLoader loader(c.prefix);
        std::istream* stream = loader.Open(c.name, std::ios::in);
        ASSERT_EQ(stream != nullptr, c.content != nullptr) << c.prefix << c.name;
        // A null content cannot be compared with a string; such rows end with Close on a null
        // stream.
        if (c.content) {
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), c.content) << c.prefix << c.name;
        }
        loader.Close(stream);
    }
    CBFLoader loader("");
    loader.Close(nullptr); // accepted
    EXPECT_EQ(loader.Open(nullptr, std::ios::in), nullptr);
}
