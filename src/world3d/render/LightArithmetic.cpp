/*
 * Weighs lights by distance, colour and angle. GetLightAttenuation picks one of two falloff
 * models, GetLightIntensity scales the result by the light's lightness, and both ShadowIntensity
 * and StrongestLights build on that. Non-finite values become 0 along the way, which the sorting
 * and the final conversion to int rely on.
 */
#include "world3d/render/LightArithmetic.h"

#include "world3d/WorldFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint32_t CoefficientTerms = 0x1000 | 0x2000 | 0x4000;
constexpr std::uint32_t LinearTerm = 0x2000;
constexpr std::uint32_t QuadraticTerm = 0x4000;
constexpr float LeastLightWeight = 0.01f;

// A finite result or 0, so that sorting by it stays well defined.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// Here a0 and a1 are distances, whereas CoefficientAttenuation reads the same fields as factors;
// RangeLimited decides which reading holds.
float RangeAttenuation(const CLight& light, float d)
{
    const float start = light.a0;
    const float end = light.a1;
    if (light.flags & CLight::Point) {
        if (d <= start)
            return 1.0f;
        // A range that ends where it starts is a hard edge.
        if (d >= end || end <= start)
            return 0.0f;
        // The checks above leave end greater than start, so t lies between 0 and 1. The curve is
        // flat at both ends: from 10 to 20, distance 12.5 gives t = 0.25 and a factor of 0.84375.
        const float t = (d - start) / (end - start);
        return 1.0f - t * t * (3.0f - 2.0f * t);
    }
    // A spot ignores start and fades in a straight line from the light itself: with end 40,
    // distance 10 gives 0.75.
    if (light.flags & CLight::Spot)
        return d < end && end > 0.0f ? 1.0f - d / end : 0.0f;
    return 0.0f;
}

float CoefficientAttenuation(const CLight& light, float d)
{
    if ((light.flags & CoefficientTerms) == 0)
        return 1.0f;
    // The constant a0 counts whichever term flag is set: a0 = 1 and a1 = 0.1 at distance 10 sum to
    // 2 and give 0.5.
    float sum = light.a0;
    if (light.flags & LinearTerm)
        sum += light.a1 * d;
    if (light.flags & QuadraticTerm)
        sum += light.a2 * d * d;
    // A sum that is not positive has no meaningful inverse: the light stays unattenuated.
    return sum > 0.0f ? 1.0f / sum : 1.0f;
}

} // namespace

float GetLightAttenuation(const CLight& light, float d)
{
    const float value =
        (light.flags & CLight::RangeLimited) ? RangeAttenuation(light, d) : CoefficientAttenuation(light, d);
    return Finite(value);
}

float GetLightIntensity(const CLight& light, float d)
{
    const auto& [red, green, blue, alpha] = light.diffuse;
    // Alpha plays no part; a diffuse colour of (1, 0.5, 0) has lightness 0.5.
    const float lightness = (std::max({red, green, blue}) + std::min({red, green, blue})) * 0.5f;
    return Finite(GetLightAttenuation(light, d) * lightness);
}

int ShadowIntensity(const CLight& light, const C3DVector& v)
{
    const float dist = v.Length();
    float f = 0.0f;
    if (light.flags & CLight::Point) {
        f = GetLightIntensity(light, dist);
    } else if (light.flags & CLight::Spot) {
        // The axis is +z in the light's frame, so z over length is the cosine of the angle to it.
        // At the light itself, 1 avoids a division by zero.
        const float cosine = dist > 0.0f ? v.z / dist : 1.0f;
        const float outer = light.coneCosine;
        const float inner = light.a2;
        // A larger cosine is nearer the axis. Range-limited spots are full inside the inner cone
        // and fade linearly to the outer: with outer 0.8 and inner 0.9, a cosine of 0.85 halves
        // the intensity. The branch before the last keeps the divisor positive.
        if (cosine <= outer)
            f = 0.0f;
        else if (!(light.flags & CLight::RangeLimited))
            f = GetLightIntensity(light, dist) * std::pow(cosine, light.falloff);
        else if (cosine > inner || inner <= outer)
            f = GetLightIntensity(light, dist);
        else
            f = GetLightIntensity(light, dist) * (cosine - outer) / (inner - outer);
    }
    return int(std::clamp(Finite(f) * 255.0f, 0.0f, 255.0f));
}

// The result points into the caller's lights, so it is valid only as long as they are. Weights
// 0.3, 0.005 and 0.7 with count 2 give the third light, then the first.
std::vector<CLight*> StrongestLights(std::span<CLight> lights, const C3DVector& centre, std::size_t count)
{
    struct Candidate {
        float weight;
        CLight* light;
    };
    std::vector<Candidate> candidates;
    for (CLight& light : lights) {
        const float d = (WorldFrame(light.transform).position - centre).Length();
        const float weight = GetLightIntensity(light, d);
        if (weight > LeastLightWeight)
            candidates.push_back({weight, &light});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
    std::vector<CLight*> strongest;
    for (std::size_t i = 0; i < std::min(count, candidates.size()); ++i)
        strongest.push_back(candidates[i].light);
    return strongest;
}
