/*
 * Keeps engine vertices in a Direct3D 9 vertex buffer, packing each CVertex into the byte layout
 * that its VertexFormat and the matching FVF code describe. The constructor derives the FVF and
 * has Reset create the Direct3D object. Callers then lock a range, move vertices with SetVertex
 * and GetVertex, and unlock. Both directions walk the format through ForEachField, so that one
 * walk decides where a field lies. ForEachField and FVFFromVertexFormat have to change together,
 * since Direct3D reads the bytes by the FVF.
 */
#include "display/device/Direct3DStaticVertexBuffer.h"

#include "display/device/Direct3DDevice.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

FENDRAL_DEFINE_CLASS_RECORD(CDirect3DStaticVertexBuffer, CDirect3DVertexBuffer)

namespace {

// Indexed by blend count minus one: a count of 3 picks D3DFVF_XYZB3. These codes include the
// position, so they replace D3DFVF_XYZ instead of being added to it.
constexpr DWORD BlendFVF[] = {D3DFVF_XYZB1, D3DFVF_XYZB2, D3DFVF_XYZB3, D3DFVF_XYZB4};
constexpr unsigned MaxBlendCount = 4;

// The D3DFVF_TEXCOORDSIZE macros shift a size code to the bits of the given set, so the results
// for different sets can be combined with a bitwise or.
DWORD TexCoordSize(unsigned dimension, DWORD set)
{
    switch (dimension) {
    case 1:
        return D3DFVF_TEXCOORDSIZE1(set);
    case 2:
        return D3DFVF_TEXCOORDSIZE2(set);
    case 3:
        return D3DFVF_TEXCOORDSIZE3(set);
    default:
        return D3DFVF_TEXCOORDSIZE4(set);
    }
}

// Calls field(vertex offset, CVertex offset, size) for every field the format holds, in the
// Direct3D layout: position, blend weights and packed indices, normal, point size, diffuse,
// specular, texture sets up to the first empty one, then binormal and tangent as further sets
// while fewer than eight are used.
template <class Field>
void ForEachField(const VertexFormat& format, Field&& field)
{
    std::size_t at = 0;
    const auto add = [&](std::size_t member, std::size_t size) {
        field(at, member, size);
        at += size;
    };
    if ((format.attributes & VfPosition) != 0)
        add(offsetof(CVertex, position), 12);
    else if ((format.attributes & VfHomogeneous) != 0)
        add(offsetof(CVertex, position), 16);
    // The blend count includes the slot of the packed indices. A count of 3 gives two weights (8
    // bytes) and the indices (4 bytes), 12 bytes together. A count of 1 has indices alone, and
    // field is then called with a size of 0 for the weights.
    const unsigned blend = format.BlendCount();
    if (blend > MaxBlendCount) {
        at += 4 * blend; // no Direct3D layout; the bytes stay as they are
    } else if (blend != 0) {
        add(offsetof(CVertex, blendWeights), 4 * (blend - 1));
        add(offsetof(CVertex, blendIndices), 4);
    }
    if ((format.attributes & VfNormal) != 0)
        add(offsetof(CVertex, normal), 12);
    if ((format.attributes & VfPointSize) != 0)
        add(offsetof(CVertex, pointSize), 4);
    if ((format.attributes & VfDiffuse) != 0)
        add(offsetof(CVertex, diffuse), 4);
    if ((format.attributes & VfSpecular) != 0)
        add(offsetof(CVertex, specular), 4);
    unsigned sets = format.TextureSetCount();
    for (unsigned set = 0; set < sets; ++set) {
        const unsigned dimension = format.TextureDimension(set);
        // Calls field directly because the bytes copied and the step to the next set can differ:
        // the copy stops at four floats, the step follows the whole dimension.
        field(at, offsetof(CVertex, texture) + set * sizeof(CVertex::texture[0]), 4 * std::min(dimension, 4u));
        at += 4 * dimension;
    }
    if ((format.attributes & VfBinormal) != 0 && sets < VfTextureSets) {
        add(offsetof(CVertex, binormal), 12);
        // Counts the binormal as a set, so that the tangent test sees the slot as used. With seven
        // texture sets the binormal takes the last one and the tangent is left out.
        ++sets;
    }
    if ((format.attributes & VfTangent) != 0 && sets < VfTextureSets)
        add(offsetof(CVertex, tangent), 12);
}

} // namespace

// Builds the FVF in the same field order and under the same set limit as ForEachField. For
// example, position, normal and one two-dimensional set give D3DFVF_XYZ (0x002), D3DFVF_NORMAL
// (0x010) and a set count of 1 shifted by 8 (0x100), together 0x112.
DWORD FVFFromVertexFormat(const VertexFormat& format)
{
    DWORD fvf = 0;
    const unsigned blend = format.BlendCount();
    if (blend >= 1 && blend <= MaxBlendCount)
        fvf = BlendFVF[blend - 1] | D3DFVF_LASTBETA_UBYTE4; // the last beta holds the packed indices
    else if ((format.attributes & VfPosition) != 0)
        fvf = D3DFVF_XYZ;
    else if ((format.attributes & VfHomogeneous) != 0)
        fvf = D3DFVF_XYZW;
    if ((format.attributes & VfNormal) != 0)
        fvf |= D3DFVF_NORMAL;
    if ((format.attributes & VfPointSize) != 0)
        fvf |= D3DFVF_PSIZE;
    if ((format.attributes & VfDiffuse) != 0)
        fvf |= D3DFVF_DIFFUSE;
    if ((format.attributes & VfSpecular) != 0)
        fvf |= D3DFVF_SPECULAR;
    DWORD sets = format.TextureSetCount();
    for (DWORD set = 0; set < sets; ++set)
        fvf |= TexCoordSize(format.TextureDimension(set), set);
    // The current count doubles as the index of the next free set, and the increment then makes it
    // part of the total stored below.
    if ((format.attributes & VfBinormal) != 0 && sets < VfTextureSets)
        fvf |= TexCoordSize(3, sets++);
    if ((format.attributes & VfTangent) != 0 && sets < VfTextureSets)
        fvf |= TexCoordSize(3, sets++);
    return fvf | sets << D3DFVF_TEXCOUNT_SHIFT;
}

CDirect3DStaticVertexBuffer::CDirect3DStaticVertexBuffer(DWORD count, const VertexFormat& format, DWORD flags,
                                                         CDirect3DDevice* device)
    : CDirect3DVertexBuffer(count, format, flags), m_fvf(FVFFromVertexFormat(format)), m_device(device)
{
    // Reset can throw, and no destructor runs for an object whose constructor threw. Joining the
    // list afterwards keeps a dead pointer off it.
    Reset();
    if ((m_flags & VertexDynamic) != 0)
        m_device->AddVertexBuffer(this);
}

CDirect3DStaticVertexBuffer::~CDirect3DStaticVertexBuffer()
{
    if ((m_flags & VertexDynamic) != 0)
        m_device->RemoveVertexBuffer(this);
    Release();
}

void CDirect3DStaticVertexBuffer::Reset()
{
    // Does nothing while a buffer exists; creating another would overwrite the pointer and leak
    // the reference held.
    if (m_buffer != nullptr)
        return;
    DWORD usage = D3DUSAGE_WRITEONLY;
    D3DPOOL pool = D3DPOOL_MANAGED;
    if (m_format.BlendCount() != 0) {
        // Indexed vertex blending runs in software vertex processing.
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
        pool = D3DPOOL_SYSTEMMEM;
    }
    // Comes after the blend case on purpose: a dynamic buffer ends up in the default pool even
    // with blend data, but keeps the software processing usage. Direct3D 9 does not accept dynamic
    // usage in the managed pool.
    if ((m_flags & VertexDynamic) != 0) {
        usage |= D3DUSAGE_DYNAMIC;
        pool = D3DPOOL_DEFAULT;
    }
    const UINT bytes = BufferBytes(m_vertexCount, m_vertexSize);
    // A count past a 32-bit length would hand out a block smaller than the vertices.
    if (bytes == 0 && m_vertexCount != 0)
        ThrowDirectXException("CDirect3DStaticVertexBuffer::Reset", E_OUTOFMEMORY);
    const HRESULT result = m_device->GetD3DDevice()->CreateVertexBuffer(bytes, usage, m_fvf, pool, &m_buffer, nullptr);
    if (FAILED(result)) {
        m_buffer = nullptr;
        ThrowDirectXException("CDirect3DStaticVertexBuffer::Reset", result);
    }
}

// Also forgets any lock, since its pointer means nothing once the buffer is gone. The count,
// format and flags stay, so Reset can build an equal buffer.
void CDirect3DStaticVertexBuffer::Release()
{
    if (m_buffer != nullptr)
        m_buffer->Release();
    m_buffer = nullptr;
    m_locked = nullptr;
    m_lockedBytes = 0;
}

void CDirect3DStaticVertexBuffer::Lock(DWORD size, DWORD offset, DWORD)
{
    m_locked = nullptr;
    if (m_buffer == nullptr)
        return;
    // Discard is valid for dynamic buffers only. It leaves the old contents undefined, so the
    // caller has to write again whatever it still needs.
    const DWORD flags = (m_flags & VertexDynamic) != 0 ? D3DLOCK_DISCARD : 0;
    void* data = nullptr;
    if (FAILED(m_buffer->Lock(offset, size, &data, flags)) || data == nullptr)
        return;
    m_locked = data;
    const DWORD total = BufferBytes(m_vertexCount, m_vertexSize);
    // A size of 0 means everything from offset on: with 320 bytes in total and an offset of 64,
    // 256 are counted as locked. The min keeps an offset past the end from wrapping the unsigned
    // subtraction.
    m_lockedBytes = size != 0 ? size : total - std::min(offset, total);
}

void CDirect3DStaticVertexBuffer::Unlock()
{
    if (m_buffer != nullptr && m_locked != nullptr)
        m_buffer->Unlock();
    m_locked = nullptr;
    m_lockedBytes = 0;
}

// The index counts from the start of the locked range, not of the buffer. With 32-byte vertices
// and 64 bytes locked, index 1 ends at byte 64 and is accepted, while index 2 would end at 96 and
// gives null.
BYTE* CDirect3DStaticVertexBuffer::VertexAt(DWORD index) const
{
    if (m_locked == nullptr || index >= m_vertexCount)
        return nullptr;
    // A partial lock holds fewer vertices than the buffer.
    if ((static_cast<std::size_t>(index) + 1) * m_vertexSize > m_lockedBytes)
        return nullptr;
    return static_cast<BYTE*>(m_locked) + static_cast<std::size_t>(index) * m_vertexSize;
}

void CDirect3DStaticVertexBuffer::SetVertex(DWORD index, const CVertex& vertex)
{
    BYTE* out = VertexAt(index);
    if (out == nullptr)
        return;
    const auto* in = reinterpret_cast<const BYTE*>(&vertex);
    // Copies only the fields the format holds; other members of vertex are dropped.
    ForEachField(m_format, [&](std::size_t at, std::size_t member, std::size_t size) {
        std::memcpy(out + at, in + member, size);
    });
}

CVertex CDirect3DStaticVertexBuffer::GetVertex(DWORD index)
{
    CVertex vertex;
    const BYTE* in = VertexAt(index);
    if (in == nullptr)
        return vertex;
    auto* out = reinterpret_cast<BYTE*>(&vertex);
    // The same walk with source and destination swapped. Members the format lacks keep the values
    // CVertex starts with.
    ForEachField(m_format, [&](std::size_t at, std::size_t member, std::size_t size) {
        std::memcpy(out + member, in + at, size);
    });
    return vertex;
}
