// The game's command words over a started game: each word's effect on the game, the music
// manager and the filters, and its result; words the game does not know, and most of its own,
// reach the core's handler, which answers only the dialogue words and "ClearScreen".

#include "GameFolder.h"

#include "core/CoreCommand.h"
#include "core/ui/Interface.h"
#include "game/MusicManager.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "game/state/JournalEntry.h"
#include "items/WarpItem.h"
#include "sound/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Step {
    const char* word;
    const char* arguments;
    // Null: no text.
    const char* result;
    std::function<void(TestGame&)> check;
};

void RunSteps(TestGame& game, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        const char* result = game.OnCommand(step.word, step.arguments);
        const std::string where = std::string(step.word) + " \"" + step.arguments + "\"";
        if (!step.result)
            EXPECT_EQ(result, nullptr) << where;
        else if (!result)
            ADD_FAILURE() << where << " gives no text";
        else
            EXPECT_STREQ(result, step.result) << where;
        if (step.check)
            step.check(game);
    }
}

auto FadeColour(std::uint32_t argb)
{
    return [argb](TestGame& game) {
        EXPECT_EQ(game.GetFadeFilterColor().value, argb);
        EXPECT_EQ(game.GetFadeFilter().GetColor().value, argb);
    };
}

auto FilterColour(std::uint32_t argb)
{
    return [argb](TestGame& game) {
        EXPECT_EQ(game.GetColorFilterColor().value, argb);
        EXPECT_EQ(game.GetColorFilter().GetColor().value, argb);
    };
}

auto MouseVelocity(float velocity)
{
    return [velocity](TestGame&) { EXPECT_FLOAT_EQ(CWarpItem::GetMouseVelocity(), velocity); };
}

auto Subtitles(bool on)
{
    return [on](TestGame& game) { EXPECT_EQ(game.GetMainInterface()->HasSubtitles(), on); };
}

auto VersionLine(bool on)
{
    return [on](TestGame& game) { EXPECT_EQ(game.IsVersionDisplay(), on); };
}

auto JournalSize(std::size_t size)
{
    return [size](TestGame&) { EXPECT_EQ(JournalEntries().size(), size); };
}

auto MusicState(CMusicManager::State state)
{
    return [state](TestGame& game) { EXPECT_EQ(game.GetMusicManager()->GetState(), state); };
}

// The last record of the core's queue starts a module of that class.
auto PostedModule(std::string name)
{
    return [name](TestGame& game) {
        ASSERT_FALSE(game.GetCommands().empty());
        const CCoreCommand& posted = game.GetCommands().back();
        EXPECT_EQ(posted.type, CCoreCommand::StartModule);
        if (name == "Comics")
            EXPECT_NE(dynamic_cast<CComics*>(posted.module.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<CMsgBoxModule*>(posted.module.get()), nullptr);
    };
}

class GameCommands : public testing::Test, public GameFolder {
protected:
    void SetUp() override
    {
        const Bytes theme = VorbisFile(Tone(2 * SoundRate, 1), 1, static_cast<long>(SoundRate));
        Store("snd\\theme.ogg", std::string(theme.begin(), theme.end()));
        ASSERT_TRUE(StartGame()) << Log();
    }
    void TearDown() override
    {
        ResetJournalEntries();
        CWarpItem::SetSpeed(1.0f);
        CWarpItem::SetMouseVelocity(2.0f);
    }
};

TEST_F(GameCommands, EachWordActsAndAnswersAsItsRowSays)
{
    const std::vector<Step> steps = {
        // The filters: four labelled numbers, a missing one 0, one above 255 as unsigned 255.
        {"setfadefilter", "R=255 G=0 B=0 A=128", nullptr, FadeColour(0x80FF0000)},
        {"SetFadeFilter", "R=300 G=-1", nullptr, FadeColour(0x00FFFF00)},
        {"SETFADEFILTER", "R=1 G=2 B=3 A=-7", nullptr, FadeColour(0xFF010203)},
        {"SetFadeFilter", "G=2 B=3", nullptr, FadeColour(0)},
        {"IsFadeFilterEnabled", "", "0", nullptr},
        {"EnableFadeFilter", "", nullptr, [](TestGame& g) { EXPECT_TRUE(g.IsFadeFilterOn()); }},
        {"isfadefilterenabled", "", "1", nullptr},
        {"DisableFadeFilter", "", nullptr, [](TestGame& g) { EXPECT_FALSE(g.IsFadeFilterOn()); }},
        {"SetColorFilter", "R=16 G=32 B=48 A=64", nullptr, FilterColour(0x40102030)},
        {"IsColorFilterEnabled", "", "0", nullptr},
        {"EnableColorFilter", "", nullptr, [](TestGame& g) { EXPECT_TRUE(g.IsColorFilterOn()); }},
        {"IsColorFilterEnabled", "", "1", nullptr},
        {"DisableColorFilter", "", nullptr, [](TestGame& g) { EXPECT_FALSE(g.IsColorFilterOn()); }},

        // Speed by its first character; another one changes nothing.
        {"SetSpeed", "4", nullptr, MouseVelocity(3.0f)},
        {"SetSpeed", "0", nullptr, MouseVelocity(1.0f)},
        {"SetSpeed", "7", nullptr, MouseVelocity(1.0f)},
        {"setspeed", "3x", nullptr, MouseVelocity(2.5f)},

        // Only a first character '1' switches the subtitles on.
        {"ShowSubtitles", "1", nullptr, Subtitles(true)},
        {"ShowSubtitles", "0", nullptr, Subtitles(false)},
        {"ShowSubtitles", "1", nullptr, Subtitles(true)},
        {"ShowSubtitles", "", nullptr, Subtitles(false)},
        {"ShowSubtitles", "1", nullptr, Subtitles(true)},
        {"ShowSubtitles", "yes", nullptr, Subtitles(false)},

        // The version line is off only for a first character '0'.
        {"DisplayVersion", "", nullptr, VersionLine(true)},
        {"DisplayVersion", "0", nullptr, VersionLine(false)},
        {"DisplayVersion", "no", nullptr, VersionLine(true)},
        {"DisplayVersion", "0", nullptr, VersionLine(false)},

        {"SetVolume", "50", nullptr, [](TestGame&) { EXPECT_NEAR(DSoundOutput::GetMasterGain(), 0.5f, 0.01f); }},
        {"SetVolume", "", nullptr, [](TestGame&) { EXPECT_NEAR(DSoundOutput::GetMasterGain(), 0.0f, 0.01f); }},
        {"RestaureCam", "", nullptr, [](TestGame& g) { EXPECT_TRUE(g.IsRestoreOrientation()); }},

        // The profile made and selected at start-up.
        {"GetProfile", "", "Profile1", nullptr},
        {"GetProfileVar", "bSubtitle", "1", nullptr},
        {"GetProfileVar", "nWarpSpeed", "2", nullptr},
        {"GetProfileVar", "Missing", "", nullptr},

        // The journal: one entry a text id; a text that gives no text id adds nothing.
        {"AddNewsText", "12", nullptr, JournalSize(1)},
        {"AddNewsText", "12", nullptr, JournalSize(1)},
        {"AddNewsVideo", "12 spr\\a.spr avi\\a.avi", nullptr, JournalSize(1)},
        {"AddNewsVideo", "13 spr\\b.spr avi\\b.avi", nullptr, JournalSize(2)},
        {"AddNewsComics", "14 jpg\\c.jpg", nullptr, JournalSize(3)},
        {"AddNewsText", "none", nullptr, JournalSize(3)},
        {"AddNewsComics", "", nullptr, JournalSize(3)},
        {"FillJournal", "", nullptr, JournalSize(0)},

        // The screens the words act on are not current: they only go on.
        {"JournalNext", "", nullptr, nullptr},
        {"SetComicsFrameTime", "1 500", nullptr, nullptr},
        // The comic and the box are posted to start at the next frame.
        {"PlayComics", "Comic1", nullptr, PostedModule("Comics")},
        {"MsgBox", "10 185 186 -1", "1", PostedModule("MsgBox")},

        // The music.
        {"SetMusicFadeOut", "1500", nullptr,
         [](TestGame& g) { EXPECT_EQ(g.GetMusicManager()->GetFadeOutTime(), 1500); }},
        {"SetMusicFadeIn", "0", nullptr, [](TestGame& g) { EXPECT_EQ(g.GetMusicManager()->GetFadeInTime(), 0); }},
        {"SetMusicLoopDelay", "7", nullptr, [](TestGame& g) { EXPECT_EQ(g.GetMusicManager()->GetLoopDelay(), 7); }},
        {"IsMusicPlaying", "", "0", nullptr},
        {"PlayAmbientMusic", "90 snd\\theme.ogg", nullptr, MusicState(CMusicManager::Playing)},
        {"ismusicplaying", "", "1", nullptr},
        {"ChangeMusicVolume", "40", nullptr, nullptr},
        {"PauseMusic", "", nullptr, MusicState(CMusicManager::Paused)},
        {"ResumeMusic", "", nullptr, MusicState(CMusicManager::Playing)},
        {"StopAmbientMusic", "", nullptr, MusicState(CMusicManager::Idle)},

        // A word of the core's own reaches it unchanged, whatever its capitals.
        {"ProposeSubjects", "", "1", nullptr},
        {"clearscreen", "", "1", nullptr},
        {"NoSuchWord", "1 2", nullptr, nullptr},
    };
    RunSteps(*game, steps);
}

TEST_F(GameCommands, SetProfileVarWritesOneWordUnderAKeyOrNothing)
{
    const std::string overlongKey = std::string(48, 'k');
    const std::string longestKey = std::string(47, 'k');
    const std::string longestValue = std::string(39, '9');
    const std::string overlongKeyLine = overlongKey + " 1";
    const std::string overlongValueLine = "nVolume " + longestValue + "9";
    const std::string longestLine = longestKey + " " + longestValue;
    const std::vector<Step> steps = {
        {"SetProfileVar", "nVolume 80", nullptr, nullptr},
        {"GetProfileVar", "nVolume", "80", nullptr},
        // The value is the first word after the blank.
        {"SetProfileVar", "sName  Ann Lee", nullptr, nullptr},
        {"GetProfileVar", "sName", "Ann", nullptr},
        // No blank, no value, or a key or value too long: nothing is written.
        {"SetProfileVar", "nVolume", nullptr, nullptr},
        {"SetProfileVar", "nVolume ", nullptr, nullptr},
        {"SetProfileVar", " nVolume 5", nullptr, nullptr},
        {"SetProfileVar", overlongKeyLine.c_str(), nullptr, nullptr},
        {"SetProfileVar", overlongValueLine.c_str(), nullptr, nullptr},
        {"GetProfileVar", "nVolume", "80", nullptr},
        {"GetProfileVar", overlongKey.c_str(), "", nullptr},
        {"SetProfileVar", longestLine.c_str(), nullptr, nullptr},
        {"GetProfileVar", longestKey.c_str(), longestValue.c_str(), nullptr},
    };
    RunSteps(*game, steps);
}

// The profile screen's lines: a profile is made once, with the options of a new profile, and
// then chosen; one that exists, or a name that is no folder's, makes nothing.
TEST_F(GameCommands, CreateProfileMakesAProfileOnceForSetProfileToChoose)
{
    const auto profiles = [](const char* count) {
        return [count](TestGame& g) {
            std::string value;
            g.GetMemoVar("nProfiles", value);
            EXPECT_EQ(value, count);
        };
    };
    const std::vector<Step> steps = {
        // Made once, in any capitals.
        {"CreateProfile", "Profile2", "1", profiles("2")},
        {"createprofile", "Profile2", "0", profiles("2")},
        // The start-up's own profile, a name outside the users' folder, no name.
        {"CreateProfile", "Profile1", "0", profiles("2")},
        {"CreateProfile", "..\\Profile3", "0", profiles("2")},
        {"CreateProfile", "", "0", profiles("2")},
        // Chosen, with the options a new profile is given.
        {"SetProfile", "Profile2", nullptr, nullptr},
        {"GetProfile", "", "Profile2", nullptr},
        {"GetProfileVar", "nWarpSpeed", "2", nullptr},
        {"GetProfileVar", "nVolume", "100", nullptr},
    };
    RunSteps(*game, steps);
}

TEST_F(GameCommands, AReadProfileOptionStaysReadableThroughOtherCommandsUntilTheNextRead)
{
    game->OnCommand("SetProfileVar", "nVolume 80");
    game->OnCommand("SetProfileVar", "sName Ann");
    const char* volume = game->OnCommand("GetProfileVar", "nVolume");
    ASSERT_NE(volume, nullptr);
    for (const char* word : {"GetProfile", "IsMusicPlaying", "DisplayVersion", "ProposeSubjects"})
        game->OnCommand(word, "");
    EXPECT_STREQ(volume, "80");
    EXPECT_STREQ(game->OnCommand("GetProfileVar", "sName"), "Ann");
}

TEST_F(GameCommands, AGameResetEmptiesTheJournal)
{
    game->OnCommand("AddNewsText", "1");
    game->OnCommand("AddNewsComics", "2 jpg\\a.jpg Comic1");
    JournalPageNumber() = 2;
    JournalPageCount() = 3;
    game->OnResetGame();
    EXPECT_TRUE(JournalEntries().empty());
    EXPECT_EQ(JournalPageNumber(), 1);
    EXPECT_EQ(JournalPageCount(), 1);
}

float Global(const char* name)
{
    float value = -1.0f;
    ScriptGetGlobalNumber(name, value);
    return value;
}

TEST_F(GameCommands, IncludeRunsALooseFileBelowCmnInDeveloperMode)
{
    Store("Scp\\Inc.lua", "Included = (Included or 0) + 1");
    Store("Scp\\Bad.lua", "this is not lua");
    root.Write("Datas/CMN/Outside.lua", "Outside = 1");
    root.Write("Datas/Outside.lua", "Outside = 1");
    Store("Outside.lua", "Outside = 1");
    struct Case {
        const char* word;
        const char* name;
        float included;
    };
    const Case cases[] = {
        {"include", "Scp\\Inc.lua", 1.0f},
        {"INCLUDE", "scp\\INC.lua", 2.0f},
        {"include", "Scp\\None.lua", 2.0f},
        {"include", "..\\Outside.lua", 2.0f},
        {"include", "..\\..\\Outside.lua", 2.0f},
        {"include", "c:Scp\\Inc.lua", 2.0f},
        {"include", "\\Scp\\Inc.lua", 2.0f},
        {"include", "Scp\\..\\Outside.lua", 2.0f},
        {"include", "", 2.0f},
        // A script error is the host's to report; the game goes on.
        {"include", "Scp\\Bad.lua", 2.0f},
        {"include", "Scp\\Inc.lua", 3.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game->OnCommand(c.word, c.name), nullptr) << c.name;
        EXPECT_EQ(Global("Included"), c.included) << c.name;
    }
    EXPECT_NE(Global("Outside"), 1.0f);
    EXPECT_NE(Log().find("cannot open"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Bad.lua"), std::string::npos) << Log();
}

} // namespace
