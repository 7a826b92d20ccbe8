/*
 * Defines the class record of CPalette, a reference-counted object.
 */
#include "display/Palette.h"

FENDRAL_DEFINE_CLASS_RECORD(CPalette, CReferenceCountedObject)
