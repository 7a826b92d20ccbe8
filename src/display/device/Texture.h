#pragma once

// Textures: the common base and its three kinds (2D, volume, cube). Their Direct3D
// implementations hold the device's texture.

#include "display/device/ResourceClass.h"

struct IDirect3DBaseTexture9;

namespace Tarnwel {
class CSurface;
}

class CTexture : public CReferenceCountedObject {
    FENDRAL_CLASS_RECORD()

public:
    CTexture(DWORD flags, DWORD levels, DWORD format) : m_flags(flags), m_levels(levels), m_format(format) {}
    ~CTexture() override = default;

    // Drops the device object.
    virtual void Release() = 0;
    // The device's texture (2D, volume or cube by the class), or null while there is none.
    // The display binds it, and the device takes render-target levels from it.
    virtual IDirect3DBaseTexture9* GetD3DTexture() const = 0;

    DWORD GetFlags() const { return m_flags; }
    DWORD GetLevels() const { return m_levels; }
    DWORD GetFormat() const { return m_format; }

protected:
    DWORD m_flags;
    DWORD m_levels;
    DWORD m_format;
};

class C2DTexture : public CTexture {
    FENDRAL_CLASS_RECORD()

public:
    C2DTexture(DWORD width, DWORD height, DWORD format, DWORD levels, DWORD flags)
        : CTexture(flags, levels, format), m_width(width), m_height(height)
    {
    }
    ~C2DTexture() override = default;

    // Fills mip level `level` from a surface.
    virtual void UpdateLevel(DWORD level, Tarnwel::CSurface& source) = 0;

    DWORD GetWidth() const { return m_width; }
    DWORD GetHeight() const { return m_height; }

protected:
    DWORD m_width;
    DWORD m_height;
};

class C3DTexture : public CTexture {
    FENDRAL_CLASS_RECORD()

public:
    C3DTexture(DWORD width, DWORD height, DWORD depth, DWORD format, DWORD levels, DWORD flags)
        : CTexture(flags, levels, format), m_width(width), m_height(height), m_depth(depth)
    {
    }
    ~C3DTexture() override = default;

    DWORD GetWidth() const { return m_width; }
    DWORD GetHeight() const { return m_height; }
    DWORD GetDepth() const { return m_depth; }

protected:
    DWORD m_width;
    DWORD m_height;
    DWORD m_depth;
};

class CCubeTexture : public CTexture {
    FENDRAL_CLASS_RECORD()

public:
    CCubeTexture(DWORD edge, DWORD format, DWORD levels, DWORD flags) : CTexture(flags, levels, format), m_edge(edge) {}
    ~CCubeTexture() override = default;

    DWORD GetEdge() const { return m_edge; }

protected:
    DWORD m_edge;
};

namespace {
const ClassRecordCounter<CTexture> textureClassRecordCounter;
const ClassRecordCounter<C2DTexture> texture2DClassRecordCounter;
const ClassRecordCounter<C3DTexture> texture3DClassRecordCounter;
const ClassRecordCounter<CCubeTexture> cubeTextureClassRecordCounter;
} // namespace
