#pragma once

// The fixed-function vertex stage of our Direct3D 9 device: vertex blending, the world,
// view and projection transforms, lighting, texture-coordinate generation and transforms,
// vertex fog, point sizes and the distances to the user clip planes. It turns fetched vertices into clip
// vertices whose varyings follow RasterVaryings.h. Lighting runs in eye space, as
// Direct3D defines it: positions by world times view, normals by its inverse transpose.

#include "platform/raster/RasterClipper.h"
#include "platform/raster/RasterState.h"

#include <array>
#include <span>
#include <vector>

namespace Raster {

class Workers;

// The number of varying slots a draw of this state uses: the highest one written, plus 1.
int ActiveVaryings(const VertexState& state);

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// A light moved into eye space, with its cone's cosines.
struct EyeLight {
    const Light* light = nullptr;
    Vec3 position;
    Vec3 towardLight; // unit vector to a directional light
    Vec3 axis;        // unit spot axis, pointing from the light
    float cosHalfTheta = 1, cosHalfPhi = 1;
};

class VertexProcessor {
public:
    // Processes every vertex of in into out (resized to match); returns ActiveVaryings. With
    // workers, draws of many vertices share them out in batches; each vertex comes out as
    // one thread makes it.
    int Process(const DrawState& state, std::span<const Vertex> in, std::vector<ClipVertex>& out,
                Workers* workers = nullptr);

private:
    struct Blended {
        Matrix worldView, normal;
    };

    void Prepare(const DrawState& state);
    const Blended& MatrixOf(unsigned k);
    // Makes every matrix the vertices blend by, so that MatrixOf only reads while threads share
    // the vertices.
    void MakeMatrices(std::span<const Vertex> in);
    void ProcessRange(const DrawState& state, std::span<const Vertex> in, std::vector<ClipVertex>& out,
                      std::size_t first, std::size_t last);
    void ToEye(const Vertex& v, float* eye, float* normal);
    void Illuminate(const VertexState& s, const Vertex& v, Vec3 eye, Vec3 normal, Color& diffuse,
                    Color& specular) const;
    void ProcessVertex(const VertexState& s, const Vertex& v, ClipVertex& o, float viewportHeight);
    void ProcessPretransformed(const VertexState& s, const Vertex& v, ClipVertex& o, float viewportHeight) const;

    Matrix m_world0, m_view, m_projection;
    const Matrix* m_worlds = nullptr;
    unsigned m_blendMatrices = 1;
    bool m_indexed = false;
    // World-view matrices, made on first use in a draw.
    std::array<Blended, VertexState::WorldMatrices> m_blended{};
    std::array<bool, VertexState::WorldMatrices> m_ready{};
    float m_eyePlanes[UserClipPlanes][4] = {};
    std::vector<EyeLight> m_eyeLights;
};

} // namespace Raster
