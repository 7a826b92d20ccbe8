#pragma once

// The base of every item: widgets, scene items and the video item. It keeps what all items
// share (name, place and size, switches, the owning script, the update clock, the kind) and
// the virtual protocol through which interfaces and scenes drive items of any class. Beside
// it: the item loaders by class name, which read the scene items of level files.

#include <cstdint>
#include <string>

class ByteReader;
class CItem;
class CScene;
namespace Tarnwel {
class CSurface;
} // namespace Tarnwel

// Reads the class's own record from the level file's bytes, from the reader's position on,
// and stores the load record it allocates through its second argument.
using ItemLoader = bool (*)(ByteReader& file, void** loadRecord);
// Builds the item from its load record when the scene creates its items.
using ItemCreater = CItem* (*)(void* loadRecord, CScene* scene);
// Frees the load record when the scene is destroyed.
using ItemDestroyer = void (*)(void* loadRecord, CScene* scene);

// One class of the loader registry.
struct CItemLoaderEntry {
    ItemLoader loader = nullptr;
    ItemCreater creater = nullptr;
    ItemDestroyer destroyer = nullptr;
    std::uint32_t recordSize = 0; // of the class's load record
};

// What a scene keeps of each item record read from a level file; all zeros when new.
struct CItemRecord {
    std::string itemName;
    ItemCreater creater = nullptr;
    void* loadRecord = nullptr;   // filled by the class's Loader
    std::uint32_t recordSize = 0; // as read from the file
    std::string className;
    CItem* item = nullptr; // null until the scene creates the item
};

// The item kinds, as each class hands its own to the constructor.
enum ItemKind : std::uint32_t {
    ItemButton,
    ItemButton2,
    ItemFlare,
    ItemJpeg,
    ItemKeyboardReceiver,
    ItemLinkText,
    ItemListBox,
    ItemSave,
    ItemScroll,
    ItemSlider,
    ItemSprite,
    ItemSpw,
    ItemText,
    ItemTga,
    ItemVerticalSlider,
    ItemVideo,
    ItemView,
    ItemWarp,
    ItemZone,
    ItemFixedView,
    Item3D,
    ItemKindCount
};

// The kind's name, "Unknown kind" for any other value.
const char* ItemKindName(std::uint32_t kind);

class CItem {
public:
    // The handle that stands for no script.
    static constexpr std::uint32_t NoScript = 0xFFFFFFFFu;

    // Enters the new item, still without a name, in the item registry.
    explicit CItem(std::uint32_t kind);
    // Resets the item and marks its registry entry "Deleted".
    virtual ~CItem();
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    // Names and places the item, its target the core's back buffer. Returns true.
    virtual bool Init(const char* name, float x, float y, float width, float height);
    // Back to never updated, with no place and no size; name, rectangle and switches stay.
    virtual void Reset();
    // Draws the item.
    virtual void OnPaint() {}
    // Called on the fixed view's view item after everything is drawn.
    virtual void AfterPaint() {}
    // Keeps the time between the last two calls; 0 after the first.
    virtual void UpdateTime(std::int32_t now);
    // True when visible, enabled and the point lies in the rectangle, both edges included.
    virtual bool IsInside(float x, float y);
    // The pre-draw hook of items that dirty panorama cells.
    virtual void MarkDirtyCells() {}
    virtual void SetPosition(float x, float y);
    virtual void SetSize(float width, float height);
    virtual float GetX() { return m_x; }
    virtual float GetY() { return m_y; }
    virtual float GetWidth() { return m_width; }
    virtual float GetHeight() { return m_height; }
    // The widest and tallest the item gets; by default its own size, through the table.
    virtual float GetMaxWidth() { return GetWidth(); }
    virtual float GetMaxHeight() { return GetHeight(); }
    // Drops display resources before a display reset; Refresh makes them again after it.
    virtual void Release() {}
    virtual void Refresh() {}
    virtual void SetVisible(bool visible) { m_visible = visible; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }

    void SetScriptItem(std::uint32_t handle) { m_scriptHandle = handle; }
    // The localized description ids (short, long, third); -1 is none.
    void SetTextIds(std::int32_t shortId, std::int32_t longId, std::int32_t thirdId)
    {
        m_shortTextId = shortId;
        m_longTextId = longId;
        m_thirdTextId = thirdId;
    }
    std::int32_t GetShortTextId() const { return m_shortTextId; }
    std::int32_t GetLongTextId() const { return m_longTextId; }
    std::int32_t GetThirdTextId() const { return m_thirdTextId; }
    std::uint32_t GetScriptItem() const { return m_scriptHandle; }
    // The target is handed back to the script as the notification's plain user value: a
    // script handle, or the object (a menu, a scene) the script gave.
    void SetNotifyItem(bool on, std::uintptr_t target)
    {
        m_notify = on;
        m_notifyTarget = target;
    }
    // Posts the action to the owning script through the core's script host, only while the
    // notify switch is on.
    void Notify(const char* action, std::uintptr_t valueA, std::uint32_t valueB);

    const std::string& GetName() const { return m_name; }
    std::uint32_t GetKind() const { return m_kind; }
    Tarnwel::CSurface* GetTargetSurface() const { return m_target; }
    // Where the item draws; Init makes it the core's screen surface.
    void SetTargetSurface(Tarnwel::CSurface* surface) { m_target = surface; }
    std::int32_t GetLastUpdateTime() const { return m_lastUpdateTime; }
    std::int32_t GetDelta() const { return m_delta; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool IsNotifying() const { return m_notify; }
    std::uintptr_t GetNotifyTarget() const { return m_notifyTarget; }
    // Left, right, top, bottom.
    float GetLeft() const { return m_left; }
    float GetRight() const { return m_right; }
    float GetTop() const { return m_top; }
    float GetBottom() const { return m_bottom; }

    //-- The loaders by class name, one process-wide table from before main to exit

    // False, after its line, when the class is registered already; the first entry stays.
    static bool AddLoader(const char* className, ItemLoader loader, ItemCreater creater, ItemDestroyer destroyer,
                          std::uint32_t recordSize);
    // Reads an item record's head (item name, class name, record size) into record and hands
    // the class record to the class's Loader; the Loader's result. A Loader that succeeds
    // leaves the file where it stopped reading; an unregistered class is skipped by its record
    // size and a failed Loader leaves the file at the record's end, so the next record reads
    // right; both answer false. followable is false when the file cannot be read past this
    // record: an empty registry, a head text that cannot be read or a record size that cannot
    // be read or runs past the file's end.
    static bool Create(ByteReader& file, CItemRecord* record, bool& followable);
    static bool Create(ByteReader& file, CItemRecord* record);
    // Frees a load record through its class's Destroyer.
    static void Destroyer(const char* className, void* loadRecord, CScene* scene);
    // The class's entry, or null.
    static const CItemLoaderEntry* FindLoader(const char* className);

protected:
    // For items whose hit rectangle is not their place and size (a sprite's drawn image): left,
    // right, top, bottom; place and size stay.
    void SetRectangle(float left, float right, float top, float bottom)
    {
        m_left = left;
        m_right = right;
        m_top = top;
        m_bottom = bottom;
    }
    // For a copy that takes over its source's update clock.
    void SetUpdateClock(std::int32_t lastUpdateTime, std::int32_t delta)
    {
        m_lastUpdateTime = lastUpdateTime;
        m_delta = delta;
    }

private:
    void UpdateRectangle();

    Tarnwel::CSurface* m_target = nullptr;
    std::int32_t m_lastUpdateTime = -1;
    std::int32_t m_delta = 0;
    float m_width = 0;
    float m_height = 0;
    float m_x = 0;
    float m_y = 0;
    std::string m_name;
    float m_left = 0;
    float m_right = 0;
    float m_top = 0;
    float m_bottom = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_notify = false;
    std::uint32_t m_scriptHandle = NoScript;
    std::uintptr_t m_notifyTarget = 0;
    std::int32_t m_shortTextId = -1;
    std::int32_t m_longTextId = -1;
    std::int32_t m_thirdTextId = -1;
    std::uint32_t m_kind;
};
