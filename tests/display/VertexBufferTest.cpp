/*
 * Checks vertex and index buffers against a software Direct3D 9 device whose memory the tests can
 * read directly. Most tests follow one path: a buffer is built on the fixture's device, locked,
 * filled through SetVertex or SetIndices and unlocked, and then the raw bytes or the Direct3D
 * description are compared with values worked out by hand. The helpers at the top build format
 * words, copy out a buffer's bytes and supply a vertex whose fields can be told apart. Several
 * tests also take the device through release, reset and restore, in that order, to see which
 * buffers lose their Direct3D object and which keep it.
 */
#include "display/device/Direct3DDynamicVertexBuffer.h"
#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DStaticVertexBuffer.h"
#include "DirectXThrow.h"
#include "DisplayDevice.h"
#include "foundation/Exception.h"
#include "platform/d3d9/SoftBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// The count includes the packed indices: Blend(2) is one float weight plus four index bytes, and
// Blend(1) is the index bytes alone.
constexpr DWORD Blend(unsigned n) { return n << VfBlendShift; }
// Texture-set dimensions, set 0 first.
constexpr DWORD Sets(std::initializer_list<unsigned> dimensions)
{
    DWORD word = 0;
    unsigned set = 0;
    // Each set takes three bits, so Sets({1, 3}) gives 1 | 3 << 3 = 25.
    for (unsigned d : dimensions)
        word |= d << (3 * set++);
    return word;
}

D3DVERTEXBUFFER_DESC DescOf(IDirect3DVertexBuffer9* buffer)
{
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    return desc;
}

// The bytes the software device holds for a buffer.
std::vector<BYTE> BytesOf(IDirect3DVertexBuffer9* buffer)
{
    // The cast is to a reference, so a buffer of another class throws std::bad_cast instead of
    // yielding null. The argument itself must not be null, because it is dereferenced first.
    const BufferStore& store = dynamic_cast<SoftVertexBuffer&>(*buffer).Store();
    return {store.Data(), store.Data() + store.Length()};
}

// Copies with memcpy instead of casting the pointer, so the offset need not be aligned for T.
// There is no bounds check: offset + sizeof(T) must stay within the vector.
template <class T>
T At(const std::vector<BYTE>& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// A vertex with a distinct value in every field.
CVertex FullVertex()
{
    CVertex v;
    // Counting up in whole numbers gives each float its own value, so a swapped field shows up.
    // Small integers are exact in a float, which lets the tests compare with EXPECT_EQ.
    float next = 1.0f;
    for (float& f : v.position)
        f = next++;
    for (float& f : v.normal)
        f = next++;
    for (float& f : v.binormal)
        f = next++;
    for (float& f : v.tangent)
        f = next++;
    v.diffuse = 0x80FF4020;
    v.specular = 0x11223344;
    for (auto& set : v.texture)
        for (float& f : set)
            f = next++;
    v.pointSize = next++;
    for (float& f : v.blendWeights)
        f = next++;
    // The bytes are 0x0A to 0x0D, which read back as the little-endian word 0x0D0C0B0A.
    for (int i = 0; i < 4; ++i)
        v.blendIndices[i] = static_cast<BYTE>(10 + i);
    return v;
}

} // namespace

using VertexBufferTest = DisplayDeviceTest;

TEST_F(VertexBufferTest, FormatsGiveTheirDirect3DFormatUsageAndPool)
{
    struct Case {
        VertexFormat format;
        DWORD flags;
        DWORD fvf;
        DWORD usage;
        D3DPOOL pool;
        UINT size; // for 100 vertices
    };
    // Two coordinates is Direct3D's zero encoding, so this term adds no bits and only spells out
    // the set's size.
    const DWORD tex2 = D3DFVF_TEXCOORDSIZE2(0);
    // Each size is 100 times the sum of the fields. In the second row that is 12 for the position,
    // 4 for one weight, 4 for the indices and 12 for the normal: 32 bytes, 3200 in all. The pool
    // follows from two inputs: VertexDynamic gives the default pool, blending without it gives
    // system memory, and the other rows are managed. Blending adds software processing in either
    // case.
    const Case cases[] = {
        {{VfPosition | VfDiffuse, 0}, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, 1600},
        {{VfPosition | Blend(2) | VfNormal, 0},
         0,
         D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL,
         D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
         D3DPOOL_SYSTEMMEM,
         3200},
        {{VfPosition | VfNormal | VfDiffuse, 2},
         VertexDynamic,
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1 | tex2,
         D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
         D3DPOOL_DEFAULT,
         3600},
        {{VfHomogeneous | VfPointSize | VfSpecular, Sets({1, 3, 4})},
         0,
         D3DFVF_XYZW | D3DFVF_PSIZE | D3DFVF_SPECULAR | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE1(0) |
             D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE4(2),
         D3DUSAGE_WRITEONLY,
         D3DPOOL_MANAGED,
         5600},
        // Binormal then tangent follow the sets as three-coordinate sets.
        {{VfPosition | VfBinormal | VfTangent, Sets({2})},
         0,
         D3DFVF_XYZ | D3DFVF_TEX3 | tex2 | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE3(2),
         D3DUSAGE_WRITEONLY,
         D3DPOOL_MANAGED,
         4400},
        {{VfPosition | Blend(1), 0},
         0,
         D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4,
         D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
         D3DPOOL_SYSTEMMEM,
         1600},
        {{VfPosition | Blend(4), 0},
         VertexDynamic,
         D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4,
         D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DYNAMIC,
         D3DPOOL_DEFAULT,
         2800},
    };
    for (const Case& c : cases) {
        CDirect3DStaticVertexBuffer buffer(100, c.format, c.flags, device.get());
        const std::string name = c.format.ToString();
        EXPECT_EQ(buffer.GetFVF(), c.fvf) << name;
        EXPECT_EQ(buffer.GetAux(), nullptr);
        // An assertion, because DescOf dereferences the pointer.
        ASSERT_NE(buffer.GetD3DBuffer(), nullptr) << name;
        const D3DVERTEXBUFFER_DESC desc = DescOf(buffer.GetD3DBuffer());
        EXPECT_EQ(desc.FVF, c.fvf) << name;
        EXPECT_EQ(desc.Usage, c.usage) << name;
        EXPECT_EQ(desc.Pool, c.pool) << name;
        EXPECT_EQ(desc.Size, c.size) << name;
    }
    // Eight sets leave no room for the binormal; seven leave room for it but not the tangent.
    EXPECT_EQ(FVFFromVertexFormat({VfPosition | VfBinormal, Sets({1, 1, 1, 1, 1, 1, 1, 1})}) & D3DFVF_TEXCOUNT_MASK,
              D3DFVF_TEX8);
    // Seven sets plus the binormal reach Direct3D's limit of eight, so the tangent gets no set of
    // its own.
    const DWORD seven = FVFFromVertexFormat({VfPosition | VfBinormal | VfTangent, Sets({1, 1, 1, 1, 1, 1, 1})});
    EXPECT_EQ(seven & D3DFVF_TEXCOUNT_MASK, D3DFVF_TEX8);
    // Set n keeps its two size bits at 16 + 2n. For set 7 that is bit 30, so shifting by 16 and
    // then 14 leaves just those bits.
    EXPECT_EQ(seven >> 16 >> 14, D3DFVF_TEXTUREFORMAT3); // set 7 is the binormal
}

TEST_F(VertexBufferTest, SetVertexWritesTheFieldsInLayoutOrder)
{
    // Position, one weight and the packed indices, normal, point size, diffuse, specular,
    // a 1- and a 3-coordinate set, binormal, tangent.
    const VertexFormat format{
        VfPosition | Blend(2) | VfNormal | VfPointSize | VfDiffuse | VfSpecular | VfBinormal | VfTangent, Sets({1, 3})};
    CDirect3DStaticVertexBuffer buffer(3, format, 0, device.get());
    // 12 position + 4 weight + 4 indices + 12 normal + 4 point size + 4 diffuse + 4 specular + 4 +
    // 12 for the sets + 12 binormal + 12 tangent = 84.
    ASSERT_EQ(buffer.GetVertexSize(), 84u);
    const CVertex v = FullVertex();
    buffer.Lock(0, 0, 0);
    ASSERT_NE(buffer.GetPointer(), nullptr);
    // The middle one of three vertices is written, so a write that strays either way lands in a
    // neighbour.
    buffer.SetVertex(1, v);
    buffer.Unlock();

    const std::vector<BYTE> bytes = BytesOf(buffer.GetD3DBuffer());
    const std::size_t base = 84;
    struct Field {
        std::size_t offset;
        float value;
    };
    // Offsets are counted from the start of the vertex. Checking both ends of the longer fields
    // catches a field that starts in the right place but is copied with the wrong length.
    const Field floats[] = {
        {0, v.position[0]},  {8, v.position[2]},    {12, v.blendWeights[0]}, {20, v.normal[0]},     {28, v.normal[2]},
        {32, v.pointSize},   {44, v.texture[0][0]}, {48, v.texture[1][0]},   {56, v.texture[1][2]}, {60, v.binormal[0]},
        {68, v.binormal[2]}, {72, v.tangent[0]},    {80, v.tangent[2]},
    };
    for (const Field& f : floats)
        EXPECT_EQ(At<float>(bytes, base + f.offset), f.value) << f.offset;
    EXPECT_EQ(At<DWORD>(bytes, base + 16), 0x0D0C0B0Au); // index 0 in the low byte
    EXPECT_EQ(At<DWORD>(bytes, base + 36), v.diffuse);
    EXPECT_EQ(At<DWORD>(bytes, base + 40), v.specular);
    // The neighbours are untouched.
    EXPECT_EQ(At<float>(bytes, 0), 0.0f);
    // Vertex 2 begins at byte 168, right after the tangent that ends vertex 1, so an overrun would
    // show here.
    EXPECT_EQ(At<float>(bytes, 2 * base), 0.0f);
}

TEST_F(VertexBufferTest, GetVertexReadsBackEveryFieldOfTheFormat)
{
    struct Case {
        VertexFormat format;
    };
    const Case cases[] = {
        {{VfPosition | VfDiffuse, 0}},
        {{VfHomogeneous | VfSpecular | VfPointSize, Sets({1})}},
        {{VfPosition | Blend(4) | VfNormal, Sets({4, 2})}},
        {{VfPosition | Blend(1) | VfTangent, Sets({1, 1, 1})}},
        {{VfPosition | VfNormal | VfBinormal | VfTangent | VfDiffuse, Sets({2, 3})}},
    };
    const CVertex in = FullVertex();
    for (const Case& c : cases) {
        const std::string name = c.format.ToString();
        CDirect3DStaticVertexBuffer buffer(4, c.format, 0, device.get());
        buffer.Lock(0, 0, 0);
        buffer.SetVertex(3, in);
        // The read happens under the same lock as the write, since both work through the locked
        // pointer.
        const CVertex out = buffer.GetVertex(3);
        buffer.Unlock();
        // Compare each field with what the format holds, the rest with zero.
        const DWORD a = c.format.attributes;
        // A format without VfPosition counts as homogeneous here. Only then is the fourth position
        // component stored; otherwise it must come back as zero.
        const bool homogeneous = (a & VfPosition) == 0;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out.position[i], i < 3 || homogeneous ? in.position[i] : 0.0f) << name << i;
        const unsigned blend = c.format.BlendCount();
        for (unsigned i = 0; i < 4; ++i) {
            // A blend count of n stores n - 1 weights, the last place being taken by the indices.
            // Blend(4) returns weights 0 to 2 and Blend(1) returns none.
            EXPECT_EQ(out.blendWeights[i], blend != 0 && i + 1 < blend ? in.blendWeights[i] : 0.0f) << name;
            EXPECT_EQ(out.blendIndices[i], blend != 0 ? in.blendIndices[i] : 0) << name;
        }
        const auto has = [&](DWORD bit) { return (a & bit) != 0; };
        EXPECT_EQ(out.normal[2], has(VfNormal) ? in.normal[2] : 0.0f) << name;
        EXPECT_EQ(out.binormal[1], has(VfBinormal) ? in.binormal[1] : 0.0f) << name;
        EXPECT_EQ(out.tangent[2], has(VfTangent) ? in.tangent[2] : 0.0f) << name;
        EXPECT_EQ(out.pointSize, has(VfPointSize) ? in.pointSize : 0.0f) << name;
        EXPECT_EQ(out.diffuse, has(VfDiffuse) ? in.diffuse : 0u) << name;
        EXPECT_EQ(out.specular, has(VfSpecular) ? in.specular : 0u) << name;
        // The loop covers sets the format does not have as well. Their dimension is 0, so all four
        // coordinates are expected to be zero.
        for (unsigned set = 0; set < VfTextureSets; ++set)
            for (unsigned k = 0; k < 4; ++k)
                EXPECT_EQ(out.texture[set][k], k < c.format.TextureDimension(set) ? in.texture[set][k] : 0.0f)
                    << name << set << k;
    }
}

TEST_F(VertexBufferTest, IndicesPastTheCountAndFailedLocksWriteNothing)
{
    // VertexDynamic puts the buffer in the default pool, which the release further down depends
    // on. At 12 bytes a vertex it holds 24 bytes.
    CDirect3DStaticVertexBuffer buffer(2, {VfPosition, 0}, VertexDynamic, device.get());
    CVertex v;
    v.position[0] = 5.0f;
    buffer.Lock(0, 0, 0);
    buffer.SetVertex(2, v); // one past the end
    // The index has to be checked before it is multiplied: 0xFFFFFFFF * 12 wraps to 0xFFFFFFF4 in
    // 32 bits, which is 12 bytes before the start.
    buffer.SetVertex(0xFFFFFFFF, v);
    // Reading past the end yields a zeroed vertex.
    EXPECT_EQ(buffer.GetVertex(2).position[0], 0.0f);
    buffer.SetVertex(1, v);
    buffer.Unlock();
    // Starts as 24 zero bytes. Vertex 1 begins at byte 12 and only its first coordinate is
    // non-zero, so four bytes are enough to describe the whole buffer.
    std::vector<BYTE> expected(24);
    std::memcpy(&expected[12], &v.position[0], 4);
    EXPECT_EQ(BytesOf(buffer.GetD3DBuffer()), expected);

    // A partial lock (12 bytes from offset 12) holds one vertex, counted from the offset.
    CVertex w;
    w.position[1] = 6.0f;
    buffer.Lock(12, 12, 0);
    // Index 1 would be byte 24, outside the locked range, so it is dropped; index 0 then lands on
    // byte 12.
    buffer.SetVertex(1, w);
    buffer.SetVertex(0, w);
    buffer.Unlock();
    std::memcpy(&expected[12], &w.position[0], 12);
    EXPECT_EQ(BytesOf(buffer.GetD3DBuffer()), expected);

    // A buffer in device memory has no Direct3D buffer between release and restore: its
    // lock fails and the writes are skipped.
    device->ReleaseResources();
    EXPECT_EQ(buffer.GetD3DBuffer(), nullptr);
    buffer.Lock(0, 0, 0);
    EXPECT_EQ(buffer.GetPointer(), nullptr);
    buffer.SetVertex(0, v);
    EXPECT_EQ(buffer.GetVertex(0).position[0], 0.0f);
    buffer.Unlock();
    const CVertex many[2] = {v, v};
    buffer.SetVertices(many, 2, 0);
    CVertex read[2];
    // A marker value: when the lock fails, GetVertices leaves the caller's array as it was,
    // whereas GetVertex returns a zeroed vertex.
    read[0].position[0] = 7.0f;
    buffer.GetVertices(read, 2, 0);
    EXPECT_EQ(read[0].position[0], 7.0f);

    // The same rule for indices: SetIndices does its own locking and must cope with a buffer that
    // has been released.
    CDirect3DIndexBuffer indices(4, IndexDeviceMemory, device.get());
    indices.Release();
    const WORD values[] = {1, 2, 3};
    indices.SetIndices(values, 3);
    EXPECT_EQ(indices.GetPointer(), nullptr);

    // Direct3D 9 refuses a reset while default-pool resources exist, so both buffers had to be
    // released before this call. Restoring comes after it, once the device can create resources
    // again.
    device->Reset();
    device->RestoreResources();
    ASSERT_NE(buffer.GetD3DBuffer(), nullptr);
    buffer.SetVertices(many, 2, 0);
    buffer.GetVertices(read, 2, 0);
    EXPECT_EQ(read[1].position[0], 5.0f);
}

TEST_F(VertexBufferTest, ADynamicBufferLocksItsThreeBuffersInTurn)
{
    const VertexFormat format{VfPosition | VfDiffuse, 0};
    // Held by pointer so that the test can destroy it before the last device reset.
    auto buffer = std::make_unique<CDirect3DDynamicVertexBuffer>(8, format, VertexDynamic, device.get());
    EXPECT_EQ(buffer->GetVertexCount(), 8u);
    EXPECT_EQ(buffer->GetVertexSize(), 16u);
    EXPECT_EQ(buffer->GetFVF(), D3DFVF_XYZ | D3DFVF_DIFFUSE);
    std::vector<IDirect3DVertexBuffer9*> locked;
    // One lock more than there are buffers, so the fourth has to come round to the first.
    for (DWORD i = 0; i < 4; ++i) {
        buffer->Lock(0, 0, 0);
        // Read after Lock, because it is the lock that moves on to the next buffer.
        locked.push_back(buffer->GetD3DBuffer());
        CVertex v;
        // The low byte records which lock wrote the vertex. The first buffer is written by locks 0
        // and 3 and the second by lock 1. The colour sits at byte 12, after the position.
        v.diffuse = 0xFF000000 | i;
        buffer->SetVertex(0, v);
        buffer->Unlock();
        EXPECT_EQ(DescOf(locked.back()).Usage, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
    }
    EXPECT_EQ(std::set<IDirect3DVertexBuffer9*>(locked.begin(), locked.begin() + 3).size(), 3u);
    EXPECT_EQ(locked[3], locked[0]);
    // The fourth lock wrote over the first buffer; the second kept its vertex.
    EXPECT_EQ(At<DWORD>(BytesOf(locked[0]), 12), 0xFF000003u);
    EXPECT_EQ(At<DWORD>(BytesOf(locked[1]), 12), 0xFF000001u);
    // The fifth lock reaches the second buffer and finds the vertex that lock 1 left there.
    buffer->Lock(0, 0, 0);
    EXPECT_EQ(buffer->GetVertex(0).diffuse, 0xFF000001u);
    buffer->Unlock();

    // All three are on the device's list.
    device->ReleaseResources();
    for (int i = 0; i < 3; ++i) {
        buffer->Lock(0, 0, 0);
        EXPECT_EQ(buffer->GetD3DBuffer(), nullptr);
    }
    device->Reset();
    device->RestoreResources();
    // Three locks visit each buffer once, whichever comes first, so all of them must have been
    // restored.
    for (int i = 0; i < 3; ++i) {
        buffer->Lock(0, 0, 0);
        EXPECT_NE(buffer->GetPointer(), nullptr);
        buffer->Unlock();
    }
    // Destroyed, they leave the list: a reset after it touches nothing freed.
    buffer.reset();
    ResetDevice();
}

TEST_F(VertexBufferTest, ManagedBuffersSurviveAResetWithTheirContents)
{
    // With no flags the buffer goes to the managed pool, where Direct3D keeps a system-memory copy
    // and the buffer need not be released for a reset.
    CDirect3DStaticVertexBuffer buffer(2, {VfPosition, 0}, 0, device.get());
    CVertex v;
    v.position[1] = -3.0f;
    // No Lock call surrounds this: SetVertices locks and unlocks by itself.
    buffer.SetVertices(&v, 1, 1);
    IDirect3DVertexBuffer9* before = buffer.GetD3DBuffer();
    ResetDevice();
    // The same pointer shows that the buffer was kept, not created anew and refilled.
    EXPECT_EQ(buffer.GetD3DBuffer(), before);
    CVertex out;
    buffer.GetVertices(&out, 1, 1);
    EXPECT_EQ(out.position[1], -3.0f);
}

TEST_F(VertexBufferTest, IndexBuffersHoldSixteenBitIndices)
{
    struct Case {
        DWORD flags;
        D3DPOOL pool;
    };
    // The flag changes only the pool. Size, format and usage are the same for both, 300 indices of
    // two bytes making 600.
    for (const Case& c : {Case{0, D3DPOOL_MANAGED}, Case{IndexDeviceMemory, D3DPOOL_DEFAULT}}) {
        CDirect3DIndexBuffer buffer(300, c.flags, device.get());
        ASSERT_NE(buffer.GetD3DBuffer(), nullptr);
        D3DINDEXBUFFER_DESC desc{};
        buffer.GetD3DBuffer()->GetDesc(&desc);
        EXPECT_EQ(desc.Size, 600u);
        EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
        EXPECT_EQ(desc.Usage, D3DUSAGE_SOFTWAREPROCESSING);
        EXPECT_EQ(desc.Pool, c.pool);

        device->ReleaseResources();
        // Only the device-memory buffer loses its Direct3D object on release; the managed one
        // keeps it.
        EXPECT_EQ(buffer.GetD3DBuffer() == nullptr, c.flags != 0);
        device->Reset();
        device->RestoreResources();
        ASSERT_NE(buffer.GetD3DBuffer(), nullptr);
    }

    // More indices than the buffer holds: the rest are dropped.
    CDirect3DIndexBuffer buffer(3, 0, device.get());
    const WORD values[] = {7, 8, 9, 10, 11};
    buffer.SetIndices(values, 5);
    const BufferStore& store = dynamic_cast<SoftIndexBuffer&>(*buffer.GetD3DBuffer()).Store();
    // Three indices of two bytes. The length is asserted first because the copy below reads
    // exactly six bytes.
    ASSERT_EQ(store.Length(), 6u);
    WORD stored[3] = {};
    std::memcpy(stored, store.Data(), 6);
    EXPECT_EQ(stored[0], 7);
    EXPECT_EQ(stored[2], 9);
    buffer.Lock(0);
    EXPECT_EQ(buffer.GetData(), buffer.GetPointer());
    EXPECT_NE(buffer.GetData(), nullptr);
    buffer.Unlock();
    ResetDevice();
}

TEST_F(VertexBufferTest, CreationFailuresThrowWithTheirNames)
{
    struct Case {
        std::function<void()> create;
        const char* text;
    };
    // Each call builds a temporary whose constructor is expected to throw. The zero counts are
    // refused as well as the huge ones. For indices, 0x80000001 * 2 is 0x100000002, which cut to
    // 32 bits would look like a two-byte buffer.
    const Case cases[] = {
        {[&] {
             CDirect3DStaticVertexBuffer(0, {VfPosition, 0}, 0, device.get());
         },
         "CDirect3DStaticVertexBuffer::Reset"},
        {[&] {
             // The text names the static class because the dynamic buffer's own buffers are
             // created through that class's Reset.
             CDirect3DDynamicVertexBuffer(0, {VfPosition, 0}, VertexDynamic, device.get());
         },
         "CDirect3DStaticVertexBuffer::Reset"},
        {[&] { CDirect3DIndexBuffer(0, IndexDeviceMemory, device.get()); }, "CDirect3DIndexBuffer::Reset"},
        // Byte sizes past 32 bits, and sizes past what the device holds.
        {[&] {
             CDirect3DStaticVertexBuffer(0x08000001, {VfPosition, 0}, 0, device.get());
         },
         "CDirect3DStaticVertexBuffer::Reset"},
        {[&] {
             CDirect3DDynamicVertexBuffer(0x08000001, {VfPosition, 0}, VertexDynamic, device.get());
         },
         "CDirect3DStaticVertexBuffer::Reset"},
        {[&] { CDirect3DIndexBuffer(0x80000001, 0, device.get()); }, "CDirect3DIndexBuffer::Reset"},
        {[&] {
             // 0x04000000 * 12 is 0x30000000, which still fits in 32 bits, so this row tests the
             // refusal of a large size and not of an overflow.
             CDirect3DStaticVertexBuffer(0x04000000, {VfPosition, 0}, 0, device.get());
         },
         "CDirect3DStaticVertexBuffer::Reset"},
        {[&] { CDirect3DIndexBuffer(0x7FFFFFFF, IndexDeviceMemory, device.get()); }, "CDirect3DIndexBuffer::Reset"},
    };
    // When a constructor throws, the object's own destructor does not run. A buffer that had
    // already joined the device's list would stay there as a dangling entry, and the reset after
    // the loop would run into it.
    for (const Case& c : cases)
        ExpectDirectXException(c.create, c.text);
    // Nothing refused stayed on a list.
    ResetDevice();
}

TEST_F(VertexBufferTest, ClassRecordsNameTheirParents)
{
    struct Case {
        const CClassInfo* record;
        const CClassInfo* parent;
    };
    // The static and dynamic buffers are siblings under CDirect3DVertexBuffer: the dynamic one is
    // not a kind of static buffer. Records are compared by address, so each class must have a
    // single record.
    const Case cases[] = {
        {CDirect3DVertexBuffer::ClassRecord.record, CVertexBuffer::ClassRecord.record},
        {CDirect3DStaticVertexBuffer::ClassRecord.record, CDirect3DVertexBuffer::ClassRecord.record},
        {CDirect3DDynamicVertexBuffer::ClassRecord.record, CDirect3DVertexBuffer::ClassRecord.record},
        {CDirect3DIndexBuffer::ClassRecord.record, CIndexBuffer::ClassRecord.record},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.record, nullptr);
        EXPECT_EQ(c.record->GetParent(), c.parent) << c.record->GetName();
        // None of these classes has a creator, so they cannot be made from their record alone.
        EXPECT_EQ(c.record->GetCreator(), nullptr);
    }
    EXPECT_STREQ(CDirect3DDynamicVertexBuffer::ClassRecord.record->GetName(), "CDirect3DDynamicVertexBuffer");
}
