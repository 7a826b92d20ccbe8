/*
 * Checks the Direct3D 9 texture and palette classes on the fixture's device: pools and usages,
 * behaviour across a device reset, failures in construction, uploads into a mip level, palette
 * slots and reference counts. Default-pool textures have to be released before the device resets
 * and made anew after it, so the tests walk through ReleaseResources, Reset and RestoreResources,
 * or use ResetDevice where nothing is looked at in between. MemorySurface supplies the pixels and
 * colours.
 */
#include "display/device/Direct3DPalette.h"
#include "display/device/Direct3DTexture.h"
#include "DirectXThrow.h"
#include "DisplayDevice.h"
#include "MemorySurface.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

D3DSURFACE_DESC LevelDesc(IDirect3DTexture9* texture, UINT level = 0)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    return desc;
}

} // namespace

using TextureTest = DisplayDeviceTest;

TEST_F(TextureTest, PoolsUsagesAndTheResetList)
{
    struct Case {
        DWORD flags;
        DWORD format;
        D3DPOOL pool;
        DWORD usage;
    };
    const Case cases[] = {
        {0, PF_A8R8G8B8, D3DPOOL_MANAGED, 0},
        {TextureRenderTarget, PF_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET},
        {TextureDynamic, PF_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC},
        {TextureDepthStencil, PF_D24S8, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL},
    };
    for (const Case& c : cases) {
        auto texture = std::make_unique<CDirect3D2DTexture>(256, 256, c.format, 1, c.flags, device.get(), nullptr);
        ASSERT_NE(texture->GetTexture(), nullptr) << c.flags;
        const D3DSURFACE_DESC desc = LevelDesc(texture->GetTexture());
        EXPECT_EQ(desc.Pool, c.pool) << c.flags;
        EXPECT_EQ(desc.Usage, c.usage) << c.flags;
        EXPECT_EQ(desc.Format, D3DFormatFromFormat(c.format));
        EXPECT_EQ(texture->GetPaletteSlot(), -1);

        // Only listed textures drop their object before a reset and get a new one after it.
        device->ReleaseResources();
        // The flags double as the expectation: 0 is the managed case, which Direct3D itself
        // carries across a reset.
        EXPECT_EQ(texture->GetTexture() == nullptr, c.flags != 0) << c.flags;
        device->Reset();
        device->RestoreResources();
        ASSERT_NE(texture->GetTexture(), nullptr);
        // A new object must have the old pool and size, so the texture has to keep its creation
        // parameters while it holds none.
        EXPECT_EQ(LevelDesc(texture->GetTexture()).Pool, c.pool);
        EXPECT_EQ(LevelDesc(texture->GetTexture()).Width, 256u);
    }
    // A destroyed texture has left the list: a reset after it touches nothing freed.
    ResetDevice();
}

TEST_F(TextureTest, ManagedContentsSurviveAReset)
{
    CDirect3D2DTexture texture(4, 4, PF_X8R8G8B8, 1, 0, device.get(), nullptr);
    MemorySurface source(PF_X8R8G8B8, 4, 4);
    source.Fill(0x00123456);
    texture.UpdateLevel(0, source);
    ResetDevice();
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture.GetTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD pixel = 0;
    // Reads the last pixel, (3, 3): three rows down by the pitch, then 3 * 4 = 12 bytes in. The
    // top byte is masked off below because X8R8G8B8 leaves it unused.
    std::memcpy(&pixel, static_cast<const BYTE*>(locked.pBits) + locked.Pitch * 3 + 12, 4);
    texture.GetTexture()->UnlockRect(0);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x123456u);
}

// Volume and cube textures follow the same rule as 2D ones: with flags 0 the object stays, a
// dynamic one is dropped and restored.
TEST_F(TextureTest, VolumeAndCubeTextures)
{
    struct Case {
        DWORD flags;
        D3DPOOL pool;
        DWORD usage;
    };
    const Case cases[] = {{0, D3DPOOL_MANAGED, 0}, {TextureDynamic, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC}};
    for (const Case& c : cases) {
        CDirect3D3DTexture volume(8, 8, 4, PF_A8R8G8B8, 1, c.flags, device.get(), nullptr);
        CDirect3DCubeTexture cube(8, PF_A8R8G8B8, 1, c.flags, device.get());
        ASSERT_NE(volume.GetTexture(), nullptr);
        ASSERT_NE(cube.GetTexture(), nullptr);
        D3DVOLUME_DESC volumeDesc{};
        volume.GetTexture()->GetLevelDesc(0, &volumeDesc);
        D3DSURFACE_DESC cubeDesc{};
        cube.GetTexture()->GetLevelDesc(0, &cubeDesc);
        EXPECT_EQ(volumeDesc.Pool, c.pool);
        EXPECT_EQ(volumeDesc.Usage, c.usage);
        EXPECT_EQ(volumeDesc.Depth, 4u);
        EXPECT_EQ(cubeDesc.Pool, c.pool);
        EXPECT_EQ(cubeDesc.Usage, c.usage);
        EXPECT_EQ(volume.GetPaletteSlot(), -1);

        device->ReleaseResources();
        EXPECT_EQ(volume.GetTexture() == nullptr, c.flags != 0);
        EXPECT_EQ(cube.GetTexture() == nullptr, c.flags != 0);
        device->Reset();
        device->RestoreResources();
        EXPECT_NE(volume.GetTexture(), nullptr);
        EXPECT_NE(cube.GetTexture(), nullptr);
    }
}

TEST_F(TextureTest, CreationFailuresThrowWithTheirClass)
{
    struct Case {
        std::function<void()> create;
        const char* text;
    };
    // A width, depth or edge of 0 can't be created. Each lambda runs only inside
    // ExpectDirectXException below, so that the exception is raised where it can be caught.
    const Case cases[] = {
        {[&] { CDirect3D2DTexture(0, 16, PF_A8R8G8B8, 1, 0, device.get(), nullptr); },
         "CDirect3D2DTexture::CDirect3D2DTexture"},
        {[&] { CDirect3D3DTexture(16, 16, 0, PF_A8R8G8B8, 1, 0, device.get(), nullptr); },
         "CDirect3D3DTexture::CDirect3D3DTexture"},
        {[&] { CDirect3DCubeTexture(0, PF_A8R8G8B8, 1, 0, device.get()); },
         "CDirect3DCubeTexture::CDirect3DCubeTexture"},
    };
    for (const Case& c : cases)
        ExpectDirectXException(c.create, c.text);
}

TEST_F(TextureTest, UpdateLevelConvertsIntoTheLevelsArea)
{
    // Three levels of 256, 128 and 64 pixels, so level 2 has 256 >> 2 = 64 a side, smaller than
    // the 100 x 100 source. Pure red becomes 31 << 11 = 0xF800 in 5-6-5.
    CDirect3D2DTexture texture(256, 256, PF_R5G6B5, 3, 0, device.get(), nullptr);
    MemorySurface source(PF_X8R8G8B8, 100, 100);
    source.Fill(0x00FF0000);
    texture.UpdateLevel(2, source);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture.GetTexture()->LockRect(2, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* bits = static_cast<const BYTE*>(locked.pBits);
    auto pixel = [&](int x, int y) {
        return WORD(bits[y * locked.Pitch + 2 * x] | bits[y * locked.Pitch + 2 * x + 1] << 8);
    };
    // Level 2 is 64 x 64: the source's top-left 64 x 64 pixels fill it all, in red.
    EXPECT_EQ(pixel(0, 0), 0xF800);
    EXPECT_EQ(pixel(63, 63), 0xF800);
    texture.GetTexture()->UnlockRect(2);
}

TEST_F(TextureTest, PaletteSlots)
{
    auto first = std::make_unique<CDirect3DPalette>(256, PF_A8R8G8B8, device.get());
    auto second = std::make_unique<CDirect3DPalette>(256, PF_A8R8G8B8, device.get());
    EXPECT_EQ(first->GetSlot(), 0);
    EXPECT_EQ(second->GetSlot(), 1);
    first.reset();
    // The lowest free slot is handed out, so the third palette gets the freed 0 and not 2.
    auto third = std::make_unique<CDirect3DPalette>(256, PF_A8R8G8B8, device.get());
    EXPECT_EQ(third->GetSlot(), 0);
    std::vector<std::unique_ptr<CDirect3DPalette>> more;
    // Slots 0 and 1 are held by third and second; these fill the rest up to PaletteSlotCount - 1.
    for (int i = 2; i < PaletteSlotCount; ++i)
        more.push_back(std::make_unique<CDirect3DPalette>(256, PF_A8R8G8B8, device.get()));
    EXPECT_EQ(more.back()->GetSlot(), PaletteSlotCount - 1);
    // With the slots used up a palette is still built, without an exception, and reports -1.
    CDirect3DPalette none(256, PF_A8R8G8B8, device.get());
    EXPECT_EQ(none.GetSlot(), -1);
    // Release gives the slot back while the object lives on. The temporary on the last line picks
    // it up and frees it again when the statement ends.
    second->Release();
    EXPECT_EQ(second->GetSlot(), -1);
    EXPECT_EQ(CDirect3DPalette(256, PF_A8R8G8B8, device.get()).GetSlot(), 1);
}

TEST_F(TextureTest, PaletteEntriesAndTheTexturesReference)
{
    auto* palette = new CDirect3DPalette(256, PF_A8R8G8B8, device.get());
    // The count starts at 0, so this is the test's own reference; the texture adds a second and
    // drops it when its block ends. There is no delete here: the last DecrementReferenceCount
    // gives up that reference.
    palette->IncrementReferenceCount();
    std::vector<std::string> log;
    MemorySurface colors(PF_A8R8G8B8, 16, 16, 0, &log, "p");
    // The 256 colours lie in a 16 x 16 surface, entry i at (i % 16, i / 16), with red i and blue
    // 255 - i. Entry 7 is thus 0xFF0700F8, stored as the bytes F8 00 07 FF; copied unchanged into
    // a PALETTEENTRY, peRed holds the blue 248, peBlue the red 7 and peFlags the alpha 255.
    for (DWORD i = 0; i < 256; ++i)
        colors.Put(i % 16, i / 16, 0xFF000000 | i << 16 | (255 - i));
    palette->SetEntries(colors);
    EXPECT_EQ(log, (std::vector<std::string>{"lock p 0 2", "unlock p 0"}));
    EXPECT_EQ(colors.flags, 0u);
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(D3D()->GetPaletteEntries(UINT(palette->GetSlot()), entries), D3D_OK);
    // The entries' bytes in memory order: blue, green, red, alpha of a8r8g8b8.
    EXPECT_EQ(entries[7].peRed, 248);
    EXPECT_EQ(entries[7].peBlue, 7);
    EXPECT_EQ(entries[7].peFlags, 255);

    {
        CDirect3D2DTexture texture(8, 8, PF_P8, 1, 0, device.get(), palette);
        EXPECT_EQ(texture.GetPaletteSlot(), palette->GetSlot());
        EXPECT_EQ(palette->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(palette->GetReferenceCount(), 1u);
    palette->DecrementReferenceCount();
}

TEST_F(TextureTest, ClassRecordsBuildEmptyObjects)
{
    for (const CClassInfo* record : {CDirect3D2DTexture::ClassRecord.record, CDirect3D3DTexture::ClassRecord.record,
                                     CDirect3DCubeTexture::ClassRecord.record, CDirect3DPalette::ClassRecord.record}) {
        ASSERT_NE(record->GetCreator(), nullptr);
        ASSERT_NE(record->GetCreatorWithArgument(), nullptr);
        std::unique_ptr<CObject> plain(record->GetCreator()());
        // The second creator is handed the test itself, an argument unrelated to textures, and
        // must still give an object of the record's class.
        std::unique_ptr<CObject> ignoring(record->GetCreatorWithArgument()(this));
        EXPECT_EQ(plain->GetClassInfo(), record);
        EXPECT_EQ(ignoring->GetClassInfo(), record);
    }
    EXPECT_EQ(CDirect3D2DTexture::ClassRecord.record->GetParent(), C2DTexture::ClassRecord.record);
    CDirect3D2DTexture empty;
    EXPECT_EQ(empty.GetTexture(), nullptr);
    EXPECT_EQ(empty.GetWidth(), 0u);
}
