#pragma once

// The Direct3D 9 shader objects. They carry their creation values and no Direct3D shader:
// bound in the stream group, they only switch off the fixed-function matrices, vertex formats
// and texture-coordinate indices. Neither is on a device list.

#include "display/device/Shader.h"
#include "platform/d3d9/Direct3DDevice9.h"

#include <array>

class CDirect3DVertexShader : public CVertexShader {
    FENDRAL_CLASS_RECORD()

public:
    using Description = std::array<DWORD, 4>;

    // The description is kept as given.
    CDirect3DVertexShader(const Description& description, IDirect3DDevice9* device)
        : m_description(description), m_device(device)
    {
    }
    ~CDirect3DVertexShader() override = default;

    const Description& GetDescription() const { return m_description; }
    IDirect3DDevice9* GetDevice() const { return m_device; }

private:
    Description m_description;
    IDirect3DDevice9* m_device;
};

// Nothing here compiles shader code or creates a Direct3D shader, so a pixel shader holds
// neither and has nothing to free.
class CDirect3DPixelShader : public CPixelShader {
    FENDRAL_CLASS_RECORD()

public:
    explicit CDirect3DPixelShader(IDirect3DDevice9* device) : m_device(device) {}
    ~CDirect3DPixelShader() override = default;

    IDirect3DDevice9* GetDevice() const { return m_device; }

private:
    IDirect3DDevice9* m_device;
};

namespace {
const ClassRecordCounter<CDirect3DVertexShader> direct3DVertexShaderClassRecordCounter;
const ClassRecordCounter<CDirect3DPixelShader> direct3DPixelShaderClassRecordCounter;
} // namespace
