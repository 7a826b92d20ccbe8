#pragma once

// The plain state the software rasteriser draws with. The Direct3D 9 layer validates and
// records calls and fills these structs; the rasteriser reads nothing else. Enumerations
// carry the numeric values of the Direct3D 9 constants they stand for, so that the API
// layer converts a recorded state by a plain cast.

#include "platform/raster/FormatCodes.h"
#include "platform/raster/RasterConfig.h"

#include <array>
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
    Premodulate = 17,
    ModulateAlphaAddColor = 18,
    ModulateColorAddAlpha = 19,
    ModulateInvAlphaAddColor = 20,
    ModulateInvColorAddAlpha = 21,
    BumpEnvMap = 22,
    BumpEnvMapLuminance = 23,
    DotProduct3 = 24,
    MultiplyAdd = 25,
    Lerp = 26,
};

// A texture-stage argument: the low bits select, the two flags modify.
namespace TextureArg {
constexpr std::uint32_t Diffuse = 0;
constexpr std::uint32_t Current = 1;
constexpr std::uint32_t Texture = 2;
constexpr std::uint32_t TFactor = 3;
constexpr std::uint32_t Specular = 4;
constexpr std::uint32_t Temp = 5;
constexpr std::uint32_t SelectMask = 0xF;
constexpr std::uint32_t Complement = 0x10;
constexpr std::uint32_t AlphaReplicate = 0x20;
} // namespace TextureArg

enum class Address : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class Filter : std::uint32_t { None = 0, Point = 1, Linear = 2 };
enum class TextureKind { Flat, Cube, Volume };

enum class StencilOp : std::uint32_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrementSaturate = 4,
    DecrementSaturate = 5,
    Invert = 6,
    Increment = 7,
    Decrement = 8,
};

enum class Fill : std::uint32_t { Point = 1, Wireframe = 2, Solid = 3 };

// The stages and samplers the pixel pipeline runs.
constexpr int MaxStages = 8;

// Colour write bits, as D3DCOLORWRITEENABLE_*.
constexpr std::uint32_t WriteRed = 1;
constexpr std::uint32_t WriteGreen = 2;
constexpr std::uint32_t WriteBlue = 4;
constexpr std::uint32_t WriteAlpha = 8;
constexpr std::uint32_t WriteAll = 15;

// Colour components in 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// One vertex as fetched from the streams. For untransformed vertices (x, y, z, w) is the
// model-space position (w is 1 but for homogeneous positions); for pre-transformed ones
// (x, y) is the screen position in pixels, z the depth in 0..1 and w the reciprocal of the
// homogeneous w (RHW).
struct Vertex {
    static constexpr int TextureSets = 8;

    float x = 0, y = 0, z = 0, w = 1;
    // The blend weights as stored; the weight after the last one the draw uses is implied.
    float weights[3] = {0, 0, 0};
    // World-matrix indices of the weights, from the packed last beta (byte 0 first).
    std::uint8_t matrixIndices[4] = {0, 1, 2, 3};
    float normal[3] = {0, 0, 0};
    float pointSize = 1;
    Color diffuse{1, 1, 1, 1};
    Color specular{0, 0, 0, 0};
    // Texture sets widened to four components: a set of n floats gets 1 in component n and
    // 0 after it, so (u, v) reads (u, v, 1, 0) and a 4 by 4 texture matrix translates 2D
    // coordinates by its third row, as the fixed-function pipeline does.
    float texCoords[TextureSets][4] = {};
};

// Row-major; a point is a row vector multiplied on the left.
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

// Right and bottom exclusive.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct RasterizerOptions {
    bool pretransformed = false;
    Matrix world, view, projection;
    Viewport viewport;
    // D3DRS_SCISSORTESTENABLE: only the pixels inside the rectangle are drawn.
    bool scissor = false;
    PixelRect scissorRect;
    Cull cull = Cull::CounterClockwise;
    Shade shade = Shade::Gouraud;
    Fill fill = Fill::Solid;
    // D3DRS_POINTSPRITEENABLE: every stage's coordinates span a point from (0, 0) at its
    // top left to (1, 1) at its bottom right, in place of the vertex's.
    bool pointSprite = false;
};

// ----------------------------------------------------------------------------------------
// Vertex processing: lights, material, vertex blending, texture coordinates, vertex fog
// ----------------------------------------------------------------------------------------

enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

// A light in world space, as D3DLIGHT9.
struct Light {
    LightType type = LightType::Directional;
    Color diffuse, specular, ambient;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0, falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

struct Material {
    Color diffuse, ambient, specular, emissive;
    float power = 0;
};

// Where a lighting term takes its colour, as D3DMATERIALCOLORSOURCE.
enum class ColorSource : std::uint32_t { Material = 0, Diffuse = 1, Specular = 2 };

// Texture-coordinate generation, the high word of D3DTSS_TEXCOORDINDEX.
enum class TexGen : std::uint32_t {
    None = 0,
    CameraSpaceNormal = 1,
    CameraSpacePosition = 2,
    CameraSpaceReflection = 3,
};

enum class FogMode : std::uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };

// How one stage gets its texture coordinates.
struct TexCoordSetup {
    unsigned set = 0; // the vertex's texture set, when nothing is generated
    TexGen generate = TexGen::None;
    // D3DTTFF_COUNT1..4: the transform applies and this many components come out; 0 for
    // no transform (the set or the generated vector passes as it is).
    unsigned count = 0;
    bool projected = false; // the pixel stage divides by q (see RasterVaryings.h)
    Matrix transform;
};

// Each stage reading the texture set of its own number, as Direct3D starts.
inline std::array<TexCoordSetup, 8> DefaultTexCoordSetups()
{
    std::array<TexCoordSetup, 8> stages{};
    for (unsigned i = 0; i < stages.size(); ++i)
        stages[i].set = i;
    return stages;
}

struct VertexState {
    static constexpr int MaxLights = 8;
    static constexpr int WorldMatrices = 256;

    // Vertex blending: blendWeights weights (D3DRS_VERTEXBLEND 0..3) blend blendWeights + 1
    // world matrices, the last weight being 1 minus the others; indexedBlend takes the
    // matrices by the vertex's byte indices (one matrix with no weight is D3DVBF_0WEIGHTS).
    // Matrix k is worldMatrices[k] (worldMatrices[0] equal to options.world), lent by the
    // device; without them every blend matrix is options.world.
    unsigned blendWeights = 0;
    bool indexedBlend = false;
    const Matrix* worldMatrices = nullptr; // WorldMatrices of them when blending

    // Lighting. Colours a vertex lacks fall back to the material's. With lighting on, the
    // specular slot holds the lit specular colour, black when specularEnable is off: the
    // pixel stage adds it only under D3DRS_SPECULARENABLE.
    bool lighting = false;
    Color ambient; // D3DRS_AMBIENT
    Light lights[MaxLights];
    int lightCount = 0; // the enabled ones, first to last
    Material material;
    bool specularEnable = false;
    bool localViewer = true;
    bool normalizeNormals = false;
    bool colorVertex = true;
    ColorSource diffuseSource = ColorSource::Diffuse;
    ColorSource specularSource = ColorSource::Specular;
    ColorSource ambientSource = ColorSource::Material;
    ColorSource emissiveSource = ColorSource::Material;
    bool hasNormal = false, hasDiffuse = false, hasSpecular = false;

    // Fog: the vertex factor, and the distance table fog reads.
    bool fogEnable = false;
    FogMode vertexFog = FogMode::None;
    FogMode tableFog = FogMode::None;
    float fogStart = 0, fogEnd = 1, fogDensity = 1;
    bool rangeFog = false;

    // The user clip planes in world space (a x + b y + c z + d >= 0 is kept); plane i clips
    // when bit i of clipPlanes is set, as D3DRS_CLIPPLANEENABLE.
    std::uint32_t clipPlanes = 0;
    float planes[UserClipPlanes][4] = {};

    // Point size in pixels: the vertex's own (hasPointSize, D3DFVF_PSIZE) or pointSize; with
    // pointScale, that in eye-space units scaled by the eye distance De and the viewport
    // height Vh as Vh * size * sqrt(1 / (A + B De + C De^2)) (never for pre-transformed
    // vertices); then clamped to at most pointSizeMax, else at least pointSizeMin.
    bool hasPointSize = false;
    float pointSize = 1, pointSizeMin = 1, pointSizeMax = 64;
    bool pointScale = false;
    float pointScaleA = 1, pointScaleB = 0, pointScaleC = 0;

    // Floats of each texture set in the vertex format: the divisor of a projected stage that
    // passes its set untransformed is the set's last float.
    std::array<unsigned, Vertex::TextureSets> texCoordFloats = {2, 2, 2, 2, 2, 2, 2, 2};

    // Texture coordinates of the stages the pixel stage reads, 0..8 of them.
    int stageCount = 1;
    std::array<TexCoordSetup, 8> stages = DefaultTexCoordSetups();
};

struct DepthState {
    bool enable = false;
    bool write = true;
    Compare func = Compare::LessEqual;
    // The w-buffer stores the eye distance w divided by wFar.
    bool wBuffer = false;
    float wFar = 1;
    // Added to the depth: bias plus slopeBias times the triangle's largest depth slope.
    float bias = 0, slopeBias = 0;
};

// One face's stencil test and operations.
struct StencilFace {
    Compare func = Compare::Always;
    StencilOp fail = StencilOp::Keep;
    StencilOp depthFail = StencilOp::Keep;
    StencilOp pass = StencilOp::Keep;
};

struct StencilState {
    bool enable = false;
    bool twoSided = false; // counter-clockwise triangles then use back
    StencilFace front, back;
    std::uint32_t reference = 0, readMask = 0xFFFFFFFF, writeMask = 0xFFFFFFFF;
};

// What pixel fog adds to the vertex state's fog (enable, table mode, start, end, density):
// table fog from the pixel's depth or eye distance, else the interpolated vertex factor.
struct FogState {
    // The table reads the eye distance rather than the depth z.
    bool eyeDistance = false;
    std::uint32_t color = 0; // 0xAARRGGBB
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
    std::uint32_t writeMask = WriteAll;
};

// A view on texel or pixel memory, borrowed for the duration of a draw. A volume level
// holds depth slices of height rows each, slicePitch bytes apart.
struct PixelView {
    std::uint8_t* bits = nullptr;
    int pitch = 0; // bytes from one row to the next
    int width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    int depth = 1;
    int slicePitch = 0;
};

struct SamplerConfig {
    const PixelView* texture = nullptr; // level 0; null: the texture argument reads opaque white
    // Every level, most detailed first; a cube texture holds face after face (+X, -X, +Y,
    // -Y, +Z, -Z), levelCount levels each.
    const PixelView* levels = nullptr;
    int levelCount = 0;
    TextureKind kind = TextureKind::Flat;
    const std::uint32_t* palette = nullptr; // 256 0xAARRGGBB entries for P8 and A8P8
    Filter minFilter = Filter::Point;
    Filter magFilter = Filter::Point;
    Filter mipFilter = Filter::None;
    Address addressU = Address::Wrap;
    Address addressV = Address::Wrap;
    Address addressW = Address::Wrap;
    std::uint32_t borderColor = 0; // 0xAARRGGBB
    float lodBias = 0;
    int maxMipLevel = 0; // the most detailed level used
};

struct StageConfig {
    TextureOp colorOp = TextureOp::Modulate;
    std::uint32_t colorArg1 = TextureArg::Texture;
    std::uint32_t colorArg2 = TextureArg::Current;
    TextureOp alphaOp = TextureOp::SelectArg1;
    std::uint32_t alphaArg1 = TextureArg::Texture;
    std::uint32_t alphaArg2 = TextureArg::Current;
    // The third argument of MultiplyAdd and Lerp, and where the result goes (Current or Temp).
    std::uint32_t colorArg0 = TextureArg::Current;
    std::uint32_t alphaArg0 = TextureArg::Current;
    std::uint32_t result = TextureArg::Current;
    // Bump mapping (BumpEnvMap, BumpEnvMapLuminance): the matrix turning the stage's (du, dv)
    // into the next stage's coordinate offsets, du' = m00 du + m10 dv and dv' = m01 du + m11 dv,
    // and the luminance scale and offset.
    float bumpMatrix[2][2] = {{0, 0}, {0, 0}};
    float luminanceScale = 0, luminanceOffset = 0;
};

// Everything one draw reads. The colour target is X8R8G8B8, A8R8G8B8, R5G6B5, X1R5G5B5 or
// A1R5G5B5; the depth target, when it has bits, D16, D15S1, D24S8, D24X8, D24X4S4, D32 or
// D32F_LOCKABLE.
struct DrawState {
    DrawState()
    {
        for (int i = 1; i < MaxStages; ++i)
            stages[i].colorOp = stages[i].alphaOp = TextureOp::Disable;
    }

    RasterizerOptions options;
    VertexState vertex;
    DepthState depth;
    AlphaTestState alphaTest;
    BlendState blend;
    StencilState stencil;
    FogState fog;
    std::uint32_t textureFactor = 0xFFFFFFFF; // 0xAARRGGBB
    // Stage i samples sampler i; the first disabled stage ends the cascade.
    StageConfig stages[MaxStages];
    SamplerConfig samplers[MaxStages];
    PixelView color;
    PixelView depthTarget;
};

} // namespace Raster
