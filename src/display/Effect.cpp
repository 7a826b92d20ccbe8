/*
 * Defines the class record of CEffect, a reference-counted object.
 */
#include "display/Effect.h"

FENDRAL_DEFINE_CLASS_RECORD(CEffect, CReferenceCountedObject)
