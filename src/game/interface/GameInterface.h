#pragma once

// The interface of the world view, the core's main interface for the whole run: the bottom
// band with its three text areas and four scroll buttons, the back-to-game button, the
// "Taken" and "InHand" object frames, the bird-call and mask overlays and the warp-quit
// button. Screens opened over the world borrow its band. Every line of the game shows in it:
// captions and messages, voice lines with their subtitles, and the dialogue's subjects as
// links; the world is deaf to the mouse while a line holds the screen.

#include "core/ui/Interface.h"
#include "core/world/ViewDescription.h"
#include "game/interface/GameDisplayState.h"
#include "game/inventory/InventoryListener.h"
#include "game/inventory/SlotEntry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CButtonItem;
class CDialogArea;
class CInfoObjArea;
class CSoundManagerEx;
class CSprItem;
class CTxtItemBase;

class CGameInterface : public CInterface, public CInventoryListener {
public:
    enum DisplayMode : int { NoMode = -1, LineMode = 0, PanelMode = 1, ChoiceMode = 2 };
    static constexpr std::uint32_t ItemCapacity = 500;
    static constexpr std::uint32_t White = 0x00FFFFFFu;
    static constexpr std::uint32_t BandColour = 0x80000000u;
    // 1 minus the band's 138 pixels over 768.
    static constexpr float BandTop = 0.8203125f;
    static constexpr std::uint32_t BackToGameStep = 66;
    static constexpr std::int32_t BackToGameFirstImage = 5;
    static constexpr const char* BackSound = "MI_SndBack";
    static constexpr const char* Placeholder = "wav\\Blabla.wav";

    CGameInterface(int width, int height);
    ~CGameInterface() override;

    //-- Life
    bool Create(const char* script) override;
    void Destroy() override;
    // The base's reload, then the world unlocked and the items cleared; the base's result.
    bool Reload() override;
    void Update(std::uint32_t time) override;
    void Draw() override;
    void Release() override;
    void Refresh() override;
    void ShowCursor(bool shown) override;
    // Only while the items are enabled.
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;
    // Any item, at the end of the list, which grows as needed; false for null.
    bool AddItem(CItem* item) override;
    // The interface's item of that name while the player carries the object, else null.
    CItem* FindItem(const char* name) override;
    // The interface's item of that name, carried or not.
    CItem* FindOwnItem(const char* name) { return CInterface::FindItem(name); }

    //-- What the inventory tells: its texts, the changes of money and bonus, the object in
    // hand, which the interface shows; the inventory looks its objects up here first
    void OnInventoryText(std::int32_t id, std::uint32_t duration, std::uint32_t colour) override
    {
        DisplayTextId(id, duration, colour);
    }
    void OnCountChanged(const char* add, const char* sub, int n) override { NotifyChange(add, sub, n); }
    void OnHeldObjectChanged(CItem* object) override { DropHeldObject(object, false); }
    CItem* FindOwnObject(const char* name) override { return FindOwnItem(name); }

    //-- What the cursor carries
    // object becomes the dragged object (null ends the drag), shown in the "InHand" frame
    // unless silent.
    void DropHeldObject(CItem* object, bool silent);
    // A copy of the core's sprite of that name carried on the cursor; source names the scene
    // item that comes back into view when it is given back. What was carried goes back first
    // unless keep. A name without a core sprite links nothing.
    void LinkItemToCursor(const char* sprite, const char* source, bool keep);
    // A copy of sprite named "MouseLink" becomes the core's cursor item.
    void MouseLink(CSprItem* sprite);
    // What the cursor carries goes back, and the scene's script hears which object it was
    // ("noundodrag" for none).
    void UndoDrag() override;
    // What the cursor carries is used up. Returns true.
    bool LeaveDraggedItem();

    //-- The action words of the scripts, compared in any capitals; null for any other word
    const char* OnCommand(const char* command, const char* argument) override;
    // Turns the panorama's camera toward the scene's sprite character of that name.
    void LookAt(const char* name, bool smooth);
    bool AddItemToInventory(const char* name, bool display);
    bool RemItemFromInventory(const char* name);
    void SetObjInvInHand(const char* name);
    void SetObjInHand(const char* name);
    int CountInventoryItem(const char* name);
    void SoundEvent(const char* name, std::uint32_t value);

    //-- The player's state, kept by the scripts in their globals
    void SetPortraitValdo(int n);
    int GetPortraitValdo() const;
    // 0 leather jacket, 1 doublet, 2 guard's coat.
    int GetValdoOutfit() const;
    int GetBabouLevel() const;
    bool HasMetBabouB() const;
    int GetMoney() const;
    // Money and the angel level change only through the interface script, told here.
    void ChangeMoney(int delta);
    int GetAngeLevel() const;
    void ChangeAngeLevel(int delta);
    void ChangeAngeLevelReversed(int delta);
    int GetAngeLevelNegated() const { return -GetAngeLevel(); }
    int GetAngeStage() const;
    // Notifies the interface script ("Interface", add with n) for n above 0, else (sub, -n).
    void NotifyChange(const char* add, const char* sub, int n);

    //-- Dialogue display
    void SetDialogMode(int mode);
    int GetDialogMode() const { return m_displayMode; }
    void DisplayString(const char* text, const std::uint32_t& colour, std::uint32_t verticalMode);
    void DisplayText(std::int32_t id, const std::uint32_t& colour, std::uint32_t verticalMode);
    void DisplayTextId(std::int32_t id, std::uint32_t duration, std::uint32_t colour);
    void DisplayTimedText(const char* text, std::uint32_t duration, std::uint32_t colour);
    // text is the speaker, number the mode: below -1 no subtitle, -1 a voice-over, 0 and
    // above a line with its subtitle.
    bool PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                    CSoundManagerEx* bank) override;
    bool PlayRetortVoice(const char* speaker, int mode, std::int32_t id, std::uint32_t colour, CSoundManagerEx* bank);
    // The line's voice file from the text database, made and played in bank.
    bool ResolveVoiceFile(const char* speaker, int mode, std::int32_t id, std::uint32_t colour, CSoundManagerEx* bank);
    void ShowRetort() override;
    void ShowSubjects() override;
    // The link text of the dialogue manager's subjects, one a line; toldOffered tells whether
    // a told one is among them.
    std::string BuildSubjectText(bool& toldOffered) const;
    bool ShowChoices(std::int32_t v1, std::int32_t v2, std::int32_t v3, std::int32_t v4, std::int32_t v5,
                     std::int32_t v6, std::int32_t v7, std::int32_t v8);
    void SkipVoice();
    void SkipVoiceIfAllowed();
    void CheckVoiceSkip();
    void EnableWorldItems() override;
    // Does nothing.
    bool DisableWorldItems() override { return false; }

    //-- Services of the screens
    void DisplayBackToGame(bool show);
    void UpdateBackToGame(std::uint32_t time);
    void UpdateTextTimeout(std::uint32_t time);
    void PlayBackSound();
    void SaveDisplayState(CLayoutContainer* moduleRoot, CGameDisplayState& state);
    void RestoreDisplayState(CLayoutContainer* moduleRoot, const CGameDisplayState& state, bool clear);
    bool NotifySave();
    bool NotifyLoad();
    void DrawDialogBand();
    void DrawMask();
    void SaveCursorState() { m_savedCursorVisible = m_cursorVisible; }

    //-- State
    CLayoutContainer* GetBand() const { return m_band; }
    CDialogArea* GetCurrentTextArea() const { return m_currentTextArea; }
    CDialogArea* GetTextArea(int mode) const;
    CLayoutArea* GetBackToGameArea() const { return m_backToGame; }
    CInfoObjArea* GetInHandFrame() const { return m_inHand; }
    CInfoObjArea* GetTakenFrame() const { return m_taken; }
    CSprItem* GetBirdCallSprite() const { return m_birdCall; }
    CSprItem* GetMaskSprite() const { return m_mask; }
    bool IsBirdCallShown() const { return m_birdCallShown; }
    void SetBirdCallShown(bool shown) { m_birdCallShown = shown; }
    bool IsMaskShown() const { return m_maskShown; }
    bool IsDialogDisplayEnabled() const { return m_dialogDisplayEnabled; }
    void SetDialogDisplayEnabled(bool enabled) { m_dialogDisplayEnabled = enabled; }
    bool IsBackToGameShown() const { return m_backToGameShown; }
    bool IsBackToGameRunning() const { return m_backToGameRunning; }
    std::int32_t GetBackToGameFrame() const { return m_backToGameFrame; }
    bool IsMultipleChoiceOpen() const { return m_multipleChoice; }
    bool AreSubjectsShown() const { return m_subjectsShown; }
    bool WasToldSubjectOffered() const { return m_toldSubjectOffered; }
    bool IsCursorVisible() const { return m_cursorVisible; }
    bool IsSavedCursorVisible() const { return m_savedCursorVisible; }
    bool IsWorldLocked() const { return m_worldLocked; }
    bool IsVoiceStopped() const { return m_voiceStopped; }
    CSoundManagerEx* GetVoiceBank() const { return m_voiceBank; }
    std::int64_t GetTextTimeoutStart() const { return m_timeoutStart; }
    std::int64_t GetTextTimeoutDuration() const { return m_timeoutDuration; }
    CItem* GetDraggedObject() const { return m_draggedObject; }
    CSprItem* GetHeldObject() const { return m_heldObject.get(); }
    const CSlotEntry& GetHeldRecord() const { return m_heldRecord; }
    const std::string& GetHeldSource() const { return m_heldSource; }
    CItem* GetLastAddedObject() const { return m_lastAdded; }
    const CViewDescription& GetCameraTarget() const { return m_cameraTarget; }

private:
    void BuildBand();
    void BuildOverlays();
    CLayoutArea* AddArea(CLayoutArea* area, CLayoutContainer* parent, CItem* item, bool notify);
    void LockWorld();
    void UnlockWorld();
    void UpdateRightClick();
    void OpenInventory();
    // The text item of the current area, null in the subject list.
    CTxtItemBase* CurrentText() const;
    void ShowCurrentArea(bool shown);
    // The band in its subject mode, the world locked.
    void OpenChoiceList();
    // The links (none: the text stays) shown in the subject area, which holds the screen.
    void ShowChoiceLinks(const std::string* links);
    void ShowSubtitle(std::int32_t id, std::uint32_t colour);
    bool SkipInputHeld() const;
    void CancelTimeout() { m_timeoutStart = -1; }
    CButtonItem* BackToGameButton() const;
    // The linked object and the cursor's copy of it deleted, the record emptied.
    void DropLinkedObject();
    const char* IsValdoWearing(const std::string& garment) const;
    const char* Number(long long value);
    void DisplayAppeau(bool shown);
    void WarpQuitButton(std::int32_t value);
    void UpdateProgressBar();
    const char* VoiceAnswer(bool level);

    CLayoutContainer* m_band = nullptr;
    CDialogArea* m_currentTextArea = nullptr;
    std::array<CDialogArea*, 3> m_textAreas{};
    CLayoutArea* m_backToGame = nullptr;
    CInfoObjArea* m_inHand = nullptr;
    CInfoObjArea* m_taken = nullptr;
    std::array<CLayoutArea*, 4> m_scrollAreas{};
    CLayoutArea* m_textBackground = nullptr;
    CSprItem* m_birdCall = nullptr;
    std::array<CLayoutArea*, 5> m_birdCallZones{};
    bool m_birdCallShown = false;
    CSprItem* m_mask = nullptr;
    bool m_maskShown = false;
    CLayoutArea* m_warpQuit = nullptr;
    bool m_dialogDisplayEnabled = false;
    bool m_backToGameShown = false;
    bool m_backToGameRunning = false;
    std::int32_t m_backToGameFrame = 0;
    std::uint32_t m_backToGameStep = 0;
    int m_displayMode = NoMode;
    bool m_multipleChoice = false;
    bool m_subjectsShown = false;
    bool m_toldSubjectOffered = false;
    long m_savedMouseX = 0;
    long m_savedMouseY = 0;
    bool m_cursorVisible = true;
    bool m_savedCursorVisible = true;
    bool m_worldLocked = false;
    bool m_voiceStopped = false;
    bool m_previousSkipInput = true;
    CSoundManagerEx* m_voiceBank = nullptr;
    std::int64_t m_timeoutStart = -1;
    std::int64_t m_timeoutDuration = -1;
    CItem* m_draggedObject = nullptr;
    std::unique_ptr<CSprItem> m_heldObject;
    CSlotEntry m_heldRecord;
    std::string m_heldSource;
    CItem* m_lastAdded = nullptr;
    CViewDescription m_cameraTarget;
    // Every numeric answer is written here, over the one before.
    std::string m_result;
};
