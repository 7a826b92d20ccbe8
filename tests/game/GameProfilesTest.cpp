// The player profiles over the test's run tree: folders in "Users" beside the data folder,
// each with its options, selected with their effects at once, and a media list per profile.

#include "GameFolder.h"

#include "core/ui/Interface.h"
#include "items/WarpItem.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/MbCodePage.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Strings = std::vector<std::string>;

// Each test begins with a game already started over its own run tree, so Profile1 exists and is
// selected before the body runs. The tests reach the folder through root and the engine through
// game.
class GameProfiles : public testing::Test, public GameFolder {
protected:
    // A fatal failure here makes the test framework skip the body, so the tests may use game
    // without checking it.
    void SetUp() override { ASSERT_TRUE(StartGame()) << Log(); }
    void TearDown() override
    {
        // These three settings belong to the process, not to the game object, so a test that
        // changes them would alter the next one. TearDown also runs after a failed assertion.
        MbSetCodePage(1252);
        CWarpItem::SetSpeed(1.0f);
        CWarpItem::SetMouseVelocity(2.0f);
    }

    std::string Users() const { return root.Path() + "/Users/"; }
    std::string Engine(const char* key) const
    {
        std::string value;
        game->GetMemoVar(key, value);
        return value;
    }
    // A failed read leaves value alone, so an absent option compares as "(none)" and cannot be
    // mistaken for an empty one.
    std::string Option(const std::string& profile, const char* key) const
    {
        std::string value = "(none)";
        game->GetProfileVar(profile, key, value);
        return value;
    }
    // The assertion returns from this helper only: the calling test is marked failed but goes on.
    void SetOption(const std::string& profile, const char* key, const char* value) const
    {
        ASSERT_TRUE(game->SetProfileVar(profile, key, value));
    }
    // The log keeps growing during a test, so callers compare this count with an earlier one.
    // Searching on from at + 1 keeps the same match from being found twice.
    std::size_t Refusals() const
    {
        const std::string log = Log();
        std::size_t count = 0;
        for (std::size_t at = log.find("Nom de profil invalide"); at != std::string::npos;
             at = log.find("Nom de profil invalide", at + 1))
            ++count;
        return count;
    }
    std::string Media() const { return root.Read("Users/Profile1/Media.ini"); }
};

TEST_F(GameProfiles, StartUpMakesProfile1WithTheSixOptionsInOrderAndSelectsIt)
{
    const std::string options = root.Read("Users/Profile1/config.ini");
    // Keys that end at the equals sign are checked for presence only; their values are not fixed
    // by this test.
    const char* const keys[] = {"bSubtitle=1",  "bUseHardware=", "bUse32=1",
                                "nWarpSpeed=2", "nResolution=",  "nVolume=100"};
    std::size_t at = options.find("[OPTIONS]");
    ASSERT_NE(at, std::string::npos) << options;
    // Each search starts where the last key was found, which is what proves the order. A missing
    // key leaves the position unchanged, so the keys after it are still checked.
    for (const char* key : keys) {
        const std::size_t next = options.find(key, at);
        EXPECT_NE(next, std::string::npos) << key << " in " << options;
        at = next == std::string::npos ? at : next;
    }
    EXPECT_EQ(Engine("nProfiles"), "1");
    EXPECT_EQ(game->GetProfileName(), "Profile1");
    EXPECT_EQ(game->GetProfileCount(), 1);
    EXPECT_EQ(Refusals(), 0u) << Log();

    // A second start finds it and neither rewrites it nor counts it again.
    SetOption("Profile1", "nWarpSpeed", "3");
    ASSERT_TRUE(StartGame()) << Log();
    EXPECT_EQ(Option("Profile1", "nWarpSpeed"), "3");
    EXPECT_EQ(Engine("nProfiles"), "1");
    // Speed 3 gives 1.0 + 3 * 0.5 = 2.5, so the second start also applied the stored options and
    // did not just find the folder.
    EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), 2.5f);
}

TEST_F(GameProfiles, AProfileIsMadeOnceAndTheUsersFolderWheneverItIsMissing)
{
    EXPECT_FALSE(game->CreateProfile("Profile1"));
    EXPECT_EQ(Engine("nProfiles"), "1");
    EXPECT_TRUE(game->CreateProfile("Second"));
    EXPECT_EQ(Engine("nProfiles"), "2");
    EXPECT_TRUE(std::filesystem::exists(Users() + "Second/config.ini"));

    // A count left without its folder still makes the folder.
    std::filesystem::remove_all(Users());
    EXPECT_TRUE(game->CreateProfile("Third"));
    // The count is the engine's variable plus one, not the number of folders: it goes from 2 to 3
    // although "Third" is now alone on the disk.
    EXPECT_EQ(Engine("nProfiles"), "3");
    EXPECT_EQ(Option("Third", "nVolume"), "100");

    // No count at all reads as 0.
    game->SetMemoVar("nProfiles", nullptr);
    EXPECT_EQ(game->GetProfileCount(), 0);
    EXPECT_TRUE(game->CreateProfile("Fourth"));
    EXPECT_EQ(Engine("nProfiles"), "1");

    // A folder that cannot be made gives false and no options file.
    root.Write("Users/Blocked", "a file in the way");
    EXPECT_FALSE(game->CreateProfile("Blocked"));
    // Only a profile really made raises the count, so it stays at the 1 reached with "Fourth".
    EXPECT_EQ(Engine("nProfiles"), "1");
}

TEST_F(GameProfiles, SelectingAProfileAppliesItsOptions)
{
    // The first three fields are option texts as stored, the last three the state expected after
    // selection. The rows share one profile and their order matters: "x" follows a subtitle of "0"
    // and stays false, while "yes" follows "1" and stays true.
    struct Case {
        const char* warpSpeed;
        const char* subtitle;
        const char* volume;
        float mouseVelocity;
        bool subtitles;
        float gain;
    };
    // Mouse velocity is 1.0 plus 0.5 for each speed step: 0 gives 1.0 and 4 gives 3.0, and 9 gives
    // no more than 4 does. Volume is a percentage, so 55 gives a gain of 0.55, and an empty volume
    // gives 0.
    const Case cases[] = {
        {"4", "1", "30", 3.0f, true, 0.3f},  {"9", "0", "100", 3.0f, false, 1.0f}, {"0", "x", "0", 1.0f, false, 0.0f},
        {"2", "1", "55", 2.0f, true, 0.55f}, {"x", "yes", "70", 2.0f, true, 0.7f}, {"1", "", "", 1.5f, true, 0.0f},
    };
    ASSERT_TRUE(game->CreateProfile("Player"));
    for (const Case& c : cases) {
        SetOption("Player", "nWarpSpeed", c.warpSpeed);
        SetOption("Player", "bSubtitle", c.subtitle);
        SetOption("Player", "nVolume", c.volume);
        EXPECT_TRUE(game->SetProfile("Player"));
        EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), c.mouseVelocity) << c.warpSpeed;
        EXPECT_EQ(game->GetMainInterface()->HasSubtitles(), c.subtitles) << c.subtitle;
        EXPECT_NEAR(DSoundOutput::GetMasterGain(), c.gain, 0.01f) << c.volume;
    }

    // The graphics options go into the engine's, as GfxEngineUpdate writes them.
    SetOption("Player", "bUse32", "1");
    SetOption("Player", "bUseHardware", "0");
    SetOption("Player", "nResolution", "2");
    EXPECT_TRUE(game->SetProfile("Player"));
    // The single option bUse32 sets two engine variables, one for the screen and one for the
    // sprites.
    EXPECT_EQ(Engine("bUse32BitsScreen"), "1");
    EXPECT_EQ(Engine("bUse32BitsSprites"), "1");
    EXPECT_EQ(Engine("bUseHardware"), "0");
    EXPECT_EQ(Engine("bScreenResolution"), "2");
    EXPECT_STREQ(game->OnCommand("GetProfile", ""), "Player");
}

TEST_F(GameProfiles, AProfileWithoutOptionsAppliesZerosAndKeepsSpeedAndSubtitles)
{
    // A velocity of 2.5 differs from the 2.0 that Profile1 applied at start, so a reset to the
    // usual value would show.
    CWarpItem::SetMouseVelocity(2.5f);
    game->GetMainInterface()->SetSubtitles(true);
    // Selection needs neither a folder nor an options file; a well-formed name is enough.
    EXPECT_TRUE(game->SetProfile("Ghost"));
    EXPECT_EQ(game->GetProfileName(), "Ghost");
    EXPECT_EQ(Engine("bUse32BitsScreen"), "0");
    EXPECT_EQ(Engine("bUseHardware"), "0");
    EXPECT_EQ(Engine("bScreenResolution"), "0");
    EXPECT_NEAR(DSoundOutput::GetMasterGain(), 0.0f, 0.001f);
    EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), 2.5f);
    EXPECT_TRUE(game->GetMainInterface()->HasSubtitles());
    std::string value = "kept";
    EXPECT_FALSE(game->GetProfileVar("Ghost", "nVolume", value));
    EXPECT_EQ(value, "kept");
    // Selecting a profile and reading from it make nothing on the disk; that is left to
    // CreateProfile.
    EXPECT_FALSE(std::filesystem::exists(Users() + "Ghost"));
}

TEST_F(GameProfiles, ANameThatIsNoSingleFolderIsRefusedWithOneLine)
{
    const char* const refused[] = {"", ".", "..", "a/b", "a\\b", "c:x", "a\tb"};
    // Counting up before each comparison demands exactly one new line per call, so seven names
    // tried twice give fourteen.
    std::size_t lines = Refusals();
    for (const char* name : refused) {
        EXPECT_FALSE(game->CreateProfile(name)) << name;
        EXPECT_EQ(Refusals(), ++lines) << name;
        EXPECT_FALSE(game->SetProfile(name)) << name;
        EXPECT_EQ(Refusals(), ++lines) << name;
        EXPECT_EQ(game->GetProfileName(), "Profile1") << name;
    }
    // Through the command too, which answers no text.
    EXPECT_EQ(game->OnCommand("SetProfile", "..\\Datas"), nullptr);
    EXPECT_EQ(game->GetProfileName(), "Profile1");
    EXPECT_EQ(Engine("nProfiles"), "1");
    // The folder still holds one entry, Profile1, so no refused name left a folder or file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Users()), std::filesystem::directory_iterator()), 1);

    // Any other byte of the code page is a letter of the name.
    const std::string accented = "Ren\xE9"
                                 "e";
    EXPECT_TRUE(game->CreateProfile(accented));
    EXPECT_TRUE(std::filesystem::is_directory(Users() + accented));
    MbSetCodePage(932);
    // In code page 932 the bytes 83 5C are one character, so this 5C is a second byte and not a
    // backslash. The code page has to be set first, or the name would look like a path.
    const std::string japanese = "\x83\x5C\x83\x76";
    EXPECT_TRUE(game->CreateProfile(japanese));
    EXPECT_TRUE(game->SetProfile(japanese));
    EXPECT_TRUE(std::filesystem::exists(Users() + japanese + "/config.ini"));
    EXPECT_EQ(Option(japanese, "nWarpSpeed"), "2");
}

TEST_F(GameProfiles, TheMediaListTakesEachWholeLineOnce)
{
    const std::string longest(254, 'm');
    const std::string overlong(300, 'm');
    // The answer is "1" whether or not the line was added, so only the file's content shows that
    // the repeat was dropped.
    EXPECT_STREQ(game->OnCommand("MediaView", "Jpg\\a.jpg"), "1");
    EXPECT_STREQ(game->OnCommand("MediaView", "Jpg\\a.jpg"), "1");
    EXPECT_EQ(Media(), "Jpg\\a.jpg\n");
    // Lines are compared exactly.
    game->AddMediaToProfile("JPG\\A.JPG");
    EXPECT_EQ(Media(), "Jpg\\a.jpg\nJPG\\A.JPG\n");
    game->AddMediaToProfile(longest);
    game->AddMediaToProfile(longest);
    // The 300-byte line is left out altogether. Had it been cut to fit, the file would have gained
    // a second long line.
    game->AddMediaToProfile(overlong);
    EXPECT_EQ(Media(), "Jpg\\a.jpg\nJPG\\A.JPG\n" + longest + "\n");

    // A list written on Windows.
    root.Write("Users/Profile1/Media.ini", "Avi\\one.avi\r\nAvi\\two.avi\r\n");
    // The carriage return is not part of the compared line, so both names are found and the file
    // keeps its bytes.
    game->AddMediaToProfile("Avi\\two.avi");
    game->AddMediaToProfile("Avi\\one.avi");
    EXPECT_EQ(Media(), "Avi\\one.avi\r\nAvi\\two.avi\r\n");
    // A last line without its line feed is still a line.
    root.Write("Users/Profile1/Media.ini", "Avi\\one.avi");
    game->AddMediaToProfile("Avi\\one.avi");
    EXPECT_EQ(Media(), "Avi\\one.avi");

    // A line given with its line end is written once, as the line before it.
    root.Write("Users/Profile1/Media.ini", "");
    for (const char* given : {"Jpg\\b.jpg\n", "Jpg\\b.jpg\n", "Jpg\\b.jpg\r\n", "Jpg\\b.jpg"})
        EXPECT_STREQ(game->OnCommand("MediaView", given), "1") << given;
    EXPECT_EQ(Media(), "Jpg\\b.jpg\n");
}

TEST_F(GameProfiles, TheListingGivesEachNameOfUsersWithoutItsExtension)
{
    ASSERT_TRUE(game->CreateProfile("Second"));
    // The listing takes plain files as well as folders, so this one appears as "notes".
    root.Write("Users/notes.txt", "");
    std::string name;
    Strings names;
    for (bool more = game->ListProfiles(name); more; more = game->NextProfile(name))
        names.push_back(name);
    // The order ignores case: by byte value "Profile1" and "Second" would come before "notes".
    EXPECT_EQ(names, (Strings{"notes", "Profile1", "Second"}));
    EXPECT_FALSE(game->NextProfile(name));

    // A new listing starts over, whatever the last one left open.
    ASSERT_TRUE(game->ListProfiles(name));
    EXPECT_EQ(name, "notes");
    ASSERT_TRUE(game->ListProfiles(name));
    EXPECT_EQ(name, "notes");
    std::filesystem::remove_all(Users());
    EXPECT_FALSE(game->ListProfiles(name));
    // A failed listing also ends the earlier one, so there is no old position left to continue
    // from.
    EXPECT_FALSE(game->NextProfile(name));
}

} // namespace
