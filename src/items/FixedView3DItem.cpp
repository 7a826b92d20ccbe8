// The fixed view's 3D layer: its creation and the loading of the model, with the roles its
// nodes, lights, cameras and pictures take by their names.

#include "items/FixedView3DItem.h"

#include "core/Core.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "display/device/Direct3DTexture.h"
#include "display/surface/PixelFormat.h"
#include "foundation/BFLoader.h"
#include "foundation/Color.h"
#include "foundation/DebugLog.h"
#include "geometry/LightConversion.h"
#include "platform/raster/FormatCodes.h"
#include "world3d/model/ModelTexture.h"
#include "world3d/render/ScenePasses.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <sstream>

// Builds the 3D layer and gives the parts of its model their roles. Create makes the base view
// first, because the default scene path comes from it, then hands over to LoadScene. LoadScene
// replaces m_model before the later steps read it for meshes, lights, cameras and fog. The mirror
// node and projector camera are kept as raw pointers into m_model and m_cameras, so they last only
// until the next load.
bool CFixedView3DItem::s_notify = false;

namespace {

// 76 degrees in radians: 180 * 0.42222222 = 76.
constexpr float FieldOfView = 3.1415927f * 0.42222222f;

std::string Text(const char* text) { return text ? text : ""; }

// rfind limited to position 0 can match only at the start, so the rest of the text is not
// searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A fog colour number truncated to an integer, as the colour takes it (a negative one reads
// as above 255). Numbers beyond a component's range are limited first, which gives the same
// component and keeps the conversion defined; NaN gives 0.
std::uint32_t FogComponent(float value)
{
    // std::clamp would hand NaN back, and converting NaN to int is undefined.
    if (std::isnan(value))
        return 0;
    // The step through int keeps negatives defined: -1 becomes 0xFFFFFFFF, while -0.5 truncates to
    // 0, 127.9 to 127, and 300 is limited to 256.
    return std::uint32_t(int(std::clamp(value, -1.0f, 256.0f)));
}

} // namespace

// The model starts empty rather than null, so FindModelNode can dereference it before a scene is
// loaded.
CFixedView3DItem::CFixedView3DItem() : m_model(std::make_unique<C3DModel>())
{
    // Failure here is not fatal: with a null texture RenderShadowMap and ProjectShadow return at
    // once, and the view works without shadows.
    try {
        constexpr auto side = std::uint32_t(ShadowTextureSide);
        m_shadowTexture = CDisplay::Create2DTexture(side, side, PF_A8R8G8B8, 1, TextureRenderTarget, nullptr);
    } catch (const std::exception& error) {
        DebugLog("%s", error.what());
        m_shadowTexture = nullptr;
    }
    if (m_shadowTexture)
        m_shadowTexture->IncrementReferenceCount();
}

CFixedView3DItem::~CFixedView3DItem()
{
    // Comes before the early return below, so that a view without a shadow texture gives up its
    // buffer too.
    m_renderer.ReleaseVertexBuffer();
    if (!m_shadowTexture)
        return;
    // Release comes while the reference taken in the constructor is still held; that reference is
    // given back last.
    m_shadowTexture->Release();
    m_shadowTexture->DecrementReferenceCount();
}

bool CFixedView3DItem::Create(const char* name, const char* background, const char* scene, float x, float y,
                              float width, float height)
{
    if (!CFixedViewItem::Create(name, background, x, y, width, height)) {
        DebugLog("Erreur( CFixedView3DItem \\ Create ) : Erreur creation class de base !\n");
        return false;
    }
    m_renderer.CreateVertexBuffer();
    const std::string sceneName = Text(scene);
    // The base Create has just set m_scenePath from the background: "C:\pics\room.jpg" gives
    // "\pics\room", hence "\pics\room.db".
    LoadScene(sceneName.empty() ? m_scenePath + ".db" : sceneName);
    if (CDecor* decor = CCore::GetInstance()->GetCurDecorPtr())
        decor->UpdateClock();
    return true;
}

void CFixedView3DItem::LoadScene(const std::string& path)
{
    CCore& core = *CCore::GetInstance();
    // The scene drops its camera before MakeCameras clears m_cameras, which destroys the cameras
    // FindCamera hands out by pointer.
    if (CScene* current = core.GetCurScenePtr())
        current->DropCamera();
    m_scenePath = path;
    // The folder keeps its separator: "data\room\view.db" splits into "data\room\" and "view.db".
    // Without a separator the folder is empty and the whole path is the file.
    const std::size_t separator = path.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    const std::string file = path.substr(folder.size());
    // Without a current level the roles match only names made of empty parts.
    const bool level = core.GetCurLevel() != nullptr;
    const std::string decor = level ? Text(core.GetCurDecorShortCut()) : "";
    const std::string sceneName = level ? Text(core.GetCurSceneName()) : "";
    // With decor "Hall" and scene name "Night" the mirror node is "HallNight_Mirror" and the
    // projector camera "HallNight_Projector".
    const std::string prefix = decor + sceneName;
    const std::string projectorName = prefix + "_Projector";

    LoadModel(folder, file);
    ChooseMeshes(prefix + "_Mirror");
    SortLights(decor);
    MakeCameras(projectorName);
    ReadFog(prefix);
    if (m_projectorCamera)
        LoadModelTexture(projectorName + ".tga", m_projectorPicture, m_loader.get());
    m_hasShadowMask = LoadModelTexture(prefix + "_Shadow.tga", m_shadowMask, m_loader.get());
    BuildGround();
}

void CFixedView3DItem::LoadModel(const std::string& folder, const std::string& file)
{
    m_loader = std::make_unique<CBFLoader>(folder);
    try {
        m_model = std::make_unique<C3DModel>();
        m_model->Load(file, m_loader.get());
        // A load that ends without throwing may still give an empty hierarchy. The current decor's
        // own database is then tried through the same loader, into a fresh model; without a decor
        // the empty model stays.
        if (!m_model->hierarchy.empty())
            return;
        CDecor* decor = CCore::GetInstance()->GetCurDecorPtr();
        if (!decor)
            return;
        m_model = std::make_unique<C3DModel>();
        m_model->Load(decor->GetDbName() + ".db", m_loader.get());
    } catch (const std::exception& error) {
        // An invalid file leaves the background alone, as a missing one does.
        DebugLog("Erreur( CFixedView3DItem \\ LoadScene ) : %s %s !\n", error.what(), file.c_str());
        m_model = std::make_unique<C3DModel>();
    }
}

void CFixedView3DItem::ChooseMeshes(const std::string& mirrorName)
{
    // Cleared first, since the old pointer led into the model that LoadModel replaced. Nodes whose
    // names start with "#" are left out of the mesh selection, but the mirror is matched on its
    // name alone, so DrawMirror must check for its mesh.
    m_mirrorNode = nullptr;
    std::set<std::string> selection;
    for (CModelNode& node : m_model->GetActiveNodes()->nodes) {
        if (!StartsWith(node.name, "#") && node.mesh)
            selection.insert(node.name);
        if (node.name == mirrorName)
            m_mirrorNode = &node;
    }
    // An empty set would build every mesh: a layer without meshes to hit builds none.
    if (!selection.empty())
        m_model->BuildMeshes(selection);
}

void CFixedView3DItem::SortLights(const std::string& decor)
{
    m_lights.clear();
    m_shadowLights.clear();
    // Built from the decor alone, without the scene name, and looked for anywhere in the light's
    // name: for "Hall", both "#Shadow#Hall01" and "Lamp#Shadow#Hall" are shadow lights.
    const std::string shadowMark = "#Shadow#" + decor;
    for (const auto& [name, record] : m_model->CDbScene::lights) {
        CLight light;
        ConvertDbLight(record, light);
        (name.find(shadowMark) != std::string::npos ? m_shadowLights : m_lights).push_back(light);
    }
}

void CFixedView3DItem::MakeCameras(const std::string& projectorName)
{
    m_cameras.clear();
    m_projectorCamera = nullptr;
    const CCore& core = *CCore::GetInstance();
    const int w = std::uint16_t(core.GetScreenWidth());
    const int h = std::uint16_t(core.GetScreenHeight());
    // One camera serves as the template: the screen settings are made once, then each record is
    // converted onto it and a copy is stored.
    CCamera camera;
    camera.SetScreenCenter(float(w) * 0.5f, float(h) * 0.5f);
    // The edges are the last pixels, not the sizes: an 800 by 600 screen gives 799 and 599.
    camera.SetClipRect(0, h - 1, w - 1, 0);
    camera.SetProjection(FieldOfView, w, h, w, h);
    for (const auto& [name, record] : m_model->CDbScene::cameras) {
        ConvertDbCamera(record, camera);
        // Map entries do not move when others are added, so the projector pointer taken here
        // survives the rest of the loop.
        CCamera& stored = m_cameras.insert_or_assign(name, camera).first->second;
        if (name == projectorName)
            m_projectorCamera = &stored;
    }
}

void CFixedView3DItem::ReadFog(const std::string& cameraName)
{
    const auto found = m_model->CDbScene::cameras.find(cameraName);
    if (found == m_model->CDbScene::cameras.end() || found->second.secondName.empty())
        return;
    // The fog is written in the camera's second name, as in "fog 100 5000 128 128 140": start,
    // end, red, green, blue.
    std::istringstream text(found->second.secondName);
    std::string word;
    float start = 0;
    float end = 0;
    float red = 0;
    float green = 0;
    float blue = 0;
    // Fewer than five numbers after the word give no fog.
    if (!(text >> word >> start >> end >> red >> green >> blue) || word != "fog")
        return;
    m_fogStart = start;
    m_fogEnd = end;
    m_fogColor = CColor(FogComponent(red), FogComponent(green), FogComponent(blue), 255).value;
}

CCamera* CFixedView3DItem::FindCamera(const std::string& name)
{
    // The pointer leads into m_cameras and holds until the next LoadScene; an unknown name gives
    // null.
    const auto found = m_cameras.find(name);
    return found == m_cameras.end() ? nullptr : &found->second;
}

CTransform* CFixedView3DItem::FindModelNode(const std::string& name)
{
    // The "::" reaches the free function; without it the name would find this method itself.
    CModelNode* node = ::FindModelNode(*m_model, name);
    return node ? &node->transform : nullptr;
}
