// The lighting stages: the lights brought into the mesh's space, diffuse colours per render
// vertex, Blinn highlights and vertex fog in the specular words.
#include "geometry/unreached/MeshPipeline.h"

#include "geometry/NodeScale.h"

#include "foundation/FastSqrt.h"
#include "foundation/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace {

// AccumulateDiffuse compares the masked flags for equality, so a light with two kind bits, say 0x8
// and 0x10 together, matches no case and adds nothing. Bits outside the mask, such as 0x100, do
// not change the case.
constexpr std::uint32_t DiffuseCaseMask = 0x2000707f;
// Leaves the kind bits out, so AccumulateSpecular treats a light by its position and attenuation,
// whatever its kind.
constexpr std::uint32_t SpecularCaseMask = 0x7100;
// The one attenuation value without a distance term in it, which is why PrepareLight can apply it
// ahead of the vertices.
constexpr std::uint32_t AttenuationFolded = 0x1000;
// The lights whose camera-space record needs a position.
constexpr std::uint32_t PositionedKinds = 0x7018;
// LightBatch skips a vertex whose clip code has none of these three bits. The specular pass tests
// ClipCode::Used alone instead.
constexpr std::uint8_t LitCodes = 0xb0;

C3DVector Xyz(const CVector4& v) { return {v.x, v.y, v.z}; }

// Light colours go to the byte scale here while material colours keep their own, so a product of
// the two can go to Pack without further scaling.
CVector4 Times255(const CLight::Colour& c) { return {c[0] * 255.0f, c[1] * 255.0f, c[2] * 255.0f, c[3] * 255.0f}; }

CVector4 Product(const CVector4& a, const CVector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

// Alpha is accumulated like the colours. Nothing is limited here: sums may pass 255 until Pack
// clamps them.
void AddScaled(CVector4& colour, float factor, const CVector4& c)
{
    colour.x += factor * c.x;
    colour.y += factor * c.y;
    colour.z += factor * c.z;
    colour.w += factor * c.w;
}

// 1 / a, or 1 (no attenuation) for a sum that is not positive: never an infinite colour.
float Attenuation(float a) { return a > 0.0f ? 1.0f / a : 1.0f; }

// 1 / a, 0 for a denominator that is not positive (the term it scales is then never used).
float ReciprocalOrZero(float a) { return a > 0.0f ? 1.0f / a : 0.0f; }

// Truncated toward zero and limited to 0..255, clamped before the conversion (NaN gives 0).
std::uint32_t Channel(float c)
{
    // Written as a negation so that NaN takes this exit too; c <= 0.0f would be false for NaN and
    // let it reach the integer conversion, which is undefined for it.
    if (!(c > 0.0f))
        return 0;
    return c >= 255.0f ? 255u : std::uint32_t(c);
}

// x, y, z, w are red, green, blue, alpha, and alpha takes the top byte: (255, 128, 0, 255) becomes
// 0xffff8000.
std::uint32_t Pack(const CVector4& c)
{
    return Channel(c.w) << 24 | Channel(c.x) << 16 | Channel(c.y) << 8 | Channel(c.z);
}

// The inverse of Pack for whole values in 0..255; the result stays on the byte scale.
CVector4 Unpack(std::uint32_t argb)
{
    return {float((argb >> 16) & 255), float((argb >> 8) & 255), float(argb & 255), float(argb >> 24)};
}

// Called before a transform's root position or rotation is read, so that a moved node, light or
// camera does not light the mesh from its old place.
void UpdateIfStale(CTransform& transform)
{
    if (!transform.IsWorldValid())
        transform.UpdateWorld();
}

// The light's forward axis (0, 0, -1) in the frame of reference.
C3DVector DirectionIn(CTransform& reference, CTransform& light)
{
    // Goes through the root frame: the light's rotation takes the axis out to it, then the inverse
    // of the reference's rotation takes it in. Positions play no part.
    const C3DVector forward = RotateVector(light.GetRotation(CTransform::Root), C3DVector(0.0f, 0.0f, -1.0f));
    return InverseRotateVector(reference.GetRotation(CTransform::Root), forward);
}

bool IsDirected(std::uint32_t flags) { return (flags & (CLight::Directional | CLight::Spot)) != 0; }

// The spot cone's factor for c, the cosine of the angle off its axis. A cone wider than a
// half turn lets c be negative, whose fractional powers are no number: no light there.
float SpotCone(const CPipelineLight& light, float c)
{
    const float factor = std::pow(c, light.falloff);
    return std::isnan(factor) ? 0.0f : factor;
}

} // namespace

// The scaled vector is complete before it is assigned, so out may be the same object as v.
C3DVector& NormalizeFast(const C3DVector& v, C3DVector& out)
{
    out = v * FastInvSqrt(v.LengthSquared());
    return out;
}

//-- Light set-up

CPipelineLight CMeshPipeline::PrepareLight(const CLight& light, bool foldAttenuation)
{
    // Position and direction are not set here, as they depend on the space chosen; SetupLights
    // fills them in afterwards.
    CPipelineLight record;
    record.flags = light.flags;
    record.ambient = Times255(light.ambient);
    record.diffuse = Times255(light.diffuse);
    record.specular = Times255(light.specular);
    record.falloff = light.falloff;
    record.outerCosine = light.coneCosine;
    // Without folding the coefficients are copied for every light. With folding, a light that has
    // no attenuation model skips them, as its cases never read them.
    if (!foldAttenuation || (light.flags & CLight::AttenuationModel) != 0) {
        if (foldAttenuation && (light.flags & CLight::AttenuationModel) == AttenuationFolded) {
            // The constant attenuation goes into the colour once instead of every vertex.
            record.flags &= ~CLight::AttenuationModel;
            // With a0 = 2 the diffuse colour is halved here, and since the model bits are cleared,
            // 0x1008 is then handled as the plain case 0x8. Clearing the bits is essential:
            // otherwise the attenuation would be applied twice.
            const float scale = Attenuation(light.a0);
            record.diffuse = CVector4(record.diffuse.x * scale, record.diffuse.y * scale, record.diffuse.z * scale,
                                      record.diffuse.w * scale);
        } else {
            record.a0 = light.a0;
            record.a1 = light.a1;
            record.a2 = light.a2;
        }
    }
    // A range-limited light gives the coefficients another meaning: a0 and a1 are distances, and
    // for a spot a2 is the cosine of the inner cone. This must come after the general copies,
    // because it replaces some of them.
    if ((light.flags & CLight::RangeLimited) != 0) {
        record.a0 = light.a0;
        record.a1 = light.a1;
        record.a2 = light.a2;
        if ((light.flags & CLight::Point) != 0) {
            // Turns the fade from a0 to a1 into a multiplication per vertex: 10 and 30 give 0.05.
            // If a1 is not above a0 the result is 0, and no distance can then be below a1 and
            // above a0, so the fade is not entered.
            record.a2 = ReciprocalOrZero(light.a1 - light.a0);
        } else if ((light.flags & CLight::Spot) != 0) {
            // The slope of the cone's edge, replacing the exponent: an inner cosine of 0.9 and an
            // outer of 0.7 give 5. If the inner is not above the outer, a vertex inside the outer
            // cone also passes the inner test and the 0 goes unread.
            record.falloff = ReciprocalOrZero(light.a2 - light.coneCosine);
            record.inverseRange = ReciprocalOrZero(light.a1);
        }
    }
    return record;
}

// Must run before LightVertices and LightSpecular, which read the records made here. The records
// are in the space of the vertices they will light: object space for an undeformed mesh, camera
// space for a deformed one.
void CMeshPipeline::SetupLights(CCamera& camera, CTransform& node, const CMesh& mesh, std::uint32_t key)
{
    pipelineLightCount = 0;
    // A light capacity stored as 0 may leave fewer records than lights.
    const std::size_t count = std::min(lights.size(), pipelineLights.size());
    // Both branches read the node's placement, so it is refreshed before they part.
    UpdateIfStale(node);
    if ((key & DrawKeyDeformed) == 0) {
        for (std::size_t i = 0; i < count; ++i) {
            CLight& light = *lights[i];
            // Skipped lights leave no gap: records are packed from the front, so a record's index
            // may differ from its light's.
            if ((light.flags & CLight::Disabled) != 0)
                continue;
            UpdateIfStale(light.transform);
            CPipelineLight record = PrepareLight(light, true);
            record.position = ToObjectSpace(node, light.transform.GetPosition(CTransform::Root));
            if (IsDirected(light.flags))
                record.direction = DirectionIn(node, light.transform);
            // One direction serves the whole mesh, from the centre of its box towards the light.
            // It comes after DirectionIn and so replaces that result if both apply.
            if ((light.flags & CLight::ObjectDirectional) != 0)
                NormalizeFast(record.position - mesh.box.centre, record.direction);
            pipelineLights[pipelineLightCount++] = record;
        }
        return;
    }
    CTransform& view = camera.GetTransform();
    UpdateIfStale(view);
    // In camera space the node's own position stands in for the mesh's centre when an
    // object-directional light is aimed.
    const C3DVector nodeInCamera = node.GetPosition(&view);
    for (std::size_t i = 0; i < count; ++i) {
        CLight& light = *lights[i];
        UpdateIfStale(light.transform);
        // Nothing is folded here, so the attenuation bits stay in the flags and a light with
        // 0x1008 has its constant term worked out at every vertex.
        CPipelineLight record = PrepareLight(light, false);
        if ((light.flags & PositionedKinds) != 0)
            record.position = ToObjectSpace(view, light.transform.GetPosition(CTransform::Root));
        if (IsDirected(light.flags))
            record.direction = DirectionIn(view, light.transform);
        if ((light.flags & CLight::ObjectDirectional) != 0)
            NormalizeFast(record.position - nodeInCamera, record.direction);
        pipelineLights[pipelineLightCount++] = record;
    }
}

//-- Diffuse colours

void CMeshPipeline::AccumulateDiffuse(CVector4& colour, const CPipelineLight& light, const C3DVector& position,
                                      const C3DVector& normal)
{
    // Points from the vertex to the light and is left unnormalised, so lambda is the cosine times
    // the distance. Its sign alone tells whether the surface faces the light, and the division by
    // s waits until that is known.
    const C3DVector l = light.position - position;
    const float s = FastSqrt(l.LengthSquared());
    const float lambda = Dot(normal, l);
    // Stores the cosine off the axis in c and tells whether it lies inside the cone. The callers
    // test lambda first, so a vertex at the light itself, where lambda is 0, never divides by the
    // distance.
    const auto spot = [&](float distance, float& c) {
        c = Dot(light.direction, l) / distance;
        return c > light.outerCosine;
    };
    float c = 0.0f;
    switch (light.flags & DiffuseCaseMask) {
    // One direction for all vertices. It points towards the light and is taken as unit length, so
    // the dot product with the normal is already the cosine.
    case 0x2:
    case 0x4: {
        const float delta = Dot(light.direction, normal);
        if (delta > 0.0f)
            AddScaled(colour, delta, light.diffuseProduct);
        return;
    }
    case 0x8:
        if (lambda > 0.0f)
            AddScaled(colour, lambda / s, light.diffuseProduct);
        return;
    case 0x10:
        if (lambda > 0.0f && spot(s, c))
            AddScaled(colour, lambda / s * SpotCone(light, c), light.diffuseProduct);
        return;
    // These three models share the full sum, so a coefficient that should have no effect must be
    // 0. With a0 = 1, a1 = 0.5, a2 = 0 and s = 2 the sum is 2 and the light is halved.
    case 0x1008:
    case 0x3008:
    case 0x7008:
        if (lambda > 0.0f)
            AddScaled(colour, lambda / s * Attenuation(light.a0 + light.a1 * s + light.a2 * s * s),
                      light.diffuseProduct);
        return;
    // This model leaves the a1 term out, whatever a1 holds.
    case 0x5008:
        if (lambda > 0.0f)
            AddScaled(colour, lambda / s * Attenuation(light.a0 + light.a2 * s * s), light.diffuseProduct);
        return;
    // The angle comes from the shared direction, but the fall-off still uses the vertex's own
    // distance, so a large mesh can dim across its length.
    case 0x3004:
    case 0x5004:
    case 0x7004: {
        const float delta = Dot(light.direction, normal);
        const float d = std::sqrt(l.LengthSquared());
        if (delta > 0.0f)
            AddScaled(colour, delta * Attenuation(light.a0 + light.a1 * d + light.a2 * d * d), light.diffuseProduct);
        return;
    }
    case 0x1010:
    case 0x3010:
    case 0x7010:
        if (lambda > 0.0f && spot(s, c))
            AddScaled(colour, lambda / s * SpotCone(light, c) * Attenuation(light.a0 + light.a1 * s + light.a2 * s * s),
                      light.diffuseProduct);
        return;
    case 0x5010:
        if (lambda > 0.0f && spot(s, c))
            AddScaled(colour, lambda / s * SpotCone(light, c) * Attenuation(light.a0 + light.a2 * s * s),
                      light.diffuseProduct);
        return;
    case 0x20000008: {
        const float sr = FastSqrt((position - light.position).LengthSquared());
        // Nothing reaches a1 or beyond. The negated tests also turn away a NaN distance.
        if (!(sr < light.a1) || !(lambda > 0.0f))
            return;
        float factor = lambda / sr;
        // Full strength up to a0, then a smooth step down to 0 at a1, with no jump at either end.
        // For a0 = 10 and a1 = 30, a distance of 20 gives t = 0.5 and a factor of 1 - 2 * 0.25 =
        // 0.5.
        if (sr > light.a0) {
            const float t = (sr - light.a0) * light.a2;
            factor *= 1.0f - (3.0f - 2.0f * t) * t * t;
        }
        AddScaled(colour, factor, light.diffuseProduct);
        return;
    }
    case 0x20000010: {
        const float sr = FastSqrt((position - light.position).LengthSquared());
        if (!(sr < light.a1) || !(lambda > 0.0f) || !spot(sr, c))
            return;
        // Here falloff is the slope from PrepareLight, not an exponent: with cosines 0.9 and 0.7,
        // c = 0.8 gives 0.1 * 5 = 0.5.
        const float g = c > light.a2 ? 1.0f : (c - light.outerCosine) * light.falloff;
        // The distance term falls in a straight line to 0 at a1: for a1 = 20, a distance of 5
        // leaves 0.75. The factor c dims the light off the axis even inside the inner cone.
        AddScaled(colour, lambda / sr * (1.0f - sr * light.inverseRange) * c * g, light.diffuseProduct);
        return;
    }
    default:
        return;
    }
}

// The deformed form reads the pipeline's camera-space positions and the normals from
// ComputeVertexNormals, which must have run for this mesh. The other reads the mesh's own arrays,
// with positions shared through p but one normal per render vertex k.
template <bool Deformed>
void CMeshPipeline::LitVertex(const CMesh& mesh, std::uint32_t k, std::uint16_t p, C3DVector& position,
                              C3DVector& normal) const
{
    if constexpr (Deformed) {
        position = Xyz(positions[p]);
        const std::uint16_t index = mesh.renderVertexNormals[k];
        // A zero normal makes the facing tests fail, so such a vertex keeps its base colour and
        // gets no light from the records.
        if (index >= NormalsHeld(mesh)) {
            normal = C3DVector();
            return;
        }
        const CPipelineNormal& n = vertexNormals[index];
        normal = C3DVector(n.x, n.y, n.z);
    } else {
        position = mesh.positions[p];
        normal = Xyz(mesh.normals[k]);
    }
}

// Sums in byte units: an emissive of 0.2 gives 51, and a material ambient of 0.5 with an ambient
// sum of 100 adds 50. With preset colours the vertex's own word takes the place of the material's
// emissive colour.
template <bool Deformed>
void CMeshPipeline::LightBatch(const CMesh& mesh, const CMaterial& material, const CVector4& ambientSum,
                               std::uint32_t first, std::uint32_t end)
{
    const bool preset = effectiveDiffuse != nullptr;
    const CVector4 emissive = preset ? CVector4(0.0f, 0.0f, 0.0f, 1.0f) : material.emissive;
    const float emissiveScale = preset ? 1.0f : 255.0f;
    const CVector4 base(emissive.x * emissiveScale + material.ambient.x * ambientSum.x,
                        emissive.y * emissiveScale + material.ambient.y * ambientSum.y,
                        emissive.z * emissiveScale + material.ambient.z * ambientSum.z,
                        emissive.w * emissiveScale + material.ambient.w * ambientSum.w);
    CPipelineLight* records = pipelineLights.data();
    // Depends on the batch's material, so it is redone for each batch, but once rather than at
    // every vertex.
    for (std::uint32_t i = 0; i < pipelineLightCount; ++i)
        records[i].diffuseProduct = Product(material.diffuse, records[i].diffuse);
    for (std::uint32_t k = first; k < end; ++k) {
        const std::uint16_t p = mesh.renderVertexPositions[k];
        // A skipped vertex keeps whatever word its slot already held.
        if ((clipCodes[p] & LitCodes) == 0)
            continue;
        CVector4 colour = base;
        if (preset) {
            const CVector4 word = Unpack(effectiveDiffuse[k]);
            colour = CVector4(colour.x + word.x, colour.y + word.y, colour.z + word.z, colour.w + word.w);
        }
        C3DVector position, normal;
        LitVertex<Deformed>(mesh, k, p, position, normal);
        for (std::uint32_t i = 0; i < pipelineLightCount; ++i)
            AccumulateDiffuse(colour, records[i], position, normal);
        diffuseColours[k] = Pack(colour);
    }
}

namespace {

// The render vertices that the mesh's arrays and the pipeline's colour arrays both hold.
std::uint32_t LitRenderVertices(const CMesh& mesh, bool deformed, std::size_t colours)
{
    std::size_t count = std::min<std::size_t>(mesh.renderVertexCount, mesh.renderVertexPositions.size());
    // An undeformed mesh has a normal per render vertex, while a deformed one needs the index
    // table into the computed normals; the array that LitVertex will read is the one that sets the
    // limit.
    count = std::min(count, deformed ? mesh.renderVertexNormals.size() : mesh.normals.size());
    return std::uint32_t(std::min(count, colours));
}

// Calls visit(b, first, end) for each batch with render vertices below limit.
template <typename Visit>
void ForEachBatch(const CMesh& mesh, std::uint32_t limit, Visit visit)
{
    const std::size_t batches = std::min<std::size_t>(mesh.batchCount, mesh.batchRenderVertexCounts.size());
    std::uint32_t first = 0;
    // Batches lie one after another in the render vertices, and the last is cut at the limit:
    // counts 10 and 20 with a limit of 25 give [0, 10) and [10, 25).
    for (std::size_t b = 0; b < batches && first < limit; ++b) {
        const std::uint32_t end = std::min(limit, first + mesh.batchRenderVertexCounts[b]);
        visit(b, first, end);
        first = end;
    }
}

} // namespace

// Returns a pointer to colours held elsewhere, not a copy: either the preset words or
// diffuseColours, which the next call writes over.
const std::uint32_t* CMeshPipeline::LightVertices(CCamera&, CTransform&, const CMesh& mesh, std::uint32_t key)
{
    const bool deformed = (key & DrawKeyDeformed) != 0;
    const auto materialOf = [this](std::size_t b) { return b < batchMaterials.size() ? batchMaterials[b] : nullptr; };
    // With no records the colour is the same across a batch, so positions, normals and clip codes
    // are not needed: preset words are passed on unchanged, otherwise each batch is filled with
    // its material's emissive colour.
    if (pipelineLightCount == 0) {
        if (effectiveDiffuse != nullptr)
            return effectiveDiffuse;
        const std::uint32_t limit = std::uint32_t(std::min<std::size_t>(mesh.renderVertexCount, diffuseColours.size()));
        ForEachBatch(mesh, limit, [&](std::size_t b, std::uint32_t first, std::uint32_t end) {
            // A batch without a material is passed over and its words stay as they were.
            const CMaterial* material = materialOf(b);
            if (material == nullptr)
                return;
            const CVector4& e = material->emissive;
            const std::uint32_t word = Pack(CVector4(e.x * 255.0f, e.y * 255.0f, e.z * 255.0f, e.w * 255.0f));
            std::fill(diffuseColours.begin() + first, diffuseColours.begin() + end, word);
        });
        return diffuseColours.data();
    }
    // Must come before the batches, since LitVertex<true> reads these normals.
    if (deformed) {
        StartTimer(TimerVertexNormals);
        ComputeVertexNormals(mesh);
        StopTimer(TimerVertexNormals);
    }
    // Ambient light does not depend on position or normal, so it is summed once for the mesh and
    // joins the base colour of each batch.
    CVector4 ambientSum(0.0f, 0.0f, 0.0f, 1.0f);
    for (std::uint32_t i = 0; i < pipelineLightCount; ++i) {
        const CPipelineLight& light = pipelineLights[i];
        if ((light.flags & CLight::Ambient) != 0)
            ambientSum = CVector4(ambientSum.x + light.ambient.x, ambientSum.y + light.ambient.y,
                                  ambientSum.z + light.ambient.z, ambientSum.w + light.ambient.w);
    }
    const std::uint32_t limit = LitRenderVertices(mesh, deformed, diffuseColours.size());
    ForEachBatch(mesh, limit, [&](std::size_t b, std::uint32_t first, std::uint32_t end) {
        const CMaterial* material = materialOf(b);
        if (material == nullptr)
            return;
        if (deformed)
            LightBatch<true>(mesh, *material, ambientSum, first, end);
        else
            LightBatch<false>(mesh, *material, ambientSum, first, end);
    });
    return diffuseColours.data();
}

std::uint32_t CMeshPipeline::ApplyDiffuseMode(CCamera&, CTransform&, const CMesh&, std::uint32_t) const
{
    return diffuseMode == DiffusePreset ? std::uint32_t(DrawKeyDiffuse) : 0u;
}

// Smooth normals for a deformed mesh: the unit normals of the faces around each normal index are
// summed, then the sum is brought to unit length. Faces along (0, 0, 1) and (1, 0, 0) give about
// (0.71, 0, 0.71).
void CMeshPipeline::ComputeVertexNormals(const CMesh& mesh)
{
    const std::size_t normalCount = NormalsHeld(mesh);
    // Clears the sums and the used marks of the last call, which would otherwise be added to.
    std::fill(vertexNormals.begin(), vertexNormals.begin() + normalCount, CPipelineNormal());
    // Stops at the shortest of these arrays. faceNormals is read under the same bound, so it must
    // hold at least as many entries as faceCodes.
    const std::size_t faces = std::min<std::size_t>(
        {mesh.faceCount, mesh.cornerNormals.size() / 3, mesh.faceIndices.size() / 3, faceCodes.size()});
    for (std::size_t f = 0; f < faces; ++f) {
        const CVector4& sum = faceNormals[f];
        // Normalised before summing, so a large face counts no more than a small one.
        const C3DVector n = Xyz(sum) * FastInvSqrt(Xyz(sum).LengthSquared());
        const bool culled = (faceCodes[f] & FaceCode::Culled) != 0;
        for (std::size_t c = 3 * f; c < 3 * f + 3; ++c) {
            // A culled face still counts at corners whose position is in use, because a
            // neighbouring visible face shares them and its shading would change without this
            // share.
            if (culled && (clipCodes[mesh.faceIndices[c]] & ClipCode::Used) == 0)
                continue;
            const std::uint16_t index = mesh.cornerNormals[c];
            if (index >= normalCount)
                continue;
            CPipelineNormal& out = vertexNormals[index];
            out.x += n.x;
            out.y += n.y;
            out.z += n.z;
            out.used = 1;
        }
    }
    for (std::size_t i = 0; i < normalCount; ++i) {
        CPipelineNormal& out = vertexNormals[i];
        // No face reached this entry, so it stays zero; there is no length to divide by.
        if (out.used == 0)
            continue;
        const C3DVector v(out.x, out.y, out.z);
        const C3DVector unit = v * FastInvSqrt(v.LengthSquared());
        out.x = unit.x;
        out.y = unit.y;
        out.z = unit.z;
    }
}

//-- Specular highlights and fog

void CMeshPipeline::AccumulateSpecular(CVector4& colour, const CPipelineLight& light, const C3DVector& eye,
                                       const C3DVector& position, const C3DVector& normal)
{
    const std::uint32_t model = light.flags & SpecularCaseMask;
    // Lights without bit 0x100, or with an attenuation value not listed here, give no highlight.
    if (model != 0x100 && model != 0x1100 && model != 0x3100 && model != 0x5100 && model != 0x7100)
        return;
    const C3DVector toLight = light.position - position;
    const C3DVector l = toLight * FastInvSqrt(toLight.LengthSquared());
    // A surface turned away from the light gets no highlight, even where the half vector would
    // still face the normal.
    if (!(Dot(l, normal) > 0.0f))
        return;
    C3DVector v, lightUnit, half;
    NormalizeFast(eye - position, v);
    NormalizeFast(model == 0x100 ? l : toLight, lightUnit);
    // Blinn's half vector, midway between the directions to the eye and to the light; both must be
    // unit length or it would lean towards the longer.
    NormalizeFast(v + lightUnit, half);
    const float h = Dot(half, normal);
    if (!(h > 0.0f))
        return;
    // A higher power narrows the highlight: h = 0.9 gives about 0.12 at power 20 but 0.81 at power
    // 2.
    float factor = std::pow(h, light.power);
    if (model != 0x100) {
        const float d = std::sqrt(toLight.LengthSquared());
        factor *= Attenuation(light.a0 + light.a1 * d + light.a2 * d * d);
    }
    AddScaled(colour, factor, light.specularProduct);
}

template <bool Deformed>
void CMeshPipeline::LightBatchSpecular(const CMesh& mesh, std::uint32_t first, std::uint32_t end)
{
    const CPipelineLight* records = pipelineLights.data();
    // Deformed positions are in camera space, where the eye is the origin; undeformed ones need
    // the eye's position in object space.
    const C3DVector eye = Deformed ? C3DVector() : eyePosition;
    for (std::uint32_t k = first; k < end; ++k) {
        const std::uint16_t p = mesh.renderVertexPositions[k];
        // Unused vertices keep their old word.
        if ((clipCodes[p] & ClipCode::Used) == 0)
            continue;
        C3DVector position, normal;
        LitVertex<Deformed>(mesh, k, p, position, normal);
        CVector4 colour(0.0f, 0.0f, 0.0f, 1.0f);
        for (std::uint32_t i = 0; i < pipelineLightCount; ++i)
            if ((records[i].flags & CLight::Specular) != 0)
                AccumulateSpecular(colour, records[i], eye, position, normal);
        specularColours[k] = Pack(colour);
    }
}

const std::uint32_t* CMeshPipeline::LightSpecular(CCamera&, CTransform&, const CMesh& mesh, std::uint32_t key)
{
    // Without records the words are handed back as they stand; nothing is cleared.
    if (pipelineLightCount == 0)
        return specularColours.data();
    const bool deformed = (key & DrawKeyDeformed) != 0;
    if (deformed) {
        StartTimer(TimerVertexNormals);
        ComputeVertexNormals(mesh);
        StopTimer(TimerVertexNormals);
    }
    const bool highlights = (key & DrawKeySpecularLighting) != 0;
    const std::uint32_t limit = LitRenderVertices(mesh, deformed, specularColours.size());
    ForEachBatch(mesh, limit, [&](std::size_t b, std::uint32_t first, std::uint32_t end) {
        const CMaterial* material = b < batchMaterials.size() ? batchMaterials[b] : nullptr;
        if (material == nullptr)
            return;
        // Done even when highlights are off, so the records carry the material's product and power
        // in either case. After the loop they hold those of the last batch that had a material.
        for (std::uint32_t i = 0; i < pipelineLightCount; ++i) {
            CPipelineLight& light = pipelineLights[i];
            if ((light.flags & CLight::Specular) == 0)
                continue;
            light.specularProduct = Product(material->specular, light.specular);
            light.power = material->power;
        }
        if (!highlights)
            return;
        if (deformed)
            LightBatchSpecular<true>(mesh, first, end);
        else
            LightBatchSpecular<false>(mesh, first, end);
    });
    return specularColours.data();
}

namespace {

// Alpha 255 with no colour: a vertex that fog does not touch.
constexpr std::uint32_t Opaque = 0xff000000;

// The fog word of a projected vertex at reciprocal depth w: alpha 255 up to fog start, 0
// beyond fog end, a ramp between.
std::uint32_t FogWord(float w, float start, float end, float scale)
{
    // w is a reciprocal depth, so nearer points have larger values and fog start is the larger of
    // the two limits.
    if (w >= start)
        return Opaque;
    // The negated test also sends a NaN depth to full fog instead of into the ramp.
    if (!(w >= end))
        return 0;
    // With start 0.1, end 0.02 and a scale of 3187.5 (255 / 0.08), w = 0.06 gives x = 127.5, a
    // fade of 127 and an alpha of 128.
    const float x = (start - w) * scale;
    // Limited before the conversion: a ramp steeper than the range fades to 0, not around.
    const std::uint32_t fade = Channel(x);
    return (255u - fade) << 24;
}

} // namespace

// Writes whole words of specularColours, as LightSpecular does, so whichever runs later replaces
// the other's result. Any mode but these two returns 0 and leaves the words and effectiveSpecular
// alone.
std::uint32_t CMeshPipeline::ApplyFogMode(CCamera&, CTransform&, const CMesh& mesh, std::uint32_t)
{
    if (fogMode != FogDepth && fogMode != FogOff)
        return 0;
    std::uint32_t count = std::uint32_t(std::min<std::size_t>(mesh.renderVertexCount, specularColours.size()));
    if (fogMode == FogOff) {
        std::fill(specularColours.begin(), specularColours.begin() + count, 0xffffffffu);
    } else {
        // The ramp looks up each vertex's position index, so that table limits the count as well;
        // the plain fill above does not need it.
        count = std::min(count, std::uint32_t(mesh.renderVertexPositions.size()));
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint16_t p = mesh.renderVertexPositions[k];
            const std::uint8_t code = clipCodes[p];
            // Clip codes are asked before the projected depth: a vertex marked near is unfogged
            // and one marked far fully fogged, without reading rhw. Near wins if both are set.
            if ((code & ClipCode::Near) != 0)
                specularColours[k] = Opaque;
            else if ((code & ClipCode::Far) != 0)
                specularColours[k] = 0;
            else
                specularColours[k] = FogWord(screenVertices[p].rhw, fogStart, fogEnd, fogScale);
        }
    }
    // Publishes the words and returns the matching key bit together, so the bit is not reported
    // without an array behind it.
    effectiveSpecular = specularColours.data();
    return DrawKeySpecular;
}
