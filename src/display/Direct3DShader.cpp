/*
 * Defines the class records of the Direct3D vertex and pixel shaders.
 */
#include "display/Direct3DShader.h"

FENDRAL_DEFINE_CLASS_RECORD(CDirect3DVertexShader, CVertexShader)
FENDRAL_DEFINE_CLASS_RECORD(CDirect3DPixelShader, CPixelShader)
