#pragma once

// Debugging overlays of the 3D world drawn with the software drawing routines: points given
// in the frame of a transform are taken through a camera to its screen and drawn clipped to a
// rectangle (the forms without one use the whole surface). A point nearer than the camera's
// near plane is not drawn, and a segment, edge or label with such an end is dropped whole:
// nothing is clipped against the near plane. The surface must be locked by the caller.

#include "display/surface/SurfaceDraw.h"
#include "foundation/Camera.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"

#include <concepts>
#include <cstdio>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <vector>

// The screen pixel of p (in frame's coordinates) through camera, or nothing when p is nearer
// than the near plane.
std::optional<POINT> ProjectToScreen(CCamera& camera, CTransform& frame, const C3DVector& p);

void SurfaceDrawPoint3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& p,
                        const CClipRect& clip, const CColor& color);
void SurfaceDrawLine3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& p0,
                       const C3DVector& p1, const CClipRect& clip, const CColor& color);
// A segment between a point of frame A and a point of frame B.
void SurfaceDrawLine3D2(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frameA, const C3DVector& pA,
                        CTransform& frameB, const C3DVector& pB, const CClipRect& clip, const CColor& color);
void SurfaceDrawText3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& p,
                       const char* text, const CClipRect& clip, const CColor& color);
// The frame's axes, ten units long, in red, green and blue, and the label in white at its origin.
void SurfaceDrawAxes3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const char* label,
                       const CClipRect& clip);
void SurfaceDrawOrientedBox3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const COrientedBox& box,
                              const CClipRect& clip, const CColor& color);
// The edges of the axis-aligned box from min to max.
void SurfaceDrawBox3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& min,
                      const C3DVector& max, const CClipRect& clip, const CColor& color);
// The outline of every face; a face lists at least one index into vertices.
void SurfaceDrawPolygons3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame,
                           std::span<const C3DVector> vertices, std::span<const std::vector<DWORD>> faces,
                           const CClipRect& clip, const CColor& color);
// A white centre and 162 points of the sphere, on the whole surface.
void SurfaceDrawSphere3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& centre,
                         float radius, const CColor& color);
// The plane's normal from point, fifteen times its length, and a cross in the plane.
void SurfaceDrawPlane3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const C3DVector& normal,
                        const C3DVector& point, const CClipRect& clip, const CColor& color);
// Another camera's axes and name, and the edges of its view volume.
void SurfaceDrawCamera3D(Tarnwel::CSurface& surface, CCamera& camera, CCamera& observed, const CClipRect& clip,
                         const CColor& color);

// A plane record: a normal and the distance of the plane from the origin along it.
template <class Plane>
concept PlaneRecord = requires(const Plane& plane)
{
    {
        plane.normal
        } -> std::convertible_to<C3DVector>;
    {
        plane.distance
        } -> std::convertible_to<float>;
};

template <PlaneRecord Plane>
void SurfaceDrawPlane3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const Plane& plane,
                        const CClipRect& clip, const CColor& color)
{
    SurfaceDrawPlane3D(surface, camera, frame, plane.normal, plane.normal * plane.distance, clip, color);
}

// Every plane record of a list, in order.
template <std::ranges::input_range Planes>
requires PlaneRecord<std::ranges::range_value_t<Planes>>
void SurfaceDrawPlane3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const Planes& planes,
                        const CClipRect& clip, const CColor& color)
{
    for (const auto& plane : planes)
        SurfaceDrawPlane3D(surface, camera, frame, plane, clip, color);
}

// Walks a collision tree: a node with a first child goes through that child's subtree and
// then on to its second child; a node without one is a leaf, given to draw.
template <class Node, class Draw>
void ForEachTreeLeaf(const Node* node, Draw&& draw)
{
    for (; node != nullptr; node = node->second) {
        if (node->first == nullptr) {
            draw(*node);
            return;
        }
        ForEachTreeLeaf(node->first, draw);
    }
}

// The number of a leaf's entries, as written at its centre.
template <class Node>
std::string TreeLeafCount(const Node& leaf)
{
    char count[16];
    std::snprintf(count, sizeof count, "%d", int(leaf.entries.size()));
    return count;
}

// The leaves of a tree of min/max boxes: each box in red with the count of its entries in
// white at its centre. Node has `box` (`min`, `max`), `first`, `second` and `entries`; the
// colour is not used.
template <class Node>
void SurfaceDrawBoxTree3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const Node* root,
                          const CClipRect& clip, const CColor&)
{
    ForEachTreeLeaf(root, [&](const Node& leaf) {
        SurfaceDrawBox3D(surface, camera, frame, leaf.box.min, leaf.box.max, clip, CColor(0xFFFF0000));
        SurfaceDrawText3D(surface, camera, frame, (leaf.box.min + leaf.box.max) * 0.5f, TreeLeafCount(leaf).c_str(),
                          SurfaceBounds(surface), CColor(0xFFFFFFFF));
    });
}

// The same over a tree of oriented boxes (`box` a COrientedBox).
template <class Node>
void SurfaceDrawOrientedBoxTree3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const Node* root,
                                  const CClipRect& clip, const CColor&)
{
    ForEachTreeLeaf(root, [&](const Node& leaf) {
        SurfaceDrawOrientedBox3D(surface, camera, frame, leaf.box, clip, CColor(0xFFFF0000));
        SurfaceDrawText3D(surface, camera, frame, leaf.box.centre, TreeLeafCount(leaf).c_str(), SurfaceBounds(surface),
                          CColor(0xFFFFFFFF));
    });
}

// The tree forms over the place that holds a tree's root; nothing when there is none.
template <class Node>
void SurfaceDrawBoxTree3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame, const Node* const* root,
                          const CClipRect& clip, const CColor& color)
{
    if (root != nullptr)
        SurfaceDrawBoxTree3D(surface, camera, frame, *root, clip, color);
}

template <class Node>
void SurfaceDrawOrientedBoxTree3D(Tarnwel::CSurface& surface, CCamera& camera, CTransform& frame,
                                  const Node* const* root, const CClipRect& clip, const CColor& color)
{
    if (root != nullptr)
        SurfaceDrawOrientedBoxTree3D(surface, camera, frame, *root, clip, color);
}

// ---------------------------------------------------------------------------------------
// The forms over the whole surface

inline void SurfaceDrawPoint3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const C3DVector& p, const CColor& color)
{
    SurfaceDrawPoint3D(s, c, f, p, SurfaceBounds(s), color);
}
inline void SurfaceDrawLine3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const C3DVector& p0, const C3DVector& p1,
                              const CColor& color)
{
    SurfaceDrawLine3D(s, c, f, p0, p1, SurfaceBounds(s), color);
}
inline void SurfaceDrawLine3D2(Tarnwel::CSurface& s, CCamera& c, CTransform& fa, const C3DVector& pa, CTransform& fb,
                               const C3DVector& pb, const CColor& color)
{
    SurfaceDrawLine3D2(s, c, fa, pa, fb, pb, SurfaceBounds(s), color);
}
inline void SurfaceDrawText3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const C3DVector& p, const char* text,
                              const CColor& color)
{
    SurfaceDrawText3D(s, c, f, p, text, SurfaceBounds(s), color);
}
inline void SurfaceDrawAxes3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const char* label)
{
    SurfaceDrawAxes3D(s, c, f, label, SurfaceBounds(s));
}
inline void SurfaceDrawOrientedBox3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const COrientedBox& box,
                                     const CColor& color)
{
    SurfaceDrawOrientedBox3D(s, c, f, box, SurfaceBounds(s), color);
}
inline void SurfaceDrawBox3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const C3DVector& min,
                             const C3DVector& max, const CColor& color)
{
    SurfaceDrawBox3D(s, c, f, min, max, SurfaceBounds(s), color);
}
inline void SurfaceDrawPolygons3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, std::span<const C3DVector> vertices,
                                  std::span<const std::vector<DWORD>> faces, const CColor& color)
{
    SurfaceDrawPolygons3D(s, c, f, vertices, faces, SurfaceBounds(s), color);
}
inline void SurfaceDrawPlane3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const C3DVector& normal,
                               const C3DVector& point, const CColor& color)
{
    SurfaceDrawPlane3D(s, c, f, normal, point, SurfaceBounds(s), color);
}
template <class Planes>
void SurfaceDrawPlane3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const Planes& planes, const CColor& color)
{
    SurfaceDrawPlane3D(s, c, f, planes, SurfaceBounds(s), color);
}
template <class Node>
void SurfaceDrawBoxTree3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const Node* root, const CColor& color)
{
    SurfaceDrawBoxTree3D(s, c, f, root, SurfaceBounds(s), color);
}
template <class Node>
void SurfaceDrawOrientedBoxTree3D(Tarnwel::CSurface& s, CCamera& c, CTransform& f, const Node* root,
                                  const CColor& color)
{
    SurfaceDrawOrientedBoxTree3D(s, c, f, root, SurfaceBounds(s), color);
}
inline void SurfaceDrawCamera3D(Tarnwel::CSurface& s, CCamera& c, CCamera& observed, const CColor& color)
{
    SurfaceDrawCamera3D(s, c, observed, SurfaceBounds(s), color);
}
