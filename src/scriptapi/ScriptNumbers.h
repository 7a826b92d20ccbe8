#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <initializer_list>

// Refusals of numbers a script passes that nothing can use: a function checks them before it
// changes anything, and on a refusal writes its line and gives the result of its other
// refusals. Each writes "Erreur ( CScriptFunction \ function ) : ..." once.

// Whether every number is finite.
bool FiniteNumbers(const char* function, std::initializer_list<float> numbers);
// Whether every component of v is finite.
bool FiniteVector(const char* function, const C3DVector& v);
// Whether q can be made a rotation: finite, and of a length neither zero nor beyond the floats.
bool UsableRotation(const char* function, const CQuaternion& q);
