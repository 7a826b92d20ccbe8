// The band's lines: voice files resolved from the text database, subtitles by mode and by
// speaker, the subject list's link text, skipping a line, and the world locked while a line
// holds the screen.

#include "game/interface/BandFolder.h"
#include "core/FrameInput.h"

#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "game/GameDialogManager.h"
#include "game/interface/ChoiceLinkText.h"
#include "game/interface/DialogArea.h"
#include "game/interface/FadeHelpers.h"
#include "items/FixedView3DItem.h"
#include "items/SpwItem.h"
#include "items/ZoneItem.h"
#include "sound/Sound.h"
#include "sound/SoundFiles.h"
#include "sound/SoundManagerEx.h"
#include "strtab/StringTableWriter.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class GameDialogDisplayTest : public testing::Test, public BandFolder {
protected:
    void Start(bool placeholder = true)
    {
        std::vector<StringTableEntry> texts = GameTexts;
        const std::vector<StringTableEntry> lines = {
            {300, "Hello there", "Guard01"}, {301, "Placeholder", "BLABLA.WAV"}, {302, "Lower", "Blabla.wav"},
            {303, "Quiet", "ba1915"},        {304, "Missing", "Nobody"},         {305, "Escape", "..\\..\\Secret"},
            {306, "Second line", "Guard02"}, {310, "Who are you?", ""},          {311, "Hidden", ""},
            {312, "Flagged told", ""},       {313, "Asked before", ""},
        };
        texts.insert(texts.end(), lines.begin(), lines.end());
        WriteTexts(texts);
        const Bytes voice = VorbisFile(Tone(22050, 1), 1, 22050);
        for (const char* name : {"OGG\\Guard01.ogg", "OGG\\Guard02.ogg", "OGG\\ba1915.ogg"})
            Store(name, std::string(voice.begin(), voice.end()));
        if (placeholder) {
            const Bytes wave = WaveFile(Tone(22050, 1), 1, 22050);
            Store("wav\\Blabla.wav", std::string(wave.begin(), wave.end()));
        }
        root.Write("Datas/Secret.ogg", std::string(voice.begin(), voice.end()));
        ASSERT_TRUE(StartGame()) << Log();
        Band().SetDialogDisplayEnabled(true);
        bank = game->GetSoundBank();
    }
    CTxtItem* LineText() const { return static_cast<CTxtItem*>(Band().GetTextArea(0)->item); }
    std::string PlayedFile(std::int32_t id) const
    {
        CSound* sound =
            bank->HasSound(std::to_string(id).c_str()) ? bank->GetNameSnd(std::to_string(id).c_str()) : nullptr;
        return sound ? sound->GetFileName() : "";
    }
    void SetSpace(bool down) const
    {
        g_keyboard.keyState[g_keyboard.deviceCode[GetKeyCode("space")]] = down ? 1 : 0;
        CFrameInput::Get().Sample();
    }

    CSoundManagerEx* bank = nullptr;
};

TEST_F(GameDialogDisplayTest, AVoiceNameBecomesItsFileOrThePlaceholder)
{
    Start();
    const struct {
        std::int32_t id;
        const char* file;
    } cases[] = {
        {300, "OGG\\Guard01.ogg"}, {301, "wav\\Blabla.wav"}, {302, "wav\\Blabla.wav"},
        {303, "OGG\\ba1915.ogg"},  {304, "wav\\Blabla.wav"}, {305, "wav\\Blabla.wav"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Band().ResolveVoiceFile("", 0, c.id, 0, bank)) << c.id;
        EXPECT_EQ(PlayedFile(c.id), c.file) << c.id;
        EXPECT_EQ(Band().GetDialogSoundName(), std::to_string(c.id));
        EXPECT_TRUE(bank->IsSndPlaying(std::to_string(c.id).c_str())) << c.id;
        bank->StopSound(std::to_string(c.id).c_str());
    }
    EXPECT_FALSE(Band().ResolveVoiceFile("", 0, 999, 0, bank));
    EXPECT_FALSE(Band().ResolveVoiceFile("", 0, 300, 0, nullptr));
    EXPECT_TRUE(Band().IsModal());
}

TEST_F(GameDialogDisplayTest, WithoutThePlaceholderAMissingVoiceFailsTheLine)
{
    Start(false);
    const std::uint32_t colour = 0xFF00FF00;
    EXPECT_FALSE(Band().PlayDialog("Guard", 0, 304, &colour, bank));
    EXPECT_FALSE(Band().GetTextArea(0)->visible);
    EXPECT_TRUE(Band().PlayDialog("Guard", 0, 300, &colour, bank));
}

TEST_F(GameDialogDisplayTest, TheModeDecidesTheSubtitle)
{
    Start();
    const std::uint32_t colour = 0xFF123456;
    const struct {
        int mode;
        bool subtitles;
        bool shown;
    } cases[] = {{-2, true, false}, {-1, true, true}, {-1, false, false}, {0, true, true}, {3, false, false}};
    for (const auto& c : cases) {
        Band().SetSubtitles(c.subtitles);
        Band().DisplayString("", CGameInterface::White, 2);
        EXPECT_TRUE(Band().PlayDialog("Guard", c.mode, 300, &colour, bank)) << c.mode;
        EXPECT_EQ(Band().GetTextArea(0)->visible, c.shown) << c.mode << c.subtitles;
        EXPECT_TRUE(Band().IsModal()) << c.mode;
        EXPECT_TRUE(Band().IsWorldLocked());
        if (c.shown) {
            EXPECT_STREQ(LineText()->GetText(), "Hello there");
            EXPECT_EQ(LineText()->GetColour(), colour);
            EXPECT_EQ(LineText()->GetVerticalAlignment(), 2u);
        }
        bank->StopSound("300");
        Band().EnableWorldItems();
        EXPECT_FALSE(Band().IsWorldLocked());
        EXPECT_FALSE(Band().IsModal());
    }
}

TEST_F(GameDialogDisplayTest, ALineLeavesTheWorldDeafUntilItEnds)
{
    Start();
    const std::uint32_t colour = 0xFFFFFFFF;
    // The fixed views' clicks start off; a refresh of the free world turns them on.
    CFixedView3DItem::EnableNotify(false);
    Band().Refresh();
    EXPECT_TRUE(CFixedView3DItem::IsNotifyEnabled());
    g_mouse.x = 300;
    g_mouse.y = 200;
    CFrameInput::Get().Sample();
    ASSERT_TRUE(Band().PlayDialog("Guard", 0, 300, &colour, bank));
    EXPECT_FALSE(CSpwItem::IsNotifyEnabled());
    EXPECT_FALSE(CZoneItem::IsNotifyEnabled());
    EXPECT_FALSE(CFixedView3DItem::IsNotifyEnabled());
    g_mouse.x = 10;
    g_mouse.y = 10;
    CFrameInput::Get().Sample();
    Band().EnableWorldItems();
    EXPECT_TRUE(CSpwItem::IsNotifyEnabled());
    EXPECT_TRUE(CZoneItem::IsNotifyEnabled());
    EXPECT_TRUE(CFixedView3DItem::IsNotifyEnabled());
    EXPECT_EQ(g_mouse.x, 300);
    EXPECT_EQ(g_mouse.y, 200);
}

TEST_F(GameDialogDisplayTest, ARetortSpeaksInItsSpeakersColourOrInOpaqueWhite)
{
    Start();
    EnterRecordingRoom();
    CGameDialogManager& dialogs = *game->GetDialogManager();
    dialogs.AddSpeaker("Guard", CColor(0xFF40C040));
    dialogs.AddSubject("Q_Who", 310, false);
    dialogs.AddSubjectRetort("Q_Who", "Guard", 300);
    dialogs.AddSubjectRetort("Q_Who", "Stranger", 306);
    dialogs.StartSubject("Q_Who");
    dialogs.StartRetort();
    EXPECT_EQ(LineText()->GetColour(), 0xFF40C040u);
    EXPECT_STREQ(LineText()->GetText(), "Hello there");
    EXPECT_EQ(PlayedFile(300), "OGG\\Guard01.ogg");
    EXPECT_FALSE(Band().IsCursorVisible());
    dialogs.EndRetort(300);
    dialogs.StartRetort();
    EXPECT_EQ(LineText()->GetColour(), 0xFFFFFFFFu);
    EXPECT_STREQ(LineText()->GetText(), "Second line");
}

TEST_F(GameDialogDisplayTest, TheSubjectListIsOneLinkLineASubject)
{
    Start();
    CGameDialogManager& dialogs = *game->GetDialogManager();
    dialogs.AddSubject("Q_Who", 310, false);
    dialogs.AddSubject("Q_Hidden", 311, false);
    dialogs.SetDialogFlag("Q_Hidden", 2, 1);
    dialogs.AddSubject("Q_Flagged", 312, false);
    dialogs.SetDialogFlag("Q_Flagged", 4, 1);
    dialogs.AddSubject("Q_Asked", 313, false);
    dialogs.SetRetortTold("Q_Asked");
    bool toldOffered = false;
    EXPECT_EQ(Band().BuildSubjectText(toldOffered),
              "@310[Who are you?]\r\n_312[Flagged told]\r\n_313[Asked before]\r\n");
    EXPECT_TRUE(toldOffered);

    Band().ShowSubjects();
    EXPECT_FALSE(CFixedView3DItem::IsNotifyEnabled());
    EXPECT_EQ(Band().GetDialogMode(), 2);
    EXPECT_TRUE(Band().GetTextArea(2)->visible);
    EXPECT_TRUE(Band().IsModal());
    EXPECT_TRUE(Band().IsMultipleChoiceOpen());
    auto* links = static_cast<CChoiceLinkText*>(Band().GetTextArea(2)->item);
    EXPECT_EQ(links->GetLinkCount() > 0, true);
    EXPECT_EQ(links->GetSource(), "@310[Who are you?]\r\n_312[Flagged told]\r\n_313[Asked before]\r\n");

    // A text shown meanwhile takes the band back to its line.
    Band().DisplayString("A caption", CGameInterface::White, 2);
    EXPECT_EQ(Band().GetDialogMode(), 0);
    EXPECT_FALSE(Band().GetTextArea(2)->visible);
}

TEST_F(GameDialogDisplayTest, ASubjectTextOfAnyLengthBuildsItsLineWhole)
{
    std::vector<StringTableEntry> texts = GameTexts;
    texts.push_back({320, std::string(20000, 'w'), ""});
    WriteTexts(texts);
    ASSERT_TRUE(StartGame()) << Log();
    CGameDialogManager& dialogs = *game->GetDialogManager();
    dialogs.AddSubject("Q_Long", 320, false);
    dialogs.AddSubject("Q_Long2", 320, false);
    bool toldOffered = true;
    const std::string line = "@320[" + std::string(20000, 'w') + "]\r\n";
    EXPECT_EQ(Band().BuildSubjectText(toldOffered), line + line);
    EXPECT_FALSE(toldOffered);
}

TEST_F(GameDialogDisplayTest, AHeldSkipInputSkipsOneLineOnly)
{
    Start();
    const std::uint32_t colour = 0xFFFFFFFF;
    game->ShowCursor(false);
    ASSERT_TRUE(Band().PlayDialog("Guard", 0, 300, &colour, bank));
    Band().CheckVoiceSkip();
    EXPECT_TRUE(bank->IsSndPlaying("300"));
    SetSpace(true);
    Band().CheckVoiceSkip();
    EXPECT_FALSE(bank->HasSound("300"));
    EXPECT_TRUE(Band().IsVoiceStopped());
    EXPECT_STREQ(LineText()->GetText(), " ");

    // The next line starts while the key is still held: it plays on.
    ASSERT_TRUE(Band().PlayDialog("Guard", 0, 306, &colour, bank));
    Band().CheckVoiceSkip();
    EXPECT_TRUE(bank->IsSndPlaying("306"));
    SetSpace(false);
    Band().CheckVoiceSkip();
    game->GetMouseButtons().left = true;
    Band().CheckVoiceSkip();
    game->GetMouseButtons().left = false;
    EXPECT_FALSE(bank->HasSound("306"));
}

TEST_F(GameDialogDisplayTest, ALineIsSkippedOnlyWhileTheCursorIsHiddenAndNoListIsOpen)
{
    Start();
    const std::uint32_t colour = 0xFFFFFFFF;
    ASSERT_TRUE(Band().PlayDialog("Guard", 0, 300, &colour, bank));
    Band().SkipVoiceIfAllowed();
    EXPECT_TRUE(bank->IsSndPlaying("300"));
    game->ShowCursor(false);
    Band().SkipVoiceIfAllowed();
    EXPECT_FALSE(bank->HasSound("300"));
}

TEST_F(GameDialogDisplayTest, TheFadeHelperHearsTheNameAsAValue)
{
    Start();
    game->GetScriptManager().ExecuteString(
        "function DefaultActionNotify() end\n"
        "function StartFadeHelper(name, a, b, c, d, notify, last)\n"
        "  FadeSeen = name .. ',' .. a .. ',' .. b .. ',' .. c .. ',' .. d .. ',' .. type(notify) .. ',' .. last\n"
        "end\n"
        "FadeUpdates = 0\nfunction FadeUpdateHelper() FadeUpdates = FadeUpdates + 1 end\n");
    CallStartFadeHelper("Door\",1,2,3,4) Pwned=true --", 1, 2, 3, 4);
    std::string seen;
    ScriptGetGlobalString("FadeSeen", seen);
    EXPECT_EQ(seen, "Door\",1,2,3,4) Pwned=true --,1,2,3,4,function,0");
    bool pwned = false;
    EXPECT_FALSE(ScriptGetGlobalBool("Pwned", pwned) && pwned);
    CallFadeUpdateHelper(0);
    Band().Update(2000);
    float updates = 0;
    ScriptGetGlobalNumber("FadeUpdates", updates);
    EXPECT_EQ(updates, 2.0f);
}

} // namespace
