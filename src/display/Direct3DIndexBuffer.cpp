/*
 * Defines the class record linking CDirect3DIndexBuffer to CIndexBuffer.
 */
#include "display/Direct3DIndexBuffer.h"

FENDRAL_DEFINE_CLASS_RECORD(CDirect3DIndexBuffer, CIndexBuffer)
