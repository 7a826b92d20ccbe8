#include "platform/raster/Rasterizer.h"

#include "platform/raster/DrawRewrite.h"
#include "platform/raster/RasterConfig.h"
#include "platform/raster/RasterDrawContext.h"
#include "platform/raster/RasterWorkers.h"
#include "platform/raster/VertexProcessor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>

#include <sched.h>

namespace Raster {

namespace {

// ----------------------------------------------------------------------------------------
// Vertex stage
// ----------------------------------------------------------------------------------------

ScreenVertex Project(const Context& c, const ClipVertex& v)
{
    ScreenVertex s;
    const float invW = 1.0f / v.w;
    const float x = v.x * invW, y = v.y * invW, z = v.z * invW;
    if (c.state->options.pretransformed) {
        s.x = x;
        s.y = y;
        s.z = z;
    } else {
        s.x = c.offsetX + x * c.scaleX;
        s.y = c.offsetY - y * c.scaleY;
        s.z = c.minZ + z * c.rangeZ;
    }
    s.attributes[InvW] = invW;
    s.attributes[Depth] = s.z;
    for (int i = 0; i < c.varyings; ++i)
        s.attributes[Varyings + i] = v.varyings[i] * invW;
    return s;
}

// ----------------------------------------------------------------------------------------
// Primitive assembly
// ----------------------------------------------------------------------------------------

class Assembler {
public:
    // Triangles go to triangles, to be drawn together; lines and points are drawn at once.
    Assembler(const Context& c, const std::vector<ClipVertex>& vertices, std::span<const std::uint32_t> indices,
              std::vector<ScreenTriangle>& triangles)
        : m_c(c), m_vertices(vertices), m_indices(indices), m_triangles(triangles),
          m_clipper(GuardX(c), GuardY(c), !c.state->options.pretransformed, c.varyings,
                    c.state->options.pretransformed ? 0 : c.state->vertex.clipPlanes),
          m_streamLength(indices.empty() ? vertices.size() : indices.size())
    {
    }

    std::size_t StreamLength() const { return m_streamLength; }

    void Point(std::size_t k)
    {
        const ClipVertex* v = Fetch(k);
        if (v && m_clipper.Outcode(*v) == 0)
            RasterPoint(m_c, Project(m_c, *v), v->pointSize);
    }

    void Line(std::size_t k0, std::size_t k1)
    {
        const ClipVertex* v0 = Fetch(k0);
        const ClipVertex* v1 = Fetch(k1);
        if (!v0 || !v1)
            return;
        ClipVertex a = *v0, b = *v1;
        if (m_c.state->options.shade == Shade::Flat)
            CopyColors(a, b);
        if (!m_clipper.ClipLine(a, b))
            return;
        RasterLine(m_c, Project(m_c, a), Project(m_c, b));
    }

    // The first vertex gives the colours in flat shading.
    void Triangle(std::size_t k0, std::size_t k1, std::size_t k2)
    {
        const ClipVertex* v0 = Fetch(k0);
        const ClipVertex* v1 = Fetch(k1);
        const ClipVertex* v2 = Fetch(k2);
        if (!v0 || !v1 || !v2)
            return;
        const std::uint32_t o0 = m_clipper.Outcode(*v0), o1 = m_clipper.Outcode(*v1), o2 = m_clipper.Outcode(*v2);
        if (o0 & o1 & o2)
            return;
        const RasterizerOptions& options = m_c.state->options;
        if ((o0 | o1 | o2) == 0 && options.shade != Shade::Flat && options.fill == Fill::Solid) {
            // Nothing to clip or to copy: straight to the screen.
            m_triangles.emplace_back(Project(m_c, *v0), Project(m_c, *v1), Project(m_c, *v2));
            return;
        }
        ClipPolygon polygon;
        polygon[0] = *v0;
        polygon[1] = *v1;
        polygon[2] = *v2;
        if (m_c.state->options.shade == Shade::Flat) {
            CopyColors(polygon[0], polygon[1]);
            CopyColors(polygon[0], polygon[2]);
        }
        const ClipVertex corners[3] = {polygon[0], polygon[1], polygon[2]};
        int count = 3;
        if (o0 | o1 | o2)
            count = m_clipper.ClipPolygonInPlace(polygon, count, o0 | o1 | o2);
        if (count < 3)
            return;
        if (m_c.state->options.fill != Fill::Solid) {
            Outline(polygon, count, corners);
            return;
        }
        const ScreenVertex first = Project(m_c, polygon[0]);
        ScreenVertex previous = Project(m_c, polygon[1]);
        for (int i = 2; i < count; ++i) {
            const ScreenVertex next = Project(m_c, polygon[i]);
            m_triangles.emplace_back(first, previous, next);
            previous = next;
        }
    }

private:
    // Point and wireframe fill: the corners, or the edges, of a triangle that culling keeps
    // (its facing taken from what clipping left of it).
    void Outline(const ClipPolygon& polygon, int count, const ClipVertex (&corners)[3])
    {
        ScreenVertex screen[MaxClippedVertices];
        for (int i = 0; i < count; ++i)
            screen[i] = Project(m_c, polygon[i]);
        float area = 0;
        for (int i = 0; i < count; ++i) {
            const ScreenVertex& a = screen[i];
            const ScreenVertex& b = screen[(i + 1) % count];
            area += a.x * b.y - b.x * a.y;
        }
        // A positive area is clockwise on screen, since y grows downwards.
        const Cull cull = m_c.state->options.cull;
        if (area == 0 || (cull == Cull::Clockwise && area > 0) || (cull == Cull::CounterClockwise && area < 0))
            return;
        const bool backFacing = area < 0;
        for (int i = 0; i < 3; ++i) {
            if (m_c.state->options.fill == Fill::Point) {
                if (m_clipper.Outcode(corners[i]) == 0)
                    RasterPoint(m_c, Project(m_c, corners[i]), corners[i].pointSize, backFacing);
                continue;
            }
            ClipVertex a = corners[i], b = corners[(i + 1) % 3];
            if (m_clipper.ClipLine(a, b))
                RasterLine(m_c, Project(m_c, a), Project(m_c, b), backFacing);
        }
    }

    static float GuardX(const Context& c)
    {
        if (c.state->options.pretransformed)
            return GuardBand;
        return std::max(1.0f, (GuardBand - std::fabs(c.offsetX)) / std::max(c.scaleX, 1.0f));
    }

    static float GuardY(const Context& c)
    {
        if (c.state->options.pretransformed)
            return GuardBand;
        return std::max(1.0f, (GuardBand - std::fabs(c.offsetY)) / std::max(c.scaleY, 1.0f));
    }

    static void CopyColors(const ClipVertex& from, ClipVertex& to)
    {
        std::copy(from.varyings.begin() + Diffuse, from.varyings.begin() + Specular + 4, to.varyings.begin() + Diffuse);
    }

    const ClipVertex* Fetch(std::size_t k) const
    {
        if (k >= m_streamLength)
            return nullptr;
        const std::size_t index = m_indices.empty() ? k : m_indices[k];
        return index < m_vertices.size() ? &m_vertices[index] : nullptr;
    }

    const Context& m_c;
    const std::vector<ClipVertex>& m_vertices;
    std::span<const std::uint32_t> m_indices;
    std::vector<ScreenTriangle>& m_triangles;
    Clipper m_clipper;
    std::size_t m_streamLength;
};

// Assembles primitive i of the stream.
void Assemble(Assembler& assembler, Primitive type, std::size_t i)
{
    switch (type) {
    case Primitive::PointList:
        assembler.Point(i);
        break;
    case Primitive::LineList:
        assembler.Line(2 * i, 2 * i + 1);
        break;
    case Primitive::LineStrip:
        assembler.Line(i, i + 1);
        break;
    case Primitive::TriangleList:
        assembler.Triangle(3 * i, 3 * i + 1, 3 * i + 2);
        break;
    case Primitive::TriangleStrip:
        // Odd triangles swap their last two vertices, so every one keeps the winding.
        if (i % 2 == 0)
            assembler.Triangle(i, i + 1, i + 2);
        else
            assembler.Triangle(i, i + 2, i + 1);
        break;
    case Primitive::TriangleFan:
        assembler.Triangle(i + 1, i + 2, 0);
        break;
    }
}

bool IsTriangles(Primitive type)
{
    return type == Primitive::TriangleList || type == Primitive::TriangleStrip || type == Primitive::TriangleFan;
}

// The number of whole primitives a stream of this many vertices holds.
std::size_t WholePrimitives(Primitive type, std::size_t length)
{
    switch (type) {
    case Primitive::PointList:
        return length;
    case Primitive::LineList:
        return length / 2;
    case Primitive::LineStrip:
        return length >= 2 ? length - 1 : 0;
    case Primitive::TriangleList:
        return length / 3;
    case Primitive::TriangleStrip:
    case Primitive::TriangleFan:
        return length >= 3 ? length - 2 : 0;
    }
    return 0;
}

// Draws the triangles a draw gathered. When they are many pixels, the threads share
// their rows: each claims bands of BandRows rows in turn, as long as any is left, and
// draws there every triangle that meets the band, in order, so that each pixel sees the
// triangles in the order one thread would draw them; many triangles are first sorted into
// their bands. pool() gives the threads, made on
// first need, or null for one thread.
template <typename PoolFn>
void DrawTriangles(const Context& c, const std::vector<ScreenTriangle>& triangles, PoolFn pool)
{
    Workers* workers = nullptr;
    if (CoveredPixels(c, triangles) >= ParallelMinPixels)
        workers = pool();
    if (!workers) {
        for (const ScreenTriangle& t : triangles)
            RasterTriangle(c, t, c.top, c.bottom - 1);
        return;
    }
    const int bands = (c.bottom - c.top + BandRows - 1) / BandRows;
    const auto rows = [&](int band, int& first, int& last) {
        first = c.top + band * BandRows;
        last = std::min(first + BandRows, c.bottom) - 1;
    };
    std::atomic<int> next{0};
    if (triangles.size() < BinMinTriangles) {
        workers->Run([&] {
            for (int band = next++; band < bands; band = next++) {
                int first, last;
                rows(band, first, last);
                for (const ScreenTriangle& t : triangles) {
                    if (t.Meets(first, last))
                        RasterTriangle(c, t, first, last);
                }
            }
        });
        return;
    }
    // Many triangles: each band's list, in order, of those that meet it, so that a band
    // visits only its own. A triangle is tried on the bands around its rows, by Meets.
    std::vector<int> offsets(static_cast<std::size_t>(bands) + 1, 0);
    const auto near = [&](const ScreenTriangle& t, int& lo, int& hi) {
        const auto band = [&](float y) {
            const double b = std::floor((static_cast<double>(y) - c.top) / BandRows);
            return static_cast<int>(std::clamp(b, -1.0, static_cast<double>(bands)));
        };
        lo = std::max(band(t.top) - 1, 0);
        hi = std::min(band(t.bottom) + 1, bands - 1);
    };
    const auto each = [&](auto&& visit) {
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            int lo, hi;
            near(triangles[i], lo, hi);
            for (int band = lo; band <= hi; ++band) {
                int first, last;
                rows(band, first, last);
                if (triangles[i].Meets(first, last))
                    visit(band, i);
            }
        }
    };
    each([&](int band, std::size_t) { ++offsets[static_cast<std::size_t>(band) + 1]; });
    for (int band = 0; band < bands; ++band)
        offsets[static_cast<std::size_t>(band) + 1] += offsets[static_cast<std::size_t>(band)];
    std::vector<std::uint32_t> order(static_cast<std::size_t>(offsets.back()));
    std::vector<int> cursor(offsets.begin(), offsets.end() - 1);
    each([&](int band, std::size_t i) {
        order[static_cast<std::size_t>(cursor[band]++)] = static_cast<std::uint32_t>(i);
    });
    workers->Run([&] {
        for (int band = next++; band < bands; band = next++) {
            int first, last;
            rows(band, first, last);
            for (int k = offsets[band]; k < offsets[band + 1]; ++k)
                RasterTriangle(c, triangles[order[static_cast<std::size_t>(k)]], first, last);
        }
    });
}

// Draws the count triangles of a solid draw, the threads sharing their clipping and
// projection: runs of AssemblyBatch primitives, each into its own list.
void AssembleShared(const Context& c, Primitive type, std::size_t count, std::span<const std::uint32_t> indices,
                    const std::vector<ClipVertex>& vertices, Workers* workers,
                    std::vector<std::vector<ScreenTriangle>>& runs, std::vector<ScreenTriangle>& gathered)
{
    const auto pool = [workers] { return workers; };
    // A round gives every thread a few runs; its triangles, put back in primitive order, are
    // drawn before the next round, as one thread would draw them.
    runs.resize(static_cast<std::size_t>(workers->Count()) * 4);
    const std::size_t round = runs.size() * AssemblyBatch;
    for (std::size_t start = 0; start < count; start += round) {
        const std::size_t end = std::min(count, start + round);
        const std::size_t used = (end - start + AssemblyBatch - 1) / AssemblyBatch;
        std::atomic<std::size_t> next{0};
        workers->Run([&] {
            for (std::size_t run = next++; run < used; run = next++) {
                std::vector<ScreenTriangle>& triangles = runs[run];
                triangles.clear();
                Assembler assembler(c, vertices, indices, triangles);
                const std::size_t first = start + run * AssemblyBatch;
                for (std::size_t i = first; i < std::min(end, first + AssemblyBatch); ++i)
                    Assemble(assembler, type, i);
            }
        });
        gathered.clear();
        for (std::size_t run = 0; run < used; ++run)
            gathered.insert(gathered.end(), runs[run].begin(), runs[run].end());
        DrawTriangles(c, gathered, pool);
    }
}

} // namespace

Rasterizer::Rasterizer() = default;
Rasterizer::~Rasterizer() = default;

void Rasterizer::SetThreads(int threads) { m_threads = std::max(threads, 0); }

int Rasterizer::ThreadCount() const
{
    if (m_threads > 0)
        return m_threads;
    // The cores this process may run on, not the machine's: under an affinity mask (taskset,
    // a container's cpuset) a thread a core of the machine only takes turns with the others.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

Workers* Rasterizer::Pool()
{
    const int threads = ThreadCount();
    if (threads == 1)
        return nullptr;
    if (!m_workers || m_workers->Count() != threads)
        m_workers = std::make_unique<Workers>(threads);
    return m_workers.get();
}

void Rasterizer::Draw(const DrawState& state, Primitive type, unsigned primitiveCount, std::span<const Vertex> vertices,
                      std::span<const std::uint32_t> indices)
{
    if (primitiveCount == 0 || vertices.empty())
        return;
    Context c;
    if (!SetupTargets(state, c))
        return;
    const auto pool = [this] { return Pool(); };
    // Some states take the kernels once written in an equal form (DrawRewrite.h); the
    // comparisons with the general pipeline draw them as they are.
    const DrawRewrite rewrite = m_fastSpans && !m_generalPipeline ? FindDrawRewrite(state) : DrawRewrite::None;
    std::optional<DrawState> rewritten;
    if (rewrite == DrawRewrite::ProjectedAsSecondStage)
        rewritten.emplace(Rewritten(state, rewrite));
    const DrawState& processed = rewritten ? *rewritten : state;
    c.varyings = m_processor.Process(processed, vertices, m_transformed,
                                     vertices.size() >= ParallelMinVertices ? Pool() : nullptr);
    const std::optional<std::uint32_t> diffuse = FactorDiffuse(state, rewrite);
    if (diffuse && c.varyings >= Varying::Diffuse + 4 && FactorFits(m_transformed)) {
        SetDiffuse(m_transformed, *diffuse);
        rewritten.emplace(Rewritten(state, rewrite));
    }
    const DrawState& s = rewritten ? *rewritten : state;
    SetupContext(s, m_spanIsa, m_generalPipeline, m_fourPixels, c);
    if (!m_fastSpans)
        c.fastMag = c.fastMin = nullptr;
    m_triangles.clear();
    Assembler assembler(c, m_transformed, indices, m_triangles);
    // Only whole primitives of the stream are drawn.
    const std::size_t count = std::min<std::size_t>(primitiveCount, WholePrimitives(type, assembler.StreamLength()));
    if (IsTriangles(type) && s.options.fill == Fill::Solid && count >= ParallelMinTriangles && Pool()) {
        AssembleShared(c, type, count, indices, m_transformed, Pool(), m_runs, m_triangles);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Assemble(assembler, type, i);
        // Drawn in batches that stay in the cache, rather than all at the end.
        if (m_triangles.size() >= TriangleBatch) {
            DrawTriangles(c, m_triangles, pool);
            m_triangles.clear();
        }
    }
    DrawTriangles(c, m_triangles, pool);
}

} // namespace Raster
