/*
 * Turns a source's position, distances and cone into a left and a right amplitude, with no state
 * kept between calls. Place3D takes the source's offset from the listener, multiplies a distance
 * factor by a cone factor, then lowers one side by how far the offset leans along the listener's
 * right axis. Lengths near zero are caught before they are divided by, so a missing direction
 * falls back to a default.
 */
#include "platform/dsound/Placement3D.h"

#include <algorithm>
#include <cmath>

namespace DSoundDetail {

namespace {

constexpr float Epsilon = 1e-6f;

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Scale(const D3DVECTOR& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const D3DVECTOR& a) { return std::sqrt(Dot(a, a)); }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The listener's right axis in world space. DirectSound's space is left-handed (x right,
// y up, z forward), so right is top x front. A degenerate orientation faces +z, +y up.
D3DVECTOR RightAxis(const DS3DLISTENER& listener)
{
    D3DVECTOR front = listener.vOrientFront;
    float frontLength = Length(front);
    if (frontLength < Epsilon)
        return {1, 0, 0};
    front = Scale(front, 1 / frontLength);
    D3DVECTOR top = Sub(listener.vOrientTop, Scale(front, Dot(listener.vOrientTop, front)));
    float topLength = Length(top);
    if (topLength < Epsilon)
        top = std::abs(front.y) < 0.9f ? D3DVECTOR{0, 1, 0} : D3DVECTOR{0, 0, 1};
    D3DVECTOR right = Cross(top, front);
    float rightLength = Length(right);
    return rightLength < Epsilon ? D3DVECTOR{1, 0, 0} : Scale(right, 1 / rightLength);
}

// A maximum below the minimum is raised to it, and a negative rolloff counts as 0. With minimum 1,
// rolloff 1 and distance 4 the gain is 1 / (1 + 3) = 0.25.
float DistanceGain(float distance, const DS3DBUFFER& buffer, float rolloff, bool muteAtMaxDistance)
{
    float minimum = std::max(buffer.flMinDistance, 0.0f);
    float maximum = std::max(buffer.flMaxDistance, minimum);
    if (distance > maximum) {
        if (muteAtMaxDistance)
            return 0;
        distance = maximum;
    }
    if (distance <= minimum)
        return 1;
    return minimum / (minimum + std::max(rolloff, 0.0f) * (distance - minimum));
}

// toListener: from the source to the listener, in the space of the cone orientation.
float ConeGain(const DS3DBUFFER& buffer, const D3DVECTOR& toListener)
{
    if (buffer.dwInsideConeAngle >= 360 && buffer.dwOutsideConeAngle >= 360)
        return 1;
    float orientationLength = Length(buffer.vConeOrientation);
    float distance = Length(toListener);
    if (orientationLength < Epsilon || distance < Epsilon)
        return 1;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    float cosine = std::clamp(Dot(buffer.vConeOrientation, toListener) / (orientationLength * distance), -1.0f, 1.0f);
    float angle = std::acos(cosine) * 180.0f / 3.14159265f;
    float inside = std::min<DWORD>(buffer.dwInsideConeAngle, 360) / 2.0f;
    // An outside angle narrower than the inside one is widened to match it, so the gain then steps
    // straight to the outside volume with no blend.
    float outside = std::max(std::min<DWORD>(buffer.dwOutsideConeAngle, 360) / 2.0f, inside);
    if (angle <= inside)
        return 1;
    if (angle >= outside || outside - inside < Epsilon)
        return GainOfHundredthsDb(buffer.lConeOutsideVolume);
    // With angles of 90 and 180 the halves are 45 and 90; a source 60 degrees off gets a share of
    // 1/3, so an outside volume of -3000 becomes -1000, an amplitude of about 0.32.
    float share = (angle - inside) / (outside - inside);
    return GainOfHundredthsDb(static_cast<LONG>(std::lround(share * static_cast<float>(buffer.lConeOutsideVolume))));
}

} // namespace

DS3DLISTENER DefaultListener()
{
    DS3DLISTENER listener{};
    listener.dwSize = sizeof listener;
    listener.vOrientFront = {0, 0, 1};
    listener.vOrientTop = {0, 1, 0};
    listener.flDistanceFactor = 1;
    listener.flRolloffFactor = 1;
    listener.flDopplerFactor = 1;
    return listener;
}

// The outside volume stays 0 from the initializer, so narrowing the cone angles changes nothing
// audible until that volume is lowered as well.
DS3DBUFFER Default3DBuffer()
{
    DS3DBUFFER buffer{};
    buffer.dwSize = sizeof buffer;
    buffer.dwInsideConeAngle = 360;
    buffer.dwOutsideConeAngle = 360;
    buffer.vConeOrientation = {0, 0, 1};
    buffer.flMinDistance = 1;
    buffer.flMaxDistance = 1e9f;
    buffer.dwMode = DS3DMODE_NORMAL;
    return buffer;
}

StereoGain Place3D(const DS3DBUFFER& buffer, const DS3DLISTENER& listener, bool muteAtMaxDistance)
{
    if (buffer.dwMode == DS3DMODE_DISABLE)
        return {1, 1};
    // Head-relative positions are already in the listener's axes, x to the right.
    bool headRelative = buffer.dwMode == DS3DMODE_HEADRELATIVE;
    D3DVECTOR offset = headRelative ? buffer.vPosition : Sub(buffer.vPosition, listener.vPosition);
    D3DVECTOR right = headRelative ? D3DVECTOR{1, 0, 0} : RightAxis(listener);
    float distance = Length(offset);

    float gain = DistanceGain(distance, buffer, listener.flRolloffFactor, muteAtMaxDistance);
    gain *= ConeGain(buffer, Scale(offset, -1));
    // A source at the listener's own position has no direction to pan by, and the division below
    // needs a distance.
    if (distance < Epsilon)
        return {gain, gain};
    float side = std::clamp(Dot(offset, right) / distance, -1.0f, 1.0f);
    // A source with side 0.75 gives sqrt(0.25) = 0.5: the right keeps the full gain and the left
    // gets half. Directly to one side, the far ear is silent.
    float away = std::sqrt(1 - std::abs(side));
    return side >= 0 ? StereoGain{gain * away, gain} : StereoGain{gain, gain * away};
}

float GainOfHundredthsDb(LONG hundredths)
{
    if (hundredths <= DSBVOLUME_MIN)
        return 0;
    if (hundredths >= 0)
        return 1;
    // The divisor is 20 dB per decade times 100, so -600 gives 10^-0.3, about 0.5.
    return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f);
}

} // namespace DSoundDetail
