#pragma once

// The sprite library: flat functions over ".SPR" sprite files and ".SPW" sprite-world
// files in our own format (FORMAT.md beside this file). A loaded file's buffer is its
// handle; the library validates it once at load and draws from it directly.

#include "platform/win32/Types.h"

extern "C" {

// A locked drawing target: the first pixel, the pitch in pixels and the clip, whose
// bottom and right are one past the last row and column drawn.
struct SprTarget {
    void* bits;
    LONG pitch;
    LONG clipTop;
    LONG clipBottom;
    LONG clipLeft;
    LONG clipRight;
};

// Where an image or a sprite-world part lands: x, y, width, height.
struct SprRect {
    LONG x;
    LONG y;
    LONG width;
    LONG height;
};

struct SprPoint {
    LONG x;
    LONG y;
};

// File callbacks: open returns a file id or 0; read fills count bytes (the rest of the
// file when count is 0) and returns how many it read.
using SprOpenCallback = DWORD (*)(const char* name, void* context);
using SprReadCallback = LONG (*)(DWORD id, void* buffer, LONG count, void* context);
using SprCloseCallback = void (*)(DWORD id, void* context);

// The only version code Spr_Init accepts.
constexpr LONG SPR_INIT_CODE = 20100;
// Names of this many characters or more are refused.
constexpr DWORD SPR_NAME_LIMIT = 260;

// Sets the pixel layout (8 bytes: mode 0 = 5-6-5, 1 = other 16-bit, 2 = 32-bit; then the
// shift and 8 - width of red, green and blue; one unused). 0 on success; refused while a
// layout is set, until Spr_Release.
LONG Spr_Init(LONG code, const BYTE* params, LONG reserved);
// Sets the file callbacks and their context. 0 on success.
LONG Spr_FileFonction(SprOpenCallback open, SprReadCallback read, SprCloseCallback close, void* context);
// Forgets the layout and the callbacks.
void Spr_Release();

// Reads the named sprite file through the callbacks into buffer (at most size bytes) and
// validates it. 0 on success; the buffer is then the handle.
LONG Spr_Load(const char* name, void* buffer, DWORD size);
// Texture drawing writes 16-bit a4r4g4b4 (Pal16) or 32-bit a8r8g8b8 (Pal32) texels, their
// colour premultiplied by their opacity.
LONG Spr_TexturePal16(void* handle);
LONG Spr_TexturePal32(void* handle);
// Image count of a sprite or frame count of a sprite world.
LONG Spr_GetNb(const void* handle);
// info[0] width, info[1] height, info[2] and info[3] the image's drawing offset.
LONG Spr_Gett(const void* handle, LONG index, LONG* info);
// The rectangle the image covers when drawn at (x, y), inside the target's clip.
LONG Spr_Getz(const void* handle, const SprTarget* target, LONG x, LONG y, LONG index, SprRect* rect);
// Sets the image's drawing offset.
LONG Spr_Modoff(void* handle, LONG offsetX, LONG offsetY, LONG index);
// Draws the image at (x, y) in the display layout, opaque or at level 0..30.
LONG Spr_Aff(const void* handle, const SprTarget* target, LONG x, LONG y, LONG index);
LONG Spr_AffTrs(const void* handle, const SprTarget* target, LONG x, LONG y, LONG index, LONG level);
// Draws the part of the image inside the clip into a locked texture, that part's
// top-left corner at texel (0, 0); the part's transparent texels are cleared.
LONG Spr_AffTexture(const void* handle, const SprTarget* target, LONG x, LONG y, LONG index);
// 1 when the point falls on a visible pixel of the image drawn at (x, y).
LONG Spr_Collision(const void* handle, const SprPoint* point, LONG x, LONG y, LONG index);

LONG Spw_Load(const char* name, void* buffer, DWORD size);
// Draws the frame's part on a face (0..5) into a locked face image.
LONG Spw_Aff(const void* handle, const SprTarget* target, LONG frame, LONG face);
// Draws the frame's part on a face inside the clip into a locked texture, its top-left
// corner at texel (x, y).
LONG Spw_AffTexture(const void* handle, const SprTarget* target, LONG x, LONG y, LONG frame, LONG face);
// The frame's part on the face inside the clip; width and height 0 when none.
LONG Spw_Getz(const void* handle, const SprTarget* target, LONG frame, LONG face, SprRect* rect);
// 1 when the face pixel lies on a visible pixel of the frame's part on that face (0..5).
LONG Spw_Collision(const void* handle, const SprPoint* pixel, LONG frame, LONG face);
// Drops decoded caches; the format is drawn from its coded form, so there are none.
void Spw_FlushComp();

} // extern "C"
