#pragma once

// The render-state stack: how drawing code states how it wants to draw. Callers push a
// level, set what they need, draw and pop; the display sends only the groups whose current
// entry differs from the one it last sent. Free functions over static state.

#include "display/device/RenderStateGroups.h"
#include "display/device/StatePool.h"
#include "foundation/Color.h"

class CRenderState {
public:
    static constexpr int Lights = 8;
    static constexpr int TextureStages = 8;
    static constexpr int Units = 16;
    static constexpr int ShaderConstants = 16;
    static constexpr int MatrixCount = 275;
    // Matrices: 0 model, 1 projection, 2 view, 3 + s texture matrix of stage s, 19 + b bone b.
    static constexpr int MatrixModel = 0;
    static constexpr int MatrixProjection = 1;
    static constexpr int MatrixView = 2;
    static constexpr int MatrixTexture = 3;
    static constexpr int MatrixBone = 19;

    // ---- stack --------------------------------------------------------------------------
    // Adds a level to every stacked pool (all but the bone matrices). Fresh gives every
    // group but the viewport, the vertex-blend count and the matrices its default value.
    // Refused with a log line when a pool has no free entry left.
    static void Push(bool fresh);
    // Removes as many levels as the current pass count; refused at the base level.
    static void Pop();
    // A level that draws as one more pass, popped together with the levels below it.
    static void PushPass(bool fresh);
    // Draws the current batch through the draw handler, once per pass.
    static void Draw();

    // The display's draw, called by Draw once per pass.
    using DrawHandler = void (*)();
    static void SetDrawHandler(DrawHandler handler);
    static DrawHandler GetDrawHandler();

    // Start-up: stage s takes coordinate set s, in place.
    static void ResetTexCoordIndices();
    // After a device reset the device holds its own defaults: everything is sent again.
    static void ClearApplied();
    // Every pool back to its start-up state (tests, and a display restarted).
    static void ResetAll();

    // ---- setters --------------------------------------------------------------------------
    static void SetDepthTest(std::uint32_t mode);
    static void SetDepthWrite(bool enable);
    static void SetDepthFunc(std::uint32_t func);
    static void SetDepthBias(float bias);
    static void SetCullMode(std::uint32_t mode);
    static void SetFillMode(std::uint32_t mode);
    static void SetShadeMode(std::uint32_t mode);
    static void SetStencilMode(std::uint32_t mode);
    static void SetStencilRef(std::uint32_t reference, std::uint32_t readMask, std::uint32_t writeMask);
    static void SetStencilFunc(std::uint32_t func);
    static void SetStencilFuncBack(std::uint32_t func);
    static void SetStencilOps(std::uint32_t fail, std::uint32_t depthFail, std::uint32_t pass);
    static void SetStencilOpsBack(std::uint32_t fail, std::uint32_t depthFail, std::uint32_t pass);
    static void EnableAlphaTest(bool enable);
    static void SetAlphaFunc(std::uint32_t func, float reference);
    static void EnableFog(bool enable);
    static void SetFog(std::uint32_t mode, float start, float end, float density);
    static void SetFogColor(const CVector4& color);
    static void EnableBlending(bool enable);
    static void SetBlendFunc(std::uint32_t source, std::uint32_t op, std::uint32_t destination);
    static void SetBlendFuncSeparate(std::uint32_t source, std::uint32_t destination, std::uint32_t alphaSource,
                                     std::uint32_t alphaDestination);
    static void EnableColor(bool enable);
    static void SetColor(const CVector4& color);
    static void SetColorMask(bool red, bool green, bool blue, bool alpha);
    static void EnableLight(int light, bool enable);
    static void SetLight(int light, std::uint32_t type, const CVector4& ambient, const CVector4& diffuse,
                         const CVector4& specular, float attenuation0, float attenuation1, float attenuation2,
                         float range, float falloff, float inner, float outer);
    static void SetLightPosition(int light, const C3DVector& position);
    static void SetLightDirection(int light, const C3DVector& direction);
    static void SetMaterial(const CVector4& ambient, const CVector4& diffuse, const CVector4& specular,
                            const CVector4& emissive, float power);
    static void SetMaterialConstant(int index, const CVector4& value);
    static void EnableLighting(bool enable);
    static void SetTexCoordIndex(int stage, std::uint32_t index);
    static void SetTextureTransformFlags(int stage, std::uint32_t flags);
    static void SetTextureCombine(int stage, std::uint32_t colorArg1, std::uint32_t colorOp, std::uint32_t colorArg2,
                                  std::uint32_t alphaArg1, std::uint32_t alphaOp, std::uint32_t alphaArg2);
    static void SetTextureEnvMode(int stage, std::uint32_t mode);
    static void SetTexCoordGen(int stage, std::uint32_t mode);
    static void SetTexture(int unit, CTexture* texture);
    static void SetTextureFilter(int unit, std::uint32_t minFilter, std::uint32_t magFilter, std::uint32_t mipFilter);
    static void SetTextureWrap(int unit, std::uint32_t u, std::uint32_t v, std::uint32_t w);
    static void SetStreamSource(int stream, CVertexBuffer* buffer);
    static void SetIndices(CIndexBuffer* buffer, std::uint32_t baseIndex);
    static void SetVertexShader(CVertexShader* shader);
    static void SetPixelShader(CPixelShader* shader);
    static void SetEffect(CEffect* effect);
    static void SetPrimitive(std::uint32_t type, std::uint32_t vertexCount);
    static void SetClipPlane(bool enable, const CVector4& plane);
    // Only the pixels inside rect (edges included) are drawn and cleared while it is on.
    static void SetScissor(bool enable, const CClipRect& rect);
    static void SetViewport(const CClipRect& rect);
    static void SetTransform(int index, const CMatrix& matrix);
    // The current matrix of that index, for reading; the identity for an index out of range.
    static const CMatrix& GetTransform(int index);
    static void SetVertexBlendCount(std::uint32_t count);
    static void SetConstant(int index, const CVector4& value);
    static void SetConstantWord(std::uint32_t word);

    // ---- immediate mode ---------------------------------------------------------------------
    // Vertices one at a time between Begin and End, written straight into the selected
    // buffer and drawn in batches through Draw. Modes are the stream group's primitive types.
    static void SetDefaultImmediateBuffer(CVertexBuffer* buffer);
    static CVertexBuffer* GetDefaultImmediateBuffer();
    // Null selects the default buffer.
    static void SelectImmediateBuffer(CVertexBuffer* buffer);
    static void Begin(std::uint32_t mode);
    static void End();
    // Attributes of the current vertex; they persist from vertex to vertex.
    static void Normal3(const C3DVector& normal);
    static void Color(const CColor& color);
    static void SpecularColor(const CColor& color);
    static void TexCoord1(int set, float u);
    static void TexCoord2(int set, float u, float v);
    static void TexCoord3(int set, float u, float v, float w);
    static void BlendWeight(int index, float weight, std::uint8_t blendIndex);
    // Set the position and emit the current vertex.
    static void Vertex2(float x, float y);
    static void Vertex3(const C3DVector& position);
    static void Vertex4(float x, float y, float z, float w);

    // ---- the pools, for the display's application of the state --------------------------
    static CStatePool<CDepthState>& Depth();
    static CStatePool<CRasterState>& Raster();
    static CStatePool<CStencilState>& Stencil();
    static CStatePool<CAlphaTestState>& AlphaTest();
    static CStatePool<CFogState>& Fog();
    static CStatePool<CBlendState>& Blend();
    static CStatePool<CColorState>& Color();
    static CStatePool<CLightState>& Light(int light);
    static CStatePool<CMaterialState>& Material();
    static CStatePool<CLightingState>& Lighting();
    static CStatePool<CTextureStageState>& Stage(int stage);
    static CStatePool<CSamplerState>& Sampler(int unit);
    static CStatePool<CStreamState>& Streams();
    static CStatePool<CViewportState>& Viewport();
    static CStatePool<CMatrixState>& Matrix(int index);
    static CStatePool<CConstantState>& Constants();
    static CStatePool<CVertexBlendState>& VertexBlend();
};
