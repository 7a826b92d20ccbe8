#pragma once

// The older journal over a started game on a 1024 x 768 screen: the entries' sprites by the
// sprite writer, each as tall as its name says ("Spr\\E192.spr" is 192 pixels), and the page
// background by the JPEG writer. A movie entry's sprite is drawn against an 800 x 600 screen,
// so its area takes height / 600 of the screen, height / 426.5625 of a column.

#include "game/GameFolder.h"

#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "game/screens/older/JournalInterface.h"
#include "game/state/JournalEntry.h"
#include "support/JpegFixture.h"

#include <memory>
#include <string>
#include <vector>

inline const char* const JournalInterfaceScript = "JOURNALINTERFACE = {}\nfunction JOURNALINTERFACE.Initialize() end\n";
inline const char* const JournalScript = "JOURNAL = {}\nfunction JOURNAL.Initialize() end\n";

// A movie entry's picture of that height, stored under its name.
inline std::string EntrySprite(int height) { return "Spr\\E" + std::to_string(height) + ".spr"; }

class JournalFolder : public GameFolder {
public:
    static constexpr int Heights[] = {100, 192, 300, 430};

    JournalFolder()
    {
        ResetJournalEntries();
        Set("bScreenResolution", "2");
        std::vector<StringTableEntry> texts = GameTexts;
        texts.push_back({900, "A short line.", ""});
        WriteTexts(texts);
        Store("Scp\\JournalInterface.scp", JournalInterfaceScript);
        Store("Scp\\Journal.scp", JournalScript);
        for (int height : Heights)
            StoreSprite(EntrySprite(height), {BandImage(40, height, 0xFF00FF00u)});
        // The page buttons: normal, over, disabled.
        for (const char* name :
             {"Spr\\A_Bouton_zoom_retour_debut.SPR", "Spr\\A_Bouton_zoom_retour.SPR", "Spr\\A_Bouton_zoom_avance.SPR",
              "Spr\\A_Bouton_zoom_avance_fin.SPR", "Spr\\A_cadre_boutons.SPR"})
            StoreSprite(name, NumberedImages(3, 31, 31));
        const std::vector<std::uint8_t> back = FlatJpeg(1024, 768, 200, 200, 160);
        Store("Jpg\\I_obj_background.jpg", std::string(back.begin(), back.end()));
    }
    ~JournalFolder() { ResetJournalEntries(); }

    // A movie entry whose sprite is that tall.
    static void AddMovie(std::int32_t textId, int height, const std::string& movie = "Mov\\m.qmv")
    {
        AppendJournalEntry({CJournalEntry::Movie, textId, EntrySprite(height), movie});
    }

    // The names of a column's areas, in order.
    static std::vector<std::string> AreaNames(const CLayoutContainer* column)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; column && i < column->GetChildCount(); ++i)
            names.push_back(column->GetChild(i)->GetName());
        return names;
    }
    // Which page buttons are enabled: Start, Previous, Next, End.
    static std::vector<bool> Buttons(const CJournalInterface& journal)
    {
        std::vector<bool> enabled;
        for (auto button : {CJournalInterface::StartButton, CJournalInterface::PreviousButton,
                            CJournalInterface::NextButton, CJournalInterface::EndButton}) {
            const CLayoutArea* area = journal.GetButtonArea(button);
            enabled.push_back(area && area->item && area->item->IsEnabled());
        }
        return enabled;
    }
};
