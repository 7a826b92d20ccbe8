#pragma once

// The notebook over a started game with every sheet found, for the pages that are read and
// puzzled over: the page texts as "text <id>", sheet 3's recto of five images (a colour each
// at the recto's square), the gear board's sprites (the small and the large gear, two images
// each, and the needle) and the cursor files the pages ask for. The fade helper of the module
// script notes its calls in Events as "fade|name|a|b|c|d".

#include "CarnetFolder.h"

#include "core/ui/LayoutArea.h"
#include "game/interface/DialogArea.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "script/ScriptGlobals.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::array<std::int32_t, 10> AllFound = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
inline constexpr int RubbingFrames = 5;
inline constexpr std::uint32_t SmallGearColour = 0xFF20C0E0u;
inline constexpr std::uint32_t LargeGearColour = 0xFFE0C020u;

inline std::uint32_t RubbingColour(int frame) { return 0xFF000000u | std::uint32_t(40 + 40 * frame) << 8 | 0x90u; }

// The texts, pictures, sprites and scripts of the read pages and the gear board.
inline void StoreNotebookPages(const CarnetFolder& folder)
{
    std::vector<StringTableEntry> texts = GameTexts;
    for (std::uint32_t id :
         {639u, 640u, 641u, 642u, 643u, 781u, 783u, 785u, 786u, 787u, 788u, 789u, 790u, 791u, 842u, 843u, 1517u, 1518u})
        texts.push_back({id, "text " + std::to_string(id), ""});
    folder.WriteTexts(texts);
    folder.Store("Scp\\Carnet.scp", std::string(CarnetModuleScript) +
                                        "function StartFadeHelper(name, a, b, c, d) table.insert(Events, 'fade|' .. "
                                        "name .. '|' .. a .. '|' .. b .. '|' .. c .. '|' .. d) end\n");
    std::vector<SprConv::SpriteFrame> rubbing;
    for (int frame = 0; frame < RubbingFrames; ++frame)
        rubbing.push_back(CarnetFolder::Square(RectoX, RubbingColour(frame)));
    folder.StoreSprite("SPR\\Feuillet_3_S.spr", rubbing);
    // The gears are drawn around their point, as the game's files are.
    folder.StoreSprite("Spr\\H_petit_S.SPR", ScreensFolder::Centred({BandImage(44, 41, SmallGearColour),
                                                                     BandImage(44, 41, SmallGearColour)}));
    folder.StoreSprite("Spr\\H_Grand_S.SPR", ScreensFolder::Centred({BandImage(63, 60, LargeGearColour),
                                                                     BandImage(63, 60, LargeGearColour)}));
    folder.StoreSprite("Spr\\H_Aiguille_S.SPR", NumberedImages(4, 10, 10));
    for (const char* cursor : {"spr\\c_zoom.spr", "spr\\c_normal.spr", "spr\\c_noaction.spr", "spr\\c_action.spr"})
        folder.StoreSprite(cursor, {BandImage(8, 8, 0xFFFFFFFFu)});
}

class NotebookPagesFolder : public CarnetFolder {
public:
    NotebookPagesFolder() { StoreNotebookPages(*this); }

    // The pages of the game in the table, every puzzle value fresh.
    static void ResetPages()
    {
        CarnetPages::Reset();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
    }
    CCarnetInterface& Open(int spread, const std::array<std::int32_t, 10>& states = AllFound)
    {
        SetSheets(states, spread);
        EXPECT_NE(OpenCarnet(), nullptr);
        EXPECT_TRUE(IsOpen()) << Log();
        Frame();
        return Notebook();
    }
    // A tool's record in the hand, as the strip leaves it; null empties the hand.
    void Hold(const char* tool) { Notebook().GetHeldTool().record = CSlotEntry{tool ? tool : "", -1, 0, true}; }
    // A left click through the mouse in the middle of the zone.
    void ClickZone(const CLayoutArea* zone)
    {
        ASSERT_NE(zone, nullptr);
        Click(MiddleX(*zone), MiddleY(*zone));
    }
    CLayoutArea* Zone(const char* name) const { return Notebook().GetRoot()->FindByName(name); }
    std::string BandText() const
    {
        const auto* text = dynamic_cast<const CTxtItem*>(Band().GetCurrentTextArea()->item);
        const std::string shown = text && text->GetText() ? text->GetText() : "";
        // The text widget keeps an empty text as one space.
        return shown == " " ? "" : shown;
    }
    void ClearBand() { Notebook().ShowTextString("", -1); }
    static float ScriptNumber(const char* name)
    {
        float value = -1.0f;
        ScriptGetGlobalNumber(name, value);
        return value;
    }
    // How many of the events so far are that one; the events are taken.
    int CountEvents(const std::string& event) const
    {
        const std::vector<std::string> events = Events();
        return int(std::count(events.begin(), events.end(), event));
    }
    std::string CursorFile(int index) const
    {
        const CCursorEntry* entry = game->GetCursorEntry(std::uint32_t(index));
        return entry ? entry->file : "";
    }
};

// A test over the started game with the tools carried and the game's pages in the table.
class NotebookPagesTest : public testing::Test, public NotebookPagesFolder {
protected:
    void SetUp() override
    {
        ResetPages();
        ASSERT_TRUE(StartSettled()) << Log();
        MakeTools();
    }
    void TearDown() override
    {
        if (IsOpen())
            Hold(nullptr);
        CloseCarnet();
    }
};
