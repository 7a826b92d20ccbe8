// Speed of the geometry kernel on the paths that run every frame and in every collision
// query: the pick ray against triangles (beside glm's, on the same data), segments and
// moving spheres against prepared mesh faces (beside the ray test on the same triangles),
// oriented boxes against each other, the closest points of two segments, the
// segment-triangle distance (beside the three segment queries it falls back to) and the
// fitting of a box to a point set; and the software geometry pipeline's pass over a mesh
// across the view volume (box test, transform and clip codes, face stage, perspective
// projection) beside the software device's unlit vertex stage over the same vertices, and its
// lighting stages (two point lights with specular, depth fog; the yardstick is the vertex
// benchmark's lit and fogged mesh on one thread) and its texture-coordinate generation.
#include "geometry/unreached/BoxFitting.h"
#include "geometry/BoxTests.h"
#include "geometry/unreached/DistanceQueries.h"
#include "geometry/unreached/DistanceRoutines.h"
#include "geometry/LineTests.h"
#include "geometry/MeshFaceTests.h"
#include "geometry/TriangleTests.h"
#include "geometry/GroundGrid.h"
#include "geometry/ScreenRects.h"
#include "geometry/ViewTable.h"

#include "geometry/CollisionTree.h"
#include "geometry/MeshBuilder.h"
#include "geometry/unreached/MeshPipeline.h"

#include "display/device/Display.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Matrix3.h"
#include "foundation/Quaternion.h"
#include "foundation/Camera.h"
#include "foundation/Transform.h"
#include "platform/raster/VertexProcessor.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/intersect.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The ends of the segment are stored as two points. The answer of a query therefore stays on the
// segment, while glm wants an origin and a direction, which GlmRayTriangle holds.
struct RayTriangle {
    C3DVector origin, end, v0, v1, v2;
};

// The direction is end - origin, not normalized, so glm's distance comes out as a fraction of the
// segment. As RayTriangles() places the crossing, that fraction is about 2/3 on a hit.
struct GlmRayTriangle {
    glm::vec3 origin, direction, v0, v1, v2;
};

// Segments crossing their triangle's plane through a point whose barycentric coordinates
// are uniform on the unit square: about half of them land inside.
const std::vector<RayTriangle>& RayTriangles()
{
    // Built on the first call and shared from then on, so callers take the reference before their
    // timed loop. The fixed seed gives the same pairs to each benchmark that reads them, and pair
    // i keeps its index in GlmRayTriangles() and MeshChunks().
    static const std::vector<RayTriangle> pairs = [] {
        std::mt19937 random(41);
        std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
        std::vector<RayTriangle> out(1000000);
        for (RayTriangle& pair : out) {
            pair.v0 = point();
            pair.v1 = point();
            pair.v2 = point();
            const C3DVector normal = Cross(pair.v1 - pair.v0, pair.v2 - pair.v0);
            // The two draws are independent weights of the edges from v0, and the point is inside
            // when they add up to at most 1. Weights 0.7 and 0.2 land inside; 0.7 and 0.6 land
            // beyond the edge from v1 to v2.
            const C3DVector target = pair.v0 + (pair.v1 - pair.v0) * unit(random) + (pair.v2 - pair.v0) * unit(random);
            // The added random vector, up to 0.5 on an axis, tilts the segment off the exact
            // normal. The unit draw then gives the offset a length from 1 to 6.
            const C3DVector offset = Normalize(normal + point() * 0.05f) * (1.0f + 5.0f * unit(random));
            const bool fromFront = unit(random) < 0.5f;
            // The origin lies a whole offset on one side of the plane and the end half an offset
            // on the other, so the segment is 1.5 to 9 long and crosses the plane two thirds of
            // the way along. The coin toss above makes about half of them start on the back.
            pair.origin = fromFront ? target + offset : target - offset;
            pair.end = fromFront ? target - offset * 0.5f : target + offset * 0.5f;
        }
        return out;
    }();
    return pairs;
}

const std::vector<GlmRayTriangle>& GlmRayTriangles()
{
    static const std::vector<GlmRayTriangle> pairs = [] {
        const auto convert = [](const C3DVector& v) { return glm::vec3(v.x, v.y, v.z); };
        std::vector<GlmRayTriangle> out;
        // The nested call builds the source pairs if no benchmark has asked for them yet.
        // Converting here, once, keeps the conversion out of glm's timed loop.
        out.reserve(RayTriangles().size());
        for (const RayTriangle& pair : RayTriangles())
            out.push_back({convert(pair.origin), convert(pair.end - pair.origin), convert(pair.v0), convert(pair.v1),
                           convert(pair.v2)});
        return out;
    }();
    return pairs;
}

// Runs query over the pairs 0 to count - 1, counting the hits and summing one coordinate of
// each answer so that the compiler keeps its arithmetic.
template <typename Query>
void RunHitQueries(benchmark::State& state, std::size_t count, Query query)
{
    // Declared outside the loop because the counter below reads it after the last pass, and
    // cleared in each pass so that it holds the hits of one pass and not their total over the
    // iterations.
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        float sum = 0.0f;
        for (std::size_t i = 0; i < count; ++i) {
            // The query returns its hit flags and one float of its answer; any non-zero flags
            // count as one hit.
            const auto [flags, coordinate] = query(i);
            hits += flags != 0;
            sum += coordinate;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(hits);
    }
    // Items are single queries, so the reported rate is queries a second and can be set beside
    // another benchmark over the same pairs whatever the number of iterations.
    state.SetItemsProcessed(state.iterations() * std::int64_t(count));
    // The share of pairs hit, from 0 to 1. For the ray tests on RayTriangles() it should be near
    // 0.5, and a clear difference between two of them means that they do not answer the same
    // question.
    state.counters["hits"] = double(hits) / double(count);
}

// The reference for the two mesh-face benchmarks below, which take the same pairs in the same
// order but read prepared planes instead of working from the three corners alone.
void BM_IntersectRayTriangle(benchmark::State& state)
{
    const std::vector<RayTriangle>& pairs = RayTriangles();
    RunHitQueries(state, pairs.size(), [&](std::size_t i) {
        const RayTriangle& pair = pairs[i];
        const CPointHit hit = IntersectRayTriangle(pair.origin, pair.end, pair.v0, pair.v1, pair.v2, 3);
        return std::pair(hit.flags, hit.point.z);
    });
}
BENCHMARK(BM_IntersectRayTriangle)->Unit(benchmark::kMillisecond);

void BM_GlmIntersectRayTriangle(benchmark::State& state)
{
    const std::vector<GlmRayTriangle>& pairs = GlmRayTriangles();
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        float sum = 0.0f;
        for (const GlmRayTriangle& pair : pairs) {
            // Left without a value because it is read only inside the branch, after glm has
            // reported a hit. That is also why this loop is written out instead of going through
            // RunHitQueries, which adds a coordinate for misses too.
            glm::vec2 barycentric;
            float distance = 0.0f;
            // Its answers are used, as ours are, so that the compiler keeps their arithmetic.
            if (glm::intersectRayTriangle(pair.origin, pair.direction, pair.v0, pair.v1, pair.v2, barycentric,
                                          distance)) {
                ++hits;
                sum += distance + barycentric.x;
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pairs.size()));
    state.counters["hits"] = double(hits) / double(pairs.size());
}
BENCHMARK(BM_GlmIntersectRayTriangle)->Unit(benchmark::kMillisecond);

// The triangles of RayTriangles() as collision meshes with precomputed face and edge planes,
// in meshes small enough for 16-bit vertex indices and face numbers.
struct MeshChunk {
    // Vertices are not shared between faces: face f owns vertices, indices and edge planes 3f to
    // 3f + 2 and face plane f. The four arrays have to grow together for the face numbers to stay
    // right.
    std::vector<C3DVector> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<CPlane> facePlanes;
    std::vector<CPlane> edgePlanes;

    CMeshFaceView View() const { return {vertices, indices, facePlanes, edgePlanes}; }
};

// 65535 / 3 is 21,845 faces, whose 65,535 unshared vertices take the indices 0 to 65,534 and so
// fit in 16 bits. The benchmarks divide by this same number to find a pair's mesh, so the layout
// and the look-up change together.
constexpr std::size_t FacesPerChunk = 65535 / 3;

const std::vector<MeshChunk>& MeshChunks()
{
    static const std::vector<MeshChunk> chunks = [] {
        const std::vector<RayTriangle>& pairs = RayTriangles();
        // Division rounded up, so that a partly filled last mesh gets its place: 1,000,000 pairs
        // need 46 meshes, of which 45 are full and the last holds 16,975 faces.
        std::vector<MeshChunk> out((pairs.size() + FacesPerChunk - 1) / FacesPerChunk);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // Pair i becomes face i % FacesPerChunk of mesh i / FacesPerChunk; pair 21,845, for
            // example, is face 0 of mesh 1.
            MeshChunk& chunk = out[i / FacesPerChunk];
            const C3DVector v[3] = {pairs[i].v0, pairs[i].v1, pairs[i].v2};
            const C3DVector n = Normalize(Cross(v[1] - v[0], v[2] - v[0]));
            // A plane is kept as its unit normal and the normal's dot product with a point on it,
            // so a point p lies on the plane where Dot(n, p) equals the second value.
            chunk.facePlanes.emplace_back(n, Dot(n, v[0]));
            for (int k = 0; k < 3; ++k) {
                // The index is taken before the vertex is pushed, when the array's size is still
                // the slot that the vertex is about to fill.
                chunk.indices.push_back(std::uint16_t(chunk.vertices.size()));
                chunk.vertices.push_back(v[k]);
                // The face normal crossed with the edge lies in the face and points inwards. For
                // corners (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,1) and the first edge gives
                // (0,1,0), towards the third corner. Inside the triangle Dot(e, p) is therefore at
                // least the stored distance for all three edges. The remainder closes the last
                // edge back to the first corner.
                const C3DVector e = Normalize(Cross(n, v[(k + 1) % 3] - v[k]));
                chunk.edgePlanes.emplace_back(e, Dot(e, v[k]));
            }
        }
        return out;
    }();
    return chunks;
}

// One view a chunk.
std::vector<CMeshFaceView> MeshViews()
{
    // The views keep the order of the meshes, since the queries pick one by i / FacesPerChunk. The
    // meshes behind them are static and outlive each list returned here.
    std::vector<CMeshFaceView> views;
    for (const MeshChunk& chunk : MeshChunks())
        views.push_back(chunk.View());
    return views;
}

void BM_IntersectSegmentMeshFace(benchmark::State& state)
{
    const std::vector<RayTriangle>& pairs = RayTriangles();
    const std::vector<CMeshFaceView> views = MeshViews();
    RunHitQueries(state, pairs.size(), [&](std::size_t i) {
        // The quotient picks the mesh and the remainder the face inside it, undoing the layout of
        // MeshChunks(). Both divisions are part of the measured time, here and in the sphere
        // benchmark.
        const CPointHit hit = IntersectSegmentMeshFace(pairs[i].origin, pairs[i].end, views[i / FacesPerChunk],
                                                       std::uint16_t(i % FacesPerChunk), 3);
        return std::pair(hit.flags, hit.point.z);
    });
}
BENCHMARK(BM_IntersectSegmentMeshFace)->Unit(benchmark::kMillisecond);

void BM_IntersectMovingSphereMeshFace(benchmark::State& state)
{
    const std::vector<RayTriangle>& pairs = RayTriangles();
    const std::vector<CMeshFaceView> views = MeshViews();
    RunHitQueries(state, pairs.size(), [&](std::size_t i) {
        // The segment serves as the path of the sphere's centre, with a radius of 0.5. The sphere
        // can touch a face that its centre passes by, so this hit share is not expected to match
        // that of the segment tests.
        const CSegmentHit hit = IntersectMovingSphereMeshFace(
            pairs[i].origin, pairs[i].end, 0.5f, views[i / FacesPerChunk], std::uint16_t(i % FacesPerChunk));
        return std::pair(hit.flags, hit.second.z);
    });
}
BENCHMARK(BM_IntersectMovingSphereMeshFace)->Unit(benchmark::kMillisecond);

// One query's input: three sizes for each of the two boxes, and a single rotation and translation
// that place them relative to one another.
struct BoxPair {
    float a[3];
    float b[3];
    CMatrix3 rotation;
    C3DVector translation;
};

void BM_TestBoxesSeparatingAxes(benchmark::State& state)
{
    std::mt19937 random(8102);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    std::vector<BoxPair> pairs(100000);
    for (BoxPair& pair : pairs) {
        for (int k = 0; k < 3; ++k) {
            pair.a[k] = size(random);
            pair.b[k] = size(random);
        }
        pair.rotation = CMatrix3(CQuaternion(C3DVector(unit(random), unit(random), unit(random)), 3.0f * unit(random)));
        // Offsets of up to 4 on an axis against sizes of 0.1 to 2 give a mix of overlapping and
        // separate pairs. The mix matters because a separating-axis test can stop at the first
        // axis that parts the boxes, while an overlap has to go through its axes; the counter
        // below reports the share.
        pair.translation = C3DVector(4 * unit(random), 4 * unit(random), 4 * unit(random));
    }
    std::int64_t overlaps = 0;
    for (auto _ : state) {
        overlaps = 0;
        for (const BoxPair& pair : pairs)
            overlaps += TestBoxesSeparatingAxes(pair.a, pair.b, pair.rotation, pair.translation);
        benchmark::DoNotOptimize(overlaps);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pairs.size()));
    state.counters["overlaps"] = double(overlaps) / double(pairs.size());
}
BENCHMARK(BM_TestBoxesSeparatingAxes)->Unit(benchmark::kMicrosecond);

// The ends of 1,000,000 segment pairs, four points a pair.
std::vector<C3DVector> SegmentPairEnds()
{
    std::mt19937 random(8104);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
    // Four consecutive points make a pair: i and i + 1 end the first segment, i + 2 and i + 3 the
    // second. The seed is set on each call, so the two benchmarks that call this get equal copies.
    std::vector<C3DVector> ends(4000000);
    for (C3DVector& end : ends)
        end = point();
    return ends;
}

void BM_GetClosestPointsOfSegments(benchmark::State& state)
{
    const std::vector<C3DVector> ends = SegmentPairEnds();
    for (auto _ : state) {
        C3DVector sum;
        for (std::size_t i = 0; i < ends.size(); i += 4) {
            C3DVector onA, onB;
            GetClosestPointsOfSegments(onA, onB, ends[i], ends[i + 1], ends[i + 2], ends[i + 3]);
            // The vector between the two closest points depends on both answers, so neither can be
            // dropped by the compiler.
            sum = sum + (onB - onA);
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is a pair of segments, hence the division by four: 4,000,000 points are 1,000,000
    // queries a pass.
    state.SetItemsProcessed(state.iterations() * std::int64_t(ends.size() / 4));
}
BENCHMARK(BM_GetClosestPointsOfSegments)->Unit(benchmark::kMillisecond);

// The same pairs as BM_GetClosestPointsOfSegments, through the exact distance routine.
void BM_DistanceSegmentSegment(benchmark::State& state)
{
    const std::vector<C3DVector> ends = SegmentPairEnds();
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < ends.size(); i += 4) {
            float u0 = 0.0f, u1 = 0.0f;
            // This routine takes a segment as its start and the vector to its end, so the ends are
            // subtracted here. The subtractions are timed with the query.
            sum += DistanceSegmentSegment({ends[i], ends[i + 1] - ends[i]}, {ends[i + 2], ends[i + 3] - ends[i + 2]},
                                          &u0, &u1) +
                   u0 + u1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(ends.size() / 4));
}
BENCHMARK(BM_DistanceSegmentSegment)->Unit(benchmark::kMillisecond);

// The direction spans the whole segment, so origin + direction is its far end. The triangle is
// held as one corner and the two edges that leave it.
struct SegmentTriangle {
    C3DVector origin, direction;
    CTriangle triangle;
};

// Segments and triangles scattered over the same region, most of them apart: the system's
// solution then leaves the domain and the edges and ends decide.
const std::vector<SegmentTriangle>& SegmentTriangles()
{
    static const std::vector<SegmentTriangle> pairs = [] {
        std::mt19937 random(8107);
        std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
        const auto point = [&] { return C3DVector(coordinate(random), coordinate(random), coordinate(random)); };
        std::vector<SegmentTriangle> out(1000000);
        for (SegmentTriangle& pair : out) {
            // The corner is drawn first and kept, because both edges are measured from it: each
            // edge is a further random corner minus v0. The segment is made the same way, its
            // origin before its direction.
            const C3DVector v0 = point();
            pair.triangle = CTriangle(v0, point() - v0, point() - v0);
            pair.origin = point();
            pair.direction = point() - pair.origin;
        }
        return out;
    }();
    return pairs;
}

// This benchmark, the next one and the three-edge yardstick run over the same 1,000,000 pairs and
// count one pair as one item, so their rates can be compared directly.
void BM_GetSquaredDistanceSegmentTriangle(benchmark::State& state)
{
    const std::vector<SegmentTriangle>& pairs = SegmentTriangles();
    for (auto _ : state) {
        double sum = 0.0;
        for (const SegmentTriangle& pair : pairs) {
            float r = 0.0f, s = 0.0f, t = 0.0f;
            sum += GetSquaredDistanceSegmentTriangle(pair.origin, pair.direction, pair.triangle, r, s, t) + r + s + t;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pairs.size()));
}
BENCHMARK(BM_GetSquaredDistanceSegmentTriangle)->Unit(benchmark::kMillisecond);

// The counterpart that takes the segment as one object and hands its three parameters back through
// pointers, where the routine above takes origin and direction apart and returns them through
// references.
void BM_DistanceSegmentTriangle(benchmark::State& state)
{
    const std::vector<SegmentTriangle>& pairs = SegmentTriangles();
    for (auto _ : state) {
        double sum = 0.0;
        for (const SegmentTriangle& pair : pairs) {
            float r = 0.0f, s = 0.0f, t = 0.0f;
            sum += DistanceSegmentTriangle({pair.origin, pair.direction}, pair.triangle, &r, &s, &t) + r + s + t;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pairs.size()));
}
BENCHMARK(BM_DistanceSegmentTriangle)->Unit(benchmark::kMillisecond);

// The yardstick: the landed closest points of two segments, the segment against each of the
// triangle's three edges.
void BM_GetClosestPointsOfSegmentsThreeEdges(benchmark::State& state)
{
    const std::vector<SegmentTriangle>& pairs = SegmentTriangles();
    for (auto _ : state) {
        C3DVector sum;
        for (const SegmentTriangle& pair : pairs) {
            const CTriangle& triangle = pair.triangle;
            const C3DVector end = pair.origin + pair.direction;
            // The stored triangle has one corner and two edges, so its other two corners are
            // worked out here, inside the timed loop. The three edges are then origin to corner0,
            // origin to corner1 and corner0 to corner1.
            const C3DVector corner0 = triangle.origin + triangle.edge0;
            const C3DVector corner1 = triangle.origin + triangle.edge1;
            C3DVector onA, onB;
            GetClosestPointsOfSegments(onA, onB, pair.origin, end, triangle.origin, corner0);
            // The three answers are added up rather than compared for the smallest, so the time is
            // that of the queries with no selection. One item here stands for three segment
            // queries: 10 million items a second are 30 million queries.
            sum = sum + (onB - onA);
            GetClosestPointsOfSegments(onA, onB, pair.origin, end, triangle.origin, corner1);
            sum = sum + (onB - onA);
            GetClosestPointsOfSegments(onA, onB, pair.origin, end, corner0, corner1);
            sum = sum + (onB - onA);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pairs.size()));
}
BENCHMARK(BM_GetClosestPointsOfSegmentsThreeEdges)->Unit(benchmark::kMillisecond);

// 1,000 points on a sphere, such as a mesh's vertices: few enough tetrahedra for the pool,
// so the whole covariance road runs.
void BM_FitOrientedBox(benchmark::State& state)
{
    std::vector<C3DVector> points;
    for (int i = 0; i < 1000; ++i) {
        // The heights step evenly from 0.999 down to -0.999. The half step keeps the points off
        // the poles, where the ring's radius would be 0 and the angle would make no difference.
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / 1000.0f;
        const float ring = std::sqrt(1.0f - z * z);
        const float angle = 2.39996323f * float(i);
        // Radius 3 about the centre (5, -2, 1), so the fitted box has to find a centre away from
        // the origin.
        points.push_back(C3DVector(ring * std::cos(angle), ring * std::sin(angle), z) * 3.0f + C3DVector(5, -2, 1));
    }
    for (auto _ : state) {
        const COrientedBox box = FitOrientedBox(points);
        benchmark::DoNotOptimize(box.radius);
    }
    // A separate triangulation of the same points, run once after the timed loop so that it adds
    // nothing to the time.
    state.counters["triangles"] = double(BuildDelaunayTriangles(points).size());
}
BENCHMARK(BM_FitOrientedBox)->Unit(benchmark::kMillisecond);

} // namespace

// ---------------------------------------------------------------------------------------
// Engine meshes and collision trees
// ---------------------------------------------------------------------------------------

namespace {

constexpr int GridQuads = 100; // 100 x 100 quads: 20,000 faces
constexpr int GridMaterials = 4;

// Both the grid's vertices and the pick segments take their heights from here, which is what makes
// the segments cross the mesh. Heights stay within 0.5 of zero.
float GridHeight(float x, float y) { return 0.5f * std::sin(x * 0.3f) * std::cos(y * 0.2f); }

// A rolling grid of 20,000 faces in four bands of materials, with smooth corner normals
// (each slightly off its position's own, so the grouping compares) and texture coordinates.
const CDbMesh& GridRecord()
{
    static const CDbMesh record = [] {
        CDbMesh mesh;
        mesh.name = "grid";
        const int side = GridQuads + 1;
        // Row by row, so that the vertex at (x, y) has the index y * side + x, as the corner
        // function below reckons it: (3, 2) is 2 * 101 + 3 = 205. The 10,201 vertices fit in
        // 16-bit indices.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                mesh.positions.emplace_back(float(x), float(y), GridHeight(float(x), float(y)));
        std::mt19937 random(7);
        std::uniform_real_distribution<float> jitter(-0.004f, 0.004f);
        for (int m = 0; m < GridMaterials; ++m) {
            mesh.materialNames.push_back("m" + std::to_string(m));
            // The faces are shared out evenly, 20,000 / 4 = 5,000 each, which has to agree with
            // the numbers written to faceMaterials below. A material count that does not divide
            // the 100 rows evenly would break the match.
            mesh.facesPerMaterial.push_back(std::uint16_t(2 * GridQuads * GridQuads / GridMaterials));
        }
        const auto corner = [&](int x, int y) {
            const std::uint16_t index = std::uint16_t(y * side + x);
            mesh.faceIndices.push_back(index);
            // Leans against the slope of GridHeight along x and y but leaves out the factor of the
            // other axis, so it varies smoothly without being the exact normal. An inner vertex is
            // a corner of six faces and gets six slightly different normals.
            const C3DVector up(-0.15f * std::cos(x * 0.3f), 0.1f * std::sin(y * 0.2f), 1.0f);
            mesh.cornerNormals.push_back(Normalize(up + C3DVector(jitter(random), jitter(random), 0)));
            mesh.texCoords[0].push_back({float(x) / GridQuads, float(y) / GridQuads});
        };
        for (int y = 0; y < GridQuads; ++y)
            for (int x = 0; x < GridQuads; ++x) {
                // Both triangles of the quad start at (x, y) and share the diagonal to (x + 1, y +
                // 1). Their corners run counter-clockwise seen from +z, so the whole grid faces
                // the same way.
                for (const auto& [cx, cy] : {std::pair{x, y}, {x + 1, y}, {x + 1, y + 1}})
                    corner(cx, cy);
                for (const auto& [cx, cy] : {std::pair{x, y}, {x + 1, y + 1}, {x, y + 1}})
                    corner(cx, cy);
                // Integer division cuts the rows into bands: rows 0 to 24 give 0, rows 25 to 49
                // give 1. A band of 25 rows with 200 faces each makes the 5,000 faces entered
                // above. The number goes in twice, once for each triangle of the quad.
                const auto material = std::uint8_t(y * GridMaterials / GridQuads);
                mesh.faceMaterials.insert(mesh.faceMaterials.end(), {material, material});
            }
        // Taken from the finished arrays, so the counts cannot drift from them: 10,201 vertices,
        // 20,000 faces and 60,000 corners.
        mesh.vertexCount = std::uint32_t(mesh.positions.size());
        mesh.faceCount = std::uint32_t(mesh.faceIndices.size() / 3);
        mesh.cornerCount = std::uint32_t(mesh.faceIndices.size());
        return mesh;
    }();
    return record;
}

// The display over the headless software device, for the meshes' buffers.
void InitializeBenchDisplay()
{
    // The benchmark library may call a benchmark function several times while it settles the
    // number of iterations, so an existing device is kept.
    if (CDisplay::GetD3DDevice() != nullptr)
        return;
    // The dummy driver lets SDL start without a screen. The last argument, 0, leaves a driver
    // already chosen in the environment alone. It has to be set before the display is initialized.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    CDisplayMode mode;
    mode.width = 64;
    mode.height = 48;
    mode.displayFormat = PF_X8R8G8B8;
    mode.depthFormat = PF_D24S8;
    CDisplay::Initialize(mode);
}

void BM_BuildCollisionMeshModel(benchmark::State& state)
{
    // Outside the timed loop and ahead of the first build, since the mesh's buffers are made on
    // the display's device.
    InitializeBenchDisplay();
    const CDbMesh& record = GridRecord();
    for (auto _ : state) {
        // A new mesh for each pass, so the time includes taking the previous result down as well
        // as building it. The counter is set inside the loop because the mesh is gone after it.
        CMesh mesh;
        BuildCollisionMesh(record, mesh, 0x13);
        benchmark::DoNotOptimize(mesh.vertexBuffer.Get());
        state.counters["render vertices"] = double(mesh.renderVertexCount);
    }
}
BENCHMARK(BM_BuildCollisionMeshModel)->Unit(benchmark::kMillisecond);

// The yardstick: the grid's corners sorted by position, then normal.
void BM_SortCornersByPositionAndNormal(benchmark::State& state)
{
    struct Corner {
        std::uint16_t position;
        C3DVector normal;
    };
    const CDbMesh& record = GridRecord();
    std::vector<Corner> corners;
    for (std::size_t c = 0; c < record.cornerCount; ++c)
        corners.push_back({record.faceIndices[c], record.cornerNormals[c]});
    for (auto _ : state) {
        // Sorting works in place, so each pass needs its own unsorted copy; the copy is part of
        // the measured time.
        std::vector<Corner> sorted = corners;
        std::sort(sorted.begin(), sorted.end(), [](const Corner& a, const Corner& b) {
            // Compares by position, then by the normal's x, y and z, so that corners with the same
            // position and normal end up next to each other.
            if (a.position != b.position)
                return a.position < b.position;
            if (a.normal.x != b.normal.x)
                return a.normal.x < b.normal.x;
            if (a.normal.y != b.normal.y)
                return a.normal.y < b.normal.y;
            return a.normal.z < b.normal.z;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortCornersByPositionAndNormal)->Unit(benchmark::kMillisecond);

void BM_BuildCollisionTree(benchmark::State& state)
{
    const CDbMesh& record = GridRecord();
    for (auto _ : state) {
        // The slot starts empty in each pass, so building begins from nothing and the release of
        // the finished tree is timed too. The tree is built from the record alone, with no
        // display.
        CollisionTreeSlot slot;
        BuildCollisionTree(record, slot, 1);
        benchmark::DoNotOptimize(slot.get());
    }
}
BENCHMARK(BM_BuildCollisionTree)->Unit(benchmark::kMillisecond);

// Short vertical pick segments through the grid at scattered points.
const std::vector<std::pair<C3DVector, C3DVector>>& PickSegments()
{
    static const std::vector<std::pair<C3DVector, C3DVector>> segments = [] {
        std::mt19937 random(11);
        // Half a unit inside the border, so that the segments stay over the grid.
        std::uniform_real_distribution<float> coordinate(0.5f, GridQuads - 0.5f);
        std::vector<std::pair<C3DVector, C3DVector>> out(100);
        for (auto& [a, b] : out) {
            const float x = coordinate(random);
            const float y = coordinate(random);
            // The segment reaches half a unit above and below the smooth surface. The flat faces
            // stray from that surface by a few hundredths at most, so the segment is sure to pass
            // through the mesh.
            a = C3DVector(x, y, GridHeight(x, y) + 0.5f);
            b = C3DVector(x, y, GridHeight(x, y) - 0.5f);
        }
        return out;
    }();
    return segments;
}

// The one face test behind both pick benchmarks, so their times differ only in how many faces
// reach it. The face number must be below faceCount. Both sides are accepted, so the direction of
// the segment does not decide a hit.
CPointHit HitFace(const CDbMesh& record, std::uint32_t face, const C3DVector& a, const C3DVector& b)
{
    const std::uint16_t* corner = &record.faceIndices[3 * std::size_t(face)];
    return IntersectRayTriangle(a, b, record.positions[corner[0]], record.positions[corner[1]],
                                record.positions[corner[2]], AcceptFront | AcceptBack);
}

void BM_QueryBoxThenIntersect(benchmark::State& state)
{
    const CDbMesh& record = GridRecord();
    CollisionTreeSlot slot;
    BuildCollisionTree(record, slot, 1);
    // One query object serves all the segments, and its results are read straight after each
    // QueryBox, before the next segment's call.
    CCollisionQuery query;
    std::size_t candidates = 0;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        candidates = 0;
        for (const auto& [a, b] : PickSegments()) {
            CCollisionTree::QueryBox(query, slot, a, b, 0.0001f);
            candidates += query.results.size();
            // The tree only narrows the choice: a candidate need not be crossed, and HitFace
            // decides. The hits should equal those of BM_IntersectEveryFace; fewer would mean that
            // the query had left out a face that is crossed.
            for (std::uint32_t face : query.results)
                hits += HitFace(record, face, a, b).flags != 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    // The average number of face tests left for one segment, to set against the 20,000 that the
    // yardstick makes.
    state.counters["candidates a segment"] = double(candidates) / double(PickSegments().size());
}
BENCHMARK(BM_QueryBoxThenIntersect)->Unit(benchmark::kMicrosecond);

// The yardstick: every segment against every face.
void BM_IntersectEveryFace(benchmark::State& state)
{
    const CDbMesh& record = GridRecord();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        // 100 segments against 20,000 faces make 2,000,000 tests in a pass.
        for (const auto& [a, b] : PickSegments())
            for (std::uint32_t face = 0; face < record.faceCount; ++face)
                hits += HitFace(record, face, a, b).flags != 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_IntersectEveryFace)->Unit(benchmark::kMicrosecond);

} // namespace

//-- Scene geometry: the panorama's face views and the ground's paths

namespace {

// The panorama camera of a 1024 x 768 screen turned towards a corner of the cube, where it
// sees three faces, and the face table of 512-pixel faces.
struct PanoramaFrame {
    CCamera camera;
    CViewTable table{512};

    PanoramaFrame()
    {
        // The clip rectangle holds the last pixel on each side, hence 767 and 1023, while the
        // centre and the projection use the full 1024 x 768. The 76 degrees are turned into
        // radians, about 1.326.
        camera.SetScreenCenter(512, 384);
        camera.SetClipRect(0, 767, 1023, 0);
        camera.SetProjection(76.0f * 3.1415927f / 180.0f, 1024, 768, 1024, 768);
        // The vector (1, -1, 1) has equal parts along the three axes, which is what points the
        // camera at a corner of the cube and not at a face.
        camera.GetTransform().SetRotation(CTransform::Root, CQuaternion(C3DVector(1, -1, 1), C3DVector(0, -1, 0)));
        camera.GetTransform().SetPosition(CTransform::Root, C3DVector(3, -2, 5));
    }
};

// One frame's six face views, as the panorama scene draws them.
void BM_ProjectedRectOverlapSixFaces(benchmark::State& state)
{
    PanoramaFrame frame;
    std::array<CVisibleScreenRect, 6> views;
    for (auto _ : state) {
        // The table's camera follows the viewer's position, so the cube stays centred on the eye.
        // The copy belongs to the timed frame, and it comes before the six Select calls that use
        // that camera.
        frame.table.GetCamera().GetTransform().SetPosition(CTransform::Root,
                                                           frame.camera.GetTransform().GetPosition(CTransform::Root));
        for (int k = 0; k < 6; ++k)
            views[std::size_t(k)] = ProjectedRectOverlap(frame.table.Select(k), frame.camera);
        benchmark::DoNotOptimize(views);
    }
    // Counted after the loop from the last pass. The camera does not move between passes, so one
    // pass speaks for the rest.
    int visible = 0;
    for (const CVisibleScreenRect& view : views)
        visible += view.visible ? 1 : 0;
    state.counters["visible"] = visible;
}
BENCHMARK(BM_ProjectedRectOverlapSixFaces)->Unit(benchmark::kMicrosecond);

// A strip of 2,000 triangles along x, one unit wide, rising and falling gently.
CGroundGrid StripGround()
{
    // 1,000 quads give 2,002 vertices and 6,000 indices, and the highest index, 2,001, fits in 16
    // bits.
    constexpr int Quads = 1000;
    std::vector<C3DVector> vertices;
    std::vector<std::uint16_t> indices;
    for (int i = 0; i <= Quads; ++i) {
        const float y = 0.5f * std::sin(float(i) * 0.05f);
        // Column i puts vertex 2i at z = 0 and vertex 2i + 1 at z = 1, with y as the height. The
        // index arithmetic below rests on this pairing.
        vertices.emplace_back(float(i), y, 0.0f);
        vertices.emplace_back(float(i), y, 1.0f);
    }
    for (int i = 0; i < Quads; ++i) {
        const auto a = std::uint16_t(2 * i), b = std::uint16_t(2 * i + 1), c = std::uint16_t(2 * i + 2),
                   d = std::uint16_t(2 * i + 3);
        // The two triangles share the edge from b to c and wind the same way. The edge from c to d
        // is the next quad's edge from a to b, so the triangles form a single chain and a path
        // from one end to the other has to go through those between.
        indices.insert(indices.end(), {a, c, b, b, c, d});
    }
    CGroundGrid grid;
    // The last count is that of the indices, three for each triangle, and not of the triangles.
    grid.Build(vertices.data(), std::uint32_t(vertices.size()), indices.data(), std::uint32_t(indices.size()));
    return grid;
}

// Over the first triangle of the first quad, as x + z = 0.3 is below 1. StripTo lies over the
// second triangle of the last quad, so a path between them runs the whole strip. Both points are
// at height 1, above the ground's highest 0.5.
const C3DVector StripFrom(0.2f, 1.0f, 0.1f);
const C3DVector StripTo(999.7f, 1.0f, 0.9f);

void BM_GroundFindPath(benchmark::State& state)
{
    // Not const, because FindPath moves the grid's search number on and marks its cells. The one
    // grid serves all the passes, as it would over many frames.
    CGroundGrid grid = StripGround();
    std::size_t points = 0;
    for (auto _ : state) {
        const CGroundPath path = grid.FindPath(StripFrom, StripTo);
        points = path.points.size();
        benchmark::DoNotOptimize(path.points.data());
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_GroundFindPath)->Unit(benchmark::kMicrosecond);

// The search alone, between the same triangles. Only FindPath moves on to a new search
// number: a path within one triangle moves it on without stamping any cell, and each
// search runs on a fresh copy of that ground.
void BM_GroundFindTrianglePath(benchmark::State& state)
{
    CGroundGrid ground = StripGround();
    ground.FindPath(StripFrom, StripFrom + C3DVector(0.05f, 0.0f, 0.0f));
    // The end triangles are looked up before the loop, so the scans over all triangles stay out of
    // the time of the search.
    const auto start = std::uint32_t(ground.GetNearestPoint(StripFrom).triangle);
    const auto goal = std::uint32_t(ground.GetNearestPoint(StripTo).triangle);
    for (auto _ : state) {
        // The copy is made with the clock stopped, and the original ground is left unsearched, so
        // each search meets the same cells.
        state.PauseTiming();
        CGroundGrid grid = ground;
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid.FindTrianglePath(-1, start, goal));
    }
}
BENCHMARK(BM_GroundFindTrianglePath)->Unit(benchmark::kMicrosecond);

// The two nearest-point scans of every FindPath, over all the triangles.
void BM_GroundGetNearestPoint(benchmark::State& state)
{
    const CGroundGrid grid = StripGround();
    for (auto _ : state) {
        // Both ends are looked up in one iteration, so the time shown is that of two scans. Set
        // beside BM_GroundFindTrianglePath, it tells how the time of FindPath divides between
        // finding the triangles and searching through them.
        benchmark::DoNotOptimize(grid.GetNearestPoint(StripFrom));
        benchmark::DoNotOptimize(grid.GetNearestPoint(StripTo));
    }
}
BENCHMARK(BM_GroundGetNearestPoint)->Unit(benchmark::kMicrosecond);

// StripGround() also works out the vertices and indices, with a sine for each column, so the time
// is that of making the strip and building the grid together.
void BM_GroundBuild(benchmark::State& state)
{
    for (auto _ : state) {
        const CGroundGrid grid = StripGround();
        benchmark::DoNotOptimize(grid.GetCells().data());
    }
}
BENCHMARK(BM_GroundBuild)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The vertex stage benchmark's 5,000 triangles, unindexed: 15,000 vertices within 10 of the
// origin.
constexpr int PipelineTriangles = 5000;

C3DVector PipelinePoint(std::size_t i)
{
    // Depends on the index alone, so the pipeline's mesh and the device's vertices hold the same
    // points without sharing an array. Consecutive points are at most about 0.12 apart, which
    // makes the triangles small and thin.
    const float a = static_cast<float>(i) * 0.01f;
    return {std::cos(a) * 10, std::sin(a * 0.7f) * 10, std::sin(a) * 10};
}

CMesh PipelineMesh()
{
    CMesh mesh;
    mesh.vertexCount = 3 * PipelineTriangles;
    mesh.faceCount = PipelineTriangles;
    // Low starts far above and high far below the data, so the first point replaces both and the
    // box closes round the points alone.
    C3DVector low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const C3DVector p = PipelinePoint(i);
        mesh.positions.push_back(p);
        // Face f uses the vertices 3f to 3f + 2 in order. The highest index, 14,999, fits in 16
        // bits.
        mesh.faceIndices.push_back(static_cast<std::uint16_t>(i));
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
        const C3DVector& a = mesh.positions[3 * f];
        // The normal keeps its length, twice the triangle's area. The sign of Dot(n, p) less the
        // stored value still tells the side of a point, but its size is not a distance.
        const C3DVector n = Cross(mesh.positions[3 * f + 1] - a, mesh.positions[3 * f + 2] - a);
        mesh.facePlanes.push_back(CPlane(n, Dot(n, a)));
    }
    // The box is centred between the extremes and lies along the coordinate axes, with half the
    // spread as its extent on each.
    const C3DVector half = (high - low) * 0.5f;
    mesh.box = COrientedBox((low + high) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half.x, half.y, half.z);
    return mesh;
}

void BM_MeshPipelineProcess(benchmark::State& state)
{
    const CMesh mesh = PipelineMesh();
    CCamera camera;
    camera.SetScreenCenter(320.0f, 240.0f);
    camera.SetClipRect(0, 479, 639, 0);
    // Close enough that the mesh crosses the sides and the near plane.
    camera.GetTransform().SetPosition(CTransform::Root, {0.0f, 0.0f, -14.0f});
    CTransform node;
    CMeshPipeline pipeline(2048, 2048, 16);
    const std::uint32_t key = DrawKeyGeometry | DrawKeyBoxTest;
    // The first pass lets the arrays reach their size, and the second, with the same input, must
    // leave the two watched arrays where they are. If either moved, the timed passes could be
    // measuring allocation, and the benchmark reports an error instead of a time.
    pipeline.Process(camera, node, mesh, key);
    const void* positions = pipeline.positions.data();
    const void* faces = pipeline.faceCodes.data();
    pipeline.Process(camera, node, mesh, key);
    if (pipeline.positions.data() != positions || pipeline.faceCodes.data() != faces) {
        state.SkipWithError("a second pass replaced an array");
        return;
    }
    // clipOr gathers the bits set by any vertex and clipAnd those common to all. With the codes 1
    // and 2 they are 3 and 0, a mesh that crosses the limits. A zero clipOr would mean that
    // nothing is outside, and a common bit that the whole mesh lies beyond one limit; neither
    // would measure the intended work.
    if (pipeline.clipOr == 0 || (pipeline.clipAnd & 63) != 0) {
        state.SkipWithError("the mesh does not cross the view volume");
        return;
    }
    for (auto _ : state) {
        pipeline.Process(camera, node, mesh, key);
        benchmark::DoNotOptimize(pipeline.screenVertices.data());
        benchmark::ClobberMemory();
    }
    // Vertices handled over all the iterations, in millions; kIsRate has the library divide them
    // by the elapsed time.
    state.counters["Mvertex/s"] =
        benchmark::Counter(double(mesh.vertexCount) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeshPipelineProcess)->Unit(benchmark::kMicrosecond);

// The yardstick: the device's vertex stage with the vertex benchmark's set-up, lighting and
// fog off, on one thread.
void BM_DeviceVertexStageUnlit(benchmark::State& state)
{
    std::vector<Raster::Vertex> vertices(3 * PipelineTriangles);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const C3DVector p = PipelinePoint(i);
        vertices[i].x = p.x, vertices[i].y = p.y, vertices[i].z = p.z;
    }
    Raster::DrawState s;
    // With row vectors this moves the points 40 along z, from between -10 and 10 to between 30 and
    // 50. The projection below then takes w from z, so w is positive for these vertices.
    s.options.view.m[3][2] = 40;
    s.options.projection.m[2][3] = 1, s.options.projection.m[3][3] = 0;
    // The output array and the processor live outside the loop, so their storage can be reused
    // from pass to pass, as the arrays of the mesh pipeline are.
    std::vector<Raster::ClipVertex> out;
    Raster::VertexProcessor processor;
    for (auto _ : state) {
        processor.Process(s, vertices, out, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mvertex/s"] =
        benchmark::Counter(double(vertices.size()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeviceVertexStageUnlit)->Unit(benchmark::kMicrosecond);

// The normal of vertex i, as the vertex benchmark gives it.
C3DVector PipelineNormal(std::size_t i)
{
    // The same angle as in PipelinePoint(i), so the normal points outwards from the y axis at that
    // vertex. It already has unit length, as the squares of cosine and sine add up to 1.
    const float a = static_cast<float>(i) * 0.01f;
    return {std::cos(a), 0.0f, std::sin(a)};
}

// The vertex benchmark's two point lights with specular.
constexpr float PipelineLightX[2] = {20.0f, -20.0f};

// The pipeline's mesh with one render vertex per vertex in one batch, after a geometry pass
// from the camera of BM_MeshPipelineProcess, lit by the vertex benchmark's two point lights
// with specular and material, depth fog between 10 and 80.
struct LitPipeline {
    // The lights and the material are members because the pipeline is given their addresses; they
    // have to stay where they are while it is in use, so an object of this type should not be
    // copied or moved.
    CMesh mesh = PipelineMesh();
    CCamera camera;
    CTransform node;
    CMeshPipeline pipeline{2048, 2048, 16};
    CMaterial material;
    CLight lights[2];
    static constexpr std::uint32_t Key = DrawKeyGeometry | DrawKeyBoxTest | DrawKeyLighting | DrawKeySpecularLighting;

    LitPipeline()
    {
        const std::uint32_t count = mesh.vertexCount;
        mesh.flags |= MeshFlag::RenderVertices;
        mesh.renderVertexCount = mesh.normalCount = count;
        mesh.batchCount = 1;
        mesh.batchRenderVertexCounts.push_back(static_cast<std::uint16_t>(count));
        // Positions, normals and corners all map to themselves, i to i, so one render vertex is
        // lit for each of the 15,000 vertices. The counts set above have to agree with the arrays
        // filled here.
        for (std::uint32_t i = 0; i < count; ++i) {
            const C3DVector n = PipelineNormal(i);
            mesh.normals.push_back(CVector4(n.x, n.y, n.z, 0.0f));
            mesh.renderVertexPositions.push_back(static_cast<std::uint16_t>(i));
            mesh.renderVertexNormals.push_back(static_cast<std::uint16_t>(i));
            mesh.cornerRenderVertices.push_back(static_cast<std::uint16_t>(i));
            mesh.cornerNormals.push_back(static_cast<std::uint16_t>(i));
        }
        camera.SetScreenCenter(320.0f, 240.0f);
        camera.SetClipRect(0, 479, 639, 0);
        camera.GetTransform().SetPosition(CTransform::Root, {0.0f, 0.0f, -14.0f});
        material.diffuse = CVector4(0.8f, 0.7f, 0.6f, 1.0f);
        material.ambient = CVector4(0.5f, 0.5f, 0.5f, 1.0f);
        material.specular = CVector4(1.0f, 1.0f, 1.0f, 1.0f);
        material.power = 8.0f;
        for (int i = 0; i < 2; ++i) {
            CLight& l = lights[i];
            l.flags = CLight::Point | CLight::Specular | 0x3000;
            l.diffuse = l.specular = {1.0f, 0.9f, 0.8f, 1.0f};
            l.a0 = 1.0f, l.a1 = 0.01f;
            l.transform.SetPosition(CTransform::Root, {PipelineLightX[i], 0.0f, -10.0f});
            pipeline.AddLight(&l);
        }
        // The limits are reciprocals of depth, so fogStart is the larger one and the scale is
        // positive: 255 / (0.1 - 0.0125) is about 2,914. Applied to 1/depth - fogEnd it gives 255
        // at depth 10, about 109 at depth 20 and 0 at depth 80.
        pipeline.fogStart = 1.0f / 10.0f;
        pipeline.fogEnd = 1.0f / 80.0f;
        pipeline.fogScale = 255.0f / (pipeline.fogStart - pipeline.fogEnd);
        // The geometry pass runs once, here, so the lighting and texture-coordinate benchmarks
        // time their own stages over its results.
        pipeline.Process(camera, node, mesh, Key);
        pipeline.batchMaterials = {&material};
    }

    void Light()
    {
        // The stages run in a fixed order: the lights are set up for this camera and node, the
        // specular and diffuse results are noted in the pipeline, and the fog comes after them.
        // ResetFrame ends the call, and fogMode is set anew each time, so that every call starts
        // from the same settings.
        pipeline.SetupLights(camera, node, mesh, Key);
        pipeline.effectiveSpecular = pipeline.LightSpecular(camera, node, mesh, Key);
        pipeline.effectiveDiffuse = pipeline.LightVertices(camera, node, mesh, Key);
        pipeline.fogMode = FogDepth;
        pipeline.ApplyFogMode(camera, node, mesh, Key);
        pipeline.ResetFrame();
    }
};

void SetVertexRate(benchmark::State& state, const CMesh& mesh)
{
    state.counters["Mvertex/s"] =
        benchmark::Counter(double(mesh.vertexCount) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_MeshPipelineLitFogged(benchmark::State& state)
{
    LitPipeline lit;
    std::uint32_t used = 0;
    // Counts the vertices that the geometry pass marked as used, before timing begins. The rate is
    // reckoned over all the vertices, so it has to be read with this share: 60 Mvertex/s at a
    // share of 0.5 means 30 million used vertices a second.
    for (std::uint32_t i = 0; i < lit.mesh.vertexCount; ++i)
        used += (lit.pipeline.clipCodes[i] & ClipCode::Used) != 0;
    for (auto _ : state) {
        lit.Light();
        benchmark::DoNotOptimize(lit.pipeline.diffuseColours.data());
        benchmark::DoNotOptimize(lit.pipeline.specularColours.data());
        benchmark::ClobberMemory();
    }
    SetVertexRate(state, lit.mesh);
    state.counters["lit share"] = double(used) / double(lit.mesh.vertexCount);
}
BENCHMARK(BM_MeshPipelineLitFogged)->Unit(benchmark::kMicrosecond);

void BM_MeshPipelineTexCoords(benchmark::State& state)
{
    LitPipeline lit;
    // The mode comes from the argument given at registration, so each of the two modes is reported
    // as a benchmark of its own.
    const auto mode = static_cast<TexGenMode>(state.range(0));
    for (auto _ : state) {
        // Set in each pass, so that GenerateTexCoords finds the requested mode whatever the pass
        // before left there.
        lit.pipeline.texGenModes[0] = mode;
        lit.pipeline.GenerateTexCoords(lit.camera, lit.node, lit.mesh, LitPipeline::Key);
        benchmark::DoNotOptimize(lit.pipeline.texCoords[0].data());
        benchmark::ClobberMemory();
    }
    SetVertexRate(state, lit.mesh);
}
BENCHMARK(BM_MeshPipelineTexCoords)->Arg(TexGenSphereMap)->Arg(TexGenPlanar)->Unit(benchmark::kMicrosecond);

} // namespace
