/*
 * Rotates vertex writes through several static buffers and forwards the other calls to the current
 * one.
 */
#include "display/device/Direct3DDynamicVertexBuffer.h"

FENDRAL_DEFINE_CLASS_RECORD(CDirect3DDynamicVertexBuffer, CDirect3DVertexBuffer)

CDirect3DDynamicVertexBuffer::CDirect3DDynamicVertexBuffer(DWORD count, const VertexFormat& format, DWORD flags,
                                                           CDirect3DDevice* device)
    : CDirect3DVertexBuffer(count, format, flags)
{
    // The count taken here is the one DropReference gives back.
    for (Reference& slot : m_ring) {
        slot.reset(new CDirect3DStaticVertexBuffer(count, format, flags, device));
        slot->IncrementReferenceCount();
    }
}

void CDirect3DDynamicVertexBuffer::Lock(DWORD size, DWORD offset, DWORD unused)
{
    // Starting from 0, successive locks use buffers 1, 2, 0.
    m_current = (m_current + 1) % Ring;
    Current().Lock(size, offset, unused);
}
