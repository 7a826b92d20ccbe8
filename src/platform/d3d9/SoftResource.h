#pragma once

// What every resource of the software device shares: its pool and usage, and two counts that
// keep it alive: references handed to the program (AddRef/Release) and bindings held by the
// device's state (stream, texture stage, render target). A sub-resource (texture level, cube
// face) counts on its container instead. A resource whose device is gone stays valid memory
// until released, but answers D3DERR_INVALIDCALL where it would need the device.

#include "platform/d3d9/Direct3DResource9.h"

class SoftDevice;

class SoftResourceBase {
public:
    SoftResourceBase(SoftDevice* device, D3DRESOURCETYPE type, D3DPOOL pool, DWORD usage);
    virtual ~SoftResourceBase();
    SoftResourceBase(const SoftResourceBase&) = delete;
    SoftResourceBase& operator=(const SoftResourceBase&) = delete;

    ULONG AddReference();
    ULONG ReleaseReference();
    // The device's state takes or lets go of the resource.
    void Bind();
    void Unbind();

    // A sub-resource answers for its container, which loses the device with it.
    SoftDevice* Device() const { return m_container != nullptr ? m_container->Device() : m_device; }
    D3DRESOURCETYPE Type() const { return m_type; }
    D3DPOOL Pool() const { return m_pool; }
    DWORD Usage() const { return m_usage; }
    // References the program holds (those of its container for a sub-resource).
    ULONG ProgramReferences() const;
    // Memory the resource takes in its pool, for the texture-memory estimate.
    virtual std::size_t MemorySize() const { return 0; }

    // The device is being destroyed: the resource keeps its memory but no longer reaches it.
    void Orphan() { m_device = nullptr; }
    // A sub-resource counts on its container.
    void SetContainer(SoftResourceBase* container) { m_container = container; }
    // An implicit resource (back buffer, automatic depth surface) is not on the device's
    // list of created resources.
    void Register();

protected:
    HRESULT GetDeviceInterface(IDirect3DDevice9** device) const;

private:
    void DeleteWhenUnused();

    SoftDevice* m_device;
    SoftResourceBase* m_container = nullptr;
    D3DRESOURCETYPE m_type;
    D3DPOOL m_pool;
    DWORD m_usage;
    ULONG m_references = 0;
    ULONG m_bindings = 0;
    bool m_registered = false;
};

// Implements the IUnknown and IDirect3DResource9 parts of a resource interface.
template <class Interface>
class SoftResource : public Interface, public SoftResourceBase {
public:
    using SoftResourceBase::SoftResourceBase;

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object != nullptr)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetDeviceInterface(device); }
    D3DRESOURCETYPE GetType() override { return Type(); }
};

// The software resource behind an interface pointer, or null for one that is not ours.
inline SoftResourceBase* SoftResourceOf(IUnknown* object) { return dynamic_cast<SoftResourceBase*>(object); }
