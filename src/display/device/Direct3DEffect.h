#pragma once

// An effect over the Direct3D extension library's effect interface, with the lists that bind
// its parameters to the engine's state. Nothing in the system creates an effect interface:
// the display's factory builds effects without one, and an effect without one draws nothing
// and ignores device resets. The effect is on the device's effect list.

#include "display/device/DeviceResource.h"
#include "display/device/Effect.h"
#include "platform/d3d9/D3DXEffect.h"

#include <vector>

class CDirect3DDevice;

// A parameter fed from the engine's state: its handle and its semantic id (0 "modelMatrix"
// .. 164 "time").
struct CEffectParameterBinding {
    D3DXHANDLE parameter = nullptr;
    DWORD semantic = 0;
};

// A texture parameter: its handle, the texture unit it reads and its parameter type.
struct CEffectTextureBinding {
    D3DXHANDLE parameter = nullptr;
    DWORD unit = 0;
    D3DXPARAMETER_TYPE type = D3DXPT_TEXTURE;
};

class CDirect3DEffect : public CEffect, public CDeviceResource {
    FENDRAL_CLASS_RECORD()

public:
    // Takes over one reference of effect (null: an inert effect, as the display builds).
    explicit CDirect3DEffect(CDirect3DDevice* device, ID3DXEffect* effect = nullptr);
    ~CDirect3DEffect() override;
    CDirect3DEffect(const CDirect3DEffect&) = delete;
    CDirect3DEffect& operator=(const CDirect3DEffect&) = delete;

    // Before a device reset; nothing without an interface.
    void OnLostDevice();
    // After a device reset: the interface is told, then the last valid technique is selected.
    void OnResetDevice();
    // Releases the interface.
    void Release();
    // Walks every parameter, struct members included; nothing is recorded, so the binding
    // lists keep their contents.
    void EnumerateParameters();

    ID3DXEffect* GetEffect() const { return m_effect; }
    const std::vector<CEffectParameterBinding>& GetParameterBindings() const { return m_parameters; }
    const std::vector<CEffectTextureBinding>& GetTextureBindings() const { return m_textures; }

    void ReleaseDeviceObject() override { OnLostDevice(); }
    void RestoreDeviceObject() override { OnResetDevice(); }
    void DestroyDeviceObject() override { Release(); }

private:
    void SelectTechnique();
    // The count parameters under parent (null: the top level).
    void WalkParameters(D3DXHANDLE parent, UINT count);

    CDirect3DDevice* m_device;
    ID3DXEffect* m_effect;
    std::vector<CEffectParameterBinding> m_parameters;
    std::vector<CEffectTextureBinding> m_textures;
};

namespace {
const ClassRecordCounter<CDirect3DEffect> direct3DEffectClassRecordCounter;
} // namespace
