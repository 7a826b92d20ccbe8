/*
 * Runs CFileManager with an install manifest, outside developer mode. ManifestMode sets up an
 * Install folder, Load writes the manifest into it, and then only names listed there can be
 * opened. Each listed file has volume numbers: 255 is read from the data path, while 0 and 1 need
 * a drive. When the drive is not known, Open calls back into VolumeRequests, which records the
 * question and may name a drive through SetVolumeDrive. The last test needs no manifest and checks
 * the path and folder setters.
 */
#include "foundation/FileManager.h"

#include "foundation/FileTestHelpers.h"
#include "platform/win32/Volumes.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class ManifestMode : public testing::Test {
protected:
    ManifestMode()
    {
        core.logEnabled = true;
        requests.files = &files;
        files.SetVolumeCallback(&VolumeRequests::Callback, &requests);
        files.SetDiscFolder("datas");
        files.SetDataPath((root.Path() + "\\Install").c_str());
    }
    // The volume folders are not kept in the fixture, so without this they would stay set for
    // later tests.
    ~ManifestMode() override { SetVolumeFolders({}); }

    bool Load(const std::string& manifest)
    {
        // The manifest is found by the same folder lookup as other files, here in CMN/CMN.
        root.Write("Install/CMN/CMN/INS/Install.ins", manifest);
        return files.LoadManifest("INS\\Install.ins");
    }

    std::string Content(const char* name) { return OpenAndRead(files, name); }

    TempFolder root;
    CoreLinkDouble core;
    CFileManager& files = core.files;
    VolumeRequests requests;
};

TEST_F(ManifestMode, ReadsTheVersionArchivesAndFiles)
{
    ASSERT_TRUE(Load("SetGameVersion(1.2.3)\r\n"
                     "AddBigFile(\"cmn_cmn.bf\",0,1)\r\n"
                     "AddFile(\"Scp\\Global.scp\",255,0)\r\n"
                     "AddFile(\"last.txt\",1,0)")); // no line end: still read
    ASSERT_EQ(core.versions.size(), 1u);
    EXPECT_EQ(core.versions[0], (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(files.GetVolumeList("scp\\global.scp"), std::vector<std::uint8_t>{255});
    EXPECT_EQ(files.GetVolumeList("SCP\\GLOBAL.SCP"), std::vector<std::uint8_t>{255});
    EXPECT_EQ(files.GetVolumeList("last.txt"), std::vector<std::uint8_t>{1});
    EXPECT_FALSE(files.IsPlainFolderMode());
    // A second manifest is refused and changes nothing.
    EXPECT_FALSE(files.LoadManifest("INS\\Install.ins"));
    EXPECT_EQ(core.versions.size(), 1u);
}

TEST_F(ManifestMode, ManifestLines)
{
    struct Case {
        const char* name;
        std::string manifest;
        bool loads;
        const char* file; // checked when it loads
        std::vector<std::uint8_t> volumes;
    };
    // Volumes 0, 1, 2, 254 and 255 are taken for a file. The values 256, 510 and -1 would become
    // 0, 254 and 255 if cut to a byte, so the range has to be checked before that. For a name
    // listed twice the volumes add up, except that 255 replaces an earlier 1 and does not displace
    // 254. AddFile("b") takes the 2 from the line before, while a first line without numbers gets
    // 255.
    const Case cases[] = {
        {"empty", "", true, "a", {}},
        {"no version line", "AddFile(\"a\",2,0)\n", true, "a", {2}},
        {"version with one field", "SetGameVersion(4)\nAddFile(\"a\",0,0)\n", true, "a", {0}},
        {"archive volume 3", "AddBigFile(\"x.bf\",3,0)\nAddFile(\"a\",0,0)\n", false, "", {}},
        {"archive volume 256", "AddBigFile(\"x.bf\",256,0)\n", false, "", {}},
        {"file volume 3", "AddFile(\"a\",3,0)\n", false, "", {}},
        {"file volume 510", "AddFile(\"a\",510,0)\n", false, "", {}},
        {"file volume 256", "AddFile(\"a\",256,0)\n", false, "", {}},
        {"file volume -1", "AddFile(\"a\",-1,0)\n", false, "", {}},
        {"1 then 255", "AddFile(\"a\",1,0)\nAddFile(\"A\",255,0)\n", true, "a", {255}},
        {"254 then 255", "AddFile(\"a\",254,0)\nAddFile(\"a\",255,0)\n", true, "a", {254}},
        {"254 then 2", "AddFile(\"a\",254,0)\nAddFile(\"a\",2,0)\n", true, "a", {254, 2}},
        {"0 then 1", "AddFile(\"a\",0,0)\nAddFile(\"a\",1,0)\n", true, "a", {0, 1}},
        {"fields kept from the line before", "AddFile(\"a\",2,0)\nAddFile(\"b\")\n", true, "b", {2}},
        {"first field defaults to 255", "AddFile(\"a\")\n", true, "a", {255}},
        {"stops at the first other line", "AddFile(\"a\",0,0)\njunk\nAddFile(\"b\",0,0)\n", true, "b", {}},
        {"archive after files ends the list",
         "AddFile(\"a\",0,0)\nAddBigFile(\"x.bf\",0,0)\nAddFile(\"b\",0,0)\n",
         true,
         "b",
         {}},
        {"blanks before numbers", "AddFile(\"a\", 1, 0)\n", true, "a", {1}},
        {"long name", "AddFile(\"" + std::string(400, 'n') + "\",0,0)\n", true, "", {}},
    };
    for (const Case& c : cases) {
        // A loaded manager refuses a second manifest, so it is reset for each row. The data path
        // survives this, and the next Load relies on it.
        files.Reset();
        files.SetVolumeCallback(&VolumeRequests::Callback, &requests);
        EXPECT_EQ(Load(c.manifest), c.loads) << c.name;
        if (c.loads && *c.file) {
            EXPECT_EQ(files.GetVolumeList(c.file), c.volumes) << c.name;
        }
    }
    files.Reset();
    Load("AddFile(\"" + std::string(400, 'n') + "\",0,0)\n");
    EXPECT_EQ(files.GetVolumeList(std::string(400, 'N').c_str()), std::vector<std::uint8_t>{0});
}

TEST_F(ManifestMode, MissingManifestFails)
{
    EXPECT_FALSE(files.LoadManifest("INS\\Install.ins"));
    EXPECT_FALSE(files.LoadManifest(nullptr));
    root.Write("Install/LOC/FR/MED/INS/INSTALL.INS", "AddFile(\"a\",255,0)\n");
    // The two failures above do not count as a loaded manifest. This one lies in the folder of the
    // starting language and quality, and in capitals.
    EXPECT_TRUE(files.LoadManifest("INS\\Install.ins"));
    EXPECT_EQ(files.GetVolumeList("a"), std::vector<std::uint8_t>{255});
}

TEST_F(ManifestMode, FilesAreFoundOnlyThroughTheCatalogue)
{
    root.Write("Install/CMN/CMN/Listed.txt", "listed");
    root.Write("Install/CMN/CMN/unlisted.txt", "unlisted");
    root.Write("Install/CMN/CMN/Scp/Menu.scp", "menu");
    ASSERT_TRUE(Load("AddFile(\"listed.txt\",255,0)\nAddFile(\"Scp\\Menu.scp\",255,0)\n"));
    EXPECT_EQ(Content("LISTED.TXT"), "listed");
    // The file exists on disc, but its name is not in the manifest.
    EXPECT_EQ(Content("unlisted.txt"), "");
    // '/' is turned into '\' by the opening by id only.
    EXPECT_EQ(Content("scp/menu.scp"), "menu");
    EXPECT_EQ(files.OpenStream("scp/menu.scp", std::ios::in | std::ios::binary), nullptr);
    std::string located;
    EXPECT_FALSE(files.LocateFile(located, "scp/menu.scp"));
    ASSERT_TRUE(files.LocateFile(located, "scp\\menu.scp"));
    // The result has the spelling found on disc, not that of the request.
    EXPECT_EQ(located, root.Path() + "/Install/CMN/CMN/Scp/Menu.scp");
    std::istream* stream = files.OpenStream("Scp\\Menu.scp", std::ios::in | std::ios::binary);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), "menu");
    files.CloseStream(stream);
    EXPECT_TRUE(requests.asked.empty());
}

TEST_F(ManifestMode, WithoutACallbackNothingOpens)
{
    // A file manager of its own without SetVolumeCallback. Open refuses even volume 255, which
    // would not ask for a disc.
    CFileManager plain;
    plain.SetDataPath((root.Path() + "\\Install").c_str());
    root.Write("Install/CMN/CMN/INS/Install.ins", "AddFile(\"a.txt\",255,0)\n");
    root.Write("Install/CMN/CMN/a.txt", "a");
    ASSERT_TRUE(plain.LoadManifest("INS\\Install.ins"));
    std::uint32_t id = 0;
    EXPECT_FALSE(plain.Open(id, "a.txt", "rb"));
    std::string located;
    EXPECT_TRUE(plain.LocateFile(located, "a.txt")); // it never needs the callback here
}

TEST_F(ManifestMode, AsksForRemovableVolumes)
{
    TempFolder disc2;
    disc2.Write("DATAS/CMN/CMN/Movie.qmv", "movie");
    SetVolumeFolders({{'E', disc2.Path(), "FENDRAL_2"}});
    // Drives count from 0 for A:, so 4 is E:, the folder set above. The callback passes index + 1,
    // here 2, to SetVolumeDrive, while GetVolumeDrive takes the index 1 itself.
    requests.drives[1] = 4; // volume index 1 is found in E:
    root.Write("Install/CMN/CMN/other.txt", "other");
    ASSERT_TRUE(Load("AddFile(\"other.txt\",255,0)\nAddFile(\"movie.qmv\",1,0)\n"));

    std::uint32_t other = 0;
    ASSERT_TRUE(files.Open(other, "other.txt", "rb"));
    std::uint32_t movie = 0;
    ASSERT_TRUE(files.Open(movie, "movie.qmv", "rb"));
    EXPECT_EQ(requests.asked, std::vector<int>{1});
    EXPECT_EQ(files.GetVolumeDrive(1), 4);
    // The request emptied every other record; the one being opened is filled.
    EXPECT_TRUE(files.GetOpenFile(other)->IsEmpty());
    char buffer[8];
    EXPECT_EQ(files.Read(movie, buffer, 8), 5);
    files.Close(other);
    files.Close(movie);

    // Known drive: no second request.
    EXPECT_EQ(Content("movie.qmv"), "movie");
    EXPECT_EQ(requests.asked.size(), 1u);
    std::string located;
    ASSERT_TRUE(files.LocateFile(located, "movie.qmv"));
    EXPECT_EQ(located, disc2.Path() + "/DATAS/CMN/CMN/Movie.qmv");
}

TEST_F(ManifestMode, ARefusedVolumeFailsTheOpen)
{
    ASSERT_TRUE(Load("AddFile(\"a.txt\",0,0)\nAddFile(\"b.txt\",0,0)\nAddFile(\"b.txt\",1,0)\n"));
    EXPECT_EQ(Content("a.txt"), "");
    EXPECT_EQ(Content("b.txt"), ""); // neither drive known: the first value is asked for
    // One request for each of the two opens. b.txt lists 0 and 1, and once 0 is refused, 1 is not
    // asked for.
    EXPECT_EQ(requests.asked, (std::vector<int>{0, 0}));
    std::string located;
    EXPECT_FALSE(files.LocateFile(located, "a.txt")); // unknown drive: locating never asks
    EXPECT_EQ(requests.asked.size(), 2u);
}

TEST_F(ManifestMode, VolumeDrives)
{
    // SetVolumeDrive counts volumes from 1 and GetVolumeDrive from 0. Drive 3 can belong to one
    // volume only: giving it to the second makes the first unknown again.
    files.SetVolumeDrive(1, 3);
    EXPECT_EQ(files.GetVolumeDrive(0), 3);
    files.SetVolumeDrive(2, 3);
    EXPECT_EQ(files.GetVolumeDrive(0), CFileManager::UnknownDrive);
    EXPECT_EQ(files.GetVolumeDrive(1), 3);
    files.Reset();
    EXPECT_EQ(files.GetVolumeDrive(1), CFileManager::UnknownDrive);
}

TEST(FileManagerPaths, SetPathsAndFolders)
{
    CFileManager files;
    files.SetDataPath("C:\\Games\\Datas");
    EXPECT_EQ(files.GetDataPath(), "C:\\Games\\Datas\\");
    // A null path is ignored, but an empty one is taken and becomes the separator alone.
    files.SetDataPath(nullptr);
    EXPECT_EQ(files.GetDataPath(), "C:\\Games\\Datas\\");
    files.SetDataPath("");
    EXPECT_EQ(files.GetDataPath(), "\\");
    files.SetDiscFolder("datas\\");
    EXPECT_EQ(files.GetDiscFolder(), "datas\\");
    EXPECT_STREQ(files.GetQualityFolder(), "MED\\");
    EXPECT_STREQ(files.GetLanguageFolder(), "FR\\");
    // Neither index has a folder of its own: quality falls back to CMN, while language gives a
    // null pointer that callers have to expect.
    files.SetQualityIndex(7);
    files.SetLanguageIndex(11);
    EXPECT_STREQ(files.GetQualityFolder(), "CMN\\");
    EXPECT_EQ(files.GetLanguageFolder(), nullptr);
}

} // namespace
