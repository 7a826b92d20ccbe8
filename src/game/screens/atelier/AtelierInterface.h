#pragma once

// The inventory screen's interface: the five tabs of 21 slots, the character's portrait with
// what it wears, the companion, the angel and demon gauge with the bonus points, the purse and
// its coins, buttons to the journal, the menus and the notebook, and the notebook's thumbnail.
// It runs over the world, whose clocks keep running, and borrows the in-game band for the
// objects' names and descriptions.
//
// The screen is laid out in pixels of a 1024 by 768 screen and stored as screen fractions;
// the few pixel rectangles and offsets it uses are scaled to the current screen.

#include "core/ui/Interface.h"
#include "display/surface/ClipRect.h"
#include "game/interface/GameDisplayState.h"
#include "game/inventory/Inventory.h"
#include "game/inventory/InventoryListener.h"

#include <array>
#include <cstdint>
#include <string>

class CAtelier;
class CGameInterface;
class CJpegItem;
class CLayoutArea;
class CItem;
class CSoundManagerEx;
class CSprItem;
class CTxtItem;
struct CSlotEntry;

class CAtelierInterface : public CInterface, public CInventoryListener {
public:
    enum CursorMode : int {
        NotebookCursor = 6,
        NormalCursor = 8,
        ActionCursor = 10,
        SpriteCursor = CInventory::HandCursor,
    };
    static constexpr const char* BackgroundName = "JPG_AtelierFOND";
    static constexpr const char* BackgroundFile = "Jpg\\I_fond_inventaire.jpg";
    static constexpr const char* MoodName = "SPR_Humeur";
    static constexpr const char* MoodFile = "Spr\\I_Humeur.spr";
    static constexpr const char* PickUpSound = "AT_PrendreItem";
    static constexpr const char* PickUpFile = "WAV\\PrendreItem.wav";
    static constexpr const char* MenuSound = "AT_ClickMenu";
    static constexpr const char* MenuFile = "WAV\\Clic_Menu-Tel-Obj.wav";
    static constexpr const char* HandCursorFile = CInventory::HandCursorFile;
    static constexpr const char* ActionCursorFile = "spr\\c_action.spr";
    static constexpr const char* NoActionCursorFile = "spr\\c_noaction.spr";
    static constexpr std::uint32_t White = 0xFFFFFFFFu;
    // The band's vertical modes: a long text from its top line, a short one centred.
    static constexpr std::uint32_t TopMode = 0;
    static constexpr std::uint32_t CentredMode = 2;
    static constexpr int ShortTextLines = 6;
    static constexpr int TabCount = 5;
    // The hint texts.
    static constexpr std::int32_t NotebookHint = 82;
    static constexpr std::int32_t GaugeHint = 83;
    static constexpr std::int32_t BonusHint = 84;
    static constexpr std::int32_t PortraitHint = 85;
    static constexpr std::int32_t JournalHint = 87;
    // The slots of a tab, in screen fractions.
    static constexpr float SlotX = 0.150390625f;
    static constexpr float SlotStepX = 0.0302734375f + 0.0625f;
    static constexpr float SlotY = 0.4609375f;
    static constexpr float SlotStepY = 0.04036458f + 0.08333334f;
    static constexpr float SlotWidth = 0.0625f;
    static constexpr float SlotHeight = 0.08333334f;
    // The design screen, and where the thumbnail goes on it (bounds inclusive).
    static constexpr int DesignWidth = 1024;
    static constexpr int DesignHeight = 768;
    static constexpr int ThumbnailLeft = 275;
    static constexpr int ThumbnailTop = 38;
    static constexpr int ThumbnailRight = 696;
    static constexpr int ThumbnailBottom = 331;
    static constexpr int ThumbnailSourceRight = 420;
    static constexpr int ThumbnailSourceBottom = 292;

    // The in-game band's areas this screen answers.
    static constexpr const char* BackToGame = "BackToGame";
    static constexpr const char* TxtUp = "TxtUp";
    static constexpr const char* TxtDown = "TxtDown";
    static constexpr const char* TxtPgUp = "TxtPgUp";
    static constexpr const char* TxtPgDown = "TxtPgDown";

    // The worn-state bits of the script global nPortraitValdo.
    static constexpr int GarmentBits = 3;
    static constexpr int ReedsBit = 4;
    static constexpr int MaskBit = 8;
    static constexpr int GlovesBit = 16;

    // The screen's areas by their row of the table, in the order they are made.
    enum AreaIndex : std::size_t {
        ValdoArea,
        BabouNeutreArea,
        BabouGardeArea,
        BabouPourpointArea,
        ValdoTubaArea,
        ValdoCagouleArea,
        ValdoGantsArea,
        GaugeArea,
        BonusAngeArea,
        BonusDemonArea,
        BonusCentArea,
        BonusDizArea,
        BonusUnitArea,
        OrArea,
        OrPlusArea,
        OrMinusArea,
        OrDizArea,
        OrUnitArea,
        MenuArea,
        JournalArea,
        FirstTabArea,
        CarnetArea = FirstTabArea + TabCount,
        AreaCount
    };

    CAtelierInterface(int width, int height);
    // Runs Destroy; the open-screen pointer is cleared.
    ~CAtelierInterface() override;

    void SetOwner(CAtelier* owner) { m_owner = owner; }
    CAtelier* GetOwner() const { return m_owner; }
    void SetKeptInterface(CInterface* kept) { m_keptInterface = kept; }
    CInterface* GetKeptInterface() const { return m_keptInterface; }

    //-- The interface
    // The panorama locked, the band borrowed, the background, the areas, the notebook's
    // snapshot opening, the sounds, the slots, the hand linked again, then the screen script's
    // Initialize; false when the base's creation fails.
    bool Create(const char* script) override;
    // The band given back, the sounds, background and mood sprite gone, the base's part, the
    // panorama unlocked; the scene is asked to say what it had under the mouse. Runs once.
    void Destroy() override;
    void Update(std::uint32_t time) override;
    // The background, the areas, the notebook's thumbnail and the mood sprite.
    void Draw() override;
    // The thumbnail goes with the display; Refresh makes it again and asks for a new snapshot.
    void Release() override;
    void Refresh() override;
    bool PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                    CSoundManagerEx* bank) override;
    void EnableWorldItems() override;
    // The in-game interface hears it first; always null.
    const char* OnCommand(const char* command, const char* argument) override;
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;

    //-- The screen
    void CreateBackground();
    // The band put back before a module is opened over the screen, and taken again two updates
    // after that module has ended.
    void LeaveForModule(const char* name);

    //-- Slots and the object in hand
    void BuildSlotAreas(int tab);
    void RemoveSlotAreas();
    void RefreshSlots(std::uint32_t time);
    void TakeFromSlot(CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
    void PutIntoSlot(CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
    void HoverSlotObject(CLayoutArea* area, std::uint32_t event, std::uintptr_t button, bool entering);
    void PlayPickUp();
    // The hand emptied; the cursor sprite's deletion is the caller's.
    void ReleaseHeldObject();
    void ShowObjectText(std::uint32_t time);
    void ShowHintText(const char* text, std::uint32_t colour);
    void UpdateTextScrollButtons();
    void ScrollText(CLayoutArea* area, std::uint32_t event, std::uintptr_t button);

    //-- Controls
    void ShowHint(std::int32_t id, std::uint32_t colour);
    void HoverClearText(CLayoutArea* area, std::uint32_t event, std::uintptr_t button, bool entering);
    void SetTabButtons(int tab);
    void SwitchTab(CLayoutArea* area);
    void HoverPurse(bool entering);
    void TakeCoin();
    void ChangeCoinsInHand(CLayoutArea* area);
    void UpdateMoneyDigits();
    void UpdateBonusDigits();
    void UpdateGauge(std::uint32_t time);
    void SpendBonus(CLayoutArea* area);
    void OpenJournal();
    void OpenMenus();
    void HoverNotebook(bool entering);
    void OnNotebookRelease();
    void Close();

    //-- Dressing the character
    void DressValdo(CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
    void HoverValdo(CLayoutArea* area, std::uint32_t event, std::uintptr_t button, bool entering);
    // The portrait, its worn accessories and the companion as the worn state stands.
    void UpdatePortrait();
    // The action cursor over a worn accessory that a click would take off.
    void UpdateWornCursor();
    // 0 to 2 by the garment bits; 3 shows like 0.
    static int GarmentFrame(int worn);
    // 0 to 5 by nBabouLevel.
    int CompanionLevel() const;
    bool IsCompanionShown() const;

    //-- State
    int GetCursorMode() const { return m_cursorMode; }
    void SetCursorMode(int mode) { m_cursorMode = mode; }
    // The inventory's hand cursor on: the screen's cursor mode follows.
    void OnHandCursor() override { SetCursorMode(SpriteCursor); }
    bool IsInputEnabled() const { return m_inputEnabled; }
    int GetFirstTextLine() const { return m_firstTextLine; }
    int GetTextLineCount() const { return m_textLineCount; }
    int GetReturnCountdown() const { return m_returnCountdown; }
    const std::string& GetPendingModule() const { return m_pendingModule; }
    CJpegItem* GetBackground() const { return m_background; }
    CSprItem* GetMood() const { return m_mood; }
    CGameInterface* GetGameInterface() const { return m_gameInterface; }
    CLayoutArea* GetArea(AreaIndex index) const { return m_areas[index]; }
    CLayoutArea* GetTab(int tab) const;
    // Which of the screen's areas this is; AreaCount for none.
    AreaIndex IndexOf(const CLayoutArea* area) const;
    // The thumbnail's place on this screen, inclusive.
    CClipRect ThumbnailRect() const;

private:
    enum class Kind { Sprite, WornSprite, CompanionSprite, NotifySprite, Button, MenuButton, TabButton, Empty };
    struct AreaRow;
    // The screen's areas, in the order they are made.
    static const AreaRow AreaRows[];

    CLayoutArea* MakeArea(AreaIndex index);
    CItem* MakeItem(const AreaRow& row) const;
    void Notify(CItem& item) const;
    // Step 2 of Create, again when a module over the screen has ended.
    void BorrowBand();
    void UpdateCountdown();
    void ShowCursorMode();
    void CreateSounds();
    void PlayScreenSound(const char* name) const;
    void DeleteCursorItem() const;
    // A cursor-table entry 15 file, with the sprite cursor kept on.
    void SetHandCursor(const char* file) const;
    void OpenSnapshot();
    // LeaveForModule, then the module started as StartPuzzle does.
    void OpenModule(const char* name);
    void Notify(const char* add, const char* sub, int n) const;
    int Global(const char* name) const;
    void ClearText();

    //-- Slots
    CLayoutArea* SlotArea(int column, int row, const std::string& name, std::int32_t caption);
    void FillObjectSlot(CLayoutArea& area, const CSlotEntry& entry, std::int32_t frame) const;
    void ShowInHand(const std::string& name);
    CTxtItem* BandText() const;
    CLayoutArea* BandArea(const char* name) const;

    //-- Dressing
    void Wear(const CSlotEntry& held);
    void TakeOff();
    // The accessory's sprite hit at (x, y), and the accessory worn.
    bool HitsWorn(AreaIndex index, const char* object, float x, float y) const;
    void GiveBack(const char* object) const;
    bool IsWearing(const char* object) const;

    CAtelier* m_owner = nullptr;
    CInterface* m_keptInterface = nullptr;
    CGameInterface* m_gameInterface = nullptr;
    // Core items, destroyed through the core.
    CJpegItem* m_background = nullptr;
    CSprItem* m_mood = nullptr;
    std::array<CLayoutArea*, AreaCount> m_areas{};
    bool m_backgroundCreated = false;
    CGameDisplayState m_displayState;
    int m_returnCountdown = 0;
    std::string m_pendingModule;
    bool m_inputEnabled = true;
    int m_firstTextLine = 0;
    int m_textLineCount = 0;
    int m_cursorMode = NormalCursor;
    // Set by Create, so that the closing steps run once.
    bool m_built = false;
};
