#pragma once

// A named rectangle of the screen, in screen fractions, that holds at most one item and
// places, updates and paints it. Interfaces build trees of them below a root container
// (CLayoutContainer); inside a container the rectangle is relative to the container's.
// The area draws no pixel of its own except an optional one-pixel debug outline.

#include <cstdint>
#include <string>

class CItem;
class CLayoutContainer;

class CLayoutArea {
public:
    // The outline's colours: enabled, disabled.
    static constexpr std::uint32_t OutlineColor = 0xFFFFFF00u;
    static constexpr std::uint32_t DisabledOutlineColor = 0xFFFF0000u;
    // The item alignment that centres the item in the area.
    static constexpr std::uint32_t CentredItem = 16;
    // Text ids of no caption and of a caption given as text.
    static constexpr std::int32_t NoText = -1;
    static constexpr std::int32_t OwnText = -2;

    // The caption is taken from the string table by textId. A null name is "".
    CLayoutArea(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                std::int32_t textId, bool resizable, bool outline);
    // Deletes the held item.
    virtual ~CLayoutArea();
    CLayoutArea(const CLayoutArea&) = delete;
    CLayoutArea& operator=(const CLayoutArea&) = delete;

    // The outline, then the item, moved into the area first when auto-place is on.
    virtual void Draw();
    // Passed to the held item around a display reset.
    virtual void Release();
    virtual void Refresh();
    // Neither moves the item; both mark the area changed when the rectangle moves.
    virtual void SetPos(float x, float y);
    virtual void Move(float dx, float dy);
    // Multiplies the size and hands it to the item; false while not resizable.
    virtual bool Scale(float sx, float sy);
    // Stores the size and hands it to the item; false while not resizable.
    virtual bool SetSize(float width, float height);
    virtual void Signal(std::uint32_t a, std::uint32_t b);
    // This area when enabled and the point lies inside, left and top edges in, right and
    // bottom edges out; visibility plays no part.
    virtual CLayoutArea* HitTest(float x, float y);
    virtual void SetVisible(bool visible);
    virtual void Idle();
    // Keeps the time and passes it to the item, centring sprites and buttons that are
    // auto-placed.
    virtual void Update(std::uint32_t time);
    // A change is passed to the item.
    virtual void Enable(bool enable);
    // This area when its name equals the given one without regard to case (null is "").
    virtual CLayoutArea* FindByName(const char* name);
    // Keeps the value; true.
    virtual bool SetFlags(std::uint32_t flags);
    // Hooks for the game's own areas: an interface event on the area, and the dragged item
    // coming back to it.
    virtual void OnNotify(std::uint32_t event, std::uint32_t parameter);
    virtual void OnItemReturned();

    // Deletes the held item; false when there is none.
    bool DestroyItem();
    // Holds the item, centred and auto-placed; the item held before is neither deleted nor
    // told. Null lets the item go without deleting it.
    void SetItem(CItem* item);
    // Takes the caption from the string table; nothing when the id is the stored one.
    void SetTextId(std::int32_t id);
    // A caption of its own; an empty text means no caption.
    void SetText(const char* text);
    // Where the item goes relative to the area's corner, by the item alignment; false
    // without an item.
    bool GetItemOffset(float& dx, float& dy);

    const std::string& GetName() const { return m_name; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    std::uint32_t GetAnchor() const { return m_anchor; }
    bool IsResizable() const { return m_resizable; }
    bool HasChanged() const { return m_changed; }
    const std::string& GetCaption() const { return m_caption; }
    std::int32_t GetTextId() const { return m_textId; }
    // Whether the caption is valid; the interface shows it as the area's hint.
    bool HasCaption() const { return m_hasCaption; }
    float GetPlacedX() const { return m_placedX; }
    float GetPlacedY() const { return m_placedY; }
    std::uint32_t GetLastUpdateTime() const { return m_lastUpdateTime; }
    bool HasOutline() const { return m_outline; }
    std::uint32_t GetFlags() const { return m_flags; }

    // Set directly by the area's owner.
    CItem* item = nullptr; // owned
    std::uint32_t itemAlignment = CentredItem;
    float itemOffsetX = 0; // used by alignments 0 and 11
    float itemOffsetY = 0;
    bool autoPlace = false;        // Draw moves the item into the area
    bool visible = true;           // Draw does nothing while false
    bool enabled = true;           // HitTest passes over a disabled area
    bool dragSource = false;       // a click starts dragging the item
    bool releaseItemOnDrag = true; // the item leaves the area when a drag starts

protected:
    void DrawOutline();
    bool Contains(float x, float y) const;

    float m_x;
    float m_y;
    float m_width;
    float m_height;
    std::uint32_t m_flags = 7;

private:
    // A container places its children through their placed position.
    friend class CLayoutContainer;

    bool m_resizable;
    bool m_changed = true;
    std::uint32_t m_anchor;
    std::string m_name;
    std::string m_caption;
    std::int32_t m_textId = NoText;
    bool m_hasCaption = false;
    float m_placedX = 0;
    float m_placedY = 0;
    std::uint32_t m_lastUpdateTime = 0;
    bool m_outline;
};
