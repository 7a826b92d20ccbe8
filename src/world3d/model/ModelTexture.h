#pragma once

#include "geometry/Material.h"
#include "world3d/db/DbMaterial.h"

#include "platform/win32/Types.h"

#include <string>

class CImageBuffer;
class CLoader;

// The pixel formats of the textures that LoadModelTexture makes: opaque pictures (and the
// placeholder), pictures with alpha, and pictures whose name begins with "_" or "&" (keyed
// on colour 0). Each model load sets them; they hold for every later texture load.
struct ModelTextureFormats {
    DWORD opaque = 27; // "x8r8g8b8"
    DWORD alpha = 31;  // "a8r8g8b8"
    DWORD keyed = 31;
};
void SetModelTextureFormats(const ModelTextureFormats& formats);
const ModelTextureFormats& GetModelTextureFormats();

// Opens name through loader (or the core's file manager), releases surface and reads the
// TGA into image and palette; false when there is no file or the reader refuses it.
bool ReadTexturePicture(const std::string& name, Tarnwel::CDirectDrawSurface& surface, CLoader* loader,
                        CImageBuffer& image, CImageBuffer& palette);
// Loads the ".tga" file name (the extension compared in lower case) into texture's surface,
// through loader or, without one, the core's file manager. True when the file was read; a
// missing file, another extension or a picture the reader refuses writes "Missing : " and
// the name to DebugStream and makes a 32 by 32 checkerboard instead.
bool LoadModelTexture(const std::string& name, NamedSurface& texture, CLoader* loader);
// The material's texture file name into texture, then LoadModelTexture.
bool LoadMaterialTexture(const CDbMaterial& material, NamedSurface& texture, CLoader* loader);
