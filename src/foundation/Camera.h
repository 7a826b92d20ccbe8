#pragma once

#include "foundation/Matrix.h"
#include "foundation/Matrix3.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"

#include <array>
#include <cmath>
#include <string>

struct CDbCamera;

// An oriented box: centre, bounding-sphere radius, three unit axes and their half-lengths.
struct COrientedBox {
    // All zero.
    COrientedBox() = default;
    // The axes are taken as given (not normalised); the radius is the half diagonal.
    COrientedBox(const C3DVector& centre_, const C3DVector& axis0, const C3DVector& axis1, const C3DVector& axis2,
                 float half0, float half1, float half2)
        : centre(centre_), radius(std::sqrt(half0 * half0 + half1 * half1 + half2 * half2)), axes{axis0, axis1, axis2},
          halfLengths{half0, half1, half2}
    {
    }

    C3DVector centre;
    float radius = 0.0f;
    C3DVector axes[3];
    float halfLengths[3] = {};

    bool operator==(const COrientedBox&) const = default;
};

// Takes a box into camera space: p' = M p + position (M may carry a scale); scale is the
// factor for the box's bounding radius.
struct CBoxToCamera {
    C3DVector position;
    CMatrix3 rotation;
    float scale = 1.0f;
};

// The view of a 3D scene. Camera space is the frame of the embedded transform: x to the
// right, y downwards, z forwards; screen coordinates are pixels with y downwards.
class CCamera {
public:
    enum Mode : unsigned {
        ModePerspective = 1,
        ModeOrthographic = 2,
        ModeEyePointFar = 4, // through an eye point, far plane measured from it
        ModeEyePoint = 8,    // through an eye point, far plane kept
    };
    // Outcodes of the classifications; Outside is returned alone.
    enum Outcode : unsigned {
        OutLeft = 1,
        OutTop = 2,
        OutRight = 4,
        OutBottom = 8,
        OutNear = 16,
        OutFar = 32,
        Outside = 64,
    };

    // 76 degrees, 640 by 480 for a 4:3 screen, near 1, far 32000, perspective.
    CCamera();
    // Every field is copied; the copy's transform is a new node beside the source's, with
    // the same local values (see CTransform), so the two cameras then move apart freely.
    // The fixed views draw reflections with a mirrored copy.
    CCamera(const CCamera&) = default;
    CCamera& operator=(const CCamera&) = default;

    // Below 1.0 becomes 1.0.
    void SetNear(float nearDistance);
    void SetFar(float farDistance);
    void SetScreenCenter(float x, float y);
    void SetFocal(float focalX, float focalY);
    // The four sizes are kept when width is -1.
    void SetProjection(float fieldOfView, int width, int height, int aspectWidth, int aspectHeight);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAspectWidth(int aspectWidth);
    void SetAspectHeight(int aspectHeight);
    void SetMode(unsigned mode);
    void SetClipRect(int top, int bottom, int right, int left);
    void SetEyePoint(const C3DVector& eye);
    void SetMirror(bool mirror) { m_mirror = mirror; }
    void SetName(const std::string& name) { m_name = name; }

    CMatrix GetProjectionMatrix() const;
    // The screen point (x, y) and 1 / z.
    C3DVector Project(const C3DVector& p) const;
    // From the screen point (x, y) and 1 / z.
    C3DVector Unproject(const C3DVector& s) const;
    // The line of sight through the screen point (x, y) at 1 / z: the point unprojected and
    // turned by the camera's root rotation. Every zone of a panorama asks for the same point
    // each frame, so the last answer is kept with the values it was made from.
    C3DVector SightThrough(float x, float y, float inverseDepth);

    unsigned ClassifyPoint(const C3DVector& p) const;
    unsigned ClassifySphere(const C3DVector& centre, float radius) const;
    unsigned ClassifyBox(const CBoxToCamera& toCamera, const COrientedBox& box) const;
    // The box is given in the frame of node.
    unsigned ClassifyNodeBox(CTransform& node, const COrientedBox& box);

    CTransform& GetTransform() { return m_transform; }
    float GetFocalX() const { return m_focalX; }
    float GetFocalY() const { return m_focalY; }
    float GetInverseFocalX() const { return m_inverseFocalX; }
    float GetInverseFocalY() const { return m_inverseFocalY; }
    float GetScreenCenterX() const { return m_centreX; }
    float GetScreenCenterY() const { return m_centreY; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    // A camera-space depth z maps to GetDepthScale() - GetDepthOffset() / z.
    float GetDepthScale() const { return m_depthScale; }
    float GetDepthOffset() const { return m_depthOffset; }
    float GetFieldOfView() const { return m_fieldOfView; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    unsigned GetMode() const { return m_mode; }
    int GetClipTop() const { return m_clipTop; }
    int GetClipBottom() const { return m_clipBottom; }
    int GetClipRight() const { return m_clipRight; }
    int GetClipLeft() const { return m_clipLeft; }
    const C3DVector& GetEyePoint() const { return m_eye; }
    const std::string& GetName() const { return m_name; }
    bool IsMirrored() const { return m_mirror; }
    // The projection rectangle at the near plane.
    float GetProjectionTop() const { return m_projectionTop; }
    float GetProjectionRight() const { return m_projectionRight; }
    float GetProjectionBottom() const { return m_projectionBottom; }
    float GetProjectionLeft() const { return m_projectionLeft; }

private:
    struct Plane {
        C3DVector normal;
        unsigned bit;
    };
    // The last line of sight and what it was made from, compared bit for bit.
    struct Sight {
        std::array<float, 13> key{};
        unsigned mode = 0;
        C3DVector direction;
        bool valid = false;
    };

    void UpdateFocal();
    void Update();
    unsigned ProjectionMode() const { return m_mode & 0xF; }
    // The bits of the side planes, or Outside; d measured from origin.
    unsigned ClassifySides(const C3DVector& centre, const C3DVector& origin, const C3DVector* halfAxes,
                           float radius) const;
    // The screen-rectangle bits of a sphere in orthographic mode, or Outside.
    unsigned ClassifyOnScreen(const C3DVector& centre, float radius) const;

    float m_focalX = 0.0f;
    float m_focalY = 0.0f;
    float m_centreX = 0.0f;
    float m_centreY = 0.0f;
    float m_inverseFocalX = 0.0f;
    float m_inverseFocalY = 0.0f;
    float m_near = 1.0f;
    float m_far = 32000.0f;
    float m_slopeLeft = 0.0f;
    float m_slopeTop = 0.0f;
    float m_slopeRight = 0.0f;
    float m_slopeBottom = 0.0f;
    // Unit normals pointing out of the volume: left, right, top, bottom.
    Plane m_planes[4] = {{{}, OutLeft}, {{}, OutRight}, {{}, OutTop}, {{}, OutBottom}};
    float m_depthScale = 0.0f;
    float m_depthOffset = 0.0f;
    CTransform m_transform;
    float m_fieldOfView = 0.0f;
    int m_width = 0;
    int m_height = 0;
    int m_aspectWidth = 0;
    int m_aspectHeight = 0;
    int m_clipTop = 0;
    int m_clipBottom = 0;
    int m_clipRight = 0;
    int m_clipLeft = 0;
    unsigned m_mode = ModePerspective;
    std::string m_name;
    C3DVector m_eye;
    float m_keptFar = 0.0f;
    float m_projectionTop = 0.0f;
    float m_projectionRight = 0.0f;
    float m_projectionBottom = 0.0f;
    float m_projectionLeft = 0.0f;
    bool m_mirror = false;
    Sight m_sight;
};

// Sets the camera from a scene file's record: field of view (sizes kept), near, far, and
// the world rotation, position and name.
void ConvertDbCamera(const CDbCamera& record, CCamera& camera);
