/*
 * Creates, fills and releases the Direct3D 9 objects behind the 2D, volume and cube texture
 * classes. All three follow one scheme: the constructor creates the object and then joins the
 * device's list if the flags ask for device memory, and the destructor leaves the list before
 * releasing. On a reset the device calls back through CDeviceResource, where Release drops the
 * interface and Create makes it again from the size, format and flags still stored. UpdateLevel is
 * the one place here that writes pixels, and it does so for 2D textures.
 */
#include "display/device/Direct3DTexture.h"

#include "display/device/Direct3DDevice.h"
#include "display/device/Direct3DPalette.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <cstring>

namespace {

// The defaults describe a managed texture without special usage; MemoryOf changes them flag by
// flag.
struct TextureMemory {
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
};

// Device-memory flags give their usages and the default pool; a texture without them is managed.
TextureMemory MemoryOf(DWORD flags)
{
    TextureMemory memory;
    if (flags & TextureDynamic)
        memory.usage |= D3DUSAGE_DYNAMIC;
    if (flags & TextureDepthStencil)
        memory.usage |= D3DUSAGE_DEPTHSTENCIL;
    if (flags & TextureRenderTarget)
        memory.usage |= D3DUSAGE_RENDERTARGET;
    // TextureDeviceMemory is the union of the three flags tested above, so any one of them is
    // enough: TextureDynamic alone gives dynamic usage and the default pool. Direct3D 9 rejects
    // these usages in the managed pool.
    if (flags & TextureDeviceMemory)
        memory.pool = D3DPOOL_DEFAULT;
    return memory;
}

// Null both for a texture without a device and for a device without its Direct3D object; the
// Create methods then leave the texture empty and do not throw.
IDirect3DDevice9* DeviceOf(CDirect3DDevice* device) { return device != nullptr ? device->GetD3DDevice() : nullptr; }

// The texture joins the device's list when it lives in device memory.
void Enlist(CDirect3DDevice* device, DWORD flags, CDeviceResource* texture)
{
    // Delist repeats this test, so a texture's flags must not change while it lives, or it would
    // stay on the list after its destruction.
    if (device != nullptr && (flags & TextureDeviceMemory) != 0)
        device->AddTexture(texture);
}

void Delist(CDirect3DDevice* device, DWORD flags, CDeviceResource* texture)
{
    if (device != nullptr && (flags & TextureDeviceMemory) != 0)
        device->RemoveTexture(texture);
}

void Hold(CDirect3DPalette* palette)
{
    if (palette != nullptr)
        palette->IncrementReferenceCount();
}

// Takes the pointer by reference and clears it, so a second call cannot give back the same count
// twice.
void Drop(CDirect3DPalette*& palette)
{
    if (palette != nullptr)
        palette->DecrementReferenceCount();
    palette = nullptr;
}

// Clearing the pointer matters beyond avoiding a double release: the Create methods return early
// while it is set, so a stale value would stop the texture from being made again.
template <class Texture>
void ReleaseInterface(Texture*& texture)
{
    if (texture != nullptr)
        texture->Release();
    texture = nullptr;
}

template <class Texture>
CObject* CreateEmpty()
{
    return new Texture();
}

// Differs from CreateEmpty only in its signature, which fits the second creator CClassInfo takes;
// the argument is not used.
template <class Texture>
CObject* CreateEmptyIgnoring(void*)
{
    return new Texture();
}

} // namespace

// The records of the Direct3D classes carry the two creators of an empty object.
#define FENDRAL_DEFINE_CREATABLE_RECORD(Class, Parent)                                                                 \
    CClassRecordSlot Class::ClassRecord;                                                                               \
    CClassInfo* Class::CreateClassRecord()                                                                             \
    {                                                                                                                  \
        return new CClassInfo(Parent::ClassRecord.record, #Class, sizeof(Class), CreateEmpty<Class>,                   \
                              CreateEmptyIgnoring<Class>);                                                             \
    }

// The parent's record is read when CreateClassRecord runs, so it has to exist by then for the new
// record to be linked to it.
FENDRAL_DEFINE_CREATABLE_RECORD(CDirect3D2DTexture, C2DTexture)
FENDRAL_DEFINE_CREATABLE_RECORD(CDirect3D3DTexture, C3DTexture)
FENDRAL_DEFINE_CREATABLE_RECORD(CDirect3DCubeTexture, CCubeTexture)

// ---------------------------------------------------------------------------------------
// 2D textures

CDirect3D2DTexture::CDirect3D2DTexture() : C2DTexture(0, 0, 0, 0, 0) {}

CDirect3D2DTexture::CDirect3D2DTexture(DWORD width, DWORD height, DWORD format, DWORD levels, DWORD flags,
                                       CDirect3DDevice* device, CDirect3DPalette* palette)
    : C2DTexture(width, height, format, levels, flags), m_device(device), m_palette(palette)
{
    // The only step that throws on a refused texture, and therefore the first: at this point no
    // palette count is taken and no list entry made that the skipped destructor would have to
    // undo.
    Create();
    Hold(m_palette);
    Enlist(m_device, m_flags, this);
}

CDirect3D2DTexture::~CDirect3D2DTexture()
{
    // Off the list first, so that the device no longer refers to the texture while it is taken
    // apart.
    Delist(m_device, m_flags, this);
    Release();
    Drop(m_palette);
}

// Serves both the constructor and RestoreDeviceObject, so the exception carries the constructor's
// name even when a restore fails. A level count of 0 asks Direct3D for the full mip chain.
void CDirect3D2DTexture::Create()
{
    IDirect3DDevice9* device = DeviceOf(m_device);
    if (m_texture != nullptr || device == nullptr)
        return;
    const TextureMemory memory = MemoryOf(m_flags);
    const HRESULT result = device->CreateTexture(m_width, m_height, m_levels, memory.usage,
                                                 D3DFormatFromFormat(m_format), memory.pool, &m_texture, nullptr);
    if (FAILED(result)) {
        m_texture = nullptr;
        ThrowDirectXException("CDirect3D2DTexture::CDirect3D2DTexture", result);
    }
}

void CDirect3D2DTexture::Release() { ReleaseInterface(m_texture); }

int CDirect3D2DTexture::GetPaletteSlot() const { return m_palette != nullptr ? m_palette->GetSlot() : -1; }

namespace {

// Compressed levels are not converted: every block of the level shows plain red. A colour
// block with both ends pure red in r5g6b5 and every index 0; before it, in the DXT2 to DXT5
// rows, an alpha block of all ones, opaque in both the explicit and the interpolated kind.
void FillRedBlocks(const D3DLOCKED_RECT& locked, DWORD format, DWORD width, DWORD height)
{
    constexpr BYTE RedBlock[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    constexpr BYTE OpaqueBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // DXT1 blocks are 8 bytes of colour alone; the other compressed formats put 8 bytes of alpha
    // in front, 16 in all.
    const bool withAlpha = format != PF_DXT1;
    const std::size_t blockBytes = withAlpha ? 16 : 8;
    auto* bits = static_cast<BYTE*>(locked.pBits);
    // Blocks cover 4 by 4 pixels and partial ones count whole: a width of 10 gives 3 blocks, and a
    // 1 by 1 level still gives one. For compressed formats the pitch is the distance between rows
    // of blocks, not of pixels.
    for (DWORD row = 0; row < (height + 3) / 4; ++row) {
        BYTE* block = bits + std::size_t(row) * std::size_t(locked.Pitch);
        for (DWORD column = 0; column < (width + 3) / 4; ++column, block += blockBytes) {
            if (withAlpha)
                std::memcpy(block, OpaqueBlock, sizeof OpaqueBlock);
            // The offset is 0 for 8-byte blocks and 8 for 16-byte ones, which puts the colour half
            // last in both cases.
            std::memcpy(block + blockBytes - 8, RedBlock, sizeof RedBlock);
        }
    }
}

} // namespace

// Locks the level, writes straight into its memory and unlocks it. Without a Direct3D texture the
// call has no effect, so an empty texture accepts it.
void CDirect3D2DTexture::UpdateLevel(DWORD level, Tarnwel::CSurface& source)
{
    if (m_texture == nullptr)
        return;
    D3DLOCKED_RECT locked{};
    // A level that will not lock is left as it is.
    if (FAILED(m_texture->LockRect(level, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE)) || locked.pBits == nullptr)
        return;
    const PixelFormatInfo& info = GetPixelFormat(m_format);
    // Each level halves the size, but no side falls below 1: at level 7 a 256 by 64 texture is 2
    // by 1, as 64 shifted by 7 would give 0.
    const DWORD width = std::max<DWORD>(1, m_width >> level);
    const DWORD height = std::max<DWORD>(1, m_height >> level);
    if (info.Has(PffCompressed)) {
        FillRedBlocks(locked, m_format, width, height);
    } else {
        // At least 1, because the byte pitch is divided by it to get pixels: 1024 bytes at 4 per
        // pixel make a pitch of 256.
        const LONG bytes = LONG(std::max<DWORD>(1, info.BytesPerPixel()));
        Tarnwel::CSurface view;
        // The view describes the locked memory itself, so ConvertSurface writes directly into the
        // texture. It is valid only until UnlockRect below.
        view.Set(width, height, m_format, locked.Pitch / bytes, locked.pBits, Tarnwel::SurfaceLockWrite, 1);
        ConvertSurface(&view, &source);
    }
    m_texture->UnlockRect(level);
}

// ---------------------------------------------------------------------------------------
// Volume textures

CDirect3D3DTexture::CDirect3D3DTexture() : C3DTexture(0, 0, 0, 0, 0, 0) {}

CDirect3D3DTexture::CDirect3D3DTexture(DWORD width, DWORD height, DWORD depth, DWORD format, DWORD levels, DWORD flags,
                                       CDirect3DDevice* device, CDirect3DPalette* palette)
    : C3DTexture(width, height, depth, format, levels, flags), m_device(device), m_palette(palette)
{
    // As with 2D textures, a throw here happens before the palette is counted and the list joined.
    Create();
    Hold(m_palette);
    Enlist(m_device, m_flags, this);
}

CDirect3D3DTexture::~CDirect3D3DTexture()
{
    Delist(m_device, m_flags, this);
    Release();
    Drop(m_palette);
}

void CDirect3D3DTexture::Create()
{
    IDirect3DDevice9* device = DeviceOf(m_device);
    if (m_texture != nullptr || device == nullptr)
        return;
    const TextureMemory memory = MemoryOf(m_flags);
    // Like the 2D call but with a depth, and it yields a different interface type, which is why
    // the creation code is not shared.
    const HRESULT result = device->CreateVolumeTexture(m_width, m_height, m_depth, m_levels, memory.usage,
                                                       D3DFormatFromFormat(m_format), memory.pool, &m_texture, nullptr);
    if (FAILED(result)) {
        m_texture = nullptr;
        ThrowDirectXException("CDirect3D3DTexture::CDirect3D3DTexture", result);
    }
}

// Leaves the palette reference alone, so a texture rebuilt after a reset still has its palette;
// the destructor alone drops it.
void CDirect3D3DTexture::Release() { ReleaseInterface(m_texture); }

int CDirect3D3DTexture::GetPaletteSlot() const { return m_palette != nullptr ? m_palette->GetSlot() : -1; }

// ---------------------------------------------------------------------------------------
// Cube textures

CDirect3DCubeTexture::CDirect3DCubeTexture() : CCubeTexture(0, 0, 0, 0) {}

// Takes no palette, so there is no count to hold or drop, only the list entry.
CDirect3DCubeTexture::CDirect3DCubeTexture(DWORD edge, DWORD format, DWORD levels, DWORD flags, CDirect3DDevice* device)
    : CCubeTexture(edge, format, levels, flags), m_device(device)
{
    Create();
    Enlist(m_device, m_flags, this);
}

CDirect3DCubeTexture::~CDirect3DCubeTexture()
{
    Delist(m_device, m_flags, this);
    Release();
}

void CDirect3DCubeTexture::Create()
{
    IDirect3DDevice9* device = DeviceOf(m_device);
    if (m_texture != nullptr || device == nullptr)
        return;
    const TextureMemory memory = MemoryOf(m_flags);
    // One edge length serves for width and height, as the six faces are square and equal in size.
    const HRESULT result = device->CreateCubeTexture(m_edge, m_levels, memory.usage, D3DFormatFromFormat(m_format),
                                                     memory.pool, &m_texture, nullptr);
    if (FAILED(result)) {
        // Keeps the rule that m_texture is either a live interface or null, on which Release and
        // the check at the top of Create depend.
        m_texture = nullptr;
        ThrowDirectXException("CDirect3DCubeTexture::CDirect3DCubeTexture", result);
    }
}

void CDirect3DCubeTexture::Release() { ReleaseInterface(m_texture); }
