#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

// a x b, or 1.0 when the product is 0: derived scale factors never become 0.
float MultiplyOrOne(float a, float b);
// (1 / a) x b, or 1.0 when the result is 0.
float DivideOrOne(float a, float b);

// One node of the tree of coordinate frames. A node keeps its rotation, position and
// uniform scale relative to its parent and caches its world values until something above
// it changes. Queries and setters name the reference node F in whose frame a value is
// given: the parent, the node itself, the world (Root) or any other node of the tree.
// Not copyable in the usual sense: copying makes a sibling of the source (see operator=).
class CTransform {
public:
    // The world frame, shared by the whole program; nodes are created under it by default.
    static CTransform* Root;
    // Counted by one object in every file that uses the type (below); the first call
    // creates the root and the last release destroys it.
    static void AcquireRoot();
    static void ReleaseRoot();

    // Identity values, first child of the root.
    CTransform();
    CTransform(CTransform* parent, const C3DVector& position, const CQuaternion& rotation, float scale);
    // A new node under the root, then assigned from source.
    CTransform(const CTransform& source);
    // This becomes source's sibling with source's local values, keeping its own children.
    // Assigning the root moves this under the root with identity values.
    CTransform& operator=(const CTransform& source);
    // The children move to the parent, keeping their world transforms.
    ~CTransform();

    // Nothing for the root, for this node, for the current parent, or for a node below
    // this one (which would close a cycle). keepWorld keeps the world values.
    void SetParent(CTransform* newParent, bool keepWorld);
    // Recomputes the local values against newParent so the world values stay; no relinking.
    void SetParentKeepWorld(CTransform* newParent);
    // Every child moves to newParent, keeping its world transform.
    void MoveChildren(CTransform* newParent);
    // Hands the children to the parent, then moves under the root.
    void Detach(bool keepWorld);
    void LinkTo(CTransform* parent);
    // Leaves the parent pointer for the caller to overwrite.
    void Unlink();
    // Whether node lies below this node's first child (and, with withSiblings, in the
    // subtrees of the following siblings too).
    bool IsAncestorOf(const CTransform* node, bool withSiblings) const;

    C3DVector GetPosition(CTransform* frame);
    CQuaternion GetRotation(CTransform* frame);
    float GetScale(CTransform* frame);

    void SetPosition(CTransform* frame, const C3DVector& position);
    void SetRotation(CTransform* frame, const CQuaternion& rotation);
    void SetScale(CTransform* frame, float scale);
    void Translate(CTransform* frame, const C3DVector& displacement);
    void Rotate(CTransform* frame, const CQuaternion& rotation);
    void MultiplyScale(CTransform* frame, float factor);

    // Brings the cached world values up to date, recomputing invalid ancestors from the top.
    void UpdateWorld();
    // Clears the flags of the valid nodes of the sibling list from first and their subtrees.
    static void InvalidateSubtree(CTransform* first);

    CTransform* GetParent() const { return m_parent; }
    CTransform* GetFirstChild() const { return m_firstChild; }
    CTransform* GetNextSibling() const { return m_next; }
    bool IsWorldValid() const { return m_worldValid; }

private:
    struct RootTag {};
    explicit CTransform(RootTag);

    struct Frame {
        CQuaternion rotation;
        C3DVector position;
        float scale = 1.0f;
    };

    // The world values from the parent's (brought up to date) and the local ones.
    Frame ComputeWorld();
    // The world values of this node, brought up to date.
    Frame World();
    // A world point in this node's frame.
    C3DVector FromWorld(const C3DVector& point);
    // A point of this node's frame in world coordinates.
    C3DVector ToWorld(const C3DVector& point);
    void Invalidate();

    CQuaternion m_rotation;
    C3DVector m_position;
    float m_scale = 1.0f;
    CQuaternion m_worldRotation;
    C3DVector m_worldPosition;
    float m_worldScale = 1.0f;
    CTransform* m_parent = nullptr;
    bool m_worldValid = false;
    CTransform* m_previous = nullptr;
    CTransform* m_next = nullptr;
    CTransform* m_firstChild = nullptr;
};

namespace {
// The per-file counter: constructed before any static node of the file, destroyed after.
struct TransformRootCounter {
    TransformRootCounter() { CTransform::AcquireRoot(); }
    ~TransformRootCounter() { CTransform::ReleaseRoot(); }
    TransformRootCounter(const TransformRootCounter&) = delete;
    TransformRootCounter& operator=(const TransformRootCounter&) = delete;
};
const TransformRootCounter transformRootCounter;
} // namespace
