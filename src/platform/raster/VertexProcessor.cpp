#include "platform/raster/VertexProcessor.h"

#include "platform/raster/RasterWorkers.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Raster {

// ----------------------------------------------------------------------------------------
// Small vector and matrix helpers
// ----------------------------------------------------------------------------------------

namespace {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

Vec3 Normalize(Vec3 a)
{
    const float length = Length(a);
    return length > 0 ? a * (1.0f / length) : a;
}

Vec3 ToVec3(const float* v) { return {v[0], v[1], v[2]}; }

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

// The row vector v times m.
void Transform(const float* v, const Matrix& m, float* out)
{
    for (int j = 0; j < 4; ++j)
        out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}

Vec3 TransformPoint(Vec3 p, const Matrix& m)
{
    const float in[4] = {p.x, p.y, p.z, 1};
    float out[4];
    Transform(in, m, out);
    return {out[0], out[1], out[2]};
}

Vec3 TransformDirection(Vec3 d, const Matrix& m)
{
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// The inverse by Gauss-Jordan elimination with partial pivoting; a singular matrix gives
// the identity.
Matrix Inverse(const Matrix& matrix)
{
    Matrix a = matrix, r;
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a.m[row][column]) > std::fabs(a.m[pivot][column]))
                pivot = row;
        const float p = a.m[pivot][column];
        if (p == 0 || !std::isfinite(p))
            return Matrix{};
        std::swap(a.m[pivot], a.m[column]);
        std::swap(r.m[pivot], r.m[column]);
        for (int j = 0; j < 4; ++j) {
            a.m[column][j] /= p;
            r.m[column][j] /= p;
        }
        for (int row = 0; row < 4; ++row) {
            const float f = a.m[row][column];
            if (row == column || f == 0)
                continue;
            for (int j = 0; j < 4; ++j) {
                a.m[row][j] -= f * a.m[column][j];
                r.m[row][j] -= f * r.m[column][j];
            }
        }
    }
    return r;
}

// Normals go through the inverse transpose of the upper 3 by 3 of the matrix: for row
// vectors that is the cofactor matrix over the determinant.
Matrix NormalMatrix(const Matrix& matrix)
{
    const auto& m = matrix.m;
    Matrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            r.m[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    }
    const float det = m[0][0] * r.m[0][0] + m[0][1] * r.m[0][1] + m[0][2] * r.m[0][2];
    if (det != 0 && std::isfinite(det)) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] /= det;
    }
    return r;
}

float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

Color Clamped(const Color& c) { return {Saturate(c.r), Saturate(c.g), Saturate(c.b), Saturate(c.a)}; }

void SetColor(const Color& c, float* slots)
{
    slots[0] = c.r * 255.0f;
    slots[1] = c.g * 255.0f;
    slots[2] = c.b * 255.0f;
    slots[3] = c.a * 255.0f;
}

// Adds k times the product of two colours' red, green and blue to sum.
void AddProduct(Color& sum, const Color& a, const Color& b, float k)
{
    sum.r += a.r * b.r * k;
    sum.g += a.g * b.g * k;
    sum.b += a.b * b.b * k;
}

} // namespace

// ----------------------------------------------------------------------------------------
// Per-draw set-up
// ----------------------------------------------------------------------------------------

int ActiveVaryings(const VertexState& state)
{
    if (state.stageCount > 0)
        return Varying::TexCoord(std::min(state.stageCount, Varying::Stages));
    return state.fogEnable ? Varying::FogDepth + 1 : Varying::Specular + 4;
}

void VertexProcessor::Prepare(const DrawState& state)
{
    const RasterizerOptions& o = state.options;
    const VertexState& s = state.vertex;
    m_view = o.view;
    m_projection = o.projection;
    // Without lent matrices every blend matrix is the world matrix, which blends to itself.
    m_blendMatrices = std::min(s.blendWeights, 3u) + 1;
    m_indexed = s.indexedBlend && s.worldMatrices != nullptr;
    m_ready.fill(false);
    m_worlds = s.worldMatrices;
    m_world0 = o.world;

    // The clip planes in eye space: a world point p is kept when p . plane >= 0, and p is the
    // eye point times the inverse view, so the eye-space plane is inverse(view) * plane.
    if (s.clipPlanes != 0) {
        const Matrix inverseView = Inverse(m_view);
        for (int k = 0; k < UserClipPlanes; ++k) {
            for (int i = 0; i < 4; ++i) {
                m_eyePlanes[k][i] = 0;
                for (int j = 0; j < 4; ++j)
                    m_eyePlanes[k][i] += inverseView.m[i][j] * s.planes[k][j];
            }
        }
    }

    m_eyeLights.clear();
    if (!s.lighting)
        return;
    for (int i = 0; i < std::min(s.lightCount, VertexState::MaxLights); ++i) {
        const Light& l = s.lights[i];
        EyeLight e;
        e.light = &l;
        e.position = TransformPoint(ToVec3(l.position), m_view);
        const Vec3 direction = Normalize(TransformDirection(ToVec3(l.direction), m_view));
        e.towardLight = direction * -1.0f;
        e.axis = direction;
        e.cosHalfTheta = std::cos(l.theta * 0.5f);
        e.cosHalfPhi = std::cos(l.phi * 0.5f);
        m_eyeLights.push_back(e);
    }
}

// World matrix k times the view, and its normal matrix, made the first time a vertex asks.
const VertexProcessor::Blended& VertexProcessor::MatrixOf(unsigned k)
{
    k %= VertexState::WorldMatrices;
    if (!m_ready[k]) {
        const Matrix& world = (k == 0 || m_worlds == nullptr) ? m_world0 : m_worlds[k];
        m_blended[k].worldView = Multiply(world, m_view);
        m_blended[k].normal = NormalMatrix(m_blended[k].worldView);
        m_ready[k] = true;
    }
    return m_blended[k];
}

// ----------------------------------------------------------------------------------------
// Per-vertex stages
// ----------------------------------------------------------------------------------------

// The eye-space position and normal: the world matrices weighted, the last weight making
// the sum 1.
void VertexProcessor::ToEye(const Vertex& v, float* eye, float* normal)
{
    const float position[4] = {v.x, v.y, v.z, v.w};
    std::fill(eye, eye + 4, 0.0f);
    std::fill(normal, normal + 3, 0.0f);
    float rest = 1.0f;
    for (unsigned k = 0; k < m_blendMatrices; ++k) {
        float weight = rest;
        if (k + 1 < m_blendMatrices) {
            weight = v.weights[k];
            rest -= weight;
        }
        const Blended& m = MatrixOf(m_indexed ? v.matrixIndices[k] : k);
        float p[4];
        Transform(position, m.worldView, p);
        const Vec3 n = TransformDirection(ToVec3(v.normal), m.normal);
        for (int i = 0; i < 4; ++i)
            eye[i] += weight * p[i];
        normal[0] += weight * n.x;
        normal[1] += weight * n.y;
        normal[2] += weight * n.z;
    }
}

// The lighting equations of the fixed-function pipeline, in eye space.
void VertexProcessor::Illuminate(const VertexState& s, const Vertex& v, Vec3 eye, Vec3 normal, Color& diffuse,
                                 Color& specular) const
{
    const auto source = [&](ColorSource which, const Color& material) -> const Color& {
        if (!s.colorVertex)
            return material;
        if (which == ColorSource::Diffuse && s.hasDiffuse)
            return v.diffuse;
        if (which == ColorSource::Specular && s.hasSpecular)
            return v.specular;
        return material;
    };
    const Color& cd = source(s.diffuseSource, s.material.diffuse);
    const Color& cs = source(s.specularSource, s.material.specular);
    const Color& ca = source(s.ambientSource, s.material.ambient);
    const Color& ce = source(s.emissiveSource, s.material.emissive);

    Color ambient = s.ambient, lit{}, shine{};
    const Vec3 toEye = s.localViewer ? Normalize(eye * -1.0f) : Vec3{0, 0, -1};
    for (const EyeLight& e : m_eyeLights) {
        const Raster::Light& l = *e.light;
        Vec3 toLight = e.towardLight;
        float attenuation = 1.0f;
        if (l.type != LightType::Directional) {
            const Vec3 offset = e.position - eye;
            const float distance = Length(offset);
            if (distance > l.range)
                continue;
            toLight = Normalize(offset);
            const float denominator = l.attenuation0 + l.attenuation1 * distance + l.attenuation2 * distance * distance;
            attenuation = denominator > 0 ? 1.0f / denominator : 1.0f;
        }
        if (l.type == LightType::Spot) {
            const float rho = -Dot(toLight, e.axis);
            if (rho <= e.cosHalfPhi)
                continue;
            if (rho <= e.cosHalfTheta) {
                const float ratio = (rho - e.cosHalfPhi) / (e.cosHalfTheta - e.cosHalfPhi);
                attenuation *= l.falloff == 1.0f ? ratio : std::pow(ratio, l.falloff);
            }
        }
        ambient.r += l.ambient.r * attenuation;
        ambient.g += l.ambient.g * attenuation;
        ambient.b += l.ambient.b * attenuation;
        const float facing = Dot(normal, toLight);
        if (facing <= 0)
            continue;
        AddProduct(lit, cd, l.diffuse, facing * attenuation);
        if (!s.specularEnable)
            continue;
        const float highlight = Dot(normal, Normalize(toEye + toLight));
        if (highlight > 0)
            AddProduct(shine, cs, l.specular, std::pow(highlight, s.material.power) * attenuation);
    }
    diffuse = {ca.r * ambient.r + lit.r + ce.r, ca.g * ambient.g + lit.g + ce.g, ca.b * ambient.b + lit.b + ce.b, cd.a};
    specular = s.specularEnable ? Color{shine.r, shine.g, shine.b, cs.a} : Color{0, 0, 0, 0};
}

namespace {

// What a stage hands on of the n components it is given (RasterVaryings.h): projected, the
// last of them is the divisor and goes to q, those before it stay (COUNT2 divides the first
// by the second, COUNT3 the first two by the third); the components not produced are 0,
// and q is 1 unless there are four or a divisor.
void StageOutput(const float* in, unsigned n, bool projected, float* out)
{
    n = std::clamp(n, 1u, 4u);
    const unsigned kept = projected ? n - 1 : n;
    for (unsigned i = 0; i < 3; ++i)
        out[i] = i < kept ? in[i] : 0.0f;
    out[3] = projected || n == 4 ? in[n - 1] : 1.0f;
}

// The coordinates of one stage: the set or the generated vector, through the transform.
void StageCoordinates(const VertexState& s, const TexCoordSetup& stage, const Vertex& v, Vec3 eye, Vec3 normal,
                      float* out)
{
    // Every TexGen case fills it; the compiler cannot see that the switch covers them all.
    float in[4] = {0, 0, 0, 1};
    // Generated vectors have three components, a set the floats the format gives it.
    unsigned given = 3;
    switch (stage.generate) {
    case TexGen::None: {
        const unsigned set = stage.set % Vertex::TextureSets;
        std::copy(v.texCoords[set], v.texCoords[set] + 4, in);
        given = s.texCoordFloats[set];
        break;
    }
    case TexGen::CameraSpaceNormal:
        in[0] = normal.x, in[1] = normal.y, in[2] = normal.z, in[3] = 1;
        break;
    case TexGen::CameraSpacePosition:
        in[0] = eye.x, in[1] = eye.y, in[2] = eye.z, in[3] = 1;
        break;
    case TexGen::CameraSpaceReflection: {
        // R = I - 2 (N . I) N, I the unit vector from the eye to the vertex.
        const Vec3 i = s.localViewer ? Normalize(eye) : Vec3{0, 0, 1};
        const Vec3 r = i - normal * (2.0f * Dot(normal, i));
        in[0] = r.x, in[1] = r.y, in[2] = r.z, in[3] = 1;
        break;
    }
    }
    if (stage.count == 0) {
        StageOutput(in, given, stage.projected, out);
        return;
    }
    float t[4];
    Transform(in, stage.transform, t);
    StageOutput(t, stage.count, stage.projected, out);
}

// The side of a point's square in pixels; eye is null for pre-transformed vertices, whose
// size is never scaled.
float PointSize(const VertexState& s, const Vertex& v, const Vec3* eye, float viewportHeight)
{
    float size = s.hasPointSize ? v.pointSize : s.pointSize;
    if (eye != nullptr && s.pointScale) {
        const float d = Length(*eye);
        const float k = s.pointScaleA + s.pointScaleB * d + s.pointScaleC * d * d;
        size = k > 0 ? viewportHeight * size * std::sqrt(1.0f / k) : s.pointSizeMax;
    }
    if (size > s.pointSizeMax)
        return s.pointSizeMax;
    if (!(size >= s.pointSizeMin))
        return s.pointSizeMin;
    return size;
}

float FogFactor(const VertexState& s, float distance)
{
    switch (s.vertexFog) {
    case FogMode::Linear:
        return s.fogEnd == s.fogStart ? (distance < s.fogEnd ? 1.0f : 0.0f)
                                      : Saturate((s.fogEnd - distance) / (s.fogEnd - s.fogStart));
    case FogMode::Exp:
        return Saturate(std::exp(-s.fogDensity * distance));
    case FogMode::Exp2: {
        const float d = s.fogDensity * distance;
        return Saturate(std::exp(-d * d));
    }
    case FogMode::None:
        break;
    }
    return 1.0f;
}

} // namespace

void VertexProcessor::ProcessPretransformed(const VertexState& s, const Vertex& v, ClipVertex& o,
                                            float viewportHeight) const
{
    // Screen position times w gives a homogeneous point whose division restores it, so the
    // clipper and the perspective-correct interpolation apply unchanged.
    const float rhw = (v.w > 0 && std::isfinite(v.w)) ? v.w : 1.0f;
    const float w = 1.0f / rhw;
    o.x = v.x * w;
    o.y = v.y * w;
    o.z = v.z * w;
    o.w = w;
    std::fill(std::begin(o.planeDistances), std::end(o.planeDistances), 0.0f);
    SetColor(Clamped(v.diffuse), &o.varyings[Varying::Diffuse]);
    SetColor(Clamped(v.specular), &o.varyings[Varying::Specular]);
    o.varyings[Varying::Fog] = Saturate(v.specular.a);
    o.varyings[Varying::FogDepth] = w;
    o.pointSize = PointSize(s, v, nullptr, viewportHeight);
    // Transformed and lit vertices pass their sets untransformed.
    for (int stage = 0; stage < std::min(s.stageCount, Varying::Stages); ++stage) {
        const unsigned set = s.stages[stage].set % Vertex::TextureSets;
        StageOutput(v.texCoords[set], s.texCoordFloats[set], s.stages[stage].projected,
                    &o.varyings[Varying::TexCoord(stage)]);
    }
}

void VertexProcessor::ProcessVertex(const VertexState& s, const Vertex& v, ClipVertex& o, float viewportHeight)
{
    float eye4[4], normal3[3];
    ToEye(v, eye4, normal3);
    float clip[4];
    Transform(eye4, m_projection, clip);
    o.x = clip[0];
    o.y = clip[1];
    o.z = clip[2];
    o.w = clip[3];
    for (int k = 0; k < UserClipPlanes; ++k) {
        const float* p = m_eyePlanes[k];
        o.planeDistances[k] =
            (s.clipPlanes & (1u << k)) != 0 ? eye4[0] * p[0] + eye4[1] * p[1] + eye4[2] * p[2] + eye4[3] * p[3] : 0.0f;
    }
    const float w = eye4[3] != 0 ? eye4[3] : 1.0f;
    const Vec3 eye{eye4[0] / w, eye4[1] / w, eye4[2] / w};
    Vec3 normal{normal3[0], normal3[1], normal3[2]};
    if (s.normalizeNormals)
        normal = Normalize(normal);

    Color diffuse = v.diffuse, specular = v.specular;
    if (s.lighting)
        Illuminate(s, v, eye, normal, diffuse, specular);
    SetColor(Clamped(diffuse), &o.varyings[Varying::Diffuse]);
    SetColor(Clamped(specular), &o.varyings[Varying::Specular]);

    o.varyings[Varying::FogDepth] = eye.z;
    // Without a vertex fog mode the application's fog factor is the specular alpha.
    const float distance = s.rangeFog ? Length(eye) : eye.z;
    o.varyings[Varying::Fog] = s.vertexFog == FogMode::None ? Saturate(specular.a) : FogFactor(s, distance);

    o.pointSize = PointSize(s, v, &eye, viewportHeight);
    for (int stage = 0; stage < std::min(s.stageCount, Varying::Stages); ++stage)
        StageCoordinates(s, s.stages[stage], v, eye, normal, &o.varyings[Varying::TexCoord(stage)]);
}

void VertexProcessor::MakeMatrices(std::span<const Vertex> in)
{
    if (!m_indexed) {
        for (unsigned k = 0; k < m_blendMatrices; ++k)
            MatrixOf(k);
        return;
    }
    for (const Vertex& v : in) {
        for (unsigned k = 0; k < m_blendMatrices; ++k)
            MatrixOf(v.matrixIndices[k]);
    }
}

void VertexProcessor::ProcessRange(const DrawState& state, std::span<const Vertex> in, std::vector<ClipVertex>& out,
                                   std::size_t first, std::size_t last)
{
    const VertexState& s = state.vertex;
    const auto viewportHeight = static_cast<float>(state.options.viewport.height);
    if (state.options.pretransformed) {
        for (std::size_t i = first; i < last; ++i)
            ProcessPretransformed(s, in[i], out[i], viewportHeight);
        return;
    }
    for (std::size_t i = first; i < last; ++i)
        ProcessVertex(s, in[i], out[i], viewportHeight);
}

int VertexProcessor::Process(const DrawState& state, std::span<const Vertex> in, std::vector<ClipVertex>& out,
                             Workers* workers)
{
    out.resize(in.size());
    if (!state.options.pretransformed)
        Prepare(state);
    if (!workers || workers->Count() == 1 || in.size() < ParallelMinVertices) {
        ProcessRange(state, in, out, 0, in.size());
        return ActiveVaryings(state.vertex);
    }
    if (!state.options.pretransformed)
        MakeMatrices(in);
    // Each thread claims batches in turn while any is left.
    const std::size_t batches = (in.size() + VertexBatch - 1) / VertexBatch;
    std::atomic<std::size_t> next{0};
    workers->Run([&] {
        for (std::size_t batch = next++; batch < batches; batch = next++)
            ProcessRange(state, in, out, batch * VertexBatch, std::min(in.size(), (batch + 1) * VertexBatch));
    });
    return ActiveVaryings(state.vertex);
}

} // namespace Raster
