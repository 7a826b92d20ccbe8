/*
 * Ties an effect interface to the device's lifetime: construction lists it, the device's reset
 * walk reaches it through the resource overrides, and destruction unlists it and releases the
 * interface.
 */
#include "display/device/Direct3DEffect.h"

#include "display/device/Direct3DDevice.h"

FENDRAL_DEFINE_CLASS_RECORD(CDirect3DEffect, CEffect)

CDirect3DEffect::CDirect3DEffect(CDirect3DDevice* device, ID3DXEffect* effect) : m_device(device), m_effect(effect)
{
    m_device->AddEffect(this);
}

CDirect3DEffect::~CDirect3DEffect()
{
    m_device->RemoveEffect(this);
    Release();
}

void CDirect3DEffect::OnLostDevice()
{
    if (m_effect != nullptr)
        m_effect->OnLostDevice();
}

void CDirect3DEffect::OnResetDevice()
{
    // This check also covers SelectTechnique, which uses m_effect without testing it.
    if (m_effect == nullptr)
        return;
    m_effect->OnResetDevice();
    SelectTechnique();
}

void CDirect3DEffect::SelectTechnique()
{
    // The last valid technique wins; with none valid the current one is left as it is.
    D3DXHANDLE found = nullptr;
    D3DXHANDLE next = nullptr;
    // A null handle asks for the first valid technique, and each result is the start of the next
    // search. If A and C of A, B, C are valid, found becomes A, then C.
    while (SUCCEEDED(m_effect->FindNextValidTechnique(found, &next)) && next != nullptr)
        found = next;
    if (found != nullptr)
        m_effect->SetTechnique(found);
}

void CDirect3DEffect::Release()
{
    if (m_effect != nullptr)
        m_effect->Release();
    m_effect = nullptr;
}

void CDirect3DEffect::EnumerateParameters()
{
    if (m_effect == nullptr)
        return;
    D3DXEFFECT_DESC desc{};
    if (FAILED(m_effect->GetDesc(&desc)))
        return;
    // The null parent makes the indices count top-level parameters.
    WalkParameters(nullptr, desc.Parameters);
}

void CDirect3DEffect::WalkParameters(D3DXHANDLE parent, UINT count)
{
    for (UINT i = 0; i < count; ++i) {
        const D3DXHANDLE parameter = m_effect->GetParameter(parent, i);
        D3DXPARAMETER_DESC desc{};
        if (parameter == nullptr || FAILED(m_effect->GetParameterDesc(parameter, &desc)))
            continue;
        // Struct members are reached by recursion with the struct as parent.
        if (desc.Class == D3DXPC_STRUCT)
            WalkParameters(parameter, desc.StructMembers);
    }
}
