#pragma once

// The fixed view with its 3D layer: a 3D model of the place, read from a ".db" scene and seen
// through the scene camera so that it lies on the background. It answers clicks, holds the
// grounds that 3D items walk on, and carries the lights, the projector and the fog they draw
// with. Nodes, lights, cameras and pictures of the scene take their roles by their names, built
// from the current decor's short cut D and scene name S.

#include "foundation/Camera.h"
#include "foundation/Vector.h"
#include "geometry/GroundGrid.h"
#include "geometry/Light.h"
#include "geometry/Material.h"
#include "items/FixedViewItem.h"
#include "world3d/3DModel.h"
#include "world3d/ModelRenderer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class C3DItem;
class CDirect3D2DTexture;

// The intensity factor of a point or spot light at distance d: its attenuation there times its
// lightness (the mean of its largest and smallest colour channel). 3D items weigh their lights
// with the same value.
float GetLightIntensity(const CLight& light, float d);
// The attenuation alone; degenerate ranges and coefficient sums give finite values.
float GetLightAttenuation(const CLight& light, float d);
// A shadow light's darkening, 0 to 255, of an item at v in the light's own frame: by distance
// for a point light, by distance and the angle to the light's axis (0, 0, 1) for a spot, 0 for
// any other light.
int ShadowIntensity(const CLight& light, const C3DVector& v);
// 2 atan(radius / d), d the distance from the camera's world position to point.
float ComputeViewAngle(CCamera& camera, const C3DVector& point, float radius);
// The world matrix of a transform: its rotation, position and scale relative to the root.
CMatrix WorldMatrixOf(CTransform& transform);
// From the camera space of seen to the texture space of what projector sees: seen's world
// matrix, projector's view and projection, then x and y from -1..1 to 0..1 with y downwards.
CMatrix ProjectionToTexture(CCamera& seen, CCamera& projector);
// Whether the engine key of that name is toggled on by its releases.
bool IsKeyToggled(const char* key);
// The reflection across a·x + b·y + c·z + d = 0, (a, b, c) a unit normal.
CMatrix ReflectionMatrix(float a, float b, float c, float d);
// Reflects a camera's place and its forward and up axes across the plane (a, b, c, d).
void ReflectCameraTransform(const CVector4& plane, CTransform& transform);

// The model point under the mouse, and whether there is one.
struct CPickResult {
    C3DVector point;
    std::uint8_t hit = 0;
};

// A ground path: its way points, first first, and the path query's flag.
struct CFixedViewPath {
    std::deque<C3DVector> points;
    std::uint8_t flag = 0;
};

class CFixedView3DItem : public CFixedViewItem {
public:
    static constexpr float PickMargin = 0.0001f;

    // Makes the 256 by 256 shadow texture (none when the display refuses it).
    CFixedView3DItem();
    ~CFixedView3DItem() override;

    // The background, then the 3D layer from scene (empty: the scene path + ".db"). True
    // whatever the layer's load found.
    bool Create(const char* name, const char* background, const char* scene, float x, float y, float width,
                float height);
    using CFixedViewItem::Create;
    // Loads the 3D layer from path (a folder and a file) and gives its nodes, lights, cameras
    // and pictures their roles. A missing, refused or invalid file leaves no layer.
    void LoadScene(const std::string& path);
    // The renderer's dynamic buffer is made again after a display reset.
    void Reset() override;

    //-- Drawing
    // Grey when hidden; else the background, then the 3D layer written into depth only so that
    // 3D items drawn later pass behind the scenery.
    void OnPaint() override;
    // The 3D layer over the background seen through camera (null: none, the background
    // alone): depth and stencil cleared, the items reflected in the mirror, the depth pass,
    // the items' shadows, and the final clear, kept in developer mode unless the "z" toggle
    // is on.
    void DrawLayer(CCamera* camera, const std::vector<C3DItem*>& items);
    CModelRenderer& GetRenderer() { return m_renderer; }

    //-- The item protocol
    // The cursor, the hover point, and a new left press on the model told to the script.
    void UpdateTime(std::int32_t now) override;
    CCamera* FindCamera(const std::string& name) override;
    CTransform* FindModelNode(const std::string& name) override;

    //-- Clicks and grounds
    // The model point under the mouse, seen through the current scene's camera.
    CPickResult PickPoint();
    // The model point under the screen pixel (mx, my) seen through camera (null: none).
    CPickResult PickPoint(CCamera* camera, float mx, float my);
    // One frame's pick: the hover point, and a new left press on the model (with the click
    // switch on) as the click point, told to the scene's script or else the default handler.
    void TakePick(const CPickResult& pick);
    // The switch shared by every fixed 3D view: while off, presses are lost.
    static void EnableNotify(bool on) { s_notify = on; }
    static bool IsNotifyEnabled() { return s_notify; }
    // One ground per "#Ground" node with a mesh, in world space.
    void BuildGround();
    // The named ground's path; an empty path with the flag clear for an unknown name.
    CFixedViewPath FindGroundPath(const std::string& name, const C3DVector& from, const C3DVector& to);
    // The user-info text of the scene's node of that name, "" for none.
    std::string GetUserInfo(const std::string& name) const;

    //-- What the 3D items read
    C3DModel* GetModel() { return m_model.get(); }
    const C3DVector& GetHoverPoint() const { return m_hoverPoint; }
    const C3DVector& GetClickPoint() const { return m_clickPoint; }
    const std::map<std::string, CGroundGrid>& GetGrounds() const { return m_grounds; }
    const std::vector<CLight>& GetLights() const { return m_lights; }
    std::vector<CLight>& GetLights() { return m_lights; }
    const std::vector<CLight>& GetShadowLights() const { return m_shadowLights; }
    const std::map<std::string, CCamera>& GetCameras() const { return m_cameras; }
    CCamera* GetProjectorCamera() const { return m_projectorCamera; }
    NamedSurface& GetProjectorPicture() { return m_projectorPicture; }
    NamedSurface& GetShadowMask() { return m_shadowMask; }
    bool HasShadowMask() const { return m_hasShadowMask; }
    CModelNode* GetMirrorNode() const { return m_mirrorNode; }
    float GetFogStart() const { return m_fogStart; }
    float GetFogEnd() const { return m_fogEnd; }
    std::uint32_t GetFogColor() const { return m_fogColor; }
    CDirect3D2DTexture* GetShadowTexture() const { return m_shadowTexture; }

private:
    // The depth pass of the paint, colour writes off (wireframe lines with the developer's
    // "c" toggle).
    void DrawDepth(CCamera& camera, bool developer);
    // The visible items reflected in the mirror node's mesh, within its stencil: those
    // wholly behind the mirror left out, those across it clipped by its plane.
    void DrawMirror(CCamera& camera, const std::vector<C3DItem*>& items);
    // Each shadow light's shadows of the visible items that cast one, darkening the picture.
    void DrawShadows(CCamera& camera, const std::vector<C3DItem*>& items);
    void DrawLightShadows(CLight& light, CCamera& camera, const std::vector<C3DItem*>& items);
    // The item's silhouette seen from shadow, opaque white on transparent black, into the
    // shadow texture.
    void RenderShadowMap(CCamera& shadow, C3DItem& item);
    // The shadow texture laid from shadow over the model's collision meshes as camera sees
    // them, darkening by intensity (0 to 255) except where the shadow mask is opaque.
    void ProjectShadow(CCamera& camera, CCamera& shadow, int intensity);
    // The developer's overlay of the "d" toggle: the point under the mouse, the lights, the
    // grounds, the marker nodes and their names, and the trigger boxes.
    void DrawDebug(CCamera& camera);
    void DrawNodeNames(CCamera& camera);

    // Steps of the load: the model with its retry, the roles of the nodes, lights and cameras,
    // the fog of the D + S camera.
    void LoadModel(const std::string& folder, const std::string& file);
    void ChooseMeshes(const std::string& mirrorName);
    void SortLights(const std::string& decor);
    void MakeCameras(const std::string& projectorName);
    void ReadFog(const std::string& cameraName);

    // The model keeps the loader it was read through.
    std::unique_ptr<CLoader> m_loader;
    std::unique_ptr<C3DModel> m_model;
    C3DVector m_hoverPoint;
    C3DVector m_clickPoint;
    std::map<std::string, CGroundGrid> m_grounds;
    std::vector<CLight> m_lights;
    std::map<std::string, CCamera> m_cameras;
    CDirect3D2DTexture* m_shadowTexture = nullptr;
    NamedSurface m_projectorPicture;
    CCamera* m_projectorCamera = nullptr;
    NamedSurface m_shadowMask;
    bool m_hasShadowMask = false;
    CModelNode* m_mirrorNode = nullptr;
    float m_fogStart = 0.0f;
    float m_fogEnd = 0.0f;
    std::uint32_t m_fogColor = 0;
    std::vector<CLight> m_shadowLights;
    CModelRenderer m_renderer;

    static bool s_notify;
};
