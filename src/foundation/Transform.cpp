/*
 * Keeps a tree of nodes, each with a position, rotation and scale relative to its parent, and
 * converts them to and from world values or another node's frame. Siblings form a doubly linked
 * list headed by the parent's m_firstChild, and one counted Root, whose values the setters refuse
 * to change, sits on top. World values are cached: setters change local values and call
 * Invalidate, and the next World or UpdateWorld recomputes what it needs, parents first. A node
 * with a valid cache has only ancestors with valid caches, which lets Invalidate stop early.
 */
#include "foundation/Transform.h"

CTransform* CTransform::Root = nullptr;

namespace {
int rootCount = 0;
} // namespace

// A product of 0 becomes 1, which keeps world scales below the root from being 0, so FromWorld can
// divide by them.
float MultiplyOrOne(float a, float b)
{
    const float product = a * b;
    return product == 0.0f ? 1.0f : product;
}

// Gives b / a, with the divisor first: DivideOrOne(2, 6) is 3. A quotient of 0 becomes 1.
float DivideOrOne(float a, float b)
{
    const float quotient = (1.0f / a) * b;
    return quotient == 0.0f ? 1.0f : quotient;
}

void CTransform::AcquireRoot()
{
    if (rootCount++ == 0)
        Root = new CTransform(RootTag{});
}

void CTransform::ReleaseRoot()
{
    // The root's destructor does not relink its children, so the other transforms have to be
    // destroyed before the last release.
    if (--rootCount > 0)
        return;
    delete Root;
    Root = nullptr;
}

CTransform::CTransform(RootTag) : m_worldValid(true) {}

CTransform::CTransform() { LinkTo(Root); }

CTransform::CTransform(CTransform* parent, const C3DVector& position, const CQuaternion& rotation, float scale)
    : m_rotation(rotation), m_position(position), m_scale(scale)
{
    LinkTo(parent);
}

// The node is first linked under Root, because the assignment goes through SetParent, which needs
// an old parent to leave. Children are not copied.
CTransform::CTransform(const CTransform& source) : CTransform() { *this = source; }

CTransform& CTransform::operator=(const CTransform& source)
{
    if (this == Root || &source == this)
        return *this;
    if (&source == Root) {
        SetParent(Root, false);
        m_rotation = CQuaternion();
        m_position = C3DVector();
        m_scale = 1.0f;
    } else {
        // SetParent refuses a parent at or below this node, so no cycle can form.
        SetParent(source.m_parent, false);
        m_rotation = source.m_rotation;
        m_position = source.m_position;
        m_scale = source.m_scale;
    }
    // Needed even after SetParent, which returns without invalidating when the parent stays the
    // same.
    Invalidate();
    return *this;
}

CTransform::~CTransform()
{
    if (!m_parent)
        return;
    // The children's world values depend on this node, so they move while it can still supply its
    // own.
    MoveChildren(m_parent);
    Unlink();
}

void CTransform::SetParent(CTransform* newParent, bool keepWorld)
{
    if (this == Root || !newParent || newParent == this || newParent == m_parent)
        return;
    if (IsAncestorOf(newParent, false))
        return;
    // Has to come before LinkTo, because it reads the old parent through m_parent.
    if (keepWorld)
        SetParentKeepWorld(newParent);
    Unlink();
    LinkTo(newParent);
    Invalidate();
}

// Rewrites the local values so that the world values come out the same under the new parent. With
// an old parent scale of 2, a local scale of 3 and a new parent scale of 4, the world scale is 6
// and the local scale becomes 1.5. SetParent does the invalidating.
void CTransform::SetParentKeepWorld(CTransform* newParent)
{
    const Frame parent = m_parent->World();
    const Frame target = newParent->World();
    m_scale = DivideOrOne(target.scale, MultiplyOrOne(parent.scale, m_scale));
    m_position = newParent->FromWorld(parent.position + RotateVector(parent.rotation, m_position * parent.scale));
    m_rotation = target.rotation.Conjugate() * (parent.rotation * m_rotation);
}

void CTransform::MoveChildren(CTransform* newParent)
{
    CTransform* child = m_firstChild;
    while (child) {
        // SetParent overwrites m_next, so the successor is read first. LinkTo inserts at the
        // front, so the children arrive in reverse order.
        CTransform* next = child->m_next;
        child->SetParent(newParent, true);
        child = next;
    }
}

void CTransform::Detach(bool keepWorld)
{
    if (this == Root || m_parent == Root)
        return;
    // The children stay with the old parent and keep their world values whatever keepWorld says;
    // the node goes to Root alone.
    MoveChildren(m_parent);
    SetParent(Root, keepWorld);
}

void CTransform::LinkTo(CTransform* parent)
{
    m_parent = parent;
    m_previous = nullptr;
    m_next = parent->m_firstChild;
    if (m_next)
        m_next->m_previous = this;
    parent->m_firstChild = this;
}

void CTransform::Unlink()
{
    // A node without a previous sibling heads its parent's list, so the head has to move on
    // instead. m_parent itself is left as it was.
    if (m_previous)
        m_previous->m_next = m_next;
    else if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_previous = nullptr;
    m_next = nullptr;
}

// Searches downwards, depth first. With withSiblings, the call on a first child covers the rest of
// its list too; the loop passes false because it visits the siblings itself. A node is not its own
// ancestor, so SetParent tests that case separately.
bool CTransform::IsAncestorOf(const CTransform* node, bool withSiblings) const
{
    if (m_firstChild && (m_firstChild == node || m_firstChild->IsAncestorOf(node, true)))
        return true;
    if (!withSiblings)
        return false;
    for (const CTransform* sibling = m_next; sibling; sibling = sibling->m_next) {
        if (sibling == node || sibling->IsAncestorOf(node, false))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// World values

CTransform::Frame CTransform::ComputeWorld()
{
    if (!m_parent)
        return {m_rotation, m_position, m_scale};
    // Asking the parent fills the caches above, while this node's own cache is left to
    // UpdateWorld.
    const Frame parent = m_parent->World();
    return {parent.rotation * m_rotation, parent.position + RotateVector(parent.rotation, m_position * parent.scale),
            MultiplyOrOne(parent.scale, m_scale)};
}

CTransform::Frame CTransform::World()
{
    UpdateWorld();
    return {m_worldRotation, m_worldPosition, m_worldScale};
}

void CTransform::UpdateWorld()
{
    if (m_worldValid)
        return;
    const Frame world = ComputeWorld();
    m_worldRotation = world.rotation;
    m_worldPosition = world.position;
    m_worldScale = world.scale;
    m_worldValid = true;
}

C3DVector CTransform::FromWorld(const C3DVector& point)
{
    UpdateWorld();
    // Undoes ToWorld step by step in reverse: with world position (5, 0, 0), scale 2 and no
    // rotation, (7, 0, 0) becomes (1, 0, 0).
    return InverseRotateVector(m_worldRotation, point - m_worldPosition) * (1.0f / m_worldScale);
}

C3DVector CTransform::ToWorld(const C3DVector& point)
{
    UpdateWorld();
    return m_worldPosition + RotateVector(m_worldRotation, point * m_worldScale);
}

void CTransform::Invalidate()
{
    // Below an invalid node everything is invalid already, since UpdateWorld validates parents
    // first. Root keeps its cache because its values do not change.
    if (!m_worldValid || this == Root)
        return;
    InvalidateSubtree(m_firstChild);
    m_worldValid = false;
}

void CTransform::InvalidateSubtree(CTransform* first)
{
    for (CTransform* node = first; node; node = node->m_next) {
        if (!node->m_worldValid)
            continue;
        InvalidateSubtree(node->m_firstChild);
        node->m_worldValid = false;
    }
}

// ---------------------------------------------------------------------------------------
// Queries

C3DVector CTransform::GetPosition(CTransform* frame)
{
    if (frame == this)
        return {};
    // The stored value is returned as it is, without the rounding of a trip through world space.
    if (frame == m_parent)
        return m_position;
    if (frame == Root)
        return World().position;
    return frame->FromWorld(ComputeWorld().position);
}

CQuaternion CTransform::GetRotation(CTransform* frame)
{
    if (frame == this)
        return {};
    if (frame == m_parent)
        return m_rotation;
    if (frame == Root)
        return World().rotation;
    const CQuaternion world = ComputeWorld().rotation;
    return frame->World().rotation.Conjugate() * world;
}

float CTransform::GetScale(CTransform* frame)
{
    if (frame == this)
        return 1.0f;
    if (frame == m_parent)
        return m_scale;
    if (frame == Root)
        return World().scale;
    const float world = ComputeWorld().scale;
    return DivideOrOne(frame->World().scale, world);
}

// ---------------------------------------------------------------------------------------
// Setters

void CTransform::SetPosition(CTransform* frame, const C3DVector& position)
{
    if (this == Root)
        return;
    if (frame == m_parent) {
        m_position = position;
    } else {
        // With the node itself as the frame, ToWorld uses its present place, so the position acts
        // as an offset from there.
        const C3DVector world = frame == Root ? position : frame->ToWorld(position);
        m_position = m_parent->FromWorld(world);
    }
    Invalidate();
}

void CTransform::SetRotation(CTransform* frame, const CQuaternion& rotation)
{
    if (this == Root)
        return;
    if (frame == m_parent) {
        m_rotation = rotation;
    } else {
        const CQuaternion world = frame == Root ? rotation : frame->World().rotation * rotation;
        m_rotation = m_parent->World().rotation.Conjugate() * world;
    }
    Invalidate();
}

void CTransform::SetScale(CTransform* frame, float scale)
{
    if (this == Root)
        return;
    if (frame == m_parent) {
        m_scale = scale;
    } else {
        const float world = frame == Root ? scale : MultiplyOrOne(frame->World().scale, scale);
        // Divides the wanted world scale by the parent's: a frame scale of 4, a requested 0.5 and
        // a parent scale of 2 give world 2 and local 1.
        m_scale = DivideOrOne(m_parent->World().scale, world);
    }
    Invalidate();
}

void CTransform::Translate(CTransform* frame, const C3DVector& displacement)
{
    if (this == Root)
        return;
    if (frame == m_parent) {
        m_position = m_position + displacement;
        Invalidate();
        return;
    }
    if (frame == this) {
        // The displacement follows the node's own axes and is multiplied by its world scale: at
        // scale 2, (1, 0, 0) is a world step of length 2.
        const Frame world = World();
        Translate(Root, RotateVector(world.rotation, displacement * world.scale));
        return;
    }
    const C3DVector moved = frame->ToWorld(frame->FromWorld(ComputeWorld().position) + displacement);
    m_position = m_parent->FromWorld(moved);
    Invalidate();
}

void CTransform::Rotate(CTransform* frame, const CQuaternion& rotation)
{
    if (this == Root)
        return;
    if (frame == m_parent) {
        // A factor on the left turns about the parent's axes; one on the right, as in the next
        // branch, turns about the node's own.
        m_rotation = rotation * m_rotation;
    } else if (frame == this) {
        m_rotation = m_rotation * rotation;
    } else {
        const CQuaternion world = ComputeWorld().rotation;
        const CQuaternion reference = frame->World().rotation;
        // Takes the orientation as seen from the frame and turns it there; multiplying by
        // reference then leads back to world space. m_position is untouched, so the node turns in
        // place.
        const CQuaternion seen = rotation * (reference.Conjugate() * world);
        m_rotation = m_parent->World().rotation.Conjugate() * (reference * seen);
    }
    Invalidate();
}

void CTransform::MultiplyScale(CTransform* frame, float factor)
{
    if (this == Root || frame == this)
        return;
    if (frame == m_parent) {
        m_scale = MultiplyOrOne(m_scale, factor);
    } else {
        const float reference = frame->World().scale;
        // Scales the value as seen from the frame, then converts back. With parent 2, local 3 and
        // frame 4, the world scale 6 is seen as 1.5; a factor of 2 makes it 3, so world is 12 and
        // local 6.
        const float seen = MultiplyOrOne(DivideOrOne(reference, ComputeWorld().scale), factor);
        m_scale = DivideOrOne(m_parent->World().scale, MultiplyOrOne(reference, seen));
    }
    Invalidate();
}
