/*
 * Updates, draws and hit-tests child areas whose stored rectangles are relative to the container.
 * These passes turn a child's rectangle into screen fractions, run the operation and put the
 * stored values back; a nested container does the same for its own children, so it must itself be
 * in screen fractions at that moment. Calls that need no geometry, such as Release or Enable, go
 * straight to the children. The layout modes rewrite the children's stored relative sizes or their
 * positions along one axis.
 */
#include "core/ui/LayoutContainer.h"

#include "core/Item.h"

#include <algorithm>
#include <iterator>

CLayoutContainer::CLayoutContainer(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                                   std::int32_t textId, bool resizable, bool outline)
    : CLayoutArea(name, x, y, width, height, anchor, textId, resizable, outline)
{
}

CLayoutContainer::~CLayoutContainer()
{
    // Resetting by hand fixes the order, since the order in which a deque destroys its elements is
    // not specified. The held item follows in the base destructor.
    for (auto& child : m_children)
        child.reset();
}

template <typename Operation>
void CLayoutContainer::WithChildPlaced(CLayoutArea& child, Operation operation)
{
    // The stored values are copied rather than computed back afterwards: dividing would add
    // rounding errors pass after pass and could not undo a scale by zero.
    const float x = child.m_x;
    const float y = child.m_y;
    const float width = child.m_width;
    const float height = child.m_height;
    // Placing must come before scaling, because the centred and far anchors read the child's size
    // as a fraction of the container.
    PlaceChild(&child);
    child.SetPos(child.m_placedX, child.m_placedY);
    // A child that is not resizable refuses, and its stored size counts as a screen size.
    child.Scale(m_width, m_height);
    operation(child);
    // The child is used again here, so the operation must leave it alive. One that refused the
    // scaling refuses this call as well and keeps the size it had.
    child.SetSize(width, height);
    child.SetPos(x, y);
}

void CLayoutContainer::Draw()
{
    if (!visible)
        return;
    // The container's outline and item come first, so that the children paint over them.
    CLayoutArea::Draw();
    for (auto& child : m_children)
        WithChildPlaced(*child, [](CLayoutArea& placed) { placed.Draw(); });
}

void CLayoutContainer::Update(std::uint32_t time)
{
    CLayoutArea::Update(time);
    for (auto& child : m_children)
        WithChildPlaced(*child, [time](CLayoutArea& placed) { placed.Update(time); });
}

CLayoutArea* CLayoutContainer::HitTest(float x, float y)
{
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
        CLayoutArea* hit = nullptr;
        // The answer is kept until the child has its stored rectangle back; only then does the
        // loop return it.
        WithChildPlaced(**child, [&](CLayoutArea& placed) { hit = placed.HitTest(x, y); });
        if (hit)
            return hit;
    }
    return enabled && Contains(x, y) ? this : nullptr;
}

void CLayoutContainer::Release()
{
    CLayoutArea::Release();
    for (auto& child : m_children)
        child->Release();
}

void CLayoutContainer::Refresh()
{
    CLayoutArea::Refresh();
    for (auto& child : m_children)
        child->Refresh();
}

void CLayoutContainer::Signal(std::uint32_t a, std::uint32_t b)
{
    for (auto& child : m_children)
        child->Signal(a, b);
}

void CLayoutContainer::SetVisible(bool shown)
{
    // The children's own flags are overwritten: a child hidden on its own appears again when the
    // container is shown.
    visible = shown;
    for (auto& child : m_children)
        child->SetVisible(shown);
}

void CLayoutContainer::Enable(bool enable)
{
    // A repeated call stops here, so a child disabled on its own stays disabled under another
    // Enable(true); a real change overwrites its flag.
    if (enable == enabled)
        return;
    enabled = enable;
    for (auto& child : m_children)
        child->Enable(enable);
}

CLayoutArea* CLayoutContainer::FindByName(const char* name)
{
    // A nested container searches its own children in turn, so with repeated names the first
    // match, depth first, wins.
    for (auto& child : m_children)
        if (CLayoutArea* found = child->FindByName(name))
            return found;
    return nullptr;
}

void CLayoutContainer::AddChild(CLayoutArea* child, bool atFront)
{
    if (!child)
        return;
    // Held twice, the child would be deleted twice.
    if (std::any_of(m_children.begin(), m_children.end(), [child](const auto& held) { return held.get() == child; }))
        return;
    if (CItem* item = child->item) {
        // A negative size asks to be measured, each axis on its own. Dividing by the container's
        // size makes the item's size relative, as the passes multiply it again: an item 0.1 wide
        // in a container 0.5 wide gives 0.2. The container must therefore have its screen size by
        // now, and not a zero one.
        const bool sizeWidth = child->m_width < 0;
        const bool sizeHeight = child->m_height < 0;
        const float width = sizeWidth ? item->GetMaxWidth() / m_width : child->m_width;
        const float height = sizeHeight ? item->GetMaxHeight() / m_height : child->m_height;
        if (sizeWidth || sizeHeight)
            child->SetSize(width, height);
    }
    // Comes after the measuring, since the anchors read the child's size. The passes compute the
    // placed position anew.
    PlaceChild(child);
    if (atFront)
        m_children.emplace_front(child);
    else
        m_children.emplace_back(child);
}

void CLayoutContainer::RemoveChild(CLayoutArea* child)
{
    auto held =
        std::find_if(m_children.begin(), m_children.end(), [child](const auto& area) { return area.get() == child; });
    if (!child || held == m_children.end())
        return;
    // The caller owns the child again.
    (void)held->release();
    // The slot is empty by now, so erasing it deletes nothing.
    m_children.erase(held);
}

bool CLayoutContainer::PlaceChild(CLayoutArea* child)
{
    if (!child)
        return false;
    // Along each axis: at the parent's start, at the child's offset scaled to the parent,
    // centred, or against the parent's far edge.
    enum Place { Start, Offset, Centre, Far };
    struct Anchor {
        Place x;
        Place y;
    };
    // Indexed by the anchor number, x first and then y: 3 is the bottom centre, 12 the bottom left
    // and 13 the bottom right. Areas store the number, so changing the order of the entries would
    // move them.
    static constexpr Anchor Anchors[] = {
        {Offset, Offset}, {Centre, Centre}, {Centre, Offset}, {Centre, Far},   {Centre, Start}, {Offset, Centre},
        {Start, Centre},  {Far, Centre},    {Start, Offset},  {Offset, Start}, {Far, Offset},   {Offset, Far},
        {Start, Far},     {Far, Far},       {Start, Start},   {Far, Start},    {Centre, Centre}};
    const auto place = [](Place at, float parent, float parentSize, float offset, float size) {
        switch (at) {
        case Start:
            return parent;
        case Offset:
            return parent + offset * parentSize;
        // The size is a fraction of the parent, so the free room is (1 - size) * parentSize. With
        // the parent at 0.2 and 0.5 wide, a child of size 0.4 starts at 0.35 when centred and at
        // 0.5 against the far edge.
        case Centre:
            return parent + (1 - size) * parentSize * 0.5f;
        case Far:
            return parent + (1 - size) * parentSize;
        }
        return parent;
    };
    if (child->m_anchor >= std::size(Anchors)) {
        // Beyond the table the stored position is a screen position already.
        child->m_placedX = child->m_x;
        child->m_placedY = child->m_y;
        return true;
    }
    const Anchor anchor = Anchors[child->m_anchor];
    child->m_placedX = place(anchor.x, m_x, m_width, child->m_x, child->m_width);
    child->m_placedY = place(anchor.y, m_y, m_height, child->m_y, child->m_height);
    return true;
}

//-- Layout modes

bool CLayoutContainer::SetFlags(std::uint32_t mode)
{
    // The layout is applied once, to the children held now; a child added later is not arranged
    // until the mode is set again.
    m_flags = mode;
    switch (mode) {
    case SameHeight:
    case SameWidth:
    case SameSize: {
        // front() below needs at least one child.
        if (m_children.empty())
            return mode != SameWidth;
        float widest = m_children.front()->m_width;
        float tallest = m_children.front()->m_height;
        for (auto& child : m_children) {
            widest = std::max(widest, child->m_width);
            tallest = std::max(tallest, child->m_height);
        }
        // With SameSize, children of 0.2 by 0.1 and 0.3 by 0.05 both become 0.3 by 0.1; SameHeight
        // leaves the widths as they are.
        GiveEveryChild(widest, tallest, mode != SameHeight, mode != SameWidth);
        return mode != SameWidth;
    }
    case SpreadVertically:
    case SpreadHorizontally:
        Spread(mode == SpreadVertically);
        return true;
    case Stack:
        StackChildren();
        return true;
    default:
        return false;
    }
}

bool CLayoutContainer::CanSetFlags(std::uint32_t mode)
{
    m_flags = mode;
    switch (mode) {
    case SpreadVertically:
        return SumOfHeights() <= 1.0f;
    case SpreadHorizontally:
        return SumOfWidths() <= 1.0f;
    case Stack:
        // A stack that fills the container exactly does not count as fitting, the same test that
        // StackChildren makes.
        return RestBelowStack() > 0;
    default:
        return mode < Stack;
    }
}

void CLayoutContainer::GiveEveryChild(float width, float height, bool sameWidth, bool sameHeight)
{
    // A child that is not resizable refuses and keeps its size, though it still counted towards
    // the largest one.
    for (auto& child : m_children)
        child->SetSize(sameWidth ? width : child->m_width, sameHeight ? height : child->m_height);
}

float CLayoutContainer::SumOfHeights() const
{
    float sum = 0;
    for (const auto& child : m_children)
        sum += child->m_height;
    return sum;
}

float CLayoutContainer::SumOfWidths() const
{
    float sum = 0;
    for (const auto& child : m_children)
        sum += child->m_width;
    return sum;
}

float CLayoutContainer::RestBelowStack() const
{
    float sum = 0;
    // The spacing is counted after the last child too: three children 0.2 high with a spacing of
    // 0.1 leave 0.1.
    for (const auto& child : m_children)
        sum += child->m_height + spacing;
    return 1.0f - sum;
}

void CLayoutContainer::Spread(bool vertically)
{
    const float rest = 1.0f - (vertically ? SumOfHeights() : SumOfWidths());
    if (rest <= 0)
        return;
    // The gaps before, between and after the children are equal: two children 0.2 high leave 0.6,
    // so the gap is 0.2 and they start at 0.2 and 0.6. The position shows only where a child's
    // anchor uses its offset on that axis.
    const float gap = rest / static_cast<float>(m_children.size() + 1);
    float at = gap;
    for (auto& child : m_children) {
        if (vertically) {
            child->SetPos(child->m_x, at);
            at += child->m_height + gap;
        } else {
            child->SetPos(at, child->m_y);
            at += child->m_width + gap;
        }
    }
}

void CLayoutContainer::StackChildren()
{
    if (RestBelowStack() <= 0)
        return;
    // Children 0.2 and 0.3 high with a spacing of 0.1 start at 0 and 0.3.
    float at = 0;
    for (auto& child : m_children) {
        child->SetPos(child->m_x, at);
        at += child->m_height + spacing;
    }
}
