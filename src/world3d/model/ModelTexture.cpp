/*
 * Makes a texture surface from a TGA file, or a checkerboard when that fails. LoadModelTexture
 * checks the name, ReadPicture decodes the file through ReadTexturePicture and converts it to a
 * format chosen by the picture's kind and name, and MakePlaceholder covers each failure. The
 * formats are shared by all loads, so they must be set before the textures that should use them.
 */
#include "world3d/model/ModelTexture.h"

#include "display/image/ImageBuffer.h"
#include "display/image/Tga.h"
#include "display/surface/PixelConvert.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/SurfaceDraw.h"
#include "foundation/DebugLog.h"
#include "world3d/model/ModelFileStream.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace {

// Creation flags: a 2D texture for paletted and keyed pictures and the placeholder, with
// 0x100000 for the other pictures.
constexpr DWORD TextureFlags = 0x11;
constexpr DWORD PictureFlags = 0x100011;
constexpr DWORD PlaceholderSide = 32;
constexpr DWORD PlaceholderCell = 2;

ModelTextureFormats currentFormats;

// The part after the last dot of the file part, lower-cased; empty without a dot.
std::string LowerExtension(const std::string& name)
{
    // Both kinds of slash count as separators, so the dot in "set.1/wall" belongs to the folder
    // and gives no extension, while "Wall.TGA" gives ".tga".
    const std::size_t file = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (file != std::string::npos && dot < file))
        return {};
    std::string extension = name.substr(dot);
    // The unsigned parameter matters: tolower is undefined for negative values, which bytes past
    // ASCII would become as signed chars.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

// The picture read into the surface in the format its kind and name ask for.
bool ReadPicture(const std::string& name, Tarnwel::CDirectDrawSurface& surface, CLoader* loader)
{
    CImageBuffer image;
    CImageBuffer palette;
    if (!ReadTexturePicture(name, surface, loader, image, palette))
        return false;
    const PixelFormatInfo& format = GetPixelFormat(image.format);
    // The palette is tested before the name, so a paletted picture is never keyed, even when its
    // name begins with "_" or "&".
    if (format.Has(PffPalette)) {
        if (!surface.Create(image.width, image.height, currentFormats.opaque, TextureFlags))
            return false;
        ConvertSurfacePalette(&surface, &image, &palette);
        return true;
    }
    // Reads the first character without a length test; LoadModelTexture has already turned away
    // empty names.
    if (name[0] == '_' || name[0] == '&') {
        if (!surface.Create(image.width, image.height, currentFormats.keyed, TextureFlags))
            return false;
        ConvertSurfaceKeyed(&surface, &image, 0);
        return true;
    }
    const DWORD kind = format.Has(PffAlpha) ? currentFormats.alpha : currentFormats.opaque;
    if (!surface.Create(image.width, image.height, kind, PictureFlags))
        return false;
    ConvertSurface(&surface, &image);
    return true;
}

void MakePlaceholder(Tarnwel::CDirectDrawSurface& surface)
{
    if (!surface.Create(PlaceholderSide, PlaceholderSide, currentFormats.opaque, TextureFlags))
        return;
    // The surface is locked for writing before the fill touches its pixels.
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(&surface, Tarnwel::SurfaceLockWrite);
    SurfaceFillCheckerboard(surface, PlaceholderCell);
}

} // namespace

bool ReadTexturePicture(const std::string& name, Tarnwel::CDirectDrawSurface& surface, CLoader* loader,
                        CImageBuffer& image, CImageBuffer& palette)
{
    CModelFileStream stream(loader, name.c_str());
    if (!stream.Get())
        return false;
    // Released only once the file is open, so a missing file leaves the old surface untouched,
    // while a refused picture leaves it released.
    surface.Release();
    const bool read = ReadTgaImage(*stream.Get(), image, palette);
    stream.Close();
    return read;
}

void SetModelTextureFormats(const ModelTextureFormats& formats) { currentFormats = formats; }

const ModelTextureFormats& GetModelTextureFormats() { return currentFormats; }

bool LoadModelTexture(const std::string& name, NamedSurface& texture, CLoader* loader)
{
    // The tests run from left to right, so a name that is empty or has another extension never
    // opens a file.
    if (!name.empty() && LowerExtension(name) == ".tga" && ReadPicture(name, texture.surface, loader))
        return true;
    DebugStream << "Missing : " << name << std::endl;
    MakePlaceholder(texture.surface);
    return false;
}

bool LoadMaterialTexture(const CDbMaterial& material, NamedSurface& texture, CLoader* loader)
{
    // The name is stored even if loading fails. It is then passed by reference out of the same
    // texture, which works because LoadModelTexture changes only the surface.
    texture.name = material.textureFile;
    return LoadModelTexture(texture.name, texture, loader);
}
