#pragma once

// What the player carries, for the whole run: five tabs of 7 columns by 3 rows, the object
// in hand with the sprite that shows it, the coins taken out of the purse, the slot an object
// in hand came from, and the notebook's values that live beside the inventory (found sheets,
// the spread position, the tool pages and the thumbnail). The values are the game state's, the
// sprite in hand, the thumbnail and the views' areas the game's inventory views. The in-game
// interface resets it when it is created; its script actions, the inventory screen and the
// notebook change it. The views hear of changes as inventory listeners.
//
// Objects are known by name; each is also a core item (a sprite the scripts make) that the
// inventory finds by name when it must show it.

#include "game/inventory/SlotEntry.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

class CInventoryListener;
class CItem;
class CLayoutArea;
class CSprItem;
struct CInventoryBlock;
namespace Tarnwel {
class CDirectDrawSurface;
} // namespace Tarnwel

class CInventory {
public:
    static constexpr int TabCount = 5;
    static constexpr int ColumnCount = 7;
    static constexpr int RowCount = 3;
    static constexpr int SlotCount = TabCount * ColumnCount * RowCount;
    static constexpr int SheetCount = 10;
    static constexpr int ToolPageCount = 8;
    static constexpr std::int32_t FullText = 1299;
    static constexpr std::uint32_t FullTextDuration = 4000;
    static constexpr std::uint32_t FullTextColour = 0xFFFFFFFFu;
    static constexpr int ThumbnailWidth = 421;
    static constexpr int ThumbnailHeight = 293;
    static constexpr std::uint8_t ThumbnailFill = 100;
    // The cursor entry of the inventory's hand, and its picture.
    static constexpr int HandCursor = 15;
    static constexpr const char* HandCursorFile = "spr\\c_atelier.spr";

    // (column, row) of a tab.
    using SlotKey = std::pair<int, int>;
    using Tab = std::map<SlotKey, CSlotEntry>;
    // (row, column) of a notebook tool page.
    using ToolPage = std::map<std::pair<int, int>, CSlotEntry>;
    // (column, row, 0): the slot areas the inventory screen shows.
    using SlotAreaMap = std::map<std::tuple<int, int, int>, CLayoutArea*>;
    // (row, column): the slot areas of the notebook's tool strip.
    using CarnetMap = std::map<std::pair<int, int>, CLayoutArea*>;

    // A slot anywhere in the inventory; all -1 is none.
    struct Place {
        int column = -1;
        int row = -1;
        int tab = -1;
        bool IsSet() const { return column != -1 && row != -1 && tab != -1; }
        friend bool operator==(const Place&, const Place&) = default;
    };

    // What the inventory asks of the engine: whether the current interface drags an item, and
    // the core's item of a name. The game's own answer through the core; tests give theirs.
    struct Links {
        bool (*hasDraggedItem)() = nullptr;
        CItem* (*findCoreItem)(const char* name) = nullptr;
    };
    static void SetLinks(const Links& links);
    static Links CoreLinks();

    //-- Life
    // Back to a new game's state; the core's main interface, when it listens, hears what
    // follows.
    static void InitTools();
    // The hand given up and its sprite deleted, the core's cursor item deleted, the thumbnail
    // released; the main interface no longer hears.
    static void Release();
    // Called every frame; nothing to do.
    static void Update(std::uint32_t time, bool flag);
    // The notebook thumbnail made again, grey until the notebook draws into it; none without a
    // screen surface.
    static void MakeThumbnail();
    // The object in hand follows the mouse: cursor 15 shows the inventory's hand cursor and
    // carries a still copy of sprite named "MouseLink", 36 design pixels right of and below
    // the mouse.
    static void MouseLink(CSprItem* sprite);

    //-- Objects
    // Stores the object in the first free slot and returns its core item (null without one);
    // a bundle is handed out instead of stored. A full inventory shows text 1299 and stores
    // nothing.
    static CItem* AddItem(const char* name, std::int32_t value);
    // The bundles' own effect and item; false for a name that is no bundle.
    static bool ExpandBundle(const char* name, CItem*& item);
    // One copy: the object in hand first, else the first in removal order.
    static bool RemoveItem(const char* name);
    // The entry becomes the object name, made now, of value -1.
    static void RenameEntry(CSlotEntry& entry, const char* name);
    // Copies in the hand and in the tabs, names compared exactly.
    static int Count(const char* name);
    static bool FindItem(const char* name) { return Count(name) > 0; }
    // A new object into the hand, shown by a sprite of the object's own file; what was held
    // goes back first.
    static void SetObjInHand(const char* name);
    // The first copy in removal order goes into the hand.
    static void SetObjInvInHand(const char* name);
    // The object in hand goes back to the inventory, or its coins to the purse, and its copy
    // leaves the core's cursor; an object that finds no room stays in the hand.
    static void UndoDrag();
    // The object in hand is used up; its copy leaves the core's cursor.
    static void LeaveDraggedItem();
    // Every slot of the tabs holding old that is older than age ms is renamed new (with search
    // tabs); then the object in hand the same way, with its sprite and the cursor's copy.
    static void TransformAgedObjects(const char* oldName, const char* newName, std::uint32_t age, bool searchTabs);

    //-- Object tables
    static bool IsGarment(const CSlotEntry& entry);
    static bool IsAccessory(const CSlotEntry& entry);
    // The notebook sheet an object is (index 0 to 9) and its side (3 both, 2 recto, 1 verso,
    // 4 the rolled map); -1 and 0 for any other object.
    static std::pair<int, int> GetSheetOfObject(const CSlotEntry& entry);
    // The object's name, description and third text ids, from its item; -1 when none.
    static std::int32_t FindSlotChild(const char* name);
    static std::int32_t GetDescriptionTextId(const char* name);
    static std::int32_t GetThirdTextId(const char* name);
    // The script global nBonus, and its change told to the interface script.
    static int GetBonus();
    static void ChangeBonus(int n);

    //-- The inventory's values, read and written in place
    static Tab& GetTab(int tab);
    static int& GetCurrentTab();
    static CSlotEntry& GetObjectInHand();
    static CSprItem* GetCursorSprite();
    // Takes ownership of sprite, deleting the one held before.
    static void SetCursorSprite(std::unique_ptr<CSprItem> sprite);
    static int& GetCoinsInHand();
    static Place& GetReturnSlot();
    static std::string& GetPointedObject();
    static std::string& GetNameAtOpening();
    static std::string& GetObjectText();
    static SlotAreaMap& GetSlotAreaMap();
    // The inventory screen while it is open, which hears of the hand cursor.
    static CInventoryListener* GetOpenScreen();
    static void SetOpenScreen(CInventoryListener* screen);
    static bool& IsSnapshotPending();

    //-- The notebook's values
    static int GetSheetCount() { return SheetCount; }
    // Index 0 to 10; the eleventh stays 0. Null outside.
    static std::int32_t* GetSheetState(int index);
    static std::int32_t* GetCurrentSheet();
    static std::int32_t* GetCarnetToolPage();
    // The first of the eight tool pages; page i follows at position i.
    static ToolPage* GetPageEntries();
    static CarnetMap* GetCarnetMap();
    static Tarnwel::CDirectDrawSurface** GetCarnetThumbnail();

    //-- Saved games: the inventory block
    // The five tabs, the eight tool pages, the eleven sheet states, the page puzzles, the
    // object in hand, the current tab, the tool page index and the spread position, then the
    // told map. Writing looks every slot up, so afterwards each tab holds all 21 slots and each
    // tool page the three of its strip, the free ones as empty entries.
    static bool Save(std::FILE* file, const std::map<std::string, bool>& told);
    // The same sequence into block, which starts as Snapshot(): every field is checked, and the
    // first short read or field out of its range answers false. Nothing of the inventory
    // changes until Apply.
    static bool Load(std::FILE* file, CInventoryBlock& block);
    // Tab t: t, the count of its objects, then column, row and record of each, column by
    // column.
    static bool WriteTab(int tab, std::FILE* file);
    // A tab block: the tab named (0 to 4) is emptied, then gets at most 21 objects, each in
    // column 0 to 6, row 0 to 2.
    static bool ReadTab(std::FILE* file, CInventoryBlock& block);
    // Whether an object is in hand, then its record and the file of the sprite that shows it.
    static bool WriteHeldObject(std::FILE* file);
    // A sprite name that would reach outside the data folder leaves the hand empty.
    static bool ReadHeldObject(std::FILE* file, CInventoryBlock& block);
    // The current tab, the tool page index and the spread position.
    static bool WriteGlobals(std::FILE* file);
    // Tab 0 to 4, page 0 to 7, spread 0 to 10.
    static bool ReadGlobals(std::FILE* file, CInventoryBlock& block);
    // The current values as a block, with an empty told map.
    static CInventoryBlock Snapshot();
    // The inventory and the notebook take the block's values (the told map is the dialogue
    // manager's). What was in hand is given up; the block's object in hand gets a cursor
    // sprite made from its file and goes to the in-game interface as the held object.
    static void Apply(const CInventoryBlock& block);

private:
    // The object in hand shown by a new cursor sprite of file, handed to the in-game
    // interface; without a file or when it does not load, a sprite without a picture.
    static void ShowInHand(const std::string& file);
    // The first free slot from the start in placement order, round to the start again;
    // false when there is none.
    static bool FindFreeSlot(int start, int& found);
    // Stores the entry as AddItem does; false when the inventory is full.
    static bool Store(const CSlotEntry& entry);
    static void NotifyInterface(const char* add, const char* sub, int n);
    static void NotifyScene(const char* name, const char* action);
    static void DropHeld(CItem* object);
    static void EmptyHand();
    // The copy of the object in hand on the core's cursor goes with it.
    static void DropCursorCopy();
    static CItem* ObjectItem(const char* name);
};
