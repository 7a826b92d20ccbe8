#include "display/device/IndexBuffer.h"

#include <algorithm>
#include <cstring>

FENDRAL_DEFINE_CLASS_RECORD(CIndexBuffer, CReferenceCountedObject)

void CIndexBuffer::SetIndices(const WORD* indices, DWORD count)
{
    Lock(0);
    void* data = GetPointer();
    if (data == nullptr)
        return; // the lock failed
    // Indices past the buffer's count are dropped.
    const DWORD kept = std::min(count, m_indexCount);
    std::memcpy(data, indices, static_cast<std::size_t>(kept) * sizeof(WORD));
    Unlock();
}
