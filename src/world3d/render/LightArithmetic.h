#pragma once

// The light arithmetic the fixed 3D view and its 3D items share: how strongly a light reaches
// a point, how dark a shadow light makes a caster's shadow, and which lights an item draws with.

#include "foundation/Vector.h"
#include "geometry/Light.h"

#include <cstddef>
#include <span>
#include <vector>

// The intensity factor of a point or spot light at distance d: its attenuation there times its
// lightness (the mean of its largest and smallest colour channel).
float GetLightIntensity(const CLight& light, float d);
// The attenuation alone; degenerate ranges and coefficient sums give finite values.
float GetLightAttenuation(const CLight& light, float d);
// A shadow light's darkening, 0 to 255, of an item at v in the light's own frame: by distance
// for a point light, by distance and the angle to the light's axis (0, 0, 1) for a spot, 0 for
// any other light.
int ShadowIntensity(const CLight& light, const C3DVector& v);
// The count strongest of lights at centre whose weight (their intensity there) is above 0.01,
// strongest first, equal weights in the lights' order.
std::vector<CLight*> StrongestLights(std::span<CLight> lights, const C3DVector& centre, std::size_t count);
