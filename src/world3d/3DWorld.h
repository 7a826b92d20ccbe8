#pragma once

#include "geometry/CollisionTree.h"
#include "geometry/Material.h"
#include "world3d/WorldTexture.h"

#include "display/image/ImageBuffer.h"
#include "display/surface/Surface.h"

#include <map>
#include <memory>
#include <string>

class CDbScene;
class CDisplayLink;
class CWorldRenderContext;
class CWorldScene;
struct CDbMaterial;

namespace Tarnwel {
class CDirectDrawSurface;
class CSurface;
} // namespace Tarnwel

// The engine core's 3D world: the core makes it at start-up and destroys it at shutdown,
// and everything that reads a ".db" scene by name goes through it. It keeps two
// system-memory images of the display size (the render target's description and the
// colour image the software road copies the frame through) and lets the colour image go
// around a display reset. The display size is the core's frame surface's, read each time.
class C3DWorld {
public:
    static constexpr EPixelFormat TargetImageFormat = PF_UNKNOWN;
    static constexpr EPixelFormat ColorImageFormat = PF_R5G6B5;

    // The render contexts' capacities and the room reserved in their lists.
    static constexpr std::uint32_t ContextVertices = 2048;
    static constexpr std::uint32_t ContextFaces = 2048;
    static constexpr std::uint32_t ContextLights = 16;
    static constexpr std::size_t ContextListRoom = 2048;

    using RenderMeshMap = std::map<std::string, CMaterialMeshEntry>;
    using CollisionMeshMap = std::map<std::string, CMeshEntry>;
    using TextureMap = std::map<std::string, CWorldTexture>;
    using MaterialMap = std::map<std::string, CMaterial>;
    using SceneMap = std::map<std::string, std::unique_ptr<CWorldScene>>;

    // Both images empty, the maps empty, the two render contexts made.
    C3DWorld();
    ~C3DWorld();
    C3DWorld(const C3DWorld&) = delete;
    C3DWorld& operator=(const C3DWorld&) = delete;

    // Gives both images the display size: the target image first, then the colour image.
    void Initialize();
    // Frees the scenes, lets the colour image, then the target image go, empties the maps
    // and the render contexts' lists; the world is not used afterwards.
    void Destroy();
    // Before the display is reset: the texture surfaces and the colour image's storage go,
    // the target image stays.
    void ReleaseSurfaces();
    // After the display is made again: every texture loaded again in the new display's
    // format, then the colour image at the display size read anew.
    void RestoreSurfaces();

    // Reads "db\" + name + ".db", else the plain name, through the core's file manager
    // into scene (emptied first); true for the first name found. False, with scene as it
    // was and no line of its own, when neither is found; the plain name is never tried once
    // the first opened. A file that cannot be read throws "Load, invalid .db file" after
    // its stream is closed.
    bool LoadDb(const std::string& name, CDbScene& scene) const;

    // Builds a scene from the file (opened as named, through the core's file manager) into
    // the shared maps and files it under key. Null when the file is missing; a key the map
    // already holds keeps its scene, which is returned, the new one being dropped. An invalid
    // file throws after its stream is closed, with no scene left.
    CWorldScene* Load(const std::string& key, const std::string& fileName);
    // Adds the scene's meshes that the map lacks as collision meshes with a tree each.
    void BuildCollisionMeshes(const CDbScene& scene, CollisionMeshMap& meshes) const;
    // Names the texture after the record's texture file and loads its picture.
    void LoadMaterialTexture(const CDbMaterial& record, CWorldTexture& texture) const;
    // Fills surface with the picture of "tga\" + fileName, or a 32 by 32 checkerboard in the
    // core's texture format when there is none or the reader refuses it.
    void LoadTexture(const std::string& fileName, Tarnwel::CDirectDrawSurface& surface) const;
    CWorldScene* FindScene(const std::string& name) const;
    // Takes the scene out of the map and hands it to the caller; null when absent.
    std::unique_ptr<CWorldScene> RemoveScene(const std::string& name);
    // The first material of the map, in key order, whose own name is name.
    CMaterial* FindMaterial(const std::string& name);

    RenderMeshMap& GetRenderMeshes() { return m_renderMeshes; }
    CollisionMeshMap& GetCollisionMeshes() { return m_collisionMeshes; }
    TextureMap& GetTextures() { return m_textures; }
    MaterialMap& GetMaterials() { return m_materials; }
    const SceneMap& GetScenes() const { return m_scenes; }
    // Opens a world frame. In hardware the first context's frame lists are emptied; in
    // software the target image is cleared, the frame surface, the colour image and the
    // target image are locked until EndFrame, and the frame goes into the colour image
    // (copied from a 16-bit screen, dithered from a 32-bit one, not at all from any other).
    void BeginFrame();
    // Closes it: the active context's deferred records are flushed; in software the colour
    // image goes back to the frame surface and the three surfaces are unlocked.
    void EndFrame();

    // The first context when the core renders in hardware, else the second.
    CWorldRenderContext& GetActiveContext();
    // Takes back the lights a scene handed to the active context.
    void ClearLights();
    // The surface a frame is drawn into: the core's back buffer in hardware, else the
    // target image.
    Tarnwel::CSurface* GetRenderTarget();
    // The world's view of the core; the argument is not read.
    CDisplayLink& GetCore(std::uint32_t unused) const;
    CWorldRenderContext& GetHardwareContext() { return *m_hardwareContext; }
    CWorldRenderContext& GetSoftwareContext() { return *m_softwareContext; }

    const CImageBuffer& GetTargetImage() const { return m_targetImage; }
    const CImageBuffer& GetColorImage() const { return m_colorImage; }

private:
    void RecreateAtDisplaySize(CImageBuffer& image, EPixelFormat format);
    static void EmptyFrameLists(CWorldRenderContext& context);

    // Held through pointers so that the world's users (the core among them) need not see the
    // geometry pipeline the contexts derive from.
    std::unique_ptr<CWorldRenderContext> m_hardwareContext;
    std::unique_ptr<CWorldRenderContext> m_softwareContext;
    RenderMeshMap m_renderMeshes;
    CollisionMeshMap m_collisionMeshes;
    TextureMap m_textures;
    MaterialMap m_materials;
    SceneMap m_scenes;
    CImageBuffer m_targetImage;
    CImageBuffer m_colorImage;
    // The software road's locks, from BeginFrame to EndFrame.
    Tarnwel::CSurfaceLocks m_frameLocks;
};
