#pragma once

// A buffer of 16-bit vertex indices.

#include "display/device/ResourceClass.h"

class CIndexBuffer : public CReferenceCountedObject {
    FENDRAL_CLASS_RECORD()

public:
    CIndexBuffer(DWORD count, DWORD flags) : m_indexCount(count), m_flags(flags) {}
    ~CIndexBuffer() override = default;

    // Locks the whole buffer; the argument is unused.
    virtual void Lock(DWORD unused) = 0;
    // Both return the locked data.
    virtual void* GetData() = 0;
    virtual void* GetPointer() = 0;
    virtual void Unlock() = 0;
    // Locks, copies count indices (at most the index count) to the locked data, unlocks;
    // nothing when the lock fails.
    virtual void SetIndices(const WORD* indices, DWORD count);

    DWORD GetIndexCount() const { return m_indexCount; }
    DWORD GetFlags() const { return m_flags; }

protected:
    DWORD m_indexCount;
    DWORD m_flags;
};

namespace {
const ClassRecordCounter<CIndexBuffer> indexBufferClassRecordCounter;
} // namespace
