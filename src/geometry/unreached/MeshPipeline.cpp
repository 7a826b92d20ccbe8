/*
 * Keeps the working arrays of the geometry, lighting and texture stages large enough for the mesh
 * at hand, along with the light list, the per-mesh modes and the stage timers. EnsureCapacity
 * turns a mesh's counts into capacities and hands them to Reserve, which replaces the array groups
 * whose capacity differs. The stored capacities stand for the array sizes, so both must change
 * together. A replaced array loses its contents, and pointers into it no longer hold.
 */
#include "geometry/unreached/MeshPipeline.h"

#include <utility>

namespace {

// A fresh array of count copies of value: new storage, the old storage released.
template <typename T>
void Replace(AlignedVector<T>& array, std::size_t count, const T& value)
{
    AlignedVector<T> fresh;
    fresh.assign(count, value);
    array = std::move(fresh);
}

// The next multiple of the step above count when count exceeds capacity.
std::uint32_t Grown(std::uint32_t capacity, std::uint32_t count)
{
    if (count <= capacity)
        return capacity;
    // An exact multiple also moves up a step: from a capacity of 2048, a count of 2049 gives 4096
    // and a count of 4096 gives 6144.
    return (count / CMeshPipeline::CapacityStep + 1) * CMeshPipeline::CapacityStep;
}

} // namespace

CMeshPipeline::CMeshPipeline(std::uint32_t vertexCapacity, std::uint32_t faceCapacity, std::uint32_t lightCapacity)
{
    Reserve(vertexCapacity, faceCapacity, vertexCapacity, lightCapacity);
}

void CMeshPipeline::Reserve(std::uint32_t newVertexCapacity, std::uint32_t newFaceCapacity,
                            std::uint32_t newRenderVertexCapacity, std::uint32_t newLightCapacity)
{
    if (newVertexCapacity != vertexCapacity) {
        Replace(positions, newVertexCapacity, CVector4());
        Replace(screenVertices, newVertexCapacity, CScreenVertex());
        Replace(clipCodes, newVertexCapacity, std::uint8_t(0));
    }
    if (newFaceCapacity != faceCapacity) {
        Replace(faceCodes, newFaceCapacity, std::uint8_t(0));
        Replace(maskedFaceCodes, newFaceCapacity, std::uint8_t(0));
        Replace(faceNormals, newFaceCapacity, CVector4(0.0f, 0.0f, 1.0f, 0.0f));
        for (AlignedVector<CDbTexCoord>& stage : texCoords)
            Replace(stage, std::size_t(3) * newFaceCapacity, CDbTexCoord());
    }
    if (newRenderVertexCapacity != renderVertexCapacity) {
        Replace(diffuseColours, newRenderVertexCapacity, std::uint32_t(0));
        Replace(specularColours, newRenderVertexCapacity, std::uint32_t(0));
        Replace(vertexNormals, newRenderVertexCapacity, CPipelineNormal());
    }
    if (newLightCapacity != lightCapacity && newLightCapacity != 0)
        Replace(pipelineLights, newLightCapacity, CPipelineLight());
    vertexCapacity = newVertexCapacity;
    faceCapacity = newFaceCapacity;
    renderVertexCapacity = newRenderVertexCapacity;
    lightCapacity = newLightCapacity;
}

void CMeshPipeline::EnsureCapacity(const CMesh& mesh)
{
    const std::uint32_t vertices = Grown(vertexCapacity, mesh.vertexCount);
    const std::uint32_t faces = Grown(faceCapacity, mesh.faceCount);
    // The render-vertex candidate starts from the vertex capacity, not its own.
    const std::uint32_t renderVertices = Grown(vertexCapacity, mesh.renderVertexCount);
    // Tests for a difference, not for growth: with a vertex capacity of 2048 and a render-vertex
    // capacity of 4096, a mesh of 1000 render vertices has a candidate of 2048, and shorter
    // render-vertex arrays replace the old ones.
    if (vertices == vertexCapacity && faces == faceCapacity && renderVertices == renderVertexCapacity)
        return;
    Reserve(vertices, faces, renderVertices, lightCapacity);
}

void CMeshPipeline::AddLight(CLight* light)
{
    // Passing the other capacities unchanged leaves the mesh arrays and their contents alone; only
    // the light records are renewed.
    if (lights.size() == lightCapacity)
        Reserve(vertexCapacity, faceCapacity, renderVertexCapacity, lightCapacity + 8);
    lights.push_back(light);
}

void CMeshPipeline::ClearLights() { lights.clear(); }

void CMeshPipeline::ResetFrame()
{
    effectiveDiffuse = nullptr;
    effectiveSpecular = nullptr;
    for (int stage = 0; stage < 2; ++stage) {
        // Stage 1 goes to TexGenSource as well, although a new pipeline starts it at TexGenNone.
        texGenModes[stage] = TexGenSource;
        texSources[stage] = nullptr;
    }
    diffuseMode = DiffuseNone;
    fogMode = FogNone;
}

void CMeshPipeline::StartTimer(int slot) { timers[slot].start = g_Clock.GetTime(); }

void CMeshPipeline::StopTimer(int slot) { timers[slot].accumulated += g_Clock.GetTime() - timers[slot].start; }
