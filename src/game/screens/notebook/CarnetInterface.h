#pragma once

// The notebook screen's interface: one double page of the ten-sheet notebook over its
// background (the verso of the last found sheet at or below the spread position on the left,
// the recto of the next found one on the right), four page buttons, the tool strip with the
// hand that carries a tool, and the page texts in the in-game band, borrowed while the
// notebook is open. The mouse goes to the handlers of the pages on show (CarnetPages.h).
//
// A snapshot opening builds the pages, draws once and ends the module; its closing draws the
// notebook again and captures it into the notebook thumbnail.

#include "core/ui/Interface.h"
#include "game/interface/GameDisplayState.h"
#include "game/screens/notebook/AnimSprItem.h"
#include "game/screens/notebook/CarnetHeldTool.h"
#include "game/screens/notebook/CarnetPageWidgets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CGameInterface;
class CItem;
class CJpegItem;
class CLayoutArea;
class CLayoutContainer;
class CSprItem;
class CTxtItem;
struct CarnetEntry;

class CCarnetInterface : public CInterface, public CAnimSprItem::NotifyTarget {
public:
    enum CursorMode : int {
        ZoomCursor = 6,
        NormalCursor = 8,
        TakeCursor = 10,
        NoActionCursor = 11,
        ActionCursor = 12,
        ToolCursor = 15,
    };
    enum NavButton : std::size_t { StartButton, PreviousButton, NextButton, EndButton };

    static constexpr const char* BackgroundName = "JpgCarnet";
    static constexpr const char* BackgroundFile = "Jpg\\I_fond_carnet.jpg";
    static constexpr const char* PageSound = "FLSoundEvent(nil, \"N_Page\", 0)";
    static constexpr const char* ToolCursorFile = "spr\\c_atelier.spr";
    static constexpr const char* MouseLinkName = "MouseLink";
    static constexpr float MouseLinkX = 0.03515625f;
    static constexpr float MouseLinkY = 0.046875f;
    static constexpr const char* BackToGameName = "BackToGame";
    static constexpr std::int32_t EmptySlotText = 75;
    static constexpr std::int32_t LastPageEmptySlotText = 77;
    static constexpr int LastToolPage = 7;
    static constexpr std::int32_t ToolFrame = 1;
    static constexpr std::int32_t ToolHoverFrame = 2;
    static constexpr std::int32_t ToolUnavailableFrame = 4;
    // The tool strip's three slots, in screen fractions.
    static constexpr int SlotCount = 3;
    static constexpr float SlotX = 0.12890625f;
    static constexpr float SlotStep = 0.05859375f + 0.083333336f;
    static constexpr float SlotY = 0.880859375f;
    static constexpr float SlotWidth = 0.0625f;
    static constexpr float SlotHeight = 0.083333336f;
    // A page text of more lines than this is shown in the band's line mode.
    static constexpr int ShortTextLines = 5;
    // The design screen, and the part of it the thumbnail shows, inclusive.
    static constexpr int DesignWidth = 1024;
    static constexpr int DesignHeight = 768;
    static constexpr int CaptureLeft = 46;
    static constexpr int CaptureTop = 16;
    static constexpr int CaptureRight = 868;
    static constexpr int CaptureBottom = 610;

    // The in-game band's text scroll areas.
    static constexpr const char* TxtUp = "TxtUp";
    static constexpr const char* TxtDown = "TxtDown";
    static constexpr const char* TxtPgUp = "TxtPgUp";
    static constexpr const char* TxtPgDown = "TxtPgDown";

    // The picture of each side of one sheet.
    struct SheetPictures {
        std::unique_ptr<CSprItem> recto;
        std::unique_ptr<CSprItem> verso;
    };

    CCarnetInterface(int width, int height);
    // Runs Destroy.
    ~CCarnetInterface() override;

    //-- Set by the module before Create
    void SetSnapshot(bool snapshot) { m_snapshot = snapshot; }
    bool IsSnapshot() const { return m_snapshot; }
    void SetKeptInterface(CInterface* kept) { m_keptInterface = kept; }
    CInterface* GetKeptInterface() const { return m_keptInterface; }

    //-- The interface
    // The panorama locked, the base's creation (false when it fails), the sheet pictures, then
    // the snapshot opening (which draws once, ends the module and returns false) or the normal
    // one, whose interface script's Initialize gives the result.
    bool Create(const char* script) override;
    // The band's text emptied, a last draw captured into the thumbnail, the pages cleared and
    // their pictures deleted, the band given back, then the base's part; the mouse centred and
    // the panorama unlocked. Runs once.
    void Destroy() override;
    void Update(std::uint32_t time) override;
    // The background, the recto at the spread position, the verso of the left page, the areas,
    // then the pages' own drawing.
    void Draw() override;
    // The tool slots and the background go with the display; they come back with Refresh and
    // the next update.
    void Release() override;
    void Refresh() override;
    // An animation of page 8 recto's items has ended: passed on while sheet 8 is the right page.
    void OnAnimationNotify(CItem* item, const std::string& name, std::int32_t value) override;
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;

    //-- Layout of a normal opening
    void BuildLayout();
    // The background picture made again.
    void CreateBackground();
    void CreateNavButtons();
    // Start and Previous enabled past the first spread, Next and End before the last.
    void UpdateNavButtons();
    // A page button pressed: the page sound, then the spread position moved.
    void Navigate(CLayoutArea* area);
    // A tool in the hand goes back, then the module ends.
    void Close();

    //-- Which sheets are shown, read from the notebook state
    // The sheet of the left page (its verso), 0 for none.
    static int LastFilledSheet();
    // The sheet of the right page (its recto), 11 for none.
    static int NextFilledSheet();
    static bool HasVerso(int sheet);
    static bool HasRecto(int sheet);

    //-- The pages' handlers
    // The init handler of that side; false for a sheet outside 1 to 9.
    bool InitPages(int sheet, bool recto);
    // The leave handlers of the pages on show, then every clear handler: rectos 1 to 9, then
    // versos. Returns true.
    bool ClearPages();
    void RebuildPages();
    // The verso of the left page first, the recto of the right page only when nothing was
    // handled; true when a page handled it.
    bool DispatchMouseMove(CLayoutArea* area, std::uintptr_t parameter, bool entering);
    bool DispatchClick(CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
    bool DispatchRightClick(CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
    bool DispatchLeave();
    // Both pages, always.
    void DispatchUpdate(std::uint32_t time);
    void DispatchDraw();

    //-- Services of the pages
    // Held sprite null: the mode kept when it is one of 6, 8, 10, 11, 12. Otherwise the cursor
    // carries a copy of the held sprite over the cursor of the mode.
    void SetPageCursor(CSprItem* held, int mode);
    // A page text in the band, scrolled from its first line; id below 1 empties the band.
    void ShowPageText(std::int32_t id);
    void ShowText(std::int32_t id);
    void ShowTextString(const std::string& text, std::int32_t time);
    void ShowTextTimed(std::int32_t id, std::int32_t time);
    // One of the band's four scroll areas acts on the page text.
    void ScrollText(CLayoutArea* area);
    void UpdateTextScrollButtons();
    // Clicks blocked and the cursor hidden until a page enables input again.
    void BeginTimedSequence();
    // The notebook's part of the back buffer into the thumbnail surface, scaled; nothing
    // without a thumbnail surface.
    void CaptureThumbnail(int index);

    //-- The tool strip
    // The three slot areas of a tool page, as the screen opens.
    void BuildToolSlots(int page);
    // Every frame: the slots of the current tool page as they now stand.
    void RefreshToolSlots();
    void RemoveToolSlots();
    // The tool in the hand back, then the slots built again for the current tool page.
    void RebuildToolSlots();
    void HoverToolSlot(CLayoutArea* area, std::uint32_t event, bool entering);
    void PickUpTool(CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
    // Only into the slot the tool came from, on the tool page it came from.
    void PutBackTool(CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
    // The cursor of cursor 15 carrying a copy of the sprite.
    void AttachHeldCursor(CSprItem* sprite);
    void PlayPickUp();
    // The hand emptied (the sprite is not deleted here).
    void ReleaseHeldTool();
    // A tool in the hand goes back to its slot; a page's object in the hand is left alone.
    void ReturnHeldTool();
    // A tool of that text and value written back at its source; the tool page becomes the
    // source's, and the core item of the tool is returned (null without one).
    CItem* RestoreToolSlot(const std::string& text, std::int32_t value);

    //-- The older entry layout, which nothing runs any more
    // The container a column's entries go into; none until one is given.
    void SetEntryColumn(int column, CLayoutContainer* container);
    // The entry's widget and its area, added to the column's container; null without one.
    CLayoutArea* CreateEntryText(int column, int index, const CarnetEntry& entry);
    CLayoutArea* CreateEntryVideo(int column, int index, const CarnetEntry& entry);
    CLayoutArea* CreateEntryComment(int column, int index, const CarnetEntry& entry);
    // The two columns filled with the entries of the entry page shown.
    void LayoutEntries();

    //-- State the pages read and write
    int GetCursorMode() const { return m_cursorMode; }
    void SetCursorMode(int mode) { m_cursorMode = mode; }
    bool IsInputEnabled() const { return m_inputEnabled; }
    void SetInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    int GetFirstTextLine() const { return m_firstTextLine; }
    int GetTextLineCount() const { return m_textLineCount; }
    bool IsSequenceRunning() const { return m_sequence; }
    void SetSequenceRunning(bool running) { m_sequence = running; }
    std::int32_t GetSequenceStart() const { return m_sequenceStart; }
    void SetSequenceStart(std::int32_t time) { m_sequenceStart = time; }
    std::int32_t& Page5SuccessTime() { return m_page5SuccessTime; }
    CCarnetHeldTool& GetHeldTool() { return m_held; }
    const CCarnetHeldTool& GetHeldTool() const { return m_held; }
    // The widgets of the pages this screen shows.
    CCarnetPageWidgets& GetPageWidgets() { return m_pageWidgets; }
    const CCarnetPageWidgets& GetPageWidgets() const { return m_pageWidgets; }
    // The recto picture of the sheet at the spread position, whose frame a page may set; null
    // past the last sheet.
    CSprItem* GetCurrentRectoPicture() const;
    const SheetPictures& GetSheetPictures(int sheet) const;
    CJpegItem* GetBackground() const { return m_background.get(); }
    CLayoutContainer* GetCover() const { return m_cover; }
    CLayoutArea* GetNavArea(NavButton button) const { return m_navAreas[button]; }
    CLayoutContainer* GetEntryColumn(int column) const { return m_entryColumns[std::size_t(column)]; }
    CGameInterface* GetGameInterface() const { return m_gameInterface; }
    const CGameDisplayState& GetSavedDisplayState() const { return m_displayState; }

private:
    void CreateSheetPictures();
    // What the pages built put in the hand goes back before the pages go.
    void LeaveBuiltPages();
    void DeleteSheetPictures();
    void DeleteBackground();
    // Takes the area and the widget over; both deleted when the column has no container.
    CLayoutArea* AddToEntryColumn(int column, CLayoutArea* area, CItem* item);
    CLayoutArea* CreateEntry(int column, int index, const CarnetEntry& entry);
    void RemoveEntryArea(int column, CLayoutArea* area);
    void EmptyEntryColumn(int column);
    // One page from that entry on; the first entry the page did not take.
    std::size_t FillEntryPage(std::size_t first);
    CLayoutArea* BandArea(const char* name) const;
    // The in-game dialogue text area's text.
    CTxtItem* BandText() const;
    void EnableBandArea(const char* name, bool enabled) const;
    void ShowBandArea(const char* name, bool shown) const;
    void SetBandFirstLine(int line) const;
    void PlayInterfaceSound(const char* name) const;
    void DeleteCursorItem() const;
    // A copy of the sprite named "MouseLink" on the cursor at the offset.
    void LinkCursor(CSprItem& sprite, float x, float y) const;
    void PostCursorMode() const;
    // The slot area of a column, made or renamed to the name; owned by the root.
    CLayoutArea* SlotArea(int column, const std::string& name);
    // A copy of the tool's core item at the slot's place, null when the core has none.
    std::unique_ptr<CSprItem> ToolItem(const std::string& tool) const;
    void FillToolSlot(CLayoutArea& area, const CSlotEntry& entry, std::int32_t frame) const;
    void FillEmptySlot(CLayoutArea& area) const;
    std::int32_t EmptySlotTextId() const;
    // The tool page shown, null for an index outside 0 to 7.
    static CSlotEntry* ToolEntry(int page, int column);

    CLayoutContainer* m_cover = nullptr;
    std::unique_ptr<CJpegItem> m_background;
    std::array<CLayoutArea*, 4> m_navAreas{};
    CInterface* m_keptInterface = nullptr;
    int m_cursorMode = NormalCursor;
    bool m_inputEnabled = true;
    int m_firstTextLine = 0;
    int m_textLineCount = 0;
    bool m_snapshot = false;
    // Used only by the older entry layout.
    std::array<CLayoutContainer*, 2> m_entryColumns{};
    bool m_sequence = false;
    std::int32_t m_sequenceStart = -1;
    CGameDisplayState m_displayState;
    std::int32_t m_page5SuccessTime = -1;
    CGameInterface* m_gameInterface = nullptr;
    std::array<SheetPictures, 10> m_sheets;
    CCarnetHeldTool m_held;
    CCarnetPageWidgets m_pageWidgets;
    // The sides RebuildPages built, whose leave handlers run before they are cleared; 0 none.
    int m_builtVerso = 0;
    int m_builtRecto = 0;
    // Set by Create, so that the closing steps run once.
    bool m_built = false;
};
