/*
 * Entry points of the sprite library, which check their arguments and then hand the work to the
 * file and drawing code. Spr_Init and Spr_FileFonction fill one shared state, in either order, and
 * loading needs both. A load reads a file into the caller's buffer and validates it there, and
 * that buffer is then the handle passed to the other calls. Drawing needs the pixel layout from
 * Spr_Init, while the count, rectangle, offset and collision calls need only a loaded handle. The
 * Spw functions address an image by frame and face instead of by a single index.
 */
#include "platform/spr/Spr.h"

#include "platform/spr/SprDraw.h"
#include "platform/spr/SprFile.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace {

// Results other than 0.
enum : LONG {
    NotReady = -1,
    BadArgument = -2,
    OpenFailed = -3,
    BadFile = -4,
    // Also returned for a handle of the wrong kind, a null target or a level out of range. The
    // count and collision functions return 0 instead of a negative code.
    BadIndex = -5,
};

struct LibraryState {
    bool initialised = false;
    Spr::Layout layout;
    SprOpenCallback open = nullptr;
    SprReadCallback read = nullptr;
    SprCloseCallback close = nullptr;
    void* context = nullptr;
};

LibraryState g_library;

// Checks that each channel's top bit stays inside the pixel. Red of 5-6-5 has shift 11 and loss 3,
// and 11 + 8 - 3 = 16 just fits 16 bits. Reads params[0] to params[6], so params must not be null.
bool ValidLayoutBytes(const BYTE* params)
{
    const int bits = params[0] == 2 ? 32 : 16;
    for (int i = 0; i < 3; ++i) {
        const int shift = params[1 + 2 * i];
        const int loss = params[2 + 2 * i];
        if (loss > 8 || shift + 8 - loss > bits)
            return false;
    }
    return true;
}

bool IsIndexOf(const void* handle, Spr::Kind kind, LONG index)
{
    // The kind is tested before the frame count is read, and the sign before the cast, which would
    // turn -1 into a huge index.
    return Spr::IsKind(handle, kind) && index >= 0 && std::uint32_t(index) < Spr::FrameCount(handle);
}

bool IsPart(const void* handle, LONG frame, LONG face)
{
    return IsIndexOf(handle, Spr::Kind::World, frame) && face >= 0 && face < LONG(Spr::FaceCount);
}

// Images lie frame by frame, one for each face: with six faces, frame 2, face 3 is image 15. Call
// IsPart first, since nothing is checked here.
Spr::Image PartAt(const void* handle, LONG frame, LONG face)
{
    return Spr::ImageAt(handle, std::uint32_t(frame) * Spr::FaceCount + std::uint32_t(face));
}

LONG Load(const char* name, void* buffer, DWORD size, Spr::Kind kind)
{
    // Testing open alone is enough, because Spr_FileFonction sets the three callbacks together and
    // refuses a null one.
    if (!g_library.initialised || !g_library.open)
        return NotReady;
    // The upper bound on size keeps it positive when it is passed to the read callback as a LONG.
    if (!name || !buffer || ::strnlen(name, SPR_NAME_LIMIT) >= SPR_NAME_LIMIT || size < Spr::HeaderSize ||
        size > 0x7FFFFFFF)
        return BadArgument;
    const DWORD id = g_library.open(name, g_library.context);
    if (id == 0)
        return OpenFailed;
    const LONG read = g_library.read(id, buffer, LONG(size), g_library.context);
    // Closed before the result is looked at, so a failed read does not leave the file open.
    g_library.close(id, g_library.context);
    if (read <= 0 || DWORD(read) > size)
        return BadFile;
    // Only the bytes actually read are validated, not the whole buffer.
    const auto bytes = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(buffer), DWORD(read));
    if (!Spr::Validate(bytes, kind))
        return BadFile;
    // Writes into the buffer, so it comes after validation. Texture draws use the display layout
    // until one of the Spr_TexturePal calls changes it.
    Spr::SetTextureLayout(buffer, Spr::TextureLayout::Display);
    return 0;
}

LONG SetTexturePalette(void* handle, Spr::TextureLayout layout)
{
    if (!Spr::IsKind(handle, Spr::Kind::Sprite) && !Spr::IsKind(handle, Spr::Kind::World))
        return BadArgument;
    Spr::SetTextureLayout(handle, layout);
    return 0;
}

SprRect EmptyRect() { return {0, 0, 0, 0}; }

} // namespace

extern "C" {

LONG Spr_Init(LONG code, const BYTE* params, LONG reserved)
{
    (void)reserved;
    if (g_library.initialised)
        return NotReady;
    if (code != SPR_INIT_CODE || !params || params[0] > 2 || !ValidLayoutBytes(params))
        return BadArgument;
    // Only red, green and blue are filled in. Alpha keeps its default loss of 8, so display pixels
    // are packed without alpha bits.
    Spr::Layout layout;
    layout.bytesPerPixel = params[0] == 2 ? 4 : 2;
    for (int i = 0; i < 3; ++i) {
        layout.shift[i] = params[1 + 2 * i];
        layout.loss[i] = params[2 + 2 * i];
    }
    g_library.layout = layout;
    g_library.initialised = true;
    return 0;
}

LONG Spr_FileFonction(SprOpenCallback open, SprReadCallback read, SprCloseCallback close, void* context)
{
    if (!open || !read || !close)
        return BadArgument;
    g_library.open = open;
    g_library.read = read;
    g_library.close = close;
    g_library.context = context;
    return 0;
}

// Loaded buffers are untouched, but drawing from them is refused until Spr_Init runs again.
void Spr_Release() { g_library = LibraryState(); }

LONG Spr_Load(const char* name, void* buffer, DWORD size) { return Load(name, buffer, size, Spr::Kind::Sprite); }

LONG Spr_TexturePal16(void* handle) { return SetTexturePalette(handle, Spr::TextureLayout::Argb4444); }

LONG Spr_TexturePal32(void* handle) { return SetTexturePalette(handle, Spr::TextureLayout::Argb8888); }

LONG Spr_GetNb(const void* handle)
{
    if (!Spr::IsKind(handle, Spr::Kind::Sprite) && !Spr::IsKind(handle, Spr::Kind::World))
        return 0;
    return LONG(Spr::FrameCount(handle));
}

LONG Spr_Gett(const void* handle, LONG index, LONG* info)
{
    if (!info || !IsIndexOf(handle, Spr::Kind::Sprite, index))
        return BadIndex;
    const Spr::Image image = Spr::ImageAt(handle, DWORD(index));
    info[0] = image.width;
    info[1] = image.height;
    info[2] = image.x;
    info[3] = image.y;
    return 0;
}

LONG Spr_Getz(const void* handle, const SprTarget* target, LONG x, LONG y, LONG index, SprRect* rect)
{
    // Once rect is known to be usable it is emptied, so a call that fails later still leaves a
    // zero rectangle.
    if (!rect)
        return BadArgument;
    *rect = EmptyRect();
    if (!target || !IsIndexOf(handle, Spr::Kind::Sprite, index))
        return BadIndex;
    *rect = Spr::ClipImage(Spr::ImageAt(handle, DWORD(index)), x, y, *target);
    return 0;
}

LONG Spr_Modoff(void* handle, LONG offsetX, LONG offsetY, LONG index)
{
    if (!IsIndexOf(handle, Spr::Kind::Sprite, index))
        return BadIndex;
    // The offset is stored in the loaded buffer itself as two little-endian 16-bit values, x then
    // y: -2 becomes FE FF. Only values from -32768 to 32767 are kept unchanged.
    std::uint8_t* record = Spr::RecordAt(handle, DWORD(index));
    const auto x = std::uint16_t(std::int16_t(offsetX));
    const auto y = std::uint16_t(std::int16_t(offsetY));
    record[0] = std::uint8_t(x);
    record[1] = std::uint8_t(x >> 8);
    record[2] = std::uint8_t(y);
    record[3] = std::uint8_t(y >> 8);
    return 0;
}

LONG Spr_Aff(const void* handle, const SprTarget* target, LONG x, LONG y, LONG index)
{
    return Spr_AffTrs(handle, target, x, y, index, 31);
}

// The level scales each pixel's own opacity. Level 15 weighs (15 + 1) * 8 = 128 out of 256, so an
// opaque pixel is mixed half and half; level 0 still weighs 8.
LONG Spr_AffTrs(const void* handle, const SprTarget* target, LONG x, LONG y, LONG index, LONG level)
{
    if (!g_library.initialised)
        return NotReady;
    if (!target || level < 0 || level > 31 || !IsIndexOf(handle, Spr::Kind::Sprite, index))
        return BadIndex;
    Spr::BlendImage(Spr::ImageAt(handle, DWORD(index)), *target, x, y, level, g_library.layout);
    return 0;
}

LONG Spr_AffTexture(const void* handle, const SprTarget* target, LONG x, LONG y, LONG index)
{
    if (!g_library.initialised)
        return NotReady;
    if (!target || !IsIndexOf(handle, Spr::Kind::Sprite, index))
        return BadIndex;
    // The handle's layout decides whether 2 or 4 bytes are written per texel, so the locked
    // texture must have the matching format.
    const Spr::Layout layout = Spr::TextureLayoutOf(Spr::GetTextureLayout(handle), g_library.layout);
    Spr::CopyToTexture(Spr::ImageAt(handle, DWORD(index)), *target, x, y, 0, 0, layout);
    return 0;
}

LONG Spr_Collision(const void* handle, const SprPoint* point, LONG x, LONG y, LONG index)
{
    if (!point || !IsIndexOf(handle, Spr::Kind::Sprite, index))
        return 0;
    const Spr::Image image = Spr::ImageAt(handle, DWORD(index));
    // Subtracting the position and the image's offset gives a pixel within the image; one outside
    // it counts as a miss.
    return Spr::HitsPixel(image, point->x - x - image.x, point->y - y - image.y) ? 1 : 0;
}

LONG Spw_Load(const char* name, void* buffer, DWORD size) { return Load(name, buffer, size, Spr::Kind::World); }

LONG Spw_Aff(const void* handle, const SprTarget* target, LONG frame, LONG face)
{
    if (!g_library.initialised)
        return NotReady;
    if (!target || !IsPart(handle, frame, face))
        return BadIndex;
    // Drawn at (0, 0) because the part's own offset already places it on the face.
    Spr::BlendImage(PartAt(handle, frame, face), *target, 0, 0, 31, g_library.layout);
    return 0;
}

LONG Spw_AffTexture(const void* handle, const SprTarget* target, LONG x, LONG y, LONG frame, LONG face)
{
    if (!g_library.initialised)
        return NotReady;
    if (!target || !IsPart(handle, frame, face))
        return BadIndex;
    const Spr::Layout layout = Spr::TextureLayoutOf(Spr::GetTextureLayout(handle), g_library.layout);
    // Here x and y are the destination texel, not a drawing position. The clip is in face
    // coordinates and does not bound the destination, so the texture needs room for the clipped
    // part at (x, y).
    Spr::CopyToTexture(PartAt(handle, frame, face), *target, 0, 0, x, y, layout);
    return 0;
}

LONG Spw_Getz(const void* handle, const SprTarget* target, LONG frame, LONG face, SprRect* rect)
{
    if (!rect)
        return BadArgument;
    *rect = EmptyRect();
    if (!target || !IsPart(handle, frame, face))
        return BadIndex;
    *rect = Spr::ClipImage(PartAt(handle, frame, face), 0, 0, *target);
    return 0;
}

LONG Spw_Collision(const void* handle, const SprPoint* pixel, LONG frame, LONG face)
{
    if (!pixel || !IsPart(handle, frame, face))
        return 0;
    const Spr::Image part = PartAt(handle, frame, face);
    // Widened, so that no pixel far off the face overflows on its way into the part.
    const std::int64_t px = std::int64_t(pixel->x) - part.x;
    const std::int64_t py = std::int64_t(pixel->y) - part.y;
    // Passing this test also proves that both values fit the int casts below.
    if (px < 0 || py < 0 || px >= part.width || py >= part.height)
        return 0;
    return Spr::HitsPixel(part, int(px), int(py)) ? 1 : 0;
}

void Spw_FlushComp() {}

} // extern "C"
