#pragma once

// The older menu screen's interface: one full-screen container, "Wmenus", whose areas the
// menu scripts build with word commands (buttons, texts, pictures, sprites, a list, a save
// slot). The menu opens with a 500 ms animation of its buttons once the game's start-up
// frames have run out, plays its music and click sounds, drives a volume slider tied to the
// profile's nVolume, animates its idle sprites and monkey at random, and shows the version.

#include "core/ui/Interface.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CButtonItem2;
class CGame;
class CItem;
class CLayoutArea;
class CLayoutContainer;

class CMenuInterface : public CInterface {
public:
    static constexpr const char* ContainerName = "Wmenus";
    static constexpr std::uint32_t AnimationTime = 500;
    static constexpr int SliderLeftPixels = 400;
    static constexpr int SliderLengthPixels = 195;
    // The menu whose button releases store the slider's volume.
    static constexpr std::int32_t VolumeMenu = 3;
    static constexpr int MenuCursor = 14;
    static constexpr std::size_t MaxWords = 16;
    static constexpr const char* OpeningSound = "Ouverture";
    static constexpr const char* ChoiceSound = "Choix";
    static constexpr const char* BackSound = "Retour";
    static constexpr const char* MusicName = "MusiqueInterface";
    static constexpr const char* MusicFile = "OGG\\M_Interface.ogg";
    static constexpr std::uint32_t MusicFadeTime = 2000;
    static constexpr std::uint32_t MusicVolume = 30;
    static constexpr int OpeningTransition = 25;
    static constexpr int ClosingTransition = 15;
    static constexpr std::uint32_t ClosingPause = 150;
    static constexpr int IdleChance = 300;
    // The monkey's segments: first and end frame of each.
    struct Segment {
        std::int32_t first;
        std::int32_t end;
    };
    static constexpr std::array<Segment, 5> MonkeySegments = {Segment{0, 142}, Segment{143, 228}, Segment{229, 309},
                                                              Segment{310, 434}, Segment{435, 520}};
    // The B3DDepth toggle: none, being disabled, being enabled.
    enum Toggle : std::int32_t { NoToggle = 0, ClosingToggle = 1, OpeningToggle = 2 };

    CMenuInterface(int width, int height);
    // Destroy, then the base's.
    ~CMenuInterface() override;

    //-- The interface
    // The base's creation (false when it fails), the script's Initialize, the menu container,
    // the volume from the profile, the wait cursor hidden, the category volumes down outside a
    // game, the three sounds and the opening transition.
    bool Create(const char* script) override;
    // The pause, the lists this interface gave the core destroyed through it, the container,
    // the sounds, the volumes back, the base's part, the cursor released and the closing
    // transition. Runs once.
    void Destroy() override;
    void Update(std::uint32_t time) override;
    // Nothing during the game's start-up frames; then the areas and the version line.
    void Draw() override;
    void OnEndFrame(bool complete) override { (void)complete; }
    // The command language; "IsMenuReady" answers "1" or "0", the others nothing.
    const char* OnCommand(const char* command, const char* argument) override;
    // Once open and current: releases tell the script and may store the volume, left clicks
    // play the click sounds and start the slider's drag.
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;

    // One frame of a button's opening or closing animation, remaining ms before its end.
    static void AnimateButton(CButtonItem2& button, bool closing, std::int32_t remaining);
    // The argument text cut at blanks: empty words at the edges and between runs, at most 16.
    static std::vector<std::string> SplitWords(std::string_view text);

    //-- State
    CLayoutContainer* GetMenuContainer() const { return m_menus; }
    // The first area of exactly that name in the menu, or null.
    CLayoutArea* FindMenuArea(std::string_view name) const;
    std::int32_t GetMenuNumber() const { return m_menuNumber; }
    bool IsOpened() const { return m_opened; }
    bool IsDragging() const { return m_dragging; }
    float GetVolume() const { return m_volume; }
    void SetVolume(float volume) { m_volume = volume; }
    float GetSliderLeft() const { return m_sliderLeft; }
    float GetSliderLength() const { return m_sliderLength; }
    std::int32_t GetRemaining() const { return m_remaining; }
    std::int32_t GetMonkeySegment() const { return m_monkeySegment; }
    std::int32_t GetPendingToggle() const { return m_pendingToggle; }
    std::int32_t GetDragHeight() const { return m_dragHeight; }
    bool IsOpenedOutsideGame() const { return m_outsideGame; }
    const std::vector<CItem*>& GetRegisteredLists() const { return m_lists; }

private:
    using Words = std::vector<std::string>;
    using Command = void (CMenuInterface::*)(const Words& words);
    struct CommandRow {
        std::string_view word;
        // The count of words the command takes; 0 for any.
        std::size_t words;
        Command run;
    };
    static const CommandRow Commands[];

    CGame* Game() const;
    void HoldMouse();
    void UpdateOpening(std::uint32_t time, std::int32_t countdown);
    void UpdateToggle(std::uint32_t time);
    void UpdateSlider();
    void UpdateIdleSprites();
    void UpdateMonkey();
    void PlayOnce(bool& played);
    void PlayBankSound(const char* name);
    void StartDrag();
    void StoreVolume();
    // The knob's x for the volume.
    float KnobX() const;
    // Holds item in a new area of the menu; a creating command's common part.
    CLayoutArea* AddMenuArea(const Words& words, std::size_t xWord, std::int32_t caption, CItem* item);

    //-- The commands
    void AddBouton(const Words& words);
    void AddBouton2(const Words& words);
    void ChgText(const Words& words);
    void ChgTextButton(const Words& words);
    void ChgString(const Words& words);
    void EnableItem(const Words& words);
    void SaveItem(const Words& words);
    void AddList(const Words& words);
    void AddText(const Words& words);
    void AddImage(const Words& words);
    void AddSprite(const Words& words);
    void AddAnimSprite(const Words& words);

    CLayoutContainer* m_menus = nullptr;
    std::int32_t m_menuNumber = 1;
    float m_sliderLeft = 0;
    float m_sliderLength = 0;
    bool m_opened = false;
    bool m_dragging = false;
    bool m_openingSoundPlayed = false;
    float m_volume = 0;
    std::uint32_t m_lastTime = 0;
    std::int32_t m_remaining = AnimationTime;
    std::int32_t m_monkeySegment = 0;
    std::int32_t m_pendingToggle = NoToggle;
    std::int32_t m_dragHeight = 0;
    bool m_outsideGame = false;
    bool m_created = false;
    // The lists given to the core, destroyed through it whatever their areas are named.
    std::vector<CItem*> m_lists;
};
