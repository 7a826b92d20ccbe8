#pragma once

// Geometry rewritten every draw (the immediate-mode buffer, the shared buffers of models): a
// ring of three device buffers. Every lock moves on to the next one, so a draw reads the buffer
// filled last while the device may still read the two before it.

#include "display/device/Direct3DStaticVertexBuffer.h"

#include <array>
#include <memory>

class CDirect3DDynamicVertexBuffer : public CDirect3DVertexBuffer {
    FENDRAL_CLASS_RECORD()

public:
    static constexpr unsigned Ring = 3;

    // The three buffers share count, format, flags and device; each registers itself with the
    // device when flags hold VertexDynamic. Throws when the device refuses one.
    CDirect3DDynamicVertexBuffer(DWORD count, const VertexFormat& format, DWORD flags, CDirect3DDevice* device);
    ~CDirect3DDynamicVertexBuffer() override = default;
    CDirect3DDynamicVertexBuffer(const CDirect3DDynamicVertexBuffer&) = delete;
    CDirect3DDynamicVertexBuffer& operator=(const CDirect3DDynamicVertexBuffer&) = delete;

    // Moves to the next buffer of the ring and locks it; everything else reads the current one.
    void Lock(DWORD size, DWORD offset, DWORD unused) override;
    CVertex GetVertex(DWORD index) override { return Current().GetVertex(index); }
    void SetVertex(DWORD index, const CVertex& vertex) override { Current().SetVertex(index, vertex); }
    void* GetPointer() override { return Current().GetPointer(); }
    void Unlock() override { Current().Unlock(); }

    IDirect3DVertexBuffer9* GetD3DBuffer() override { return Current().GetD3DBuffer(); }
    DWORD GetFVF() override { return Current().GetFVF(); }
    void* GetAux() override { return Current().GetAux(); }

private:
    // Drops a counted reference; the buffer is deleted when it was the last.
    struct DropReference {
        void operator()(CReferenceCountedObject* object) const { object->DecrementReferenceCount(); }
    };
    using Reference = std::unique_ptr<CDirect3DStaticVertexBuffer, DropReference>;

    CDirect3DStaticVertexBuffer& Current() { return *m_ring[m_current]; }

    std::array<Reference, Ring> m_ring;
    unsigned m_current = 0;
};

namespace {
const ClassRecordCounter<CDirect3DDynamicVertexBuffer> direct3DDynamicVertexBufferClassRecordCounter;
} // namespace
