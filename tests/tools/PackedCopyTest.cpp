// The packed copy of a data folder read back by the file manager in manifest mode: every file
// of the folder opens from the archives, and nothing else does.

#include "inspack/ManifestWriter.h"
#include "inspack/PackedCopy.h"

#include "foundation/FileTestHelpers.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

namespace {

// Archive lines come before file lines, each group in the order it was added. The bool becomes a
// final 1 or 0, and the backslashes in names are written as they stand, without escaping.
TEST(ManifestWriter, WritesTheLinesTheFileManagerReads)
{
    CManifestWriter writer;
    writer.SetVersion({1, 2, 3});
    writer.AddArchive({"cmn_cmn.bf", 0, true});
    writer.AddArchive({"loc_UK_cmn.bf", 1, false});
    writer.AddFile({"Scp\\Global.scp", 0, true});
    writer.AddFile({"Txt\\Fendral.bin", 255, false});
    writer.AddFile({"patched.txt", 254, false});
    std::string text;
    std::string error;
    ASSERT_TRUE(writer.Write(text, error)) << error;
    EXPECT_EQ(text, "SetGameVersion(1.2.3)\n"
                    "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                    "AddBigFile(\"loc_UK_cmn.bf\",1,0)\n"
                    "AddFile(\"Scp\\Global.scp\",0,1)\n"
                    "AddFile(\"Txt\\Fendral.bin\",255,0)\n"
                    "AddFile(\"patched.txt\",254,0)\n");
}

// Each case pairs one entry that cannot be listed with a plain one, so the refusal can only come
// from the bad entry. The first two rows break the archive, the rest the file. The last, a name of
// 260 characters, has a null error: it must fail, but its message is not compared.
TEST(ManifestWriter, RefusesWhatTheFileManagerCouldNotReadBack)
{
    struct Case {
        ManifestArchive archive;
        ManifestFile file;
        const char* error;
    };
    const Case cases[] = {
        {{"a\"b.bf", 0, true}, {"x", 0, true}, "archive \"a\"b.bf\" on volume 0 cannot be listed"},
        {{"a.bf", 3, true}, {"x", 0, true}, "archive \"a.bf\" on volume 3 cannot be listed"},
        {{"a.bf", 0, true}, {"", 0, true}, "file \"\" on volume 0 cannot be listed"},
        {{"a.bf", 0, true}, {"two\nlines", 0, true}, "file \"two\nlines\" on volume 0 cannot be listed"},
        {{"a.bf", 0, true}, {"x", 7, true}, "file \"x\" on volume 7 cannot be listed"},
        {{"a.bf", 0, true}, {std::string(260, 'n'), 0, true}, nullptr},
    };
    // A new writer for each case, since entries added to one would carry over into the next.
    for (const Case& c : cases) {
        CManifestWriter writer;
        writer.AddArchive(c.archive);
        writer.AddFile(c.file);
        std::string text;
        std::string error;
        EXPECT_FALSE(writer.Write(text, error)) << c.file.name;
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
    }
}

// Builds the loose tree under "Datas" before each test. The packed copy goes beside it under
// "Packed", so LoadPacked has a manifest to read only after WritePackedCopy has succeeded.
class PackedCopy : public testing::Test {
protected:
    PackedCopy()
    {
        for (const auto& [path, content] : files)
            data.Write("Datas/" + path, content);
    }

    // The file manager as the core sets it up outside developer mode, language UK.
    bool LoadPacked()
    {
        core.developerMode = false;
        // The callback receives this object as its context, so the file manager is set in it
        // before loading can ask for a volume.
        requests.files = &core.files;
        core.files.SetLanguageIndex(1);
        core.files.SetVolumeCallback(&VolumeRequests::Callback, &requests);
        core.files.SetDiscFolder("datas");
        core.files.SetDataPath((data.Path() + "/Packed").c_str());
        return core.files.LoadManifest("INS\\Install.ins");
    }

    // Keys are paths under "Datas", lookup folder first. Scp/Global.scp stands in both the common
    // and the UK folder to test which one wins. The level's content is given its length, 6,
    // because a plain literal would end at the zero byte after "LVL".
    const std::map<std::string, std::string> files = {
        {"CMN/CMN/Scp/Global.scp", "-- global"},
        {"CMN/CMN/Lvl/Demo.lvl", std::string("LVL\0\1\2", 6)},
        {"CMN/CMN/Warp/Quay/quay.jp6", std::string(3000, 'j')},
        {"CMN/CMN/Scp/sequence.rec", std::string(32, '\0')},
        {"CMN/MED/Pic/Room.jpg", "medium room"},
        {"LOC/UK/CMN/Txt/Fendral.bin", "STRv02.00.00"},
        {"LOC/UK/CMN/Scp/Global.scp", "-- the language's own"},
    };
    TempFolder data;
    CoreLinkDouble core;
    VolumeRequests requests;
};

TEST_F(PackedCopy, EveryFileOpensFromTheArchivesOfTheManifest)
{
    std::string error;
    ASSERT_TRUE(WritePackedCopy(data.Path() + "/Datas", data.Path() + "/Packed", {1, 0, 0}, error)) << error;
    // With the loose files gone, whatever opens below must come from the archives.
    std::filesystem::remove_all(data.Path() + "/Datas");
    for (const char* archive : {"cmn_cmn.bf", "cmn_med.bf", "loc_UK_cmn.bf"})
        EXPECT_TRUE(std::filesystem::exists(data.Path() + "/Packed/cd1/" + archive)) << archive;
    ASSERT_TRUE(LoadPacked());
    EXPECT_EQ(core.versions, (std::vector<std::array<int, 3>>{{1, 0, 0}}));

    // The language's archive comes before the common one, as the lookup orders them.
    for (const auto& [path, content] : files) {
        // Strips the lookup folder, three parts under LOC and two elsewhere. For
        // "LOC/UK/CMN/Txt/Fendral.bin" cut goes 0, 4, 7, 11 and leaves "Txt/Fendral.bin".
        std::size_t cut = 0;
        for (int part = path.starts_with("LOC") ? 3 : 2; part > 0; --part)
            cut = path.find('/', cut) + 1;
        std::string name = path.substr(cut);
        const std::string expected = name == "Scp/Global.scp" ? "-- the language's own" : content;
        EXPECT_EQ(OpenAndRead(core.files, name.c_str()), expected) << name;
        // The same name is read again with backslashes, so both separators must find the file.
        std::replace(name.begin(), name.end(), '/', '\\');
        EXPECT_EQ(StreamContent(core.files, name.c_str()), expected) << name;
    }
    EXPECT_EQ(OpenAndRead(core.files, "Scp\\Absent.scp"), "");
    // Neither loading nor reading had to ask for a volume.
    EXPECT_TRUE(requests.asked.empty());
}

TEST_F(PackedCopy, AFileOutsideTheLookupFoldersFailsTheCopyWithoutAManifest)
{
    // Each stray gets its own folder beside one well-placed file, so it alone explains the failure
    // and the message names it.
    for (const char* stray : {"readme.txt", "CMN/readme.txt", "LOC/XX/CMN/a.txt", "CMN/TOP/a.txt"}) {
        TempFolder copy;
        copy.Write("Datas/CMN/CMN/Scp/Global.scp", "--");
        copy.Write(std::string("Datas/") + stray, "stray");
        std::string error;
        EXPECT_FALSE(WritePackedCopy(copy.Path() + "/Datas", copy.Path() + "/Packed", {}, error)) << stray;
        EXPECT_EQ(error, std::string(stray) + " lies outside the lookup folders");
        EXPECT_FALSE(std::filesystem::exists(copy.Path() + "/Packed/CMN/CMN/INS/Install.ins")) << stray;
    }
}

// The archive's lookup ignores case: two spellings of one name would hide one of them.
TEST_F(PackedCopy, NamesThatDifferOnlyInCaseFailTheCopy)
{
    // These need a file system that tells case apart, or they would land in the existing folders.
    // The clash is between folder names: TXT/other.bin shares no file name with Txt. Of the two
    // clashes, the error names only the one in CMN.
    data.Write("Datas/CMN/CMN/scp/sequence.rec", "");
    data.Write("Datas/LOC/UK/CMN/TXT/other.bin", "");
    std::string error;
    EXPECT_FALSE(WritePackedCopy(data.Path() + "/Datas", data.Path() + "/Packed", {}, error));
    EXPECT_EQ(error, "Scp and scp differ only in case");
    EXPECT_FALSE(std::filesystem::exists(data.Path() + "/Packed/CMN/CMN/INS/Install.ins"));
}

} // namespace
