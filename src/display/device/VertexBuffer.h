#pragma once

// A buffer of vertices in the engine's vertex format; the Direct3D implementations hold the
// device's buffer.

#include "display/device/ResourceClass.h"
#include "display/device/Vertex.h"
#include "display/device/VertexFormat.h"

class CVertexBuffer : public CReferenceCountedObject {
    FENDRAL_CLASS_RECORD()

public:
    // The vertex size comes from the format.
    CVertexBuffer(DWORD count, const VertexFormat& format, DWORD flags);
    ~CVertexBuffer() override = default;

    // Locks size bytes from offset (0 and 0: the whole buffer); the third argument is unused.
    virtual void Lock(DWORD size, DWORD offset, DWORD unused) = 0;
    // Reads the vertex at index of the locked data; fields the format lacks are zero.
    virtual CVertex GetVertex(DWORD index) = 0;
    // Writes the fields the format holds of vertex at index of the locked data.
    virtual void SetVertex(DWORD index, const CVertex& vertex) = 0;
    // The locked data.
    virtual void* GetPointer() = 0;
    virtual void Unlock() = 0;
    // Locks the whole buffer, writes count vertices from first on, unlocks; nothing when the
    // lock fails.
    virtual void SetVertices(const CVertex* vertices, DWORD count, DWORD first);
    // Locks the whole buffer, reads count vertices from first on, unlocks; vertices stay as
    // they are when the lock fails.
    virtual void GetVertices(CVertex* vertices, DWORD count, DWORD first);

    DWORD GetVertexCount() const { return m_vertexCount; }
    DWORD GetVertexSize() const { return m_vertexSize; }
    const VertexFormat& GetFormat() const { return m_format; }
    DWORD GetFlags() const { return m_flags; }

protected:
    DWORD m_vertexCount;
    DWORD m_vertexSize;
    VertexFormat m_format;
    DWORD m_flags;
};

namespace {
const ClassRecordCounter<CVertexBuffer> vertexBufferClassRecordCounter;
} // namespace
