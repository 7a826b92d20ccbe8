#pragma once

// The message box's popup: the message and up to three captioned buttons in a box centred on
// the screen, opened over half a second of button animation (which waits for a running screen
// transition), drawn over a dark veil. A released button is reported to the script of the
// interface below the box.

#include "core/ui/Interface.h"

#include <array>
#include <cstdint>

class CButtonItem2;
class CMsgBoxModule;

class CMsgBoxInterface : public CInterface {
public:
    static constexpr std::int32_t OpeningTime = 500;
    static constexpr std::uint32_t VeilColour = 0x78000000u;
    static constexpr std::uint8_t Font = 9;
    static constexpr std::uint32_t TextColour = 0xFF4F341Bu;
    static constexpr std::uint32_t DisabledColour = 0xFF808080u;
    static constexpr float CaptionDrop = 0.006f;
    // The button sprites' images that the opening runs through.
    static constexpr std::int32_t FirstOpeningFrame = 4;
    static constexpr std::int32_t OpeningFrames = 11;
    static constexpr int MenuCursor = 14;
    static constexpr std::uint32_t ClosingPause = 100;
    static constexpr const char* OpeningSound = "Ouverture";
    static constexpr const char* ChoiceSound = "Choix";

    CMsgBoxInterface(int width, int height) : CInterface(width, height) {}
    // Runs Destroy.
    ~CMsgBoxInterface() override;

    // The module whose ids the box shows, and the interface that hears the buttons.
    void SetOwner(CMsgBoxModule* module, CInterface* previous)
    {
        m_module = module;
        m_previous = previous;
    }

    // The base's, then the popup, its buttons and its text from the module's ids, the opening
    // started, the cursor shown and the two sounds made; the interface script's
    // Initialize's result. False when the base's Create fails.
    bool Create(const char* script) override;
    // A short pause, the sounds and the base's parts gone, the keyboard queue emptied.
    void Destroy() override;
    // The mouse and the script, the world's clocks, then the opening.
    void Update(std::uint32_t now) override;
    // The base's areas but the popup, the veil over everything drawn so far, then the popup on
    // top.
    void Draw() override;
    // Once the box is ready: a press on a button plays its sound, a release reports it.
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;

    bool IsReady() const { return m_ready; }
    std::int32_t GetRemaining() const { return m_remaining; }
    bool WasOpeningSoundPlayed() const { return m_openingSoundPlayed; }
    CLayoutContainer* GetPopup() const { return m_popup; }
    // index 0 to 2; null for a button left out.
    CLayoutArea* GetButtonArea(int index) const { return m_buttons[index]; }
    CLayoutArea* GetTextArea() const { return m_text; }
    CMsgBoxModule* GetModule() const { return m_module; }
    CInterface* GetPrevious() const { return m_previous; }

private:
    void BuildPopup();
    void AddButton(int index, std::int32_t textId);
    void AddText(std::int32_t textId);
    // Every enabled button shows that image when its sprite has it.
    void ShowButtonFrame(std::int32_t frame);
    bool IsButtonArea(const CLayoutArea* area) const;

    CMsgBoxModule* m_module = nullptr;
    CInterface* m_previous = nullptr;
    CLayoutContainer* m_popup = nullptr;
    std::array<CLayoutArea*, 3> m_buttons{};
    CLayoutArea* m_text = nullptr;
    bool m_ready = false;
    bool m_openingSoundPlayed = false;
    std::uint32_t m_lastTime = 0;
    std::int32_t m_remaining = OpeningTime;
    // Set by Create, so that the pause and the clean-up run once.
    bool m_built = false;
};
