#pragma once

// The base of every screen interface: the game's in-game interface, which the core creates
// at start-up, and the interface of each screen module. It owns a tree of layout areas whose
// root covers the screen and turns the mouse into the script events of the area under it
// ("Enter", "Leave", "Clic", "Release", "Drop"), drives drag and drop, shows an area's caption
// as a hint once the mouse has rested on it, and hosts the message box while it is open.

#include "core/ScriptObject.h"
#include "core/ui/MsgBox.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CItem;
class CLayoutArea;
class CLayoutContainer;

class CInterface : public CScriptObject {
public:
    // Codes of the mouse events handed to OnItemNotify.
    enum AreaEvent : std::uint32_t { EventDrop, EventEnter, EventLeave, EventClic, EventRelease };
    // OnItemNotify's parameter of "Clic" and "Release".
    static constexpr std::uintptr_t LeftButton = 1;
    static constexpr std::uintptr_t RightButton = 2;
    static constexpr std::uint32_t DefaultItemCapacity = 8;
    static constexpr std::uint32_t DefaultHintDelay = 1000;
    static constexpr std::uint32_t DefaultHintTextColour = 0xFFFFFFFFu;
    static constexpr std::uint32_t DefaultHintBackgroundColour = 0x80000000u;

    // Builds no area: Create does.
    CInterface(int width, int height);
    // Destroy, then the scripted-object part.
    ~CInterface() override;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    //-- The scripted object
    using CScriptObject::Create;
    // Forgets the script, the items, the areas and the drag, and destroys the message box,
    // wherever it is shown. Run from one of the interface's own events (a reload), it
    // retires the areas, which the update that sent the event then no longer touches.
    void Destroy() override;
    // One frame of the mouse: hover, buttons, hint timing, then the areas' update.
    void Update(std::uint32_t time) override;
    // The root, then the dragged item at the mouse over every area.
    void Draw() override;
    void Release() override;
    // Also shows the stored document again.
    void Refresh() override;
    void ReCreate() override {}
    bool PlayAnimSprite(const char* sprite, const char* animation, std::int32_t startFrame) override;
    std::int32_t StopAnimSprite(const char* sprite) override;
    bool PauseAnimSprite(const char* sprite, bool pause) override;

    //-- Life of an interface
    // Before the interface's items exist; false stops the core's start-up.
    virtual bool PreCreate(const char* script);
    // The script of the file (none for an empty name), the root "Root" over the whole screen and
    // the empty hint area; false, with its line, when the script cannot be made.
    virtual bool Create(const char* script);
    // Runs the script's Initialize.
    virtual bool PostCreate(const char* script);
    // Told every frame whether the frame ran to its end.
    virtual void OnEndFrame(bool complete) { (void)complete; }
    // Destroy and Create again on the same script, which is not initialised again; Create's
    // result.
    virtual bool Reload();

    //-- Dialogues
    // Leaves the world's zones and characters deaf to the mouse and shows the cursor.
    virtual bool DisableWorldItems();
    // The same for a multiple-choice dialogue, whose text, five numbers and two colours the
    // interfaces leave alone.
    bool DisableWorldItems(const char* text, std::int32_t first, std::int32_t second, std::int32_t third,
                           std::int32_t fourth, std::int32_t fifth, std::uint32_t colour1, std::uint32_t colour2);
    // Ends the dialogue mode and gives the world's zones and characters the mouse back.
    virtual void EnableWorldItems();
    virtual bool IsModal() { return m_dialogueMode; }
    virtual void ShowSubjects() {}
    virtual void ShowRetort() {}
    // Plays the voice of the text database's line id through bank, under the line id's
    // decimal name; the game's interfaces also show text in colour.
    virtual bool PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                            CSoundManagerEx* bank);
    // The name the last dialogue line's voice has in its bank.
    const std::string& GetDialogSoundName() const { return m_dialogSoundName; }

    //-- The interface's items, which it does not own; names compared in any capitals
    // The core item of that name.
    virtual bool AddItemByName(const char* name);
    // False for null, for a name already listed and past the capacity.
    virtual bool AddItem(CItem* item);
    virtual bool RemoveItem(const char* name);
    virtual void ClearItems() { m_items.clear(); }
    virtual CItem* FindItem(const char* name);
    // The next item's name ("" for an unnamed item), from the first with first set; null past
    // the end.
    virtual const char* GetNextItemName(bool first);
    virtual bool HasItem(const CItem* item);
    // Lets go of an item that is being destroyed: out of the list, and out of the drag.
    void ForgetItem(const CItem* item);

    //-- Drag and drop
    // Carries item under the mouse; null ends the drag. A running drag ignores a new item.
    virtual void StartDrag(CItem* item);
    virtual CItem* GetDraggedItem();
    // The item back to an area that gave it away, else "UndoDrag" to the scripts.
    virtual void UndoDrag();

    //-- Documents of the encyclopedia: the request is kept and renewed after a display reset
    virtual bool ShowBaseDoc(std::int32_t kind, std::int32_t id);
    virtual bool UpdateBaseDoc(std::uint32_t time)
    {
        (void)time;
        return true;
    }
    virtual bool DrawBaseDoc() { return true; }
    virtual bool CloseBaseDoc();

    // The game's text commands to its interfaces; the base knows none.
    virtual const char* OnCommand(const char* command, const char* argument)
    {
        (void)command;
        (void)argument;
        return nullptr;
    }
    // Told whether the cursor is shown: the dragged item follows it.
    virtual void ShowCursor(bool shown);
    // Forgets the area under the mouse, so that the next update reports "Enter" again.
    virtual void ClearHoveredArea();
    // Made current: a button held down then was pressed for another interface (or the world),
    // so its release is not this interface's click.
    void TakeOverButtons() { m_takingOverButtons = true; }
    // Every mouse event of an area; the open message box hears them first.
    virtual void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter);

    //-- Called by the core
    // The hovered area's caption beside the cursor, rebuilt in every frame it shows.
    void DrawHint();
    // Opens the message box on this interface: attached to the root and made the modal area.
    void ShowMessageHBox(std::int32_t boxId, std::uint32_t type, std::int32_t textId, float width, float height,
                         CMsgBox::Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle);
    void ShowMessageTBox(std::int32_t boxId, std::uint32_t type, const char* text, float width, float height,
                         CMsgBox::Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle);
    void CloseMessageBox();
    // Called by the message box before its areas go: they leave the root, the modal area and
    // the hover, and the panorama gets the whole screen back when the box was open.
    void OnMessageBoxDestroyed(CLayoutArea* box);
    // A disabled root no longer answers a hit test itself; its children still do.
    void EnableItems(bool enabled);
    // The interface's size in pixels, and the core's interface camera set to it.
    void SetScreenSize(int width, int height);
    // Where the current decor keeps its bank; cleared only when it is still that place.
    void SetDecorSoundBank(CSoundManagerEx** place) { m_decorSoundBank = place; }
    void ClearDecorSoundBank(CSoundManagerEx** place)
    {
        if (place && m_decorSoundBank == place)
            m_decorSoundBank = nullptr;
    }
    CSoundManagerEx** GetDecorSoundBank() const { return m_decorSoundBank; }

    //-- State
    CLayoutContainer* GetRoot() const { return m_root.get(); }
    CLayoutArea* GetHoveredArea() const { return m_hoveredArea; }
    CLayoutArea* GetModalArea() const { return m_modalArea; }
    CLayoutArea* GetHintArea() const { return m_hintArea.get(); }
    CLayoutArea* GetDragArea() const { return m_dragArea.get(); }
    CLayoutArea* GetDragSource() const { return m_dragSource; }
    bool IsMessageBoxOpen() const { return m_messageBoxOpen; }
    bool IsHintShown() const { return m_hintShown; }
    bool AreItemsEnabled() const { return m_itemsEnabled; }
    bool IsDocumentShown() const { return m_documentShown; }
    std::int32_t GetDocumentKind() const { return m_documentKind; }
    std::int32_t GetDocumentId() const { return m_documentId; }
    const std::string& GetInterfaceScript() const { return m_interfaceScript; }
    const std::vector<CItem*>& GetItems() const { return m_items; }
    std::uint32_t GetItemCapacity() const { return m_itemCapacity; }
    std::uint32_t GetHintDelay() const { return m_hintDelay; }
    std::uint32_t GetHintTextColour() const { return m_hintTextColour; }
    std::uint32_t GetHintBackgroundColour() const { return m_hintBackgroundColour; }
    bool HasSubtitles() const { return m_subtitles; }
    void SetSubtitles(bool on) { m_subtitles = on; }

protected:
    void SetItemCapacity(std::uint32_t capacity) { m_itemCapacity = capacity; }
    void SetHintForHiddenItems(bool on) { m_hintForHiddenItems = on; }
    void SetHintAbove(bool above) { m_hintAbove = above; }
    // For the game's interface, which holds the screen while a line or a subject list shows.
    void SetModal(bool modal) { m_dialogueMode = modal; }
    void SetDialogSoundName(std::string name) { m_dialogSoundName = std::move(name); }
    // Appends without the base's name and capacity checks: the list grows as needed.
    void AppendItem(CItem* item) { m_items.push_back(item); }
    // Sets the drag area aside for one draw, and gives it back.
    std::unique_ptr<CLayoutArea> TakeDragArea();
    void PutBackDragArea(std::unique_ptr<CLayoutArea> area);

private:
    // The script that hears the events first; the interface's own hears them next when it
    // is another.
    std::uint32_t EventScript() const;
    void SendEvent(std::uint32_t eventScript, const char* area, const char* event, const char* item,
                   const char* parameter) const;
    void SendAreaEvent(std::uint32_t eventScript, CLayoutArea* area, const char* event, const char* parameter) const;
    // The event to the scripts, then OnItemNotify with its code; false, at once, when a
    // handler changed the areas, which ends the update's events.
    bool TellArea(std::uint32_t eventScript, CLayoutArea* area, const char* event, const char* text, std::uint32_t code,
                  std::uintptr_t parameter);
    bool UpdateHover(std::uint32_t eventScript, CLayoutArea* hit);
    bool UpdateLeftButton(std::uint32_t eventScript, CLayoutArea* hit);
    void UpdateRightButton(std::uint32_t eventScript, CLayoutArea* hit);
    void UpdateHeldButtons();
    void RestartHint();
    bool IsHintDrawn() const;
    void OpenMessageBox();
    void LetGoOfOpenMessageBox();

    std::unique_ptr<CLayoutContainer> m_root;
    CLayoutArea* m_hoveredArea = nullptr;
    std::vector<CItem*> m_items;
    std::uint32_t m_itemCapacity = DefaultItemCapacity;
    std::uint32_t m_hintDelay = DefaultHintDelay;
    std::uint32_t m_hintStart = 0;
    bool m_hintShown = false;
    std::unique_ptr<CLayoutArea> m_hintArea;
    std::uint32_t m_hintTextColour = DefaultHintTextColour;
    std::uint32_t m_hintBackgroundColour = DefaultHintBackgroundColour;
    bool m_messageBoxOpen = false;
    CLayoutArea* m_modalArea = nullptr;
    bool m_documentShown = false;
    std::int32_t m_documentKind = 0;
    std::int32_t m_documentId = -1;
    bool m_dialogueMode = false;
    bool m_itemsEnabled = true;
    std::unique_ptr<CLayoutArea> m_dragArea;
    CLayoutArea* m_dragSource = nullptr;
    std::string m_interfaceScript;
    bool m_subtitles = true;
    bool m_hintForHiddenItems = false;
    bool m_hintAbove = false;
    // The buttons that were already down when the interface was made current, until they
    // come up.
    bool m_takingOverButtons = false;
    bool m_leftHeldOver = false;
    bool m_rightHeldOver = false;
    int m_width;
    int m_height;
    // Counts the changes of the areas that an update may hold: Destroy, and the message box
    // shown, closed or destroyed.
    std::uint32_t m_areasGeneration = 0;
    // GetNextItemName's place in this interface's list, checked against its size.
    std::size_t m_nextItem = 0;
    // The interface's own bank, made in Create and deleted in Destroy.
    void CreateSoundBank();
    void DestroySoundBank();
    CSoundManagerEx** m_decorSoundBank = nullptr;
    std::string m_dialogSoundName;
};
