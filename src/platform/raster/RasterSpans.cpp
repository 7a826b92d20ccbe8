#include "platform/raster/RasterSpans.h"
#include "platform/raster/RasterStages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Raster {

bool FindSecondStage(const StageConfig& stage, SpanSecondStage& out)
{
    // The channels of one choice: blue, green and red, or alpha.
    constexpr std::uint64_t Colour = 0x0000FFFFFFFFFFFFull, Alpha = 0xFFFF000000000000ull;
    const auto choose = [&](TextureOp op, std::uint32_t arg1, std::uint32_t arg2, std::uint64_t channels) {
        const auto texture = [](std::uint32_t a) { return (a & ~TextureArg::Complement) == TextureArg::Texture; };
        const auto current = [](std::uint32_t a) { return a == TextureArg::Current; };
        if (op == TextureOp::Disable || (op == TextureOp::SelectArg1 && current(arg1)) ||
            (op == TextureOp::SelectArg2 && current(arg2)))
            return true;
        const std::uint32_t read = op == TextureOp::SelectArg2 ? arg2 : arg1;
        if ((op == TextureOp::SelectArg1 || op == TextureOp::SelectArg2) && texture(read)) {
            out.texture |= channels;
        } else if (op == TextureOp::Modulate && texture(arg1) && current(arg2)) {
            out.modulate |= channels;
        } else if (op == TextureOp::Modulate && texture(arg2) && current(arg1)) {
            out.modulate |= channels;
            arg1 = arg2;
        } else {
            return false;
        }
        if (op != TextureOp::SelectArg2 && (arg1 & TextureArg::Complement))
            out.complement |= channels & 0x00FF00FF00FF00FFull;
        if (op == TextureOp::SelectArg2 && (arg2 & TextureArg::Complement))
            out.complement |= channels & 0x00FF00FF00FF00FFull;
        return true;
    };
    out = {};
    if (stage.colorOp == TextureOp::Disable || (stage.result & TextureArg::SelectMask) == TextureArg::Temp)
        return false;
    return choose(stage.colorOp, stage.colorArg1, stage.colorArg2, Colour) &&
           choose(stage.alphaOp, stage.alphaArg1, stage.alphaArg2, Alpha) && (out.modulate | out.texture) != 0;
}

bool KernelStencil(const DrawState& state, SpanStencil& out)
{
    out = SpanStencil::None;
    const StencilState& s = state.stencil;
    if (!s.enable)
        return true;
    const auto keeps = [](const StencilFace& f) {
        return f.fail == StencilOp::Keep && f.depthFail == StencilOp::Keep && f.pass == StencilOp::Keep;
    };
    if (!state.depth.enable || state.depthTarget.format != D3DFMT_D24S8 || !keeps(s.front) ||
        (s.twoSided && (!keeps(s.back) || s.back.func != s.front.func)))
        return false;
    switch (s.front.func) {
    case Compare::Always:
        return true;
    case Compare::Equal:
        out = SpanStencil::Equal;
        return true;
    case Compare::NotEqual:
        out = SpanStencil::NotEqual;
        return true;
    case Compare::Never:
        out = SpanStencil::Never;
        return true;
    default:
        return false;
    }
}

#if defined(__SSE2__)

namespace Sse2 {
#include "platform/raster/RasterSpanLanesSse2.inc"
#include "platform/raster/RasterSpanKernels.inc"
} // namespace Sse2

namespace Avx2 {
FastSpanFn Select(const DrawState& state, bool textured, bool depth, Filter filter);
} // namespace Avx2

FastSpanFn SelectFastSpan(const DrawState& state, bool textured, bool depth, Filter filter, SpanIsa isa)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && isa == SpanIsa::Widest)
        return Avx2::Select(state, textured, depth, filter);
    return Sse2::Select(state, textured, depth, filter);
}

#else

FastSpanFn SelectFastSpan(const DrawState&, bool, bool, Filter, SpanIsa) { return nullptr; }

#endif

} // namespace Raster
