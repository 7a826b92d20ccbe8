#pragma once

// The comics screen's interface: the panels built up on a black screen (or over the game),
// the newest fading in, advanced by their durations or a click, which also moves the sound
// track on; the panels' lines go through the in-game band, borrowed for the comic's time.
// Once the last panel is shown and no line is pending, the module ends and the scripts hear
// "ComicsEnd".

#include "core/ui/Interface.h"
#include "game/interface/GameDisplayState.h"

#include <cstdint>
#include <memory>

class CComics;
class CGameInterface;
class CSprItem;

class CComicsInterface : public CInterface {
public:
    static constexpr int Width = 800;
    static constexpr int Height = 600;
    // The transition a re-created interface starts with, and the one its end starts.
    static constexpr int ReturnTransition = 32000;
    static constexpr int EndTransition = 25;
    static constexpr std::uint32_t FadeStep = 62;
    static constexpr std::int32_t Opaque = 31;
    static constexpr std::uint32_t LineColour = 0xFFC0C0C0u;
    static constexpr const char* Speaker = "Player";
    // The line states beside a pending spoken line's text id.
    static constexpr std::int32_t NoPendingLine = -1;
    static constexpr std::int32_t CaptionShown = -2;

    CComicsInterface();
    // Runs Destroy.
    ~CComicsInterface() override;

    void SetOwner(CComics* module, CInterface* previous)
    {
        m_module = module;
        m_previous = previous;
    }

    // The panorama locked, the base's, the script's Initialize, the band borrowed and mostly
    // hidden, the panels' sprite and the sound track made and the cursor hidden; false when the
    // base's Create fails.
    bool Create(const char* script) override;
    // The band given back, the end transition, the cursor shown, the sprite and the base's
    // parts gone, the mouse centred and the panorama unlocked.
    void Destroy() override;
    // The comic's timeline.
    void Update(std::uint32_t now) override;
    void Draw() override;
    // Clears the screen to black once a transition has ended, when the comic clears it.
    void OnEndFrame(bool complete) override;
    bool PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                    CSoundManagerEx* bank) override;
    void EnableWorldItems() override;
    // "ExitPuzzleComics" and "EndVoixOff"; the rest goes to the interface below.
    const char* OnCommand(const char* command, const char* argument) override;
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override
    {
        (void)area;
        (void)event;
        (void)parameter;
    }

    std::int32_t GetCurrentFrame() const { return m_currentFrame; }
    bool IsStarted() const { return m_started; }
    bool IsPlaying() const { return m_playing; }
    std::int32_t GetFadeLevel() const { return m_fadeLevel; }
    std::int32_t GetLineState() const { return m_lineState; }
    bool IsTransitionSeen() const { return m_transitionRunning; }
    CSprItem* GetSprite() const { return m_sprite.get(); }
    const CGameDisplayState& GetDisplayRecord() const { return m_display; }

private:
    bool IsClear() const;
    std::int32_t ImageCount() const;
    void StepFade(std::uint32_t now);
    bool IsNewLeftClick() const;
    bool IsFrameOver(std::uint32_t now) const;
    void Advance(std::uint32_t now, bool clicked);
    void StartLine(std::int32_t frame);
    void EndIfDone();
    void SetBandFrames(bool visible);

    CComics* m_module = nullptr;
    CInterface* m_previous = nullptr;
    std::unique_ptr<CSprItem> m_sprite;
    std::int32_t m_currentFrame = -1;
    std::uint32_t m_frameStart = 0;
    bool m_started = false;
    std::int32_t m_fadeLevel = 0;
    std::uint32_t m_fadeStepTime = 0;
    std::uint32_t m_fadeAccumulator = 0;
    bool m_playing = false;
    bool m_transitionRunning = false;
    CGameInterface* m_band = nullptr;
    std::int32_t m_lineState = NoPendingLine;
    bool m_recreated = false;
    CGameDisplayState m_display;
    // Set by Create, so that the closing steps run once.
    bool m_built = false;
};
