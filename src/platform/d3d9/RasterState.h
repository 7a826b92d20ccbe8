#pragma once

// The plain state the software rasteriser draws with. The Direct3D 9 layer validates and
// records calls and fills these structs; the rasteriser reads nothing else. Enumerations
// carry the numeric values of the Direct3D 9 constants they stand for, so that the API
// layer converts a recorded state by a plain cast.

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

namespace Raster {

enum class Primitive : std::uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum class Cull : std::uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class Shade : std::uint32_t { Flat = 1, Gouraud = 2 };

enum class Compare : std::uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class BlendFactor : std::uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BothSrcAlpha = 12,
    BothInvSrcAlpha = 13,
    BlendFactor = 14,
    InvBlendFactor = 15,
};

enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

enum class TextureOp : std::uint32_t {
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Modulate2x = 5,
    Modulate4x = 6,
    Add = 7,
    AddSigned = 8,
    AddSigned2x = 9,
    Subtract = 10,
    AddSmooth = 11,
    BlendDiffuseAlpha = 12,
    BlendTextureAlpha = 13,
    BlendFactorAlpha = 14,
    BlendTextureAlphaPM = 15,
    BlendCurrentAlpha = 16,
};

// A texture-stage argument: the low bits select, the two flags modify.
namespace TextureArg {
constexpr std::uint32_t DIFFUSE = 0;
constexpr std::uint32_t CURRENT = 1;
constexpr std::uint32_t TEXTURE = 2;
constexpr std::uint32_t TFACTOR = 3;
constexpr std::uint32_t SPECULAR = 4;
constexpr std::uint32_t SELECT_MASK = 0xF;
constexpr std::uint32_t COMPLEMENT = 0x10;
constexpr std::uint32_t ALPHA_REPLICATE = 0x20;
} // namespace TextureArg

enum class Address : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class Filter : std::uint32_t { None = 0, Point = 1, Linear = 2 };

// Colour write bits, as D3DCOLORWRITEENABLE_*.
constexpr std::uint32_t WRITE_RED = 1;
constexpr std::uint32_t WRITE_GREEN = 2;
constexpr std::uint32_t WRITE_BLUE = 4;
constexpr std::uint32_t WRITE_ALPHA = 8;
constexpr std::uint32_t WRITE_ALL = 15;

// Colour components in 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// One vertex as fetched from the streams. For untransformed vertices (x, y, z, w) is the
// model-space position (w is 1 but for homogeneous positions); for pre-transformed ones
// (x, y) is the screen position in pixels, z the depth in 0..1 and w the reciprocal of the
// homogeneous w (RHW).
struct Vertex {
    float x = 0, y = 0, z = 0, w = 1;
    Color diffuse{1, 1, 1, 1};
    Color specular{0, 0, 0, 0};
    float u = 0, v = 0;
};

// Row-major; a point is a row vector multiplied on the left.
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct RasterizerOptions {
    bool pretransformed = false;
    Matrix world, view, projection;
    Viewport viewport;
    Cull cull = Cull::CounterClockwise;
    Shade shade = Shade::Gouraud;
};

struct DepthState {
    bool enable = false;
    bool write = true;
    Compare func = Compare::LessEqual;
};

struct AlphaTestState {
    bool enable = false;
    Compare func = Compare::Always;
    std::uint32_t reference = 0; // 0..255
};

struct BlendState {
    bool enable = false;
    BlendFactor source = BlendFactor::One;
    BlendFactor destination = BlendFactor::Zero;
    BlendOp op = BlendOp::Add;
    std::uint32_t blendFactor = 0xFFFFFFFF; // D3DRS_BLENDFACTOR, 0xAARRGGBB
    std::uint32_t writeMask = WRITE_ALL;
};

// A view on texel or pixel memory, borrowed for the duration of a draw.
struct PixelView {
    std::uint8_t* bits = nullptr;
    int pitch = 0; // bytes from one row to the next
    int width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

struct SamplerConfig {
    const PixelView* texture = nullptr; // null: the texture argument reads opaque white
    Filter minFilter = Filter::Point;
    Filter magFilter = Filter::Point;
    Address addressU = Address::Wrap;
    Address addressV = Address::Wrap;
    std::uint32_t borderColor = 0; // 0xAARRGGBB
};

struct StageConfig {
    TextureOp colorOp = TextureOp::Modulate;
    std::uint32_t colorArg1 = TextureArg::TEXTURE;
    std::uint32_t colorArg2 = TextureArg::CURRENT;
    TextureOp alphaOp = TextureOp::SelectArg1;
    std::uint32_t alphaArg1 = TextureArg::TEXTURE;
    std::uint32_t alphaArg2 = TextureArg::CURRENT;
    std::uint32_t textureFactor = 0xFFFFFFFF; // 0xAARRGGBB
};

// Everything one draw reads. The colour target is X8R8G8B8, A8R8G8B8, R5G6B5, X1R5G5B5 or
// A1R5G5B5; the depth target, when it has bits, D16, D24S8, D24X8 or D32.
struct DrawState {
    RasterizerOptions options;
    DepthState depth;
    AlphaTestState alphaTest;
    BlendState blend;
    SamplerConfig sampler;
    StageConfig stage;
    PixelView color;
    PixelView depthTarget;
};

} // namespace Raster
