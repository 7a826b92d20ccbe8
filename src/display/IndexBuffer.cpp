/*
 * Copies 16-bit indices into an index buffer between Lock and Unlock, and defines its class
 * record.
 */
#include "display/IndexBuffer.h"

#include <cstring>

FENDRAL_DEFINE_CLASS_RECORD(CIndexBuffer, CReferenceCountedObject)

void CIndexBuffer::SetIndices(const WORD* indices, DWORD count)
{
    Lock(0);
    // The count is in indices, not bytes: 6 indices copy 12 bytes.
    std::memcpy(GetPointer(), indices, static_cast<std::size_t>(count) * sizeof(WORD));
    Unlock();
}
