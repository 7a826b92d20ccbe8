/*
 * Copies runs of vertices between a caller's array and the buffer, going through the virtual lock
 * and single-vertex calls, so an implementation supplies only those.
 */
#include "display/device/VertexBuffer.h"

FENDRAL_DEFINE_CLASS_RECORD(CVertexBuffer, CReferenceCountedObject)

CVertexBuffer::CVertexBuffer(DWORD count, const VertexFormat& format, DWORD flags)
    : m_vertexCount(count), m_vertexSize(format.GetVertexSize()), m_format(format), m_flags(flags)
{
}

void CVertexBuffer::SetVertices(const CVertex* vertices, DWORD count, DWORD first)
{
    Lock(0, 0, 0);
    if (GetPointer() == nullptr)
        return; // the lock failed
    // The caller keeps first + count within GetVertexCount(); the index goes on unchecked.
    for (DWORD i = 0; i < count; ++i)
        SetVertex(first + i, vertices[i]);
    Unlock();
}

void CVertexBuffer::GetVertices(CVertex* vertices, DWORD count, DWORD first)
{
    Lock(0, 0, 0);
    if (GetPointer() == nullptr)
        return; // the lock failed
    for (DWORD i = 0; i < count; ++i)
        vertices[i] = GetVertex(first + i);
    Unlock();
}
