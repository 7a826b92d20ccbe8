#pragma once

// The zoomer: one picture over the whole screen, chosen by the script, and a list of
// commentary texts shown one at a time in the in-game band, paged with the band's four text
// buttons. The band is borrowed for the screen's time with its back-to-game button, whose
// release ends the screen; everything is given back at the end.

#include "core/ui/Interface.h"
#include "game/interface/GameDisplayState.h"

#include <cstdint>
#include <vector>

class CGameInterface;

class CFendralZoomerInterface : public CInterface {
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;
    static constexpr const char* BackgroundName = "background";
    static constexpr const char* TextBackgroundName = "FondDuTexte";
    // The band's text buttons: to the first text, one back, one on, to the last.
    static constexpr const char* PageUpName = "TxtPgUp";
    static constexpr const char* UpName = "TxtUp";
    static constexpr const char* DownName = "TxtDown";
    static constexpr const char* PageDownName = "TxtPgDown";

    CFendralZoomerInterface();
    // Runs Destroy, centres the mouse and unlocks the panorama.
    ~CFendralZoomerInterface() override;

    // The panorama locked, the base's, the band borrowed with its text buttons, dialogue area
    // and text background hidden and its back-to-game button shown, then the script's
    // Initialize, whose result is returned; false when the base's Create fails.
    bool Create(const char* script) override;
    // The band's state given back, then the base's.
    void Destroy() override;
    // The base's, the world's clocks, the band's time-out, voice skip and back-to-game
    // button, then the script's Update.
    void Update(std::uint32_t time) override;
    // Passed to the in-game interface.
    bool PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                    CSoundManagerEx* bank) override;
    // The in-game interface's, then the band's text hidden while there is none to page.
    void EnableWorldItems() override;
    // "SetBackground", "AddText", "ResetText" and "DisplayText"; always null.
    const char* OnCommand(const char* command, const char* argument) override;
    // Back-to-game: its sound on the click, the end on the release; the text buttons page
    // on their release.
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;

    // The root's picture in place of the one before; none for a null name. False when the
    // picture cannot be loaded (the root then holds none).
    bool SetBackground(const char* file);

    const std::vector<std::int32_t>& GetTexts() const { return m_texts; }
    std::uint32_t GetCurrentIndex() const { return m_current; }
    const CGameDisplayState& GetDisplayRecord() const { return m_display; }

private:
    CLayoutArea* BandArea(const char* name) const;
    void SetBandAreaVisible(const char* name, bool visible) const;
    void EnableBandArea(const char* name, bool enabled) const;
    void ShowTextArea(bool shown) const;
    void ShowText() const;
    // The text buttons' states for the current index.
    void SetScrollStates() const;
    void Page(const std::string& button);

    CGameDisplayState m_display;
    CGameInterface* m_band = nullptr;
    std::vector<std::int32_t> m_texts;
    std::uint32_t m_current = 0;
    bool m_warpLocked = false;
    // Set by Create, so that the band is given back once.
    bool m_built = false;
};
