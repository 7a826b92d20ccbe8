// Class records of the display resource classes that have no code of their own.

#include "display/device/Direct3DShader.h"
#include "display/device/Direct3DVertexBuffer.h"
#include "display/device/Effect.h"
#include "display/device/Palette.h"
#include "display/device/Shader.h"
#include "display/device/Texture.h"

// Gives each resource class listed here its static record slot and the function that builds its
// record. CreateClassRecord reads the parent's slot at the moment it runs, so the parent's record
// must already be filled in, CTexture's before C2DTexture's for instance, or IsDerivedFrom has no
// chain to follow.
FENDRAL_DEFINE_CLASS_RECORD(CEffect, CReferenceCountedObject)
FENDRAL_DEFINE_CLASS_RECORD(CPalette, CReferenceCountedObject)
FENDRAL_DEFINE_CLASS_RECORD(CVertexShader, CReferenceCountedObject)
FENDRAL_DEFINE_CLASS_RECORD(CPixelShader, CReferenceCountedObject)
FENDRAL_DEFINE_CLASS_RECORD(CDirect3DVertexShader, CVertexShader)
FENDRAL_DEFINE_CLASS_RECORD(CDirect3DPixelShader, CPixelShader)
FENDRAL_DEFINE_CLASS_RECORD(CTexture, CReferenceCountedObject)
FENDRAL_DEFINE_CLASS_RECORD(C2DTexture, CTexture)
FENDRAL_DEFINE_CLASS_RECORD(C3DTexture, CTexture)
FENDRAL_DEFINE_CLASS_RECORD(CCubeTexture, CTexture)
FENDRAL_DEFINE_CLASS_RECORD(CDirect3DVertexBuffer, CVertexBuffer)
