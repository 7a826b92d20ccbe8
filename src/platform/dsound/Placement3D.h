#pragma once

// Where a 3D buffer sounds from: its gain on the left and right outputs, from its 3D
// parameters against the listener's. Velocities and doppler are not applied.

#include "platform/dsound/DirectSound.h"

namespace DSoundDetail {

struct StereoGain {
    float left;
    float right;
};

// The listener every 3D buffer starts against: at the origin, facing +z with +y up.
DS3DLISTENER DefaultListener();
// The parameters a new 3D buffer starts with: at the origin, no cone, distances 1 to 1e9.
DS3DBUFFER Default3DBuffer();

// Distance: full gain up to the minimum distance, then min / (min + rolloff * (d - min)),
// which halves the amplitude at twice the minimum with the default rolloff of 1; beyond the
// maximum distance the gain stays at its value there, or is zero with muteAtMaxDistance.
// Cone: full gain inside half the inside angle, the outside volume beyond half the outside
// angle, the decibels in between interpolated. Pan: the ear away from the source is scaled by
// sqrt(1 - |s|), s the sine of the source's angle off the listener's front-top plane.
StereoGain Place3D(const DS3DBUFFER& buffer, const DS3DLISTENER& listener, bool muteAtMaxDistance);

// Amplitude of an attenuation in hundredths of a decibel; DSBVOLUME_MIN and below are silence.
float GainOfHundredthsDb(LONG hundredths);

} // namespace DSoundDetail
