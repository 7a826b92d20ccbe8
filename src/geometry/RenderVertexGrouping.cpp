/*
 * Turns per-corner normals into shared render vertices in two stages. First the corners of each
 * position are gathered into normal groups, positions in ascending order. Then each corner of a
 * valid batch becomes one packed 64-bit entry, the entries are sorted, and a single pass over them
 * opens a render vertex whenever the batch or the group changes. A group used by two batches
 * therefore gets a render vertex in each, while both refer to one distinct normal.
 */
#include "geometry/RenderVertexGrouping.h"

#include <numeric>

namespace {

// Corner normals of one position closer than this (squared) share a render vertex.
constexpr float SameNormalDistance = 0.001f;
constexpr std::uint16_t Unnumbered = 0xFFFF;

// Orders entries by keyOf (below keyCount), entries of one key keeping their order.
template <typename KeyOf>
void CountingSort(std::vector<std::uint64_t>& entries, std::size_t keyCount, const KeyOf& keyOf)
{
    // The extra slot lets key k be counted at k + 1, so the running sum leaves in next[k] the
    // number of entries with smaller keys. Keys 1, 0, 1 give {0, 1, 2}, then {0, 1, 3}: key 0 goes
    // to slot 0, key 1 to slots 1 and 2.
    std::vector<std::uint32_t> next(keyCount + 1, 0);
    for (std::uint64_t entry : entries)
        ++next[keyOf(entry) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    std::vector<std::uint64_t> sorted(entries.size());
    for (std::uint64_t entry : entries)
        sorted[next[keyOf(entry)]++] = entry;
    entries.swap(sorted);
}

struct NormalGroup {
    std::uint16_t position = 0;
    // Stays Unnumbered until a corner of a valid batch reaches the group, so groups without one
    // add no normal to the output.
    std::uint16_t distinctNormal = Unnumbered;
    C3DVector normal;
};

// The groups in creation order, and each corner's group.
std::vector<NormalGroup> GroupNormals(std::span<const std::uint16_t> faceIndices, std::size_t vertexCount,
                                      std::span<const C3DVector> cornerNormals, std::vector<std::uint16_t>& cornerGroup)
{
    const std::size_t corners = faceIndices.size();
    // The corners of each position, in corner order.
    std::vector<std::uint32_t> firstCorner(vertexCount + 1, 0);
    for (std::size_t c = 0; c < corners; ++c)
        ++firstCorner[faceIndices[c] + 1];
    std::partial_sum(firstCorner.begin(), firstCorner.end(), firstCorner.begin());
    std::vector<std::uint16_t> cornersByPosition(corners);
    // A copy, because filling advances these cursors while the loop over positions still needs
    // firstCorner as range bounds.
    std::vector<std::uint32_t> fill(firstCorner.begin(), firstCorner.end() - 1);
    for (std::size_t c = 0; c < corners; ++c)
        cornersByPosition[fill[faceIndices[c]]++] = std::uint16_t(c);

    std::vector<NormalGroup> groups;
    cornerGroup.assign(corners, 0);
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        const std::size_t firstGroup = groups.size();
        for (std::uint32_t i = firstCorner[v]; i < firstCorner[v + 1]; ++i) {
            const std::uint16_t c = cornersByPosition[i];
            const C3DVector& n = cornerNormals[c];
            // The search covers this position's groups only and takes the first match, not the
            // nearest. Since the comparison is with the opening corner's normal, corner order
            // matters: a normal close to a later member but not to the opener starts a new group.
            std::size_t g = firstGroup;
            while (g < groups.size() && (groups[g].normal - n).LengthSquared() > SameNormalDistance)
                ++g;
            if (g == groups.size())
                groups.push_back({std::uint16_t(v), Unnumbered, n});
            cornerGroup[c] = std::uint16_t(g);
        }
    }
    return groups;
}

} // namespace

CRenderVertexGrouping GroupRenderVertices(std::span<const std::uint16_t> faceIndices, std::size_t vertexCount,
                                          std::span<const C3DVector> cornerNormals,
                                          std::span<const std::uint16_t> faceBatches, std::size_t batchCount)
{
    const std::size_t corners = faceIndices.size();
    std::vector<std::uint16_t> cornerGroup;
    std::vector<NormalGroup> groups = GroupNormals(faceIndices, vertexCount, cornerNormals, cornerGroup);

    // (batch, group, corner) packed, put in numbering order by two stable counting sorts:
    // by group, then by batch (the corners came in corner order); groups are created
    // position by position, so a group's number orders position and group together.
    std::vector<std::uint64_t> order;
    order.reserve(corners);
    for (std::size_t c = 0; c < corners; ++c) {
        const std::uint64_t batch = faceBatches[c / 3];
        if (batch < batchCount)
            order.push_back(batch << 48 | std::uint64_t(cornerGroup[c]) << 16 | c);
    }
    CountingSort(order, groups.size(), [](std::uint64_t entry) { return (entry >> 16) & 0xFFFF; });
    CountingSort(order, batchCount, [](std::uint64_t entry) { return entry >> 48; });

    CRenderVertexGrouping out;
    out.cornerRenderVertices.assign(corners, 0);
    out.batchRenderVertexCounts.assign(batchCount, 0);
    out.renderVertexPositions.reserve(order.size());
    out.renderVertexNormals.reserve(order.size());
    // No key can equal this, as a key is an entry shifted right by 16 and has its top bits clear,
    // so the first entry opens a vertex.
    std::uint64_t previous = ~std::uint64_t(0);
    for (std::uint64_t entry : order) {
        const std::uint64_t key = entry >> 16;
        if (key != previous) {
            previous = key;
            NormalGroup& group = groups[key & 0xFFFF];
            if (group.distinctNormal == Unnumbered) {
                group.distinctNormal = std::uint16_t(out.distinctNormals.size());
                out.distinctNormals.push_back(group.normal);
            }
            out.renderVertexPositions.push_back(group.position);
            out.renderVertexNormals.push_back(group.distinctNormal);
            ++out.batchRenderVertexCounts[key >> 32];
        }
        // Entries with equal keys are adjacent after sorting, so the vertex opened last is the one
        // this corner belongs to.
        out.cornerRenderVertices[entry & 0xFFFF] = std::uint16_t(out.renderVertexPositions.size() - 1);
    }
    return out;
}
