#pragma once

// The older credits: the cards of the script's "AddCredit" shown one after the other, each a
// picture over the whole screen with its text on the left or right half. A card stays for its
// time once its transition is over; the first stays 8000 ms, and the loop starts again at the
// second. The music fades in with the first card, and a key or click once the second card is
// shown ends the screen when it is let go, the music fading out.

#include "core/ui/Interface.h"
#include "game/screens/older/CreditRecord.h"

#include <cstdint>
#include <vector>

class CLayoutArea;

class CCreditsInterface : public CInterface {
public:
    static constexpr const char* MusicName = "Credits";
    static constexpr const char* MusicFile = "ogg\\M_Xolb_Credits.ogg";
    static constexpr int MusicFadeIn = 2000;
    static constexpr int MusicFadeOut = 1000;
    static constexpr int CardTransition = 25;
    static constexpr const char* BackgroundName = "FondUsers";
    static constexpr const char* TextName = "TxtCredits";
    static constexpr const char* TextAreaName = "wTxtCredits";
    static constexpr std::uint8_t TextFont = 5;

    CCreditsInterface(int width, int height);
    // Runs Destroy.
    ~CCreditsInterface() override;

    // The base's, the script's Initialize, the cursor hidden and the sequence made ready, the
    // first card at 0 when the script's bDisplayScore is 1, else at 1; false when the base's
    // Create fails.
    bool Create(const char* script) override;
    // The end transition and the cursor shown, then the base's.
    void Destroy() override;
    // The quit watch, the music and the cards.
    void Update(std::uint32_t time) override;
    // Whether a transition runs, which holds the card's time.
    void OnEndFrame(bool complete) override;
    // "AddCredit", "QuitCredits" and "SaveScore"; always null.
    const char* OnCommand(const char* command, const char* argument) override;
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override
    {
        (void)area;
        (void)event;
        (void)parameter;
    }

    // The card's picture and its text, in place of the card before.
    void ShowCredit(const CCreditRecord& record);

    const std::vector<CCreditRecord>& GetCredits() const { return m_credits; }
    std::uint32_t GetPosition() const { return m_position; }
    std::int32_t GetRemaining() const { return m_remaining; }
    bool IsMusicStarted() const { return m_musicStarted; }
    bool IsTransitionSeen() const { return m_transitionRunning; }
    bool IsQuitRequested() const { return m_quitRequested; }
    CLayoutArea* GetTextArea() const { return m_textArea; }

private:
    bool IsQuitInputDown() const;
    void StartMusic();
    // Shows the card at the position and moves on.
    void ShowNext();

    std::vector<CCreditRecord> m_credits;
    std::uint32_t m_position = 0;
    std::int32_t m_remaining = CCreditRecord::DefaultTime;
    std::uint32_t m_lastTime = 0;
    bool m_musicStarted = false;
    bool m_transitionRunning = false;
    bool m_quitRequested = false;
    // Held by the root, with the text it holds.
    CLayoutArea* m_textArea = nullptr;
    // Set by Create, so that the closing steps run once.
    bool m_built = false;
};
