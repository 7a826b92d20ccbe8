#pragma once

// The vertex and index buffers of the software device: a block of bytes with a lock count
// (a buffer may be locked again while locked, as on the real interface).

#include "platform/d3d9/SoftResource.h"

#include <cstdint>
#include <vector>

// The bytes and lock count both buffer kinds share.
class BufferStore {
public:
    explicit BufferStore(UINT length) : m_bytes(length, 0) {}
    HRESULT Lock(UINT offset, UINT size, void** data);
    HRESULT Unlock();
    UINT Length() const { return static_cast<UINT>(m_bytes.size()); }
    const std::uint8_t* Data() const { return m_bytes.data(); }

private:
    std::vector<std::uint8_t> m_bytes;
    unsigned m_locks = 0;
};

class SoftVertexBuffer final : public SoftResource<IDirect3DVertexBuffer9> {
public:
    SoftVertexBuffer(SoftDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD) override { return m_store.Lock(offset, size, data); }
    HRESULT Unlock() override { return m_store.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    const BufferStore& Store() const { return m_store; }
    std::size_t MemorySize() const override { return m_store.Length(); }

private:
    BufferStore m_store;
    DWORD m_fvf;
};

class SoftIndexBuffer final : public SoftResource<IDirect3DIndexBuffer9> {
public:
    SoftIndexBuffer(SoftDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD) override { return m_store.Lock(offset, size, data); }
    HRESULT Unlock() override { return m_store.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    const BufferStore& Store() const { return m_store; }
    D3DFORMAT Format() const { return m_format; }
    unsigned IndexBytes() const { return m_format == D3DFMT_INDEX32 ? 4u : 2u; }
    std::size_t MemorySize() const override { return m_store.Length(); }

private:
    BufferStore m_store;
    D3DFORMAT m_format;
};
