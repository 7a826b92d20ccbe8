/*
 * Decides how long a resource lives. Program references and bindings are counted apart, and the
 * object deletes itself when a release or unbind leaves both at zero. Once a container is set, the
 * counting calls go to it instead.
 */
#include "platform/d3d9/SoftResource.h"

#include "platform/d3d9/SoftDevice.h"

SoftResourceBase::SoftResourceBase(SoftDevice* device, D3DRESOURCETYPE type, D3DPOOL pool, DWORD usage)
    : m_device(device), m_type(type), m_pool(pool), m_usage(usage)
{
}

SoftResourceBase::~SoftResourceBase()
{
    // An orphaned resource has a null device and skips this, as does one that was never put on the
    // list.
    if (m_registered && m_device != nullptr)
        m_device->ForgetResource(this);
}

void SoftResourceBase::Register()
{
    m_registered = true;
    m_device->RememberResource(this);
}

ULONG SoftResourceBase::AddReference()
{
    if (m_container != nullptr)
        return m_container->AddReference();
    return ++m_references;
}

ULONG SoftResourceBase::ReleaseReference()
{
    if (m_container != nullptr)
        return m_container->ReleaseReference();
    // The count is unsigned, so going below zero would wrap to a huge value.
    if (m_references == 0)
        return 0;
    const ULONG left = --m_references;
    // This may delete the object, so only the local copy is used afterwards.
    DeleteWhenUnused();
    return left;
}

void SoftResourceBase::Bind()
{
    if (m_container != nullptr) {
        m_container->Bind();
        return;
    }
    ++m_bindings;
}

void SoftResourceBase::Unbind()
{
    if (m_container != nullptr) {
        m_container->Unbind();
        return;
    }
    if (m_bindings == 0)
        return;
    --m_bindings;
    DeleteWhenUnused();
}

ULONG SoftResourceBase::ProgramReferences() const
{
    return m_container != nullptr ? m_container->ProgramReferences() : m_references;
}

void SoftResourceBase::DeleteWhenUnused()
{
    if (m_references == 0 && m_bindings == 0)
        delete this;
}

HRESULT SoftResourceBase::GetDeviceInterface(IDirect3DDevice9** device) const
{
    SoftDevice* own = Device();
    if (device == nullptr || own == nullptr)
        return D3DERR_INVALIDCALL;
    own->AddRef();
    *device = own;
    return D3D_OK;
}
