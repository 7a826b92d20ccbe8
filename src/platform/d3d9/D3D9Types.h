/*
 * Gives the device layer and its callers one vocabulary: result codes, creation parameters,
 * capabilities, resource descriptions, geometry, and the numbers of states with their values.
 * Nothing here holds data of its own; the few functions are constexpr and only compose numbers.
 * State enumerators double as indices into DWORD tables, sized by the matching COUNT constants, so
 * a number must stay below its count. The enums have DWORD as their underlying type, which lets
 * combined or computed values pass through them. Structures are plain aggregates, so the order of
 * their fields matters to positional initialisers.
 */
#pragma once

// Enumerations and structures of our Direct3D 9 layer, with the numeric values of the real
// interface, since stored data and the engine's own tables depend on them.

#include "platform/raster/FormatCodes.h"
#include "platform/raster/FvfCodes.h"
#include "platform/win32/Types.h"

using D3DCOLOR = DWORD;

// ---------------------------------------------------------------------------------------------
// Result codes
// ---------------------------------------------------------------------------------------------

constexpr HRESULT MakeD3DResult(unsigned code) { return MAKE_HRESULT(1, 0x876, code); }

constexpr HRESULT D3D_OK = S_OK;
// The severity bit makes each of these codes negative as an HRESULT, so FAILED catches them. For
// example, 2156 is 0x86C and D3DERR_INVALIDCALL becomes 0x8876086C.
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3DResult(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3DResult(2082);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3DResult(2150);
constexpr HRESULT D3DERR_MOREDATA = MakeD3DResult(2151);
constexpr HRESULT D3DERR_DEVICELOST = MakeD3DResult(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DResult(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DResult(2154);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DResult(380);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DResult(2156);

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---------------------------------------------------------------------------------------------
// Adapters, modes and devices
// ---------------------------------------------------------------------------------------------

enum D3DDEVTYPE : DWORD {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

// The refresh rate is in hertz, with 0 standing for the adapter's default.
struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

constexpr std::size_t MAX_DEVICE_IDENTIFIER_STRING = 512;

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[MAX_DEVICE_IDENTIFIER_STRING];
    char Description[MAX_DEVICE_IDENTIFIER_STRING];
    char DeviceName[32];
    LARGE_INTEGER DriverVersion;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
    GUID DeviceIdentifier;
    DWORD WHQLLevel;
};

// Behaviour flags of CreateDevice.
constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
// The three vertex processing flags exclude one another: a device is created with one of them,
// while the flags above combine freely with it.
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// After a present, DISCARD leaves the back buffer's contents undefined, so a frame must be drawn
// in full; COPY preserves them and goes with a single back buffer.
enum D3DSWAPEFFECT : DWORD {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

enum D3DMULTISAMPLE_TYPE : DWORD {
    D3DMULTISAMPLE_NONE = 0,
};

enum D3DBACKBUFFER_TYPE : DWORD {
    D3DBACKBUFFER_TYPE_MONO = 0,
};

constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr DWORD D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;

constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
// The value occupies the top bit, so it must stay unsigned.
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// In a windowed device, a zero width or height means the client area of the window, and the
// full-screen refresh rate must be 0. AutoDepthStencilFormat matters only when
// EnableAutoDepthStencil is set.
struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

// ---------------------------------------------------------------------------------------------
// Capabilities
// ---------------------------------------------------------------------------------------------

constexpr DWORD D3DCAPS2_DYNAMICTEXTURES = 0x20000000;

constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;

// The first eight bits follow D3DSTENCILOP: operation n has bit 1 << (n - 1), so INVERT, 6, is
// 0x20. TWOSIDED is a separate ability, not an operation.
constexpr DWORD D3DSTENCILCAPS_KEEP = 0x1;
constexpr DWORD D3DSTENCILCAPS_ZERO = 0x2;
constexpr DWORD D3DSTENCILCAPS_REPLACE = 0x4;
constexpr DWORD D3DSTENCILCAPS_INCRSAT = 0x8;
constexpr DWORD D3DSTENCILCAPS_DECRSAT = 0x10;
constexpr DWORD D3DSTENCILCAPS_INVERT = 0x20;
constexpr DWORD D3DSTENCILCAPS_INCR = 0x40;
constexpr DWORD D3DSTENCILCAPS_DECR = 0x80;
constexpr DWORD D3DSTENCILCAPS_TWOSIDED = 0x100;

constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
constexpr DWORD D3DPTEXTURECAPS_PROJECTED = 0x400;
constexpr DWORD D3DPTEXTURECAPS_CUBEMAP = 0x800;
constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP = 0x2000;
constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x4000;
constexpr DWORD D3DPTEXTURECAPS_MIPVOLUMEMAP = 0x8000;
constexpr DWORD D3DPTEXTURECAPS_MIPCUBEMAP = 0x10000;

// The vertex formats the device reads: texture sets (the low word) and per-vertex point size.
constexpr DWORD D3DFVFCAPS_TEXCOORDCOUNTMASK = 0xFFFF;
// Lies above the count mask, so both fit in one field: eight texture sets with point size give
// 0x100008.
constexpr DWORD D3DFVFCAPS_PSIZE = 0x100000;

// The high word tells pixel from vertex shaders, so only versions of the same kind compare
// meaningfully. Version 2.0 gives 0xFFFF0200 here and 0xFFFE0200 below; the minor number must fit
// in the low byte.
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | (major << 8) | minor; }
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) { return 0xFFFE0000u | (major << 8) | minor; }

// The capability fields our layer reports; the engine reads the device, stage, target,
// stencil, texture and shader ones.
struct D3DCAPS9 {
    // This is a subset of the real structure's fields, so offsets and size differ from it; access
    // must go by name, not by a copied memory image.
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps2;
    DWORD DevCaps;
    DWORD TextureCaps;
    // One bit for each D3DTEXTUREOP, as formed by D3DTexOpCap.
    DWORD TextureOpCaps;
    DWORD StencilCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    // The highest usable index, not a count: 255 admits 256 matrices.
    DWORD MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    DWORD FVFCaps;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    DWORD VertexShaderVersion;
    DWORD PixelShaderVersion;
    DWORD NumSimultaneousRTs;
};

// ---------------------------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------------------------

enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// The pool decides what survives a device reset: DEFAULT resources must be released before it and
// created again, while MANAGED ones are restored from a system copy. SCRATCH resources cannot be
// bound to the device at all.
enum D3DPOOL : DWORD {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

// Render targets and depth-stencil surfaces belong in D3DPOOL_DEFAULT, and DYNAMIC cannot be
// combined with the managed pool.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
// A promise by the caller not to touch data that earlier draws may still read, which lets a
// dynamic buffer be appended to without waiting.
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
// Gives up the whole old contents, so the caller must rewrite whatever it still needs.
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Faces come in pairs along an axis: face / 2 is the axis and an odd number is the negative side.
// Face 3 gives axis 1 and odd, hence negative Y.
enum D3DCUBEMAP_FACES : DWORD {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DVOLUME_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width;
    UINT Height;
    UINT Depth;
};

// Size counts bytes, not vertices. FVF is 0 for a buffer created without a fixed vertex format.
struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

// Format gives the index width, so 600 bytes hold 300 indices of 16 bits or 150 of 32.
struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

// Pitch is the distance in bytes from one row to the next and may exceed width times pixel size,
// so rows must be stepped by it. In block-compressed formats a row is a row of blocks. The pointer
// is valid only until the unlock.
struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};

// Right, Bottom and Back are exclusive: Left 2 and Right 5 cover three texels, 2 to 4. The depth
// pair comes last, which matters to positional initialisers.
struct D3DBOX {
    UINT Left;
    UINT Top;
    UINT Right;
    UINT Bottom;
    UINT Front;
    UINT Back;
};

// For uncompressed formats, the texel at (x, y, z) starts z * SlicePitch + y * RowPitch + x *
// texel size bytes after pBits.
struct D3DLOCKED_BOX {
    INT RowPitch;
    INT SlicePitch;
    void* pBits;
};

// The second corner is exclusive, as in a Win32 RECT.
struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// For texture palettes peFlags carries the alpha. Red comes first in memory, unlike a
// little-endian D3DCOLOR, whose first byte is blue, so the two cannot be copied onto each other.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// ---------------------------------------------------------------------------------------------
// Vertex formats and drawing
// ---------------------------------------------------------------------------------------------

// The vertex format bits (D3DFVF_*) are the vertex fetch's, in platform/raster/FvfCodes.h.

enum D3DPRIMITIVETYPE : DWORD {
    // Draw calls count primitives, and the type sets the vertices needed for n of them: n points,
    // 2n or n + 1 for line lists and strips, 3n for triangle lists, n + 2 for strips and fans. Two
    // triangles take 6 vertices as a list but 4 as a strip.
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Maps clip space to pixels with y turned over: with X 0 and Width 800, a projected x of -1 lands
// at 0 and +1 at 800. MinZ and MaxZ, within 0 to 1, bound the resulting depth.
struct D3DVIEWPORT9 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

// Indexed by row, then column, for row vectors multiplied from the left, so a translation sits in
// m[3][0] to m[3][2].
struct D3DMATRIX {
    float m[4][4];
};

// Shared with the other layer that defines it, so that one file may include both.
#ifndef D3DVECTOR_DEFINED
#define D3DVECTOR_DEFINED
struct D3DVECTOR {
    float x;
    float y;
    float z;
};
#endif

// The order is r, g, b, a, while a D3DCOLOR has alpha in its top byte. Components may lie outside
// 0 to 1, for instance in a light.
struct D3DCOLORVALUE {
    float r;
    float g;
    float b;
    float a;
};

enum D3DLIGHTTYPE : DWORD {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

// Specular precedes Ambient here but follows it in D3DMATERIAL9, so positional initialisers cannot
// be shared. Within Range, intensity is divided by Attenuation0 + Attenuation1 * d + Attenuation2
// * d * d: with 1, 0.5 and 0, it is halved at distance 2. Theta and Phi are the full inner and
// outer spot angles in radians, Theta not above Phi.
struct D3DLIGHT9 {
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

// ---------------------------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------------------------

enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    // Texture stage n uses number 16 + n.
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE1 = 17,
    D3DTS_TEXTURE2 = 18,
    D3DTS_TEXTURE3 = 19,
    D3DTS_TEXTURE4 = 20,
    D3DTS_TEXTURE5 = 21,
    D3DTS_TEXTURE6 = 22,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
};

// Index 0 gives D3DTS_WORLD itself. The index is not checked: beyond 255 the result passes the 512
// transforms of D3D9Limits.
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(DWORD index)
{
    return static_cast<D3DTRANSFORMSTATETYPE>(index + 256);
}

// ---------------------------------------------------------------------------------------------
// Render states and their values
// ---------------------------------------------------------------------------------------------

enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    // Several states are floats passed as their bits in the DWORD: fog start, end and density, the
    // point sizes and scales, and both depth biases.
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_POINTSCALE_A = 158,
    D3DRS_POINTSCALE_B = 159,
    D3DRS_POINTSCALE_C = 160,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    // The CCW set applies to counter-clockwise triangles while two-sided mode is on; reference and
    // masks are shared by both sides.
    D3DRS_CCW_STENCILFAIL = 186,
    D3DRS_CCW_STENCILZFAIL = 187,
    D3DRS_CCW_STENCILPASS = 188,
    D3DRS_CCW_STENCILFUNC = 189,
    D3DRS_DEPTHBIAS = 195,
};

// One past the highest render-state number of the real interface.
constexpr DWORD D3DRS_COUNT = 210;

// Three-valued, so depth enabling must not be treated as a plain boolean.
enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
// Names the winding that is dropped, not the one that is kept.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

// The incoming value is on the left: LESS passes when the new depth is below the stored one. Each
// value less one is a mask of less (1), equal (2) and greater (4): LESSEQUAL is 4, and 3 is less
// plus equal.
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// The SAT forms stop at the ends of the range, while INCR and DECR wrap: in an 8-bit buffer 255
// goes to 0 and 0 to 255.
enum D3DSTENCILOP : DWORD {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

enum D3DFOGMODE : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };

enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    // The colour factor is the smaller of source alpha and one minus destination alpha; the alpha
    // factor is 1.
    D3DBLEND_SRCALPHASAT = 11,
};

// SUBTRACT takes destination from source and REVSUBTRACT source from destination. MIN and MAX
// ignore the blend factors.
enum D3DBLENDOP : DWORD {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

// With n weights in the vertex, n + 1 matrices are blended, the last weight being one minus the
// others: 0.5 and 0.3 leave 0.2. 0WEIGHTS uses one matrix at full weight, useful with indexed
// blending.
enum D3DVERTEXBLENDFLAGS : DWORD {
    D3DVBF_DISABLE = 0,
    D3DVBF_1WEIGHTS = 1,
    D3DVBF_2WEIGHTS = 2,
    D3DVBF_3WEIGHTS = 3,
    D3DVBF_0WEIGHTS = 256,
};

constexpr DWORD D3DCOLORWRITEENABLE_RED = 0x1;
constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 0x8;

// Plane n has bit 1 << n in D3DRS_CLIPPLANEENABLE.
constexpr DWORD D3DCLIPPLANE0 = 0x1;

// COLOR1 is the vertex's diffuse colour and COLOR2 its specular; they count only while
// D3DRS_COLORVERTEX is on.
enum D3DMATERIALCOLORSOURCE : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

// ---------------------------------------------------------------------------------------------
// Texture stages and samplers
// ---------------------------------------------------------------------------------------------

enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_BUMPENVMAT00 = 7,
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    // The third operand, read only by MULTIPLYADD and LERP.
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
};

// One past the highest texture-stage state number of the real interface.
constexpr DWORD D3DTSS_COUNT = 33;

enum D3DTEXTUREOP : DWORD {
    // As a colour operation it ends the cascade: this stage and the later ones do nothing.
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    // Adds with a bias of -0.5, so 0.5 is neutral.
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    // Computes a + b - a * b, which stays within 1 for inputs within 1.
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    // Arg0 + Arg1 * Arg2, whereas LERP uses Arg0 as the weight of Arg1 against Arg2.
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
};

// The capability bit of a texture operation: D3DTEXOPCAPS_DISABLE is 1, and each operation's
// bit follows in the order of D3DTEXTUREOP.
constexpr DWORD D3DTexOpCap(D3DTEXTUREOP op) { return 1u << (op - 1); }
// Operation 22 shifts by 21 and gives 0x200000.
constexpr DWORD D3DTEXOPCAPS_BUMPENVMAP = D3DTexOpCap(D3DTOP_BUMPENVMAP);
constexpr DWORD D3DTEXOPCAPS_BUMPENVMAPLUMINANCE = D3DTexOpCap(D3DTOP_BUMPENVMAPLUMINANCE);

// The low four bits choose the source and the two bits above modify it: 0x12 reads one minus the
// texture's value, so a source must be masked out before it is compared.
constexpr DWORD D3DTA_SELECTMASK = 0xF;
constexpr DWORD D3DTA_DIFFUSE = 0x0;
constexpr DWORD D3DTA_CURRENT = 0x1;
constexpr DWORD D3DTA_TEXTURE = 0x2;
constexpr DWORD D3DTA_TFACTOR = 0x3;
constexpr DWORD D3DTA_SPECULAR = 0x4;
constexpr DWORD D3DTA_TEMP = 0x5;
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

// The high word of D3DTSS_TEXCOORDINDEX is the generation mode and the low word the coordinate
// set, so the two must be split before use; passthrough with 1 reads set 1.
constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000;
constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

enum D3DTEXTURETRANSFORMFLAGS : DWORD {
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    // A flag added to a count: 259 is COUNT3 with projection, dividing the first two coordinates
    // by the third.
    D3DTTFF_PROJECTED = 256,
};

enum D3DSAMPLERSTATETYPE : DWORD {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MIPMAPLODBIAS = 8,
    // The most detailed level allowed, 0 being the largest image; a higher number excludes larger
    // levels.
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
};

// One past the highest sampler state number of the real interface.
constexpr DWORD D3DSAMP_COUNT = 14;

// A coordinate of 1.25 becomes 0.25 with WRAP, 0.75 with MIRROR and 1 with CLAMP, and takes the
// border colour with BORDER. MIRRORONCE mirrors about 0 and then clamps.
enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

enum D3DTEXTUREFILTERTYPE : DWORD {
    // Meaningful as the mip filter, where it keeps sampling to a single level.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
};
