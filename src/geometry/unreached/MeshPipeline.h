#pragma once

#include "geometry/AlignedVector.h"
#include "geometry/DbMesh.h"
#include "geometry/Light.h"
#include "geometry/Material.h"
#include "geometry/Mesh.h"
#include "geometry/RelativeTransform.h"

#include "display/device/Vector4.h"
#include "foundation/Camera.h"
#include "foundation/Clock.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

class COcclusionBuffer;

// The per-vertex byte of the geometry stages: the camera's outcodes, and whether a visible
// face uses the vertex.
namespace ClipCode {
constexpr std::uint8_t Left = 0x1;
constexpr std::uint8_t Top = 0x2;
constexpr std::uint8_t Right = 0x4;
constexpr std::uint8_t Bottom = 0x8;
constexpr std::uint8_t Near = 0x10;
constexpr std::uint8_t Far = 0x20;
constexpr std::uint8_t Planes = 0x3f; // any of them: outside one plane
constexpr std::uint8_t Used = 0x80;
} // namespace ClipCode

// The per-face byte: culled, or the OR of its vertices' clip codes (0 wholly inside).
namespace FaceCode {
constexpr std::uint8_t Culled = 0x40;
} // namespace FaceCode

// The flag word a caller builds for one mesh; stages OR the bits they produce into it.
enum DrawKey : std::uint32_t {
    DrawKeyTexStage0 = 0x1,
    DrawKeyTexStage1 = 0x2,
    DrawKeyParallel = 0x200,
    DrawKeyOffCentre = 0x400,
    DrawKeyProjection = 0xe00, // 0 perspective, DrawKeyParallel or DrawKeyOffCentre
    DrawKeyNoFaceStage = 0x1000,
    DrawKeyNoProjection = 0x2000,
    DrawKeyUnclipped = 0x4000,
    DrawKeyDiffuse = 0x20000,
    DrawKeySpecular = 0x40000,
    DrawKeyTwoBone = 0x80000,
    DrawKeyGeometry = 0x100000,
    DrawKeyBoxTest = 0x200000,
    DrawKeyLighting = 0x400000,
    DrawKeySpecularLighting = 0x800000,
    DrawKeyDeformed = 0x1000000,
    DrawKeyOcclusion = 0x2000000,
    DrawKeyReuseDiffuse = 0x10000000,
};

// How a texture stage gets its per-corner coordinates.
enum TexGenMode : std::uint32_t {
    TexGenSource = 0,
    TexGenSphereMap = 1,
    TexGenScaleOffset = 2,
    TexGenLightProjection = 8,
    TexGenPlanar = 16,
    TexGenNone = 0x10000000,
};

enum DiffuseMode : std::uint32_t {
    DiffusePreset = 1, // the owner filled the diffuse array
    DiffuseNone = 0x10000000,
};

enum FogMode : std::uint32_t {
    FogDepth = 1,
    FogOff = 2,
    FogNone = 0x10000000,
};

// One material per batch of the current mesh; a null entry skips its batch.
using BatchMaterialList = std::vector<CMaterial*>;

// A light prepared for the current mesh by the light set-up.
struct CPipelineLight {
    C3DVector position;
    C3DVector direction;
    std::uint32_t flags = 0;
    CVector4 diffuseProduct{0.0f, 0.0f, 0.0f, 1.0f};
    CVector4 specularProduct{0.0f, 0.0f, 0.0f, 1.0f};
    float a0 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float falloff = 0.0f;
    CVector4 ambient{0.0f, 0.0f, 0.0f, 1.0f}; // the three light colours are on 0..255
    CVector4 diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    CVector4 specular{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 0.0f;
    float outerCosine = 0.0f;
    // 1 / range of a range-limited spot, apart from the power the specular stage writes.
    float inverseRange = 0.0f;
};

// A projected vertex: pixels, the screen depth and 1 / z.
struct CScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    float rhw = 0.0f;
};

// The camera-space normal of a deformed mesh's distinct normal.
struct CPipelineNormal {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint32_t used = 0;
};

// The unit vector of v by the reciprocal-root table (the zero vector stays zero); returns out.
C3DVector& NormalizeFast(const C3DVector& v, C3DVector& out);

// The software geometry pipeline of the 3D world: for one mesh, one instance transform and
// one camera it writes camera-space positions, clip codes, face codes and screen vertices
// (and, in the lighting and texture stages, colours and coordinates) into arrays that it
// keeps from mesh to mesh and grows in steps of 2048. The world's render context derives
// from it and reads the members directly.
class CMeshPipeline {
public:
    // Stage timer slots.
    enum Timer : int {
        TimerBoxTest = 0,
        TimerLighting = 1,
        TimerVertexNormals = 2,
        TimerTransform = 3,
        TimerFaceStage = 4,
        TimerTexCoords = 5,
        TimerProjection = 6,
        TimerOcclusion = 8,
        TimerCount = 10,
    };
    static constexpr std::uint32_t CapacityStep = 2048;

    CMeshPipeline(std::uint32_t vertexCapacity, std::uint32_t faceCapacity, std::uint32_t lightCapacity);
    virtual ~CMeshPipeline() = default;
    CMeshPipeline(const CMeshPipeline&) = delete;
    CMeshPipeline& operator=(const CMeshPipeline&) = delete;

    // Replaces, with fresh contents, each group of arrays whose capacity changed; a light
    // capacity of 0 keeps the light records but is stored as 0.
    void Reserve(std::uint32_t vertexCapacity, std::uint32_t faceCapacity, std::uint32_t renderVertexCapacity,
                 std::uint32_t lightCapacity);
    // Grows the capacities to the next multiple of 2048 above the mesh's counts that exceed them.
    void EnsureCapacity(const CMesh& mesh);
    void AddLight(CLight* light);
    void ClearLights();
    // After each mesh: no effective colours, both texture stages back to their own source.
    void ResetFrame();

    // The geometry stages of one mesh seen through camera from node. Afterwards a clip AND
    // with any of its low six bits set means the mesh is rejected.
    void Process(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key);
    // The variant for a mesh whose vertices are stored bone after bone, each group placed
    // by its skeleton node.
    void ProcessBoneGroups(CCamera& camera, std::span<CTransform> skeleton, const CMesh& mesh, std::uint32_t key);

    // Whether the box placed by toCamera lies behind the occlusion buffer's depths.
    bool IsOccluded(const CCamera& camera, const CRelativeTransform& toCamera, const COrientedBox& box) const;
    // After the projection: culls the faces of the current mesh that the occlusion buffer hides.
    void OccludeFaces(const CCamera& camera, const CMesh& mesh);

    // The lights of the list, in the mesh's object space (camera space for a deformed mesh).
    void SetupLights(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key);
    // Packed diffuse colours of the lit render vertices; the array the render passes read.
    const std::uint32_t* LightVertices(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key);
    // DrawKeyDiffuse when the owner preset the diffuse array, else 0.
    std::uint32_t ApplyDiffuseMode(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key) const;
    // Camera-space normals of a deformed mesh from its face normals.
    void ComputeVertexNormals(const CMesh& mesh);
    // Adds one light's diffuse term at position with normal to colour (RGBA on 0..255).
    static void AccumulateDiffuse(CVector4& colour, const CPipelineLight& light, const C3DVector& position,
                                  const C3DVector& normal);
    // Packed Blinn highlights of the lit render vertices.
    const std::uint32_t* LightSpecular(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key);
    static void AccumulateSpecular(CVector4& colour, const CPipelineLight& light, const C3DVector& eye,
                                   const C3DVector& position, const C3DVector& normal);
    // Vertex fog into the specular alpha (or all ones); DrawKeySpecular, or 0 for no fog mode.
    std::uint32_t ApplyFogMode(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key);
    // Each texture stage's per-corner coordinates by its mode; DrawKeyTexStage0 and
    // DrawKeyTexStage1 for the stages left with a stream. May reject the mesh (clip AND 63).
    std::uint32_t GenerateTexCoords(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key);

    AlignedVector<CVector4> positions; // x, y, z in camera space
    AlignedVector<CScreenVertex> screenVertices;
    AlignedVector<std::uint8_t> clipCodes;
    AlignedVector<std::uint8_t> faceCodes;
    AlignedVector<std::uint8_t> maskedFaceCodes;
    std::uint8_t* effectiveFaceCodes = nullptr;
    AlignedVector<CVector4> faceNormals; // camera space, written by the camera-space face stages
    C3DVector eyePosition;               // the camera's place in the mesh's object space
    C3DVector viewDirection;             // its forward axis there (parallel face stage)
    AlignedVector<CPipelineNormal> vertexNormals;
    BatchMaterialList batchMaterials;
    std::vector<CLight*> lights;
    AlignedVector<CPipelineLight> pipelineLights;
    std::uint32_t pipelineLightCount = 0; // records of pipelineLights prepared for the mesh
    AlignedVector<std::uint32_t> diffuseColours;
    const std::uint32_t* effectiveDiffuse = nullptr;
    AlignedVector<std::uint32_t> specularColours; // alpha carries the fog factor
    const std::uint32_t* effectiveSpecular = nullptr;
    TexGenMode texGenModes[2] = {TexGenSource, TexGenNone};
    const CDbTexCoord* texSources[2] = {nullptr, nullptr}; // per face corner, or null
    CDbTexCoord texOffsets[2];
    CDbTexCoord texScales[2];                // u is the projection radius of TexGenLightProjection
    AlignedVector<CDbTexCoord> texCoords[2]; // three per face
    const CDbTexCoord* effectiveTexCoords[2] = {nullptr, nullptr};
    DiffuseMode diffuseMode = DiffuseNone;
    FogMode fogMode = FogNone;
    std::uint32_t clipOr = 0;
    std::uint32_t clipAnd = 0;
    COcclusionBuffer* occlusionBuffer = nullptr;
    const std::uint8_t* faceMask = nullptr; // one byte per face; 0 culls; consumed by one mesh
    std::uint32_t faceCapacity = 0;
    std::uint32_t vertexCapacity = 0;
    std::uint32_t lightCapacity = 0;
    std::uint32_t renderVertexCapacity = 0;
    float fogStart = 0.0f; // in reciprocal-depth units
    float fogEnd = 0.0f;
    float fogScale = 0.0f;
    CTimer timers[TimerCount];
    std::uint32_t projectedVertices = 0;
    std::uint32_t meshesProcessed = 0;
    std::uint32_t meshesVisible = 0;
    std::uint32_t batchesWalked = 0;
    std::vector<C3DVector> sphereNormals; // scratch of the sphere map: camera-space normals

protected:
    void StartTimer(int slot);
    void StopTimer(int slot);

private:
    void TransformAndClip(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key);
    void TransformAndClipTwoBone(CCamera& camera, CTransform& node, const CMesh& mesh);
    void TransformAndClipBoneGroups(CCamera& camera, std::span<CTransform> skeleton, const CMesh& mesh);
    // Positions and clip codes of vertices [first, first + count) placed by toCamera, into
    // the clip OR and AND; false (nothing written) for a camera kind without a rule.
    bool TransformAndClassify(const CCamera& camera, const CRelativeTransform& toCamera, const CMesh& mesh,
                              std::uint32_t first, std::uint32_t count);
    void TransformInside(const CRelativeTransform& toCamera, const CMesh& mesh);
    // The face stage chosen by the key's face bits.
    void RunFaceStage(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key);
    // Writes the face codes from a visibility test of each face.
    template <typename Visible>
    void CullFaces(const CMesh& mesh, bool unclipped, Visible visible);
    void CullFacesInCameraSpace(const CMesh& mesh, bool unclipped, bool byDepthAxis);
    void Project(const CCamera& camera, const CMesh& mesh, std::uint32_t key);
    void ProjectPerspective(const CCamera& camera, const CMesh& mesh);
    void ProjectParallel(const CCamera& camera, const CMesh& mesh);
    void ProjectOffCentre(const CCamera& camera, const CMesh& mesh);
    void ApplyFaceMask(const CMesh& mesh);
    // One pipeline light from light; the positions and directions are left to the caller.
    static CPipelineLight PrepareLight(const CLight& light, bool foldAttenuation);
    // The deformed mesh's normals the pipeline holds; a normal number at or past it reads as
    // the zero normal.
    std::size_t NormalsHeld(const CMesh& mesh) const
    {
        return std::min<std::size_t>(mesh.normalCount, vertexNormals.size());
    }
    // Render vertex k at position p: object space for a static mesh, camera space for a deformed one.
    template <bool Deformed>
    void LitVertex(const CMesh& mesh, std::uint32_t k, std::uint16_t p, C3DVector& position, C3DVector& normal) const;
    // Diffuse colours of batch b's lit render vertices [first, end).
    template <bool Deformed>
    void LightBatch(const CMesh& mesh, const CMaterial& material, const CVector4& ambientSum, std::uint32_t first,
                    std::uint32_t end);
    template <bool Deformed>
    void LightBatchSpecular(const CMesh& mesh, std::uint32_t first, std::uint32_t end);
    // One stage's coordinates; the stream the render passes read, or null.
    const CDbTexCoord* GenerateStage(int stage, CCamera& camera, CTransform& node, const CMesh& mesh,
                                     std::uint32_t key);
    const CDbTexCoord* GenerateSphereMap(int stage, CCamera& camera, CTransform& node, const CMesh& mesh,
                                         std::uint32_t key);
    const CDbTexCoord* GenerateLightProjection(int stage, CTransform& node, const CMesh& mesh);
    const CDbTexCoord* GeneratePlanar(int stage, const CMesh& mesh);
};
