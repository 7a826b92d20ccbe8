/*
 * Converts fetched vertices to homogeneous clip positions and fills the values to be interpolated
 * across a triangle. Process joins the three matrices once per call, then takes each vertex either
 * through the product or, if already in screen space, back to a point that the later division
 * restores. Colours, fog values and each stage's texture coordinates go into the varying slots.
 * The returned slot count tells the caller how many of them matter for this state.
 */
#include "platform/d3d9/VertexProcessor.h"

#include <cmath>

namespace Raster {

namespace {

// Vertices are row vectors here, so the product applies a first and b second; swapping the
// arguments changes the transform.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

// Colours are interpolated on a scale of 0 to 255, so 0.5 is stored as 127.5, without rounding.
void SetColor(const Color& c, float* slots)
{
    slots[0] = c.r * 255.0f;
    slots[1] = c.g * 255.0f;
    slots[2] = c.b * 255.0f;
    slots[3] = c.a * 255.0f;
}

void SetTexCoords(const VertexState& s, const Vertex& v, ClipVertex& out)
{
    for (int stage = 0; stage < s.stageCount; ++stage) {
        // The remainder keeps a large set number inside the vertex's array by wrapping it round.
        // Several stages may name the same set.
        const unsigned set = s.stages[stage].set % Vertex::TEXTURE_SETS;
        for (int i = 0; i < 4; ++i)
            out.varyings[Varying::TexCoord(stage) + i] = v.texCoords[set][i];
    }
}

} // namespace

// TexCoord of the stage count is the slot just past the last used stage. With no stages, the count
// ends after the fog depth if fog is on, otherwise after the specular colour.
int ActiveVaryings(const VertexState& state)
{
    if (state.stageCount > 0)
        return Varying::TexCoord(std::min(state.stageCount, Varying::STAGES));
    return state.fogEnable ? Varying::FOG_DEPTH + 1 : Varying::SPECULAR + 4;
}

int VertexProcessor::Process(const DrawState& state, std::span<const Vertex> in, std::vector<ClipVertex>& out) const
{
    const RasterizerOptions& options = state.options;
    const VertexState& s = state.vertex;
    // A reused vector keeps its old elements, so slots of unused stages may hold values from an
    // earlier call; the returned count keeps readers off them.
    out.resize(in.size());
    const Matrix m = Multiply(Multiply(options.world, options.view), options.projection);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Vertex& v = in[i];
        ClipVertex& o = out[i];
        if (options.pretransformed) {
            // Screen position times w gives a homogeneous point whose division restores it,
            // so the clipper and the perspective-correct interpolation apply unchanged.
            const float rhw = (v.w > 0 && std::isfinite(v.w)) ? v.w : 1.0f;
            // With a reciprocal of 0.5 and x = 100, w is 2 and o.x is 200, which divides back to
            // 100. A zero, negative, infinite or NaN reciprocal counts as 1.
            const float w = 1.0f / rhw;
            o.x = v.x * w;
            o.y = v.y * w;
            o.z = v.z * w;
            o.w = w;
        } else {
            o.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
            o.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
            o.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
            o.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
        }
        SetColor(v.diffuse, &o.varyings[Varying::DIFFUSE]);
        SetColor(v.specular, &o.varyings[Varying::SPECULAR]);
        o.varyings[Varying::FOG] = 1.0f;
        // Needs the position computed above, since the depth is taken from its w.
        o.varyings[Varying::FOG_DEPTH] = o.w;
        SetTexCoords(s, v, o);
    }
    return ActiveVaryings(s);
}

} // namespace Raster
