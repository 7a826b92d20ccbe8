/*
 * Defines the class record linking CDirect3DVertexBuffer to CVertexBuffer.
 */
#include "display/Direct3DVertexBuffer.h"

FENDRAL_DEFINE_CLASS_RECORD(CDirect3DVertexBuffer, CVertexBuffer)
