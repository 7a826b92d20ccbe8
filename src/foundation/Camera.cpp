/*
 * Derives a camera's projection from its field of view, screen size and clip rectangle, maps
 * points to the screen and back, and tests points, spheres and boxes against the view. The setters
 * store their values and end in Update, many by way of UpdateFocal, which first recomputes the
 * focal lengths in the perspective and orthographic modes. Update refreshes the slopes, side
 * planes and projection extents that the queries read. The sphere and box tests return Outside for
 * a shape wholly beyond one limit, and otherwise the bits of the limits they find it crossing.
 */
#include "foundation/Camera.h"

#include "foundation/DbCamera.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// pi x 0.42222222: 76 degrees.
constexpr float DefaultFieldOfView = 3.14159265f * 0.42222222f;

bool IsEyePointMode(unsigned mode) { return mode == CCamera::ModeEyePointFar || mode == CCamera::ModeEyePoint; }

// The sphere rule of one side: Outside when entirely beyond it, the bit when crossing it.
unsigned SideBit(float d, float extent, unsigned bit)
{
    // A positive d is the distance past the plane on the side its normal points to. With an extent
    // of 5, a d of 7 gives Outside, 3 and -3 give the bit, and -7 gives 0.
    if (d > 0.0f)
        return d > extent ? unsigned(CCamera::Outside) : bit;
    return -d < extent ? bit : 0u;
}

} // namespace

CCamera::CCamera() { SetProjection(DefaultFieldOfView, 640, 480, 4, 3); }

void CCamera::SetNear(float nearDistance)
{
    // A near distance below 1 is raised to 1, which keeps the plane in front of the camera.
    m_near = nearDistance < 1.0f ? 1.0f : nearDistance;
    Update();
}

void CCamera::SetFar(float farDistance)
{
    m_far = farDistance;
    // Update overwrites m_far in ModeEyePointFar, so the distance as given is kept apart for it to
    // start from each time.
    m_keptFar = farDistance;
    Update();
}

void CCamera::SetScreenCenter(float x, float y)
{
    m_centreX = x;
    m_centreY = y;
    Update();
}

void CCamera::SetFocal(float focalX, float focalY)
{
    // This goes to Update directly because UpdateFocal would replace these values in the
    // perspective and orthographic modes. A later setter that runs UpdateFocal still does so.
    m_focalX = focalX;
    m_focalY = focalY;
    Update();
}

void CCamera::SetProjection(float fieldOfView, int width, int height, int aspectWidth, int aspectHeight)
{
    m_fieldOfView = fieldOfView;
    // A width of -1 changes the field of view alone and leaves the screen size and aspect as they
    // are.
    if (width != -1) {
        m_width = width;
        m_height = height;
        m_aspectWidth = aspectWidth;
        m_aspectHeight = aspectHeight;
    }
    UpdateFocal();
}

void CCamera::SetWidth(int width)
{
    m_width = width;
    UpdateFocal();
}

void CCamera::SetHeight(int height)
{
    m_height = height;
    UpdateFocal();
}

void CCamera::SetAspectWidth(int aspectWidth)
{
    m_aspectWidth = aspectWidth;
    UpdateFocal();
}

void CCamera::SetAspectHeight(int aspectHeight)
{
    m_aspectHeight = aspectHeight;
    UpdateFocal();
}

void CCamera::SetMode(unsigned mode)
{
    m_mode = mode;
    UpdateFocal();
}

void CCamera::SetClipRect(int top, int bottom, int right, int left)
{
    m_clipTop = top;
    m_clipBottom = bottom;
    m_clipRight = right;
    m_clipLeft = left;
    UpdateFocal();
}

void CCamera::SetEyePoint(const C3DVector& eye)
{
    m_eye = eye;
    Update();
}

void CCamera::UpdateFocal()
{
    const unsigned mode = ProjectionMode();
    // The other modes keep the focal lengths they already have.
    if (mode == ModePerspective || mode == ModeOrthographic) {
        const float span = 2.0f * std::tan(m_fieldOfView * 0.5f);
        // In perspective, 640 pixels at 76 degrees give 640 / (2 x 0.7813), about 409.6. The
        // orthographic mode uses 1 in place of the width and gets about 0.64.
        m_focalX = (mode == ModePerspective ? float(m_width) : 1.0f) / span;
        // Non-square pixels: the screen's shape against the shape the image is meant for.
        const float screenShape = float(m_width) / float(m_height);
        const float imageShape = float(m_aspectWidth) / float(m_aspectHeight);
        // A 1280 x 1024 screen (1.25) showing a 4:3 image (1.333) gets a vertical focal length of
        // 0.9375 times the horizontal one.
        m_focalY = m_focalX * screenShape / imageShape;
    }
    Update();
}

void CCamera::Update()
{
    // Neither focal length may be 0 from here on.
    m_inverseFocalX = 1.0f / m_focalX;
    m_inverseFocalY = 1.0f / m_focalY;
    const unsigned mode = ProjectionMode();
    if (mode == ModePerspective) {
        // One pixel of margin on every side.
        m_slopeLeft = (float(m_clipLeft) - m_centreX - 1.0f) / m_focalX;
        // A slope is x / z or y / z at the clip edge. With a right edge of 640, a centre of 320
        // and a focal length of 409.6, it is 321 / 409.6, about 0.784.
        m_slopeRight = (float(m_clipRight) - m_centreX + 1.0f) / m_focalX;
        m_slopeTop = (float(m_clipTop) - m_centreY - 1.0f) / m_focalY;
        m_slopeBottom = (float(m_clipBottom) - m_centreY + 1.0f) / m_focalY;
        // The four planes pass through the camera's origin and their normals point out of the
        // view, so the sign of a dot product tells the side.
        m_planes[0].normal = Normalize(C3DVector(-1.0f, 0.0f, m_slopeLeft));
        m_planes[1].normal = Normalize(C3DVector(1.0f, 0.0f, -m_slopeRight));
        m_planes[2].normal = Normalize(C3DVector(0.0f, -1.0f, m_slopeTop));
        m_planes[3].normal = Normalize(C3DVector(0.0f, 1.0f, -m_slopeBottom));
    } else if (IsEyePointMode(mode)) {
        const C3DVector& e = m_eye;
        // p1 and p2 run from the top left and bottom right clip corners, laid on the plane z = 0,
        // to the eye. Each side plane contains one of them and so passes through the eye, not the
        // camera's origin.
        const C3DVector p1(e.x - (float(m_clipLeft) - m_centreX) / m_focalX,
                           e.y - (float(m_clipTop) - m_centreY) / m_focalY, e.z);
        const C3DVector p2(e.x - (float(m_clipRight) - m_centreX) / m_focalX,
                           e.y - (float(m_clipBottom) - m_centreY) / m_focalY, e.z);
        m_planes[0].normal = Normalize(C3DVector(-p1.z, 0.0f, p1.x));
        m_planes[2].normal = Normalize(C3DVector(0.0f, -p1.z, p1.y));
        m_planes[1].normal = Normalize(C3DVector(p2.z, 0.0f, -p2.x));
        m_planes[3].normal = Normalize(C3DVector(0.0f, p2.z, -p2.y));
        // The far limit must come from m_keptFar. With the eye at z 500 and a kept distance of
        // 2000 it is -1500, and starting from m_far instead would turn it back to 2000 on the next
        // Update.
        if (mode == ModeEyePointFar)
            m_far = e.z - m_keptFar;
    }
    // With these two factors, m_depthScale - m_depthOffset / z is 0 at the near distance and 1 at
    // the far one. The two distances must differ.
    m_depthScale = m_far / (m_far - m_near);
    m_depthOffset = m_depthScale * m_near;
    if (m_near <= 1.0f)
        m_near = 1.0f;
    // Half the width of the view at the near distance: about 0.78 for a near distance of 1 and 76
    // degrees. The top is the negative extent because screen y grows downwards.
    const float h = m_near * std::tan(m_fieldOfView * 0.5f);
    m_projectionRight = h;
    m_projectionLeft = -h;
    m_projectionBottom = h / (float(m_width) / float(m_height));
    m_projectionTop = -m_projectionBottom;
}

CMatrix CCamera::GetProjectionMatrix() const
{
    float left = m_projectionLeft;
    float right = m_projectionRight;
    // Exchanging left and right flips the image horizontally.
    if (m_mirror)
        std::swap(left, right);
    return CMatrix(left, m_projectionTop, right, m_projectionBottom, m_near, m_far,
                   CMatrix::Perspective | CMatrix::DepthZeroToOne);
}

C3DVector CCamera::Project(const C3DVector& p) const
{
    // The point's z must not be 0. The result carries 1 / z as its third component, which
    // Unproject needs to recover the depth. With a focal length of 400 and a centre of 320, x 10
    // at z 100 lands at 360 with 0.01.
    const float i = 1.0f / p.z;
    switch (ProjectionMode()) {
    case ModePerspective:
        return {p.x * m_focalX * i + m_centreX, p.y * m_focalY * i + m_centreY, i};
    case ModeOrthographic:
        return {p.x * m_focalX + m_centreX, p.y * m_focalY + m_centreY, i};
    case ModeEyePointFar:
    case ModeEyePoint: {
        // From the eye through p onto the plane z = 0.
        const float t = p.z / (p.z - m_eye.z);
        // t is the share of the way from p to the eye at which z reaches 0. With p at z 100 and
        // the eye at z -100 it is 0.5, the midpoint.
        const float u = 1.0f - t;
        return {(p.x * u + m_eye.x * t) * m_focalX + m_centreX, (p.y * u + m_eye.y * t) * m_focalY + m_centreY, i};
    }
    default:
        return {};
    }
}

C3DVector CCamera::Unproject(const C3DVector& s) const
{
    // Undoes Project for the perspective and orthographic modes: 360 with 0.01 gives (360 - 320) /
    // 400 x 100 = 10 again. The eye point modes have no inverse here and give a default vector.
    const float z = 1.0f / s.z;
    switch (ProjectionMode()) {
    case ModePerspective:
        return {(s.x - m_centreX) * m_inverseFocalX * z, (s.y - m_centreY) * m_inverseFocalY * z, z};
    case ModeOrthographic:
        return {(s.x - m_centreX) / m_focalX, (s.y - m_centreY) / m_focalY, z};
    default:
        return {};
    }
}

unsigned CCamera::ClassifyPoint(const C3DVector& p) const
{
    const unsigned mode = ProjectionMode();
    if (mode != ModePerspective && mode != ModeOrthographic && !IsEyePointMode(mode))
        return 0;
    unsigned code = 0;
    // A point exactly on a limit counts as inside, here and in the side tests below.
    if (p.z < m_near)
        code |= OutNear;
    else if (p.z > m_far)
        code |= OutFar;
    if (mode == ModePerspective) {
        // Comparing against z times the slope avoids a division, so a point at z 0 can be tested
        // as well.
        if (p.x < p.z * m_slopeLeft)
            code |= OutLeft;
        else if (p.x > p.z * m_slopeRight)
            code |= OutRight;
        if (p.y < p.z * m_slopeTop)
            code |= OutTop;
        else if (p.y > p.z * m_slopeBottom)
            code |= OutBottom;
        return code;
    }
    // The other modes compare the projected point with the clip rectangle itself, without the
    // pixel of margin that the slopes include.
    const C3DVector s = Project(p);
    if (s.x < float(m_clipLeft))
        code |= OutLeft;
    else if (s.x > float(m_clipRight))
        code |= OutRight;
    if (s.y < float(m_clipTop))
        code |= OutTop;
    else if (s.y > float(m_clipBottom))
        code |= OutBottom;
    return code;
}

unsigned CCamera::ClassifySides(const C3DVector& centre, const C3DVector& origin, const C3DVector* halfAxes,
                                float radius) const
{
    unsigned code = 0;
    for (const Plane& plane : m_planes) {
        float extent = radius;
        if (halfAxes) {
            // A box reaches as far along the normal as its three half axes together. Half axes of
            // 2, 3 and 1 along x, y and z against a normal of (0.6, 0, 0.8) give 1.2 + 0 + 0.8 =
            // 2. The radius is not used then.
            extent = std::fabs(Dot(plane.normal, halfAxes[0])) + std::fabs(Dot(plane.normal, halfAxes[1])) +
                     std::fabs(Dot(plane.normal, halfAxes[2]));
        }
        // The origin must lie on all four planes, since they store no distance of their own.
        const unsigned bit = SideBit(Dot(plane.normal, centre - origin), extent, plane.bit);
        // One plane with the whole shape beyond it settles the answer. A shape past a corner may
        // still cross every plane it is tested on, and then only gets bits.
        if (bit == Outside)
            return Outside;
        code |= bit;
    }
    return code;
}

unsigned CCamera::ClassifyOnScreen(const C3DVector& centre, float radius) const
{
    const C3DVector s = Project(centre);
    const float rx = radius * m_focalX;
    const float ry = radius * m_focalY;
    unsigned code = 0;
    // With the clip edge at 0 and a centre at -10, a screen radius of 15 still reaches in and
    // gives OutLeft, while 5 gives Outside.
    if (s.x < float(m_clipLeft)) {
        if (s.x + rx < float(m_clipLeft))
            return Outside;
        code |= OutLeft;
    }
    if (s.x > float(m_clipRight)) {
        if (s.x - rx > float(m_clipRight))
            return Outside;
        code |= OutRight;
    }
    if (s.y < float(m_clipTop)) {
        if (s.y + ry < float(m_clipTop))
            return Outside;
        code |= OutTop;
    }
    if (s.y > float(m_clipBottom)) {
        if (s.y - ry > float(m_clipBottom))
            return Outside;
        code |= OutBottom;
    }
    return code;
}

unsigned CCamera::ClassifySphere(const C3DVector& c, float r) const
{
    const unsigned mode = ProjectionMode();
    if (mode != ModePerspective && mode != ModeOrthographic)
        return 0;
    // A sphere that only touches the near distance is already Outside, whereas one touching the
    // far distance is not.
    if (c.z + r <= m_near || (c.z >= m_far && c.z - r > m_far))
        return Outside;
    unsigned code = 0;
    if (c.z - r <= m_near)
        code |= OutNear;
    if (c.z >= m_far || c.z + r > m_far)
        code |= OutFar;
    const unsigned sides = mode == ModePerspective ? ClassifySides(c, C3DVector(), nullptr, r) : ClassifyOnScreen(c, r);
    return sides == Outside ? unsigned(Outside) : code | sides;
}

unsigned CCamera::ClassifyBox(const CBoxToCamera& toCamera, const COrientedBox& box) const
{
    const unsigned mode = ProjectionMode();
    if (mode != ModePerspective && mode != ModeOrthographic && !IsEyePointMode(mode))
        return 0;
    C3DVector c;
    // The rotation already contains the scale when it comes from ClassifyNodeBox, so the centre
    // and the half axes are scaled by this step.
    toCamera.rotation.TransformVector(c, box.centre);
    c = c + toCamera.position;
    if (mode == ModeOrthographic) {
        // The orthographic mode tests the box's bounding sphere, and a radius of 0 counts as 1.
        const float radius = box.radius == 0.0f ? 1.0f : box.radius;
        return ClassifySphere(c, MultiplyOrOne(radius, toCamera.scale));
    }
    C3DVector a[3];
    for (int i = 0; i < 3; ++i)
        toCamera.rotation.TransformVector(a[i], box.axes[i] * box.halfLengths[i]);
    // The box's half depth along the camera's z axis. With a centre at z 10 and a half depth of 4,
    // it spans 6 to 14.
    const float e = std::fabs(a[0].z) + std::fabs(a[1].z) + std::fabs(a[2].z);
    unsigned code = 0;
    if (c.z <= m_near) {
        if (c.z + e <= m_near)
            return Outside;
        code |= OutNear;
    } else {
        if (c.z - e <= m_near)
            code |= OutNear;
        if (c.z >= m_far) {
            if (c.z - e > m_far)
                return Outside;
            code |= OutFar;
        } else if (c.z + e > m_far) {
            code |= OutFar;
        }
    }
    // The side planes meet at the camera's origin in perspective and at the eye in the eye point
    // modes.
    const C3DVector origin = mode == ModePerspective ? C3DVector() : m_eye;
    const unsigned sides = ClassifySides(c, origin, a, 0.0f);
    return sides == Outside ? unsigned(Outside) : code | sides;
}

unsigned CCamera::ClassifyNodeBox(CTransform& node, const COrientedBox& box)
{
    CTransform* root = CTransform::Root;
    const CQuaternion cameraRotation = m_transform.GetRotation(root);
    const C3DVector cameraPosition = m_transform.GetPosition(root);
    const float scale = DivideOrOne(m_transform.GetScale(root), node.GetScale(root));

    // Node frame to camera frame: rotate into the camera's axes, then the combined scale.
    CBoxToCamera toCamera;
    toCamera.scale = scale;
    // The node's rotation takes a vector to the root frame, and the conjugate of the camera's
    // takes it on into the camera's axes. The order of the product matters.
    const CMatrix3 rotation(cameraRotation.Conjugate() * node.GetRotation(root));
    for (int i = 0; i < 9; ++i)
        toCamera.rotation.m[i] = rotation.m[i] * scale;
    toCamera.position = InverseRotateVector(cameraRotation, node.GetPosition(root) - cameraPosition) *
                        (1.0f / m_transform.GetScale(root));
    return ClassifyBox(toCamera, box);
}

void ConvertDbCamera(const CDbCamera& record, CCamera& camera)
{
    // The record has no screen size, so -1 keeps the camera's own.
    camera.SetProjection(record.fieldOfView, -1, 0, 0, 0);
    camera.SetNear(record.nearDistance);
    camera.SetFar(record.farDistance);
    CTransform& transform = camera.GetTransform();
    transform.SetRotation(CTransform::Root, record.rotation);
    transform.SetPosition(CTransform::Root, record.position);
    camera.SetName(record.name);
}

C3DVector CCamera::SightThrough(float x, float y, float inverseDepth)
{
    const CQuaternion rotation = m_transform.GetRotation(CTransform::Root);
    // The key holds the values the result depends on, apart from the mode, which is compared
    // separately. The camera's position is not among them, since a direction does not change with
    // it.
    const std::array<float, 13> key{
        x,         y,         inverseDepth, rotation.x, rotation.y,      rotation.z,     rotation.w,
        m_centreX, m_centreY, m_focalX,     m_focalY,   m_inverseFocalX, m_inverseFocalY};
    // The comparison is by bits, so 0.0 and -0.0 count as different, which merely costs a new
    // calculation.
    if (m_sight.valid && m_sight.mode == m_mode && std::memcmp(m_sight.key.data(), key.data(), sizeof key) == 0)
        return m_sight.direction;
    const C3DVector local = Unproject(C3DVector{x, y, inverseDepth});
    // The direction is not normalised: its length grows with the depth, and inverseDepth must not
    // be 0.
    CMatrix3(rotation).TransformVector(m_sight.direction, local);
    m_sight = {key, m_mode, m_sight.direction, true};
    return m_sight.direction;
}
