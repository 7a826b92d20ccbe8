/*
 * Defines the class records of the vertex and pixel shader bases.
 */
#include "display/Shader.h"

FENDRAL_DEFINE_CLASS_RECORD(CVertexShader, CReferenceCountedObject)
FENDRAL_DEFINE_CLASS_RECORD(CPixelShader, CReferenceCountedObject)
