/*
 * Tests script numbers before they are used. The vector and rotation checks pass their components
 * to FiniteNumbers, so a non-finite rotation logs the number line alone.
 */
#include "scriptapi/ScriptNumbers.h"

#include "foundation/DebugLog.h"

#include <algorithm>
#include <cmath>

bool FiniteNumbers(const char* function, std::initializer_list<float> numbers)
{
    if (std::all_of(numbers.begin(), numbers.end(), [](float n) { return std::isfinite(n); }))
        return true;
    DebugLog("Erreur ( CScriptFunction \\ %s ) : nombre invalide", function);
    return false;
}

bool FiniteVector(const char* function, const C3DVector& v) { return FiniteNumbers(function, {v.x, v.y, v.z}); }

bool UsableRotation(const char* function, const CQuaternion& q)
{
    if (!FiniteNumbers(function, {q.x, q.y, q.z, q.w}))
        return false;
    // Finite components can still square to infinity (1e20) or to zero (1e-30), so the squared
    // length is tested too.
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (lengthSquared > 0.0f && std::isfinite(lengthSquared))
        return true;
    DebugLog("Erreur ( CScriptFunction \\ %s ) : rotation invalide", function);
    return false;
}
