/*
 * Implements the byte storage behind vertex and index buffers. Lock hands out a pointer into the
 * vector itself, so writes through it land in the buffer at once, and Unlock only lowers the
 * count.
 */
#include "platform/d3d9/SoftBuffer.h"

// The offset is tested first so that the subtraction in the size test cannot wrap. In a 100-byte
// buffer, offset 60 with size 41 fails because 40 bytes remain, and a refused call leaves the
// count alone.
HRESULT BufferStore::Lock(UINT offset, UINT size, void** data)
{
    if (data == nullptr || offset > m_bytes.size())
        return D3DERR_INVALIDCALL;
    // A size of 0 locks from the offset to the end.
    if (size != 0 && size > m_bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    *data = m_bytes.data() + offset;
    ++m_locks;
    return D3D_OK;
}

HRESULT BufferStore::Unlock()
{
    if (m_locks == 0)
        return D3DERR_INVALIDCALL;
    --m_locks;
    return D3D_OK;
}

SoftVertexBuffer::SoftVertexBuffer(SoftDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : SoftResource(device, D3DRTYPE_VERTEXBUFFER, pool, usage), m_store(length), m_fvf(fvf)
{
}

HRESULT SoftVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Usage(), Pool(), m_store.Length(), m_fvf};
    return D3D_OK;
}

SoftIndexBuffer::SoftIndexBuffer(SoftDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : SoftResource(device, D3DRTYPE_INDEXBUFFER, pool, usage), m_store(length), m_format(format)
{
}

HRESULT SoftIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = {m_format, D3DRTYPE_INDEXBUFFER, Usage(), Pool(), m_store.Length()};
    return D3D_OK;
}
