#pragma once

// The fixed view with its 3D layer: a 3D model of the place, read from a ".db" scene and seen
// through the scene camera so that it lies on the background. It answers clicks, holds the
// grounds that 3D items walk on, and carries the lights, the projector and the fog they draw
// with, which it hands to the passes as its lighting. Nodes, lights, cameras and pictures of
// the scene take their roles by their names, built from the current decor's short cut D and
// scene name S.

#include "foundation/Camera.h"
#include "foundation/Vector.h"
#include "geometry/GroundGrid.h"
#include "geometry/Light.h"
#include "geometry/Material.h"
#include "items/FixedViewItem.h"
#include "world3d/model/3DModel.h"
#include "world3d/model/ModelRenderer.h"
#include "world3d/render/SceneLighting.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class C3DItem;
class CDirect3D2DTexture;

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
    // The lights, shadow lights, projector, fog, mirror and shadow mask the passes and the
    // items draw with, borrowed from the view for the frame.
    CSceneLighting GetLighting();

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
