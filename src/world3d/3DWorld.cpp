/*
 * Loads scenes, textures and collision meshes into name-keyed maps and brackets each frame of the
 * 3D world. A texture goes from picture file to image buffer to a surface in a chosen format, with
 * a checkerboard standing in when that fails. Around a display reset, ReleaseSurfaces empties the
 * texture surfaces and RestoreSurfaces refills the same map entries. BeginFrame and EndFrame must
 * come in pairs: in software they carry the frame surface into the 16-bit colour image and back
 * under the locks kept in m_frameLocks, while in hardware they only empty and flush the context's
 * lists.
 */
#include "world3d/3DWorld.h"

#include "display/DisplayLink.h"
#include "display/surface/BlitRows.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "geometry/MeshBuilder.h"
#include "world3d/db/DbMaterial.h"
#include "world3d/db/DbScene.h"
#include "world3d/model/ModelTexture.h"
#include "world3d/unreached/WorldRenderContext.h"
#include "world3d/unreached/WorldScene.h"

#include <algorithm>
#include <memory>

namespace {

// The binary read mode the 3D code opens its files in.
constexpr std::ios::openmode DbOpenMode = std::ios::in | std::ios::binary;

// Closes a stream of the file manager when it goes out of scope, also while a read throws.
struct StreamCloser {
    // Not owned; the file manager must outlive the holder.
    CFileManager* files;
    void operator()(std::istream* stream) const { files->CloseStream(stream); }
};
using StreamHolder = std::unique_ptr<std::istream, StreamCloser>;

// Reads the file into scene when it exists; false when it does not.
bool LoadDbFrom(CFileManager& files, const std::string& path, CDbScene& scene)
{
    // A unique_ptr does not call its deleter on null, so a failed open closes nothing.
    StreamHolder stream(files.OpenStream(path.c_str(), DbOpenMode), StreamCloser{&files});
    if (!stream)
        return false;
    scene.LoadDbScene(*stream);
    return true;
}

constexpr DWORD HardwareTextureFlags = 0x11;
constexpr DWORD SoftwareTextureFlags = 0x2;
constexpr DWORD AlphaTextureFormat = PF_A8R8G8B8;
constexpr DWORD SoftwareTextureFormat = PF_R5G6B5;
constexpr DWORD PlaceholderSide = 32;
constexpr DWORD PlaceholderCell = 2;

// When the surface cannot be created the function gives up quietly, and the caller is not told.
void MakePlaceholder(Tarnwel::CDirectDrawSurface& surface, DWORD format)
{
    if (!surface.Create(PlaceholderSide, PlaceholderSide, format, HardwareTextureFlags))
        return;
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockWrite);
    SurfaceFillCheckerboard(surface, PlaceholderCell);
}

// The format a picture of the given format becomes a texture in, and its creation flags.
void TextureFormatOf(DWORD pictureFormat, DWORD& format, DWORD& flags)
{
    // Software rendering uses one 16-bit format whatever the picture holds, so a picture's alpha
    // is not kept there.
    CDisplayLink& core = CDisplayLink::Get();
    if (!core.IsHardwareRendering()) {
        format = SoftwareTextureFormat;
        flags = SoftwareTextureFlags;
        return;
    }
    const Tarnwel::CSurface* frame = core.GetScreenSurface();
    // A single alpha bit does not count as alpha: a picture with 8 alpha bits gets the 32-bit
    // alpha format, one with 1 bit takes the frame surface's format.
    const bool alpha = CountMaskBits(GetPixelFormat(pictureFormat).c3) > 1;
    // Without a frame surface there is no display format to follow, so the alpha format serves for
    // plain pictures too.
    format = alpha || !frame ? AlphaTextureFormat : frame->format;
    flags = HardwareTextureFlags;
}

// The picture into the surface; false when there is no file or the reader refuses it.
bool ReadTexture(const std::string& fileName, Tarnwel::CDirectDrawSurface& surface)
{
    CImageBuffer image;
    CImageBuffer palette;
    if (!ReadTexturePicture("tga\\" + fileName, surface, nullptr, image, palette))
        return false;
    DWORD format = 0;
    DWORD flags = 0;
    // The surface is created only now because its size and format come from the picture just read.
    TextureFormatOf(image.format, format, flags);
    if (!surface.Create(image.width, image.height, format, flags))
        return false;
    // The pixels of a palettised picture are indices, which mean nothing without the palette read
    // beside them.
    if (GetPixelFormat(image.format).Has(PffPalette))
        ConvertSurfacePalette(&surface, &image, &palette);
    else
        ConvertSurface(&surface, &image);
    return true;
}

using PitchedRows = void (*)(const void*, LONG, void*, DWORD, DWORD, LONG);

// One way of the software road's frame copy, chosen by the frame surface's green width:
// copied at 5 or 6 bits, through wide at 8, not at all otherwise. It covers the colour
// image's size within the frame surface, at each side's own pitch; a side that is not
// locked has nothing to copy.
void CopyFrame(const Tarnwel::CSurface& frame, const Tarnwel::CSurface& from, Tarnwel::CSurface& to, PitchedRows wide)
{
    if (!from.bits || !to.bits)
        return;
    // Both directions of the copy are judged by the frame surface's format, so the way in and the
    // way back of one frame choose matching routines.
    const unsigned green = CountMaskBits(GetPixelFormat(frame.format).c1);
    const PitchedRows convert = green == 5 || green == 6 ? BlitRows16Pitched : green == 8 ? wide : nullptr;
    if (!convert)
        return;
    // The smaller width and height keep the copy inside both sides: an 800 by 600 frame and a 640
    // by 480 image copy 640 by 480.
    convert(from.bits, from.pitch, to.bits, std::min(from.width, to.width), std::min(from.height, to.height), to.pitch);
}

} // namespace

// Both contexts exist from the start, whichever way the core renders, so GetActiveContext can
// dereference either without a null check.
C3DWorld::C3DWorld()
    : m_hardwareContext(
          std::make_unique<CWorldRenderContext>(ContextVertices, ContextFaces, ContextLights, ContextListRoom)),
      m_softwareContext(
          std::make_unique<CWorldRenderContext>(ContextVertices, ContextFaces, ContextLights, ContextListRoom))
{
}

// Defined here because the unique_ptr members need the complete context and scene types to delete
// them.
C3DWorld::~C3DWorld() = default;

void C3DWorld::RecreateAtDisplaySize(CImageBuffer& image, EPixelFormat format)
{
    // With no frame surface the image is recreated 0 by 0, so the display must be up before
    // Initialize or RestoreSurfaces is called.
    const Tarnwel::CSurface* frame = CDisplayLink::Get().GetScreenSurface();
    const DWORD width = frame ? frame->width : 0;
    const DWORD height = frame ? frame->height : 0;
    image.Recreate(width, height, format, 0, 1);
}

void C3DWorld::Initialize()
{
    RecreateAtDisplaySize(m_targetImage, TargetImageFormat);
    RecreateAtDisplaySize(m_colorImage, ColorImageFormat);
}

void C3DWorld::Destroy()
{
    // The scenes hold a pointer to this world and were built into its shared maps, so they go
    // while those maps are still filled.
    m_scenes.clear();
    m_colorImage.Release();
    m_targetImage.Release();
    m_materials.clear();
    m_textures.clear();
    m_collisionMeshes.clear();
    m_renderMeshes.clear();
    // The contexts themselves live on until the destructor; only their lists and lights are
    // emptied.
    for (CWorldRenderContext* context : {m_softwareContext.get(), m_hardwareContext.get()}) {
        EmptyFrameLists(*context);
        context->ClearLights();
    }
}

void C3DWorld::ReleaseSurfaces()
{
    // Only the surfaces go. The map entries stay, because RestoreSurfaces needs their keys and
    // users may hold pointers to them.
    for (auto& [name, texture] : m_textures)
        texture.surface.Release();
    m_colorImage.Release();
}

void C3DWorld::RestoreSurfaces()
{
    // The map key is used as the file name, so a texture must be filed under its picture's name to
    // come back with the same picture.
    for (auto& [name, texture] : m_textures)
        LoadTexture(name, texture.surface);
    RecreateAtDisplaySize(m_colorImage, ColorImageFormat);
}

CWorldScene* C3DWorld::Load(const std::string& key, const std::string& fileName)
{
    // The scene is built before the key is looked up, so loading a key already held still reads
    // the file and can add to the shared maps.
    auto scene = std::make_unique<CWorldScene>(fileName, this);
    if (!scene->BuildFromDb())
        return nullptr;
    // A key already held keeps its scene; the new one goes with the holder.
    const auto [entry, added] = m_scenes.try_emplace(key, std::move(scene));
    // The map keeps ownership; the pointer is good until RemoveScene hands the scene away or
    // Destroy frees it.
    return entry->second.get();
}

void C3DWorld::BuildCollisionMeshes(const CDbScene& scene, CollisionMeshMap& meshes) const
{
    for (const auto& [name, record] : scene.meshes) {
        // The empty entry is made first and filled in place. A name already present is skipped, so
        // the first mesh built under a name wins even if a later scene's differs.
        const auto [entry, added] = meshes.try_emplace(name);
        if (!added)
            continue;
        DebugLog("Building collision mesh: %s", name.c_str());
        BuildCollisionMesh(record, entry->second.mesh, 3);
        BuildCollisionTree(record, entry->second.tree, 1);
    }
}

void C3DWorld::LoadMaterialTexture(const CDbMaterial& record, CWorldTexture& texture) const
{
    // The name is set even when the picture fails to load and the surface gets the checkerboard.
    texture.name = record.textureFile;
    LoadTexture(record.textureFile, texture.surface);
}

void C3DWorld::LoadTexture(const std::string& fileName, Tarnwel::CDirectDrawSurface& surface) const
{
    const DWORD placeholderFormat = CDisplayLink::Get().GetSpriteTextureFormat();
    // An empty name goes straight to the checkerboard without a file being looked for.
    if (!fileName.empty() && ReadTexture(fileName, surface))
        return;
    MakePlaceholder(surface, placeholderFormat);
}

CWorldScene* C3DWorld::FindScene(const std::string& name) const
{
    const auto found = m_scenes.find(name);
    return found == m_scenes.end() ? nullptr : found->second.get();
}

std::unique_ptr<CWorldScene> C3DWorld::RemoveScene(const std::string& name)
{
    const auto found = m_scenes.find(name);
    if (found == m_scenes.end())
        return nullptr;
    // The pointer is moved out before the erase, which would otherwise destroy the scene with its
    // entry. The meshes, textures and materials in the shared maps are not touched here.
    std::unique_ptr<CWorldScene> scene = std::move(found->second);
    m_scenes.erase(found);
    return scene;
}

CMaterial* C3DWorld::FindMaterial(const std::string& name)
{
    // The search walks the whole map, since the name compared is the material's own and not the
    // key.
    for (auto& [key, material] : m_materials)
        if (material.name == name)
            return &material;
    return nullptr;
}

bool C3DWorld::LoadDb(const std::string& name, CDbScene& scene) const
{
    CFileManager& files = CCoreLink::Get().GetFileManager();
    // For "tower" this tries "db\tower.db", then "tower". A caller passing the full "db\tower.db"
    // misses on "db\db\tower.db.db" and is served by the second try.
    return LoadDbFrom(files, "db\\" + name + ".db", scene) || LoadDbFrom(files, name, scene);
}

// Leaves the lights alone; those go through ClearLights.
void C3DWorld::EmptyFrameLists(CWorldRenderContext& context)
{
    context.deferred.clear();
    context.sortedDeferred.clear();
    context.materialCopies.clear();
}

void C3DWorld::BeginFrame()
{
    CDisplayLink& core = CDisplayLink::Get();
    if (core.IsHardwareRendering()) {
        EmptyFrameLists(*m_hardwareContext);
        return;
    }
    SurfaceClear(m_targetImage, CColor());
    Tarnwel::CSurface* frame = core.GetScreenSurface();
    // Locked for both reading and writing, as BeginFrame copies out of the frame surface and
    // EndFrame copies back into it.
    m_frameLocks.Lock(frame, Tarnwel::SurfaceLockRead | Tarnwel::SurfaceLockWrite);
    m_frameLocks.Lock(&m_colorImage, Tarnwel::SurfaceLockRead | Tarnwel::SurfaceLockWrite);
    m_frameLocks.Lock(&m_targetImage, Tarnwel::SurfaceLockWrite);
    // The frame is passed twice: once to choose the routine, once as the source.
    if (frame)
        CopyFrame(*frame, *frame, m_colorImage, BlitRows32To565DitherPitched);
    EmptyFrameLists(*m_softwareContext);
}

void C3DWorld::EndFrame()
{
    CDisplayLink& core = CDisplayLink::Get();
    // The mode is asked again here, so it must not change between BeginFrame and EndFrame: a
    // switch to hardware would skip the Release below.
    if (core.IsHardwareRendering()) {
        m_hardwareContext->FlushDeferred();
        return;
    }
    // The flush comes before the copy back, so that deferred drawing is not left out of the frame
    // shown.
    m_softwareContext->FlushDeferred();
    if (Tarnwel::CSurface* frame = core.GetScreenSurface())
        CopyFrame(*frame, m_colorImage, *frame, BlitRows16To32Pitched);
    // Last, because CopyFrame does nothing once a side has no bits to reach.
    m_frameLocks.Release();
}

CWorldRenderContext& C3DWorld::GetActiveContext()
{
    return CDisplayLink::Get().IsHardwareRendering() ? *m_hardwareContext : *m_softwareContext;
}

// Only the context in use is cleared; lights in the other one stay.
void C3DWorld::ClearLights() { GetActiveContext().ClearLights(); }

Tarnwel::CSurface* C3DWorld::GetRenderTarget()
{
    CDisplayLink& core = CDisplayLink::Get();
    return core.IsHardwareRendering() ? core.GetScreenSurface() : &m_targetImage;
}

CDisplayLink& C3DWorld::GetCore(std::uint32_t unused) const
{
    (void)unused;
    return CDisplayLink::Get();
}
