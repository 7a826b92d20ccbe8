#pragma once

// A layout area that also holds an ordered list of child areas, whose rectangles are
// relative to its own: x and y through each child's anchor, width and height as fractions
// of the container's. Containers nest; the first child is drawn first and hit-tested last.

#include "core/ui/LayoutArea.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class CLayoutContainer : public CLayoutArea {
public:
    // The layout modes of SetFlags.
    static constexpr std::uint32_t SameHeight = 0;
    static constexpr std::uint32_t SameWidth = 1;
    static constexpr std::uint32_t SameSize = 2;
    static constexpr std::uint32_t SpreadVertically = 3;
    static constexpr std::uint32_t SpreadHorizontally = 4;
    static constexpr std::uint32_t Stack = 8;

    CLayoutContainer(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                     std::int32_t textId, bool resizable, bool outline);
    // Deletes every child, first to last, then the held item.
    ~CLayoutContainer() override;

    // Itself, then every child placed for the pass; nothing while not visible.
    void Draw() override;
    // The own item first, then every child.
    void Release() override;
    void Refresh() override;
    void Signal(std::uint32_t a, std::uint32_t b) override;
    // The innermost, topmost area under the point: children last to first, each answering
    // with its deepest hit, searched even while the container is disabled; then the
    // container itself when enabled and the point lies inside.
    CLayoutArea* HitTest(float x, float y) override;
    // Its own flag, then every child's.
    void SetVisible(bool visible) override;
    // Itself, then every child placed for the pass.
    void Update(std::uint32_t time) override;
    // A change is passed to every child; the container's own item is not told.
    void Enable(bool enable) override;
    // The first child's answer in list order; the container never answers for itself.
    CLayoutArea* FindByName(const char* name) override;
    // Keeps the mode and lays the children out by it. True for modes 0, 2, 3, 4 and 8.
    bool SetFlags(std::uint32_t mode) override;
    // Keeps the mode and tells whether laying the children out by it would fit.
    virtual bool CanSetFlags(std::uint32_t mode);

    // Takes the child over, at the front or at the back; a negative size of a child that
    // holds an item comes from the item's largest size. Null, or an area already in the
    // list, changes nothing.
    void AddChild(CLayoutArea* child, bool atFront);
    // Hands the first occurrence of the child back to the caller, not deleted.
    void RemoveChild(CLayoutArea* child);
    // Computes the child's screen position for this pass from its anchor; false for null.
    bool PlaceChild(CLayoutArea* child);

    std::size_t GetChildCount() const { return m_children.size(); }
    // Null past the end.
    CLayoutArea* GetChild(std::size_t index) const
    {
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }

    // The gap between stacked children, a fraction of the container's height; set directly.
    float spacing = 0;

private:
    // Runs the operation on the child placed and sized in screen fractions, then gives the
    // child its stored rectangle back.
    template <typename Operation>
    void WithChildPlaced(CLayoutArea& child, Operation operation);

    void GiveEveryChild(float width, float height, bool sameWidth, bool sameHeight);
    void Spread(bool vertically);
    void StackChildren();
    float SumOfHeights() const;
    float SumOfWidths() const;
    float RestBelowStack() const;

    std::deque<std::unique_ptr<CLayoutArea>> m_children;
};
