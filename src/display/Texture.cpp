/*
 * Defines the class records of CTexture and its three derived kinds.
 */
#include "display/Texture.h"

FENDRAL_DEFINE_CLASS_RECORD(CTexture, CReferenceCountedObject)
FENDRAL_DEFINE_CLASS_RECORD(C2DTexture, CTexture)
FENDRAL_DEFINE_CLASS_RECORD(C3DTexture, CTexture)
FENDRAL_DEFINE_CLASS_RECORD(CCubeTexture, CTexture)
