/*
 * Keeps the current drawing state as a set of stacked pools, one for each group of related
 * settings, held in a single static object. Push and PushPass add a level across the stacked pools
 * and Pop removes levels. Setters funnel through Change or ChangeAt, which obtain an entry private
 * to the current level before writing to it. Draw calls the installed handler once per pass,
 * stepping the pools between calls so that each pass sees its own level. The accessors at the end
 * hand out the pools themselves. The stacked pools must move together, so pushes and pops go
 * through the ForEach helpers.
 */
#include "display/device/RenderState.h"

#include "foundation/DebugLog.h"

#include <algorithm>

namespace {

// ----------------------------------------------------------------------------------------
// The pools
// ----------------------------------------------------------------------------------------

struct Pools {
    // A pool added here must also be visited by ForEachFreshPool or ForEachSharedPool. Otherwise
    // Push, Pop, Draw, ClearApplied and ResetAll pass it by and its level drifts from the rest.
    CStatePool<CDepthState> depth;
    CStatePool<CRasterState> raster;
    CStatePool<CStencilState> stencil;
    CStatePool<CAlphaTestState> alphaTest;
    CStatePool<CFogState> fog;
    CStatePool<CBlendState> blend;
    CStatePool<CColorState> color;
    // One pool per light, so a change to one light copies that light's entry and not the other
    // seven. Stages, samplers and matrices are split the same way.
    std::array<CStatePool<CLightState>, CRenderState::Lights> lights;
    CStatePool<CMaterialState> material;
    CStatePool<CLightingState> lighting;
    std::array<CStatePool<CTextureStageState>, CRenderState::TextureStages> stages;
    std::array<CStatePool<CSamplerState>, CRenderState::Units> samplers;
    // Also carries the pass count, which is why PushPass, Pop and Draw read this pool to learn how
    // many levels belong together.
    CStatePool<CStreamState> streams;
    CStatePool<CViewportState> viewport;
    // Indices 0 to 18 follow the stack. The 256 bone matrices, 19 to 274, are never pushed or
    // popped, so a bone set inside a level keeps its value after Pop.
    std::array<CStatePool<CMatrixState>, CRenderState::MatrixCount> matrices;
    CStatePool<CConstantState> constants;
    CStatePool<CVertexBlendState> vertexBlend;
};

// The pools are built on the first call, so they are ready even if the initialiser of another
// static object sets state before main starts.
Pools& State()
{
    static Pools pools;
    return pools;
}

// Null until SetDrawHandler is called; Draw does nothing in the meantime. ResetAll leaves it as it
// is.
CRenderState::DrawHandler g_drawHandler = nullptr;

// Calls f on every pool a fresh push resets: all groups but the viewport, the vertex-blend
// count and the matrices.
template <class F>
void ForEachFreshPool(F&& f)
{
    // 43 pools in all: 7 single ones, 8 lights, material and lighting, 8 stages, 16 samplers, then
    // streams and constants.
    Pools& p = State();
    f(p.depth);
    f(p.raster);
    f(p.stencil);
    f(p.alphaTest);
    f(p.fog);
    f(p.blend);
    f(p.color);
    for (auto& light : p.lights)
        f(light);
    f(p.material);
    f(p.lighting);
    for (auto& stage : p.stages)
        f(stage);
    for (auto& sampler : p.samplers)
        f(sampler);
    f(p.streams);
    f(p.constants);
}

// Calls f on the pools a level always shares: the viewport, the vertex-blend count and the
// stacked matrices (model, projection, view and the eight texture matrices).
template <class F>
void ForEachSharedPool(F&& f)
{
    Pools& p = State();
    f(p.viewport);
    f(p.vertexBlend);
    // The bound stops before the first bone matrix, so indices 0 to 18 are visited. With the
    // viewport and the vertex-blend count that makes 21 pools.
    for (int i = 0; i < CRenderState::MatrixBone; ++i)
        f(p.matrices[i]);
}

// Visits the 43 fresh and 21 shared pools once each, 64 in all. The two sets do not overlap, so a
// push or pop applied through here moves each stacked pool by exactly one level.
template <class F>
void ForEachStackedPool(F&& f)
{
    ForEachFreshPool(f);
    ForEachSharedPool(f);
}

// The current entry of a pool made private to this level, or null (and a log line) when
// the pool has no entry left for the copy.
template <class T>
T* Edit(CStatePool<T>& pool, const char* operation)
{
    // The operation name serves only the log line. On null the caller has to drop its change,
    // because there is no private entry to write to and the shared one belongs to lower levels
    // too.
    T* value = pool.Edit();
    if (value == nullptr)
        DebugLog("CRenderState::%s : pile d'etats pleine\n", operation);
    return value;
}

// Accepts 0 to count - 1. With a count of 8, index 7 passes while 8 and -1 are logged and refused.
bool InRange(int index, int count, const char* operation)
{
    if (index >= 0 && index < count)
        return true;
    DebugLog("CRenderState::%s : indice %d hors limites\n", operation, index);
    return false;
}

// Applies change to the current value of a pool, copying it first when shared.
template <class T, class F>
void Change(CStatePool<T>& pool, const char* operation, F&& change)
{
    // When no entry is left the change is skipped and the state stays as it was; the setters
    // return void, so the log line is the only sign of it.
    if (T* value = Edit(pool, operation))
        change(*value);
}

// The limit N is deduced from the array, so it follows the array's size by itself. The index is
// tested before the pool is touched, so a bad index never causes a copy.
template <class T, std::size_t N, class F>
void ChangeAt(std::array<CStatePool<T>, N>& pools, int index, const char* operation, F&& change)
{
    if (InRange(index, static_cast<int>(N), operation))
        Change(pools[index], operation, change);
}

const CMatrix& Identity()
{
    // Static so that GetTransform can return a reference that stays valid after the call.
    static const CMatrix identity;
    return identity;
}

} // namespace

// ----------------------------------------------------------------------------------------
// Stack
// ----------------------------------------------------------------------------------------

namespace {

// Adds a level; false (and a log line) when a fresh level finds a pool without room.
bool PushLevel(bool fresh)
{
    // A shared push asks for no room beforehand; a copy is made only when a setter later edits the
    // level, and Edit deals with a full pool at that point.
    if (!fresh) {
        ForEachStackedPool([](auto& pool) { pool.PushShared(); });
        return true;
    }
    bool room = true;
    // All the fresh pools are asked before any is pushed. If one were found full halfway through,
    // the earlier pools would already be a level ahead of the others and Pop could no longer keep
    // them aligned.
    ForEachFreshPool([&](auto& pool) { room = room && pool.CanGrow(); });
    if (!room) {
        DebugLog("CRenderState::Push : pile d'etats pleine\n");
        return false;
    }
    ForEachFreshPool([](auto& pool) { pool.PushFresh(); });
    ForEachSharedPool([](auto& pool) { pool.PushShared(); });
    return true;
}

} // namespace

void CRenderState::Push(bool fresh) { PushLevel(fresh); }

void CRenderState::Pop()
{
    // Read once before the loop, since popping the streams pool changes the current pass count.
    // After Push, PushPass, PushPass the count is 3, so one Pop removes all three levels. The
    // minimum of 1 makes a count of 0 still remove a level.
    const std::uint32_t levels = std::max<std::uint32_t>(1, State().streams.Current().passCount);
    for (std::uint32_t i = 0; i < levels; ++i) {
        bool canPop = true;
        // Every pool must be able to pop before any does, which keeps them at the same depth. If
        // the base is reached partway through a multi-pass pop, the levels already removed stay
        // removed.
        ForEachStackedPool([&](auto& pool) { canPop = canPop && pool.CanPop(); });
        if (!canPop) {
            DebugLog("CRenderState::Pop : plus de niveau a retirer\n");
            return;
        }
        ForEachStackedPool([](auto& pool) { pool.Pop(); });
    }
}

void CRenderState::PushPass(bool fresh)
{
    // Taken before the push because a fresh level starts with the default pass count of 1. From a
    // count of 2, a fresh PushPass would otherwise write 2 again instead of 3.
    const std::uint32_t passes = State().streams.Current().passCount;
    if (PushLevel(fresh))
        Change(State().streams, "PushPass", [&](CStreamState& s) { s.passCount = passes + 1; });
}

void CRenderState::Draw()
{
    if (g_drawHandler == nullptr)
        return;
    // A count of 0 or 1 takes the short path, where the handler sees the current entries and no
    // pool is stepped.
    const std::uint32_t passes = State().streams.Current().passCount;
    if (passes <= 1) {
        g_drawHandler();
        return;
    }
    // Every pass draws the same vertices with the states of its own level.
    auto others = [](auto&& f) {
        // The streams pool is left out so that its current entry serves all the passes. Shaders,
        // effect and clip plane live in that group as well, so they do not vary by pass either.
        // The addresses are compared as void pointers because the pools have different types.
        ForEachStackedPool([&](auto& pool) {
            if (static_cast<void*>(&pool) != static_cast<void*>(&State().streams))
                f(pool);
        });
    };
    // Every pool is prepared with the pass count before the first step. For 3 passes the loop then
    // runs step and draw three times; the step comes first, so the handler always finds the pools
    // placed on its own pass.
    others([&](auto& pool) { pool.StartPasses(static_cast<int>(passes)); });
    for (std::uint32_t i = 0; i < passes; ++i) {
        others([](auto& pool) { pool.StepPass(); });
        g_drawHandler();
    }
}

void CRenderState::SetDrawHandler(DrawHandler handler) { g_drawHandler = handler; }

CRenderState::DrawHandler CRenderState::GetDrawHandler() { return g_drawHandler; }

void CRenderState::ResetTexCoordIndices()
{
    // The group's default index is 0, so without this stages 1 to 7 would start on coordinate set
    // 0 as well. InPlace is used instead of Edit, so no private copy is requested.
    for (int s = 0; s < TextureStages; ++s)
        State().stages[s].InPlace().texCoordIndex = static_cast<std::uint32_t>(s);
}

void CRenderState::ClearApplied()
{
    ForEachStackedPool([](auto& pool) { pool.ClearApplied(); });
    // The stacked walk stops at index 18, so the bone matrices need their own loop; otherwise the
    // display would take them as already sent after a device reset.
    for (int i = MatrixBone; i < MatrixCount; ++i)
        State().matrices[i].ClearApplied();
}

void CRenderState::ResetAll()
{
    ForEachStackedPool([](auto& pool) { pool.Reset(); });
    // Bones are outside the stacked walk and have to be reset separately.
    for (int i = MatrixBone; i < MatrixCount; ++i)
        State().matrices[i].Reset();
}

// ----------------------------------------------------------------------------------------
// Setters
// ----------------------------------------------------------------------------------------

void CRenderState::SetDepthTest(std::uint32_t mode)
{
    // The mode is stored unchecked, as are the other enumeration values in these setters. A setter
    // writes only its own fields: write flag, function and bias keep what the level had.
    Change(State().depth, "SetDepthTest", [&](CDepthState& s) { s.mode = mode; });
}

void CRenderState::SetDepthWrite(bool enable)
{
    Change(State().depth, "SetDepthWrite", [&](CDepthState& s) { s.write = enable; });
}

void CRenderState::SetDepthFunc(std::uint32_t func)
{
    Change(State().depth, "SetDepthFunc", [&](CDepthState& s) { s.func = func; });
}

void CRenderState::SetDepthBias(float bias)
{
    Change(State().depth, "SetDepthBias", [&](CDepthState& s) { s.bias = bias; });
}

void CRenderState::SetCullMode(std::uint32_t mode)
{
    Change(State().raster, "SetCullMode", [&](CRasterState& s) { s.cull = mode; });
}

void CRenderState::SetFillMode(std::uint32_t mode)
{
    Change(State().raster, "SetFillMode", [&](CRasterState& s) { s.fill = mode; });
}

void CRenderState::SetShadeMode(std::uint32_t mode)
{
    Change(State().raster, "SetShadeMode", [&](CRasterState& s) { s.shade = mode; });
}

void CRenderState::SetStencilMode(std::uint32_t mode)
{
    Change(State().stencil, "SetStencilMode", [&](CStencilState& s) { s.mode = mode; });
}

void CRenderState::SetStencilRef(std::uint32_t reference, std::uint32_t readMask, std::uint32_t writeMask)
{
    Change(State().stencil, "SetStencilRef", [&](CStencilState& s) {
        s.reference = reference;
        s.readMask = readMask;
        s.writeMask = writeMask;
    });
}

void CRenderState::SetStencilFunc(std::uint32_t func)
{
    // Sets only the front function. Two-sided stencilling also needs SetStencilFuncBack, as the
    // back fields keep their earlier values; the same split holds for SetStencilOps and
    // SetStencilOpsBack.
    Change(State().stencil, "SetStencilFunc", [&](CStencilState& s) { s.func = func; });
}

void CRenderState::SetStencilFuncBack(std::uint32_t func)
{
    Change(State().stencil, "SetStencilFuncBack", [&](CStencilState& s) { s.backFunc = func; });
}

void CRenderState::SetStencilOps(std::uint32_t fail, std::uint32_t depthFail, std::uint32_t pass)
{
    Change(State().stencil, "SetStencilOps", [&](CStencilState& s) {
        s.fail = fail;
        s.depthFail = depthFail;
        s.pass = pass;
    });
}

void CRenderState::SetStencilOpsBack(std::uint32_t fail, std::uint32_t depthFail, std::uint32_t pass)
{
    Change(State().stencil, "SetStencilOpsBack", [&](CStencilState& s) {
        s.backFail = fail;
        s.backDepthFail = depthFail;
        s.backPass = pass;
    });
}

void CRenderState::EnableAlphaTest(bool enable)
{
    Change(State().alphaTest, "EnableAlphaTest", [&](CAlphaTestState& s) { s.enable = enable; });
}

void CRenderState::SetAlphaFunc(std::uint32_t func, float reference)
{
    Change(State().alphaTest, "SetAlphaFunc", [&](CAlphaTestState& s) {
        s.func = func;
        s.reference = reference;
    });
}

void CRenderState::EnableFog(bool enable)
{
    Change(State().fog, "EnableFog", [&](CFogState& s) { s.enable = enable; });
}

void CRenderState::SetFog(std::uint32_t mode, float start, float end, float density)
{
    // The enable flag and the colour are not touched, so EnableFog and SetFogColor can be called
    // before or after this in any order.
    Change(State().fog, "SetFog", [&](CFogState& s) {
        s.mode = mode;
        s.start = start;
        s.end = end;
        s.density = density;
    });
}

void CRenderState::SetFogColor(const CVector4& color)
{
    Change(State().fog, "SetFogColor", [&](CFogState& s) { s.color = color; });
}

void CRenderState::EnableBlending(bool enable)
{
    Change(State().blend, "EnableBlending", [&](CBlendState& s) { s.enable = enable; });
}

void CRenderState::SetBlendFunc(std::uint32_t source, std::uint32_t op, std::uint32_t destination)
{
    // The alpha factors keep their values here, while SetBlendFuncSeparate in turn leaves op
    // alone. A caller that switches between the two inherits whichever field the other one set
    // last.
    Change(State().blend, "SetBlendFunc", [&](CBlendState& s) {
        s.source = source;
        s.op = op;
        s.destination = destination;
    });
}

void CRenderState::SetBlendFuncSeparate(std::uint32_t source, std::uint32_t destination, std::uint32_t alphaSource,
                                        std::uint32_t alphaDestination)
{
    Change(State().blend, "SetBlendFuncSeparate", [&](CBlendState& s) {
        s.source = source;
        s.destination = destination;
        s.alphaSource = alphaSource;
        s.alphaDestination = alphaDestination;
    });
}

void CRenderState::EnableColor(bool enable)
{
    Change(State().color, "EnableColor", [&](CColorState& s) { s.constantEnable = enable; });
}

void CRenderState::SetColor(const CVector4& color)
{
    Change(State().color, "SetColor", [&](CColorState& s) { s.constant = color; });
}

void CRenderState::SetColorMask(bool red, bool green, bool blue, bool alpha)
{
    // The mask shares its group with the constant colour, so a level that changes either one gets
    // a private copy of both.
    Change(State().color, "SetColorMask", [&](CColorState& s) {
        s.red = red;
        s.green = green;
        s.blue = blue;
        s.alpha = alpha;
    });
}

void CRenderState::EnableLight(int light, bool enable)
{
    ChangeAt(State().lights, light, "EnableLight", [&](CLightState& s) { s.enable = enable; });
}

void CRenderState::SetLight(int light, std::uint32_t type, const CVector4& ambient, const CVector4& diffuse,
                            const CVector4& specular, float attenuation0, float attenuation1, float attenuation2,
                            float range, float falloff, float inner, float outer)
{
    // Enable flag, position and direction are left alone. A light that was never given them stays
    // off, at the origin, pointing along +z, until EnableLight, SetLightPosition and
    // SetLightDirection are called.
    ChangeAt(State().lights, light, "SetLight", [&](CLightState& s) {
        s.type = type;
        s.ambient = ambient;
        s.diffuse = diffuse;
        s.specular = specular;
        s.attenuation0 = attenuation0;
        s.attenuation1 = attenuation1;
        s.attenuation2 = attenuation2;
        s.range = range;
        s.falloff = falloff;
        s.inner = inner;
        s.outer = outer;
    });
}

void CRenderState::SetLightPosition(int light, const C3DVector& position)
{
    ChangeAt(State().lights, light, "SetLightPosition", [&](CLightState& s) { s.position = position; });
}

void CRenderState::SetLightDirection(int light, const C3DVector& direction)
{
    ChangeAt(State().lights, light, "SetLightDirection", [&](CLightState& s) { s.direction = direction; });
}

void CRenderState::SetMaterial(const CVector4& ambient, const CVector4& diffuse, const CVector4& specular,
                               const CVector4& emissive, float power)
{
    Change(State().material, "SetMaterial", [&](CMaterialState& s) {
        s.ambient = ambient;
        s.diffuse = diffuse;
        s.specular = specular;
        s.emissive = emissive;
        s.power = power;
    });
}

void CRenderState::SetMaterialConstant(int index, const CVector4& value)
{
    // The 4 must match the size of CMaterialState::constants, as the write in the lambda relies on
    // this test alone.
    if (InRange(index, 4, "SetMaterialConstant"))
        Change(State().material, "SetMaterialConstant", [&](CMaterialState& s) { s.constants[index] = value; });
}

void CRenderState::EnableLighting(bool enable)
{
    Change(State().lighting, "EnableLighting", [&](CLightingState& s) { s.enable = enable; });
}

void CRenderState::SetTexCoordIndex(int stage, std::uint32_t index)
{
    ChangeAt(State().stages, stage, "SetTexCoordIndex", [&](CTextureStageState& s) { s.texCoordIndex = index; });
}

void CRenderState::SetTextureTransformFlags(int stage, std::uint32_t flags)
{
    ChangeAt(State().stages, stage, "SetTextureTransformFlags",
             [&](CTextureStageState& s) { s.transformFlags = flags; });
}

void CRenderState::SetTextureCombine(int stage, std::uint32_t colorArg1, std::uint32_t colorOp, std::uint32_t colorArg2,
                                     std::uint32_t alphaArg1, std::uint32_t alphaOp, std::uint32_t alphaArg2)
{
    ChangeAt(State().stages, stage, "SetTextureCombine", [&](CTextureStageState& s) {
        // Clears the environment mode, whose default is 1. SetTextureEnvMode writes the same field
        // but keeps the combine arguments, so whichever of the two is called last decides the
        // mode.
        s.envMode = 0;
        s.colorArg1 = colorArg1;
        s.colorOp = colorOp;
        s.colorArg2 = colorArg2;
        s.alphaArg1 = alphaArg1;
        s.alphaOp = alphaOp;
        s.alphaArg2 = alphaArg2;
    });
}

void CRenderState::SetTextureEnvMode(int stage, std::uint32_t mode)
{
    ChangeAt(State().stages, stage, "SetTextureEnvMode", [&](CTextureStageState& s) { s.envMode = mode; });
}

void CRenderState::SetTexCoordGen(int stage, std::uint32_t mode)
{
    ChangeAt(State().stages, stage, "SetTexCoordGen", [&](CTextureStageState& s) { s.texCoordGen = mode; });
}

void CRenderState::SetTexture(int unit, CTexture* texture)
{
    // Only the pointer is stored and no reference is taken, so the texture must stay alive for as
    // long as a level that names it can still be drawn. The buffer, shader and effect setters
    // store plain pointers too.
    ChangeAt(State().samplers, unit, "SetTexture", [&](CSamplerState& s) { s.texture = texture; });
}

void CRenderState::SetTextureFilter(int unit, std::uint32_t minFilter, std::uint32_t magFilter, std::uint32_t mipFilter)
{
    ChangeAt(State().samplers, unit, "SetTextureFilter", [&](CSamplerState& s) {
        s.minFilter = minFilter;
        s.magFilter = magFilter;
        s.mipFilter = mipFilter;
    });
}

void CRenderState::SetTextureWrap(int unit, std::uint32_t u, std::uint32_t v, std::uint32_t w)
{
    ChangeAt(State().samplers, unit, "SetTextureWrap", [&](CSamplerState& s) {
        s.addressU = u;
        s.addressV = v;
        s.addressW = w;
    });
}

void CRenderState::SetStreamSource(int stream, CVertexBuffer* buffer)
{
    if (InRange(stream, CStreamState::VertexStreams, "SetStreamSource"))
        Change(State().streams, "SetStreamSource", [&](CStreamState& s) { s.vertexBuffers[stream] = buffer; });
}

void CRenderState::SetIndices(CIndexBuffer* buffer, std::uint32_t baseIndex)
{
    Change(State().streams, "SetIndices", [&](CStreamState& s) {
        s.indexBuffer = buffer;
        s.baseIndex = baseIndex;
    });
}

void CRenderState::SetVertexShader(CVertexShader* shader)
{
    Change(State().streams, "SetVertexShader", [&](CStreamState& s) { s.vertexShader = shader; });
}

void CRenderState::SetPixelShader(CPixelShader* shader)
{
    Change(State().streams, "SetPixelShader", [&](CStreamState& s) { s.pixelShader = shader; });
}

void CRenderState::SetEffect(CEffect* effect)
{
    Change(State().streams, "SetEffect", [&](CStreamState& s) { s.effect = effect; });
}

void CRenderState::SetPrimitive(std::uint32_t type, std::uint32_t vertexCount)
{
    Change(State().streams, "SetPrimitive", [&](CStreamState& s) {
        s.primitive = type;
        s.vertexCount = vertexCount;
    });
}

void CRenderState::SetClipPlane(bool enable, const CVector4& plane)
{
    Change(State().streams, "SetClipPlane", [&](CStreamState& s) {
        s.clipPlaneEnable = enable;
        s.clipPlane = plane;
    });
}

void CRenderState::SetScissor(bool enable, const CClipRect& rect)
{
    // Scissor and viewport share one group, and even a fresh push carries it over. A level that
    // must not inherit a scissor has to turn it off itself.
    Change(State().viewport, "SetScissor", [&](CViewportState& s) {
        s.scissorEnable = enable;
        s.scissor = rect;
    });
}

void CRenderState::SetViewport(const CClipRect& rect)
{
    Change(State().viewport, "SetViewport", [&](CViewportState& s) { s.rect = rect; });
}

void CRenderState::SetTransform(int index, const CMatrix& matrix)
{
    // Indices 0 to 18 are undone by Pop; from 19 up the matrix is a bone and stays until it is set
    // again or ResetAll runs. Bone 5, for instance, is index 24.
    ChangeAt(State().matrices, index, "SetTransform", [&](CMatrixState& s) { s.matrix = matrix; });
}

const CMatrix& CRenderState::GetTransform(int index)
{
    if (!InRange(index, MatrixCount, "GetTransform"))
        return Identity();
    // Refers to the pool's own entry and is not a copy. Copy the matrix if its value is needed
    // after a later SetTransform, Push or Pop.
    return State().matrices[index].Current().matrix;
}

void CRenderState::SetVertexBlendCount(std::uint32_t count)
{
    Change(State().vertexBlend, "SetVertexBlendCount", [&](CVertexBlendState& s) { s.count = count; });
}

void CRenderState::SetConstant(int index, const CVector4& value)
{
    // ShaderConstants has to equal the length of CConstantState::constants, which is written there
    // as a plain 16.
    if (InRange(index, ShaderConstants, "SetConstant"))
        Change(State().constants, "SetConstant", [&](CConstantState& s) { s.constants[index] = value; });
}

void CRenderState::SetConstantWord(std::uint32_t word)
{
    Change(State().constants, "SetConstantWord", [&](CConstantState& s) { s.word = word; });
}

// ----------------------------------------------------------------------------------------
// Pools
// ----------------------------------------------------------------------------------------

namespace {

// The pool of an index the caller keeps in range; out of range reads pool 0.
template <class T, std::size_t N>
CStatePool<T>& At(std::array<CStatePool<T>, N>& pools, int index)
{
    // A reference has to be returned, so a bad index falls back to pool 0 without a log line,
    // unlike ChangeAt. Matrix(275), for example, yields the model matrix pool, and editing through
    // it would alter the model matrix.
    return pools[index >= 0 && index < static_cast<int>(N) ? index : 0];
}

} // namespace

CStatePool<CDepthState>& CRenderState::Depth() { return State().depth; }
CStatePool<CRasterState>& CRenderState::Raster() { return State().raster; }
CStatePool<CStencilState>& CRenderState::Stencil() { return State().stencil; }
CStatePool<CAlphaTestState>& CRenderState::AlphaTest() { return State().alphaTest; }
CStatePool<CFogState>& CRenderState::Fog() { return State().fog; }
CStatePool<CBlendState>& CRenderState::Blend() { return State().blend; }
CStatePool<CColorState>& CRenderState::Color() { return State().color; }
CStatePool<CLightState>& CRenderState::Light(int light) { return At(State().lights, light); }
CStatePool<CMaterialState>& CRenderState::Material() { return State().material; }
CStatePool<CLightingState>& CRenderState::Lighting() { return State().lighting; }
CStatePool<CTextureStageState>& CRenderState::Stage(int stage) { return At(State().stages, stage); }
CStatePool<CSamplerState>& CRenderState::Sampler(int unit) { return At(State().samplers, unit); }
CStatePool<CStreamState>& CRenderState::Streams() { return State().streams; }
CStatePool<CViewportState>& CRenderState::Viewport() { return State().viewport; }
CStatePool<CMatrixState>& CRenderState::Matrix(int index) { return At(State().matrices, index); }
CStatePool<CConstantState>& CRenderState::Constants() { return State().constants; }
CStatePool<CVertexBlendState>& CRenderState::VertexBlend() { return State().vertexBlend; }
