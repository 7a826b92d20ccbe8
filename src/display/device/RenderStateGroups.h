#pragma once

// The value types of the render-state groups, with their start-up defaults. Every
// enumeration is the engine's own; the display translates them when it applies a group.

#include "display/surface/ClipRect.h"
#include "display/device/Vector4.h"
#include "foundation/Matrix.h"
#include "foundation/Vector.h"

#include <array>
#include <cstdint>

class CTexture;
class CVertexBuffer;
class CIndexBuffer;
class CVertexShader;
class CPixelShader;
class CEffect;

struct CDepthState {
    std::uint32_t mode = 1; // 0 off, 1 z-buffer, bit 1 set: w-buffer
    bool write = true;
    std::uint32_t func = 2; // less or equal
    float bias = 0.0f;
};

struct CRasterState {
    std::uint32_t cull = 2;  // 0 none, 1 counter-clockwise, 2 clockwise
    std::uint32_t fill = 2;  // 0 point, 1 wireframe, 2 solid
    std::uint32_t shade = 1; // 0 flat, 1 Gouraud, 2 Phong
};

struct CStencilState {
    std::uint32_t mode = 0; // 0 off, 1 on, 2 two-sided
    std::uint32_t func = 7; // always
    std::uint32_t fail = 0, depthFail = 0, pass = 0;
    std::uint32_t backFunc = 7;
    std::uint32_t backFail = 0, backDepthFail = 0, backPass = 0;
    std::uint32_t reference = 0;
    std::uint32_t readMask = 0xFFFFFFFF;
    std::uint32_t writeMask = 0xFFFFFFFF;
};

struct CAlphaTestState {
    bool enable = false;
    std::uint32_t func = 2;
    float reference = 0.0f; // 0..1
};

struct CFogState {
    bool enable = false;
    std::uint32_t mode = 0; // 0 exponential, 1 squared exponential, 2 linear
    float start = 0.0f, end = 1.0f, density = 1.0f;
    CVector4 color{0, 0, 0, 1};
};

struct CBlendState {
    bool enable = false;
    std::uint32_t source = 0; // factors: 0 zero, 1 one, ... 10 saturated source alpha
    std::uint32_t op = 0;     // 0 add, 1 subtract, 2 reverse subtract, 3 min, 4 max
    std::uint32_t destination = 1;
    std::uint32_t alphaSource = 0, alphaDestination = 0; // stored, never sent
};

struct CColorState {
    bool constantEnable = false;
    CVector4 constant{1, 1, 1, 1};
    bool red = true, green = true, blue = true, alpha = true;
};

struct CLightState {
    bool enable = false;
    std::uint32_t type = 2; // low bits: 1 point, 2 directional, 4 spot; 0x10 uses the attenuation
    CVector4 ambient{0, 0, 0, 1}, diffuse{1, 1, 1, 1}, specular{1, 1, 1, 1};
    float attenuation0 = 1.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
    float range = 0.0f, falloff = 0.0f, inner = 0.0f, outer = 0.0f;
    C3DVector position{0, 0, 0};
    C3DVector direction{0, 0, 1};
};

struct CMaterialState {
    CVector4 ambient{0.2f, 0.2f, 0.2f, 1.0f}, diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    CVector4 specular{0, 0, 0, 1}, emissive{0, 0, 0, 1};
    float power = 0.0f;
    std::array<CVector4, 4> constants{}; // for effects only
};

struct CLightingState {
    bool enable = false;
};

struct CTextureStageState {
    std::uint32_t envMode = 1;
    std::uint32_t colorArg1 = 3, colorOp = 0, colorArg2 = 0;
    std::uint32_t alphaArg1 = 3, alphaOp = 0, alphaArg2 = 0;
    std::uint32_t texCoordIndex = 0;
    std::uint32_t transformFlags = 0;
    std::uint32_t texCoordGen = 0;
};

struct CSamplerState {
    CTexture* texture = nullptr;                            // not owned
    std::uint32_t addressU = 0, addressV = 0, addressW = 0; // 0 wrap, 1 mirror, 2 clamp, 3 border, 4 mirror once
    std::uint32_t minFilter = 2, magFilter = 2, mipFilter = 0;
};

struct CStreamState {
    static constexpr int VertexStreams = 8;
    std::array<CVertexBuffer*, VertexStreams> vertexBuffers{}; // not owned
    CIndexBuffer* indexBuffer = nullptr;
    std::uint32_t baseIndex = 0;
    CVertexShader* vertexShader = nullptr;
    CPixelShader* pixelShader = nullptr;
    CEffect* effect = nullptr;
    std::uint32_t primitive = 1; // 1 points .. 7 triangle fan
    std::uint32_t vertexCount = 0;
    std::uint32_t passCount = 1;
    CVector4 clipPlane{};
    bool clipPlaneEnable = false;
};

struct CViewportState {
    CClipRect rect{};
    // Inclusive, as the viewport; a clear honours it too.
    CClipRect scissor{};
    bool scissorEnable = false;
};

struct CMatrixState {
    CMatrix matrix{};
};

struct CConstantState {
    std::uint32_t word = 0;
    std::array<CVector4, 16> constants{};
};

struct CVertexBlendState {
    std::uint32_t count = 0;
};
