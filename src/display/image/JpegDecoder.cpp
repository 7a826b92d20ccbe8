/*
 * Gives one set of read, seek and size calls over either a file-manager id or a span of memory,
 * and decodes JPEG streams on top of it. A caller binds a source, may narrow the data size and
 * seek to a stream inside a container, then calls Open and Decode in turn. Between those two the
 * compressed bytes and the library's properties stay in the object, and Decode releases them. The
 * header scan is a separate path that finds size and format from the raw markers without the
 * library.
 */
#include "display/image/JpegDecoder.h"

#include "base/ByteReader.h"
#include "display/image/ImageBuffer.h"
#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Three codes in the 0xC0 to 0xCF range are not frames: 0xC4 holds Huffman tables, 0xC8 is
// reserved and 0xCC holds arithmetic-coding conditions. Reading those as frames would give a
// meaningless size.
bool IsFrameHeader(int code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

bool HasSegment(int code)
{
    return code == 0xC4 || code == 0xCC || code == 0xD0 || code == 0xD9 || code == 0xDA || code == 0xDB ||
           (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
}

} // namespace

//-- Data file

void CJpegDecoder::OpenDataFile(std::uint32_t fileId)
{
    m_format = PF_UNKNOWN;
    m_inMemory = false;
    m_memory = {};
    m_fileManager = &CCoreLink::Get().GetFileManager();
    m_fileId = fileId;
    // Comes last because GetSize chooses its source by the fields set above.
    m_dataSize = GetSize();
}

void CJpegDecoder::OpenMemory(std::span<const std::uint8_t> bytes)
{
    m_format = PF_UNKNOWN;
    m_fileManager = nullptr;
    m_fileId = 0;
    m_inMemory = true;
    m_memory = bytes;
    m_memoryPosition = 0;
    m_dataSize = GetSize();
}

bool CJpegDecoder::ReadMemory(void* buffer, std::uint32_t count)
{
    ByteReader in(m_memory);
    // A read from past the end finds nothing, as a file's would.
    if (m_memoryPosition < 0 || !in.Seek(std::size_t(m_memoryPosition)) || !in.Copy(buffer, count)) {
        // Parks the position at the end, so further reads fail as well until a Seek moves it back.
        m_memoryPosition = std::int64_t(m_memory.size());
        return false;
    }
    m_memoryPosition = std::int64_t(in.Position());
    return true;
}

bool CJpegDecoder::Read(void* buffer, std::uint32_t count)
{
    if (count == 0)
        return true;
    if (m_inMemory)
        return buffer != nullptr && ReadMemory(buffer, count);
    COpenFile* file = m_fileId && m_fileManager ? m_fileManager->GetOpenFile(m_fileId) : nullptr;
    if (file == nullptr || buffer == nullptr)
        return false;
    return file->Read(buffer, count) == count;
}

bool CJpegDecoder::Write(const void* buffer, std::uint32_t count)
{
    // A count above 0x7FFFFFFF would turn negative in the cast and could then equal a negative
    // error result. A memory binding has id 0 and is refused here too.
    if (!m_fileId || !m_fileManager || count > 0x7FFFFFFFu)
        return false;
    return m_fileManager->Write(m_fileId, buffer, static_cast<std::int32_t>(count)) == static_cast<std::int32_t>(count);
}

void CJpegDecoder::Seek(std::int32_t offset, bool relative)
{
    if (m_inMemory) {
        // Summed in 64 bits, so a large offset cannot wrap. From position 10, a relative -20 gives
        // -10 and the position stays 10; a target past the end is kept and the next read fails.
        const std::int64_t to = (relative ? m_memoryPosition : 0) + offset;
        // As fseek: before the start fails and leaves the position.
        if (to >= 0)
            m_memoryPosition = to;
        return;
    }
    COpenFile* file = m_fileId && m_fileManager ? m_fileManager->GetOpenFile(m_fileId) : nullptr;
    if (file != nullptr)
        file->Seek(offset, relative ? SEEK_CUR : SEEK_SET);
}

std::int32_t CJpegDecoder::Tell()
{
    // Clamped because a wrapped, negative position would look like the failure value to
    // ReadStream.
    if (m_inMemory)
        return static_cast<std::int32_t>(std::min<std::int64_t>(m_memoryPosition, INT32_MAX));
    if (!m_fileId || !m_fileManager)
        return 0;
    COpenFile* file = m_fileManager->GetOpenFile(m_fileId);
    return file == nullptr ? -1 : static_cast<std::int32_t>(file->Tell());
}

std::uint32_t CJpegDecoder::GetSize()
{
    if (m_inMemory)
        return static_cast<std::uint32_t>(std::min<std::size_t>(m_memory.size(), UINT32_MAX));
    COpenFile* file = m_fileId && m_fileManager ? m_fileManager->GetOpenFile(m_fileId) : nullptr;
    std::int64_t size = file == nullptr ? -1 : file->Size();
    return size < 0 ? 0 : static_cast<std::uint32_t>(size);
}

//-- JPEG

int CJpegDecoder::Open()
{
    m_openResult = ReadStream();
    return m_openResult;
}

int CJpegDecoder::ReadStream()
{
    // Set up before the first early return, since Decode calls ijlFree whatever the outcome here.
    m_properties = JPEG_CORE_PROPERTIES{};
    ijlInit(&m_properties);
    m_opened = false;
    m_width = 0;
    m_height = 0;
    m_data.clear();
    // The stream is never larger than what is left of the file, so a size from a damaged
    // container allocates nothing it cannot fill.
    std::int32_t position = Tell();
    // With 1000 bytes in the file and the position at 900, a data size of 101 is refused before
    // anything is allocated. The min turns a position past the end into 0 bytes left instead of an
    // unsigned wrap.
    if (position < 0 || m_dataSize > GetSize() - std::min<std::uint32_t>(GetSize(), position))
        return IJL_NO_JPEG_DATA;
    m_data.resize(m_dataSize);
    if (!Read(m_data.data(), m_dataSize))
        return IJL_NO_JPEG_DATA;
    // The library is given a pointer into m_data, so the vector must not be resized before Decode
    // is done.
    m_properties.JPGBytes = m_data.data();
    m_properties.JPGSizeBytes = m_dataSize;
    IJLERR result = ijlRead(&m_properties, IJL_JBUFF_READPARAMS);
    if (result != IJL_OK)
        return result;
    // Tested while still signed: after the cast below, a negative side would be a huge one.
    if (m_properties.JPGWidth <= 0 || m_properties.JPGHeight <= 0 || m_properties.JPGWidth > int(MaxImageSide) ||
        m_properties.JPGHeight > int(MaxImageSide))
        return IJL_BAD_HEADER;
    m_width = static_cast<std::uint32_t>(m_properties.JPGWidth);
    m_height = static_cast<std::uint32_t>(m_properties.JPGHeight);
    m_opened = true;
    return IJL_OK;
}

bool CJpegDecoder::Decode(Tarnwel::CSurface* surface)
{
    bool decoded = false;
    // A stream that Open could not read is a failed decode too: the same line, with the
    // code Open returned.
    if (!m_opened && m_openResult != IJL_OK)
        DebugLog("Jpg %d\n", m_openResult);
    if (m_opened) {
        const bool wide = surface != nullptr && (surface->format == PF_X8R8G8B8 || surface->format == PF_A8R8G8B8);
        // Pitch counts pixels, not bytes: a picture 640 wide needs pitch 640 in either depth. Rows
        // are written without padding, so a wider pitch would shear the picture.
        bool fits = surface != nullptr && surface->bits != nullptr && surface->IsLocked() &&
                    (surface->format == PF_R8G8B8 || wide) && surface->width == m_width &&
                    surface->height == m_height && surface->pitch == static_cast<LONG>(m_width);
        // Stays as the logged result when the surface does not fit and the library is not called.
        int result = IJL_SURFACE_MISMATCH;
        if (fits) {
            m_properties.DIBWidth = static_cast<int>(m_width);
            m_properties.DIBHeight = static_cast<int>(m_height);
            m_properties.DIBChannels = wide ? 4 : 3;
            m_properties.DIBColor = IJL_BGR;
            m_properties.DIBPadBytes = 0;
            m_properties.DIBBytes = static_cast<std::uint8_t*>(surface->bits);
            m_properties.JPGBytes = m_data.data();
            m_properties.JPGSizeBytes = m_dataSize;
            result = ijlRead(&m_properties, IJL_JBUFF_READWHOLEIMAGE);
        }
        if (result != IJL_OK)
            DebugLog("Jpg %d\n", result);
        decoded = result == IJL_OK;
    }
    // Reached on success, refusal and failed Open alike. The shrink is there because clear alone
    // keeps the vector's memory.
    ijlFree(&m_properties);
    m_data.clear();
    m_data.shrink_to_fit();
    m_opened = false;
    // Reset so that another Decode without an Open returns false without logging the old code
    // again.
    m_openResult = IJL_OK;
    return decoded;
}

//-- Header scan without the library

bool CJpegDecoder::ReadByte(std::uint8_t& byte) { return Read(&byte, 1); }

bool CJpegDecoder::ReadBigEndian16(std::uint16_t& value)
{
    std::uint8_t bytes[2];
    if (!Read(bytes, 2))
        return false;
    // High byte first: 0x01 0xE0 gives 480.
    value = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

int CJpegDecoder::ReadMarker()
{
    std::uint8_t byte = 0;
    if (!ReadByte(byte))
        return -1;
    // Repeated 0xFF bytes may pad the front of a marker. The bytes FF FF D8 give 0xD8, and FF 00
    // 12 FF DA give 0xDA.
    while (byte == 0xFF)
        if (!ReadByte(byte))
            return -1;
    // A 0 is the stuffed byte of an 0xFF 0x00 pair inside data: the marker comes after the
    // next 0xFF.
    while (byte == 0) {
        do {
            if (!ReadByte(byte))
                return -1;
        } while (byte != 0xFF);
        if (!ReadByte(byte))
            return -1;
    }
    return byte;
}

bool CJpegDecoder::SkipSegment()
{
    std::uint16_t length = 0;
    if (!ReadBigEndian16(length))
        return false;
    // The length counts its own two bytes, which are already read: a length of 16 leaves 14 to
    // skip.
    Seek(static_cast<std::uint16_t>(length - 2), true);
    return true;
}

bool CJpegDecoder::ReadFrameHeader()
{
    std::uint8_t skipped[3];
    std::uint16_t height = 0;
    std::uint16_t width = 0;
    std::uint8_t components = 0;
    // The three skipped bytes are the segment length and the sample precision. Height comes before
    // width in the stream.
    if (!Read(skipped, 3) || !ReadBigEndian16(height) || !ReadBigEndian16(width) || !ReadByte(components))
        return false;
    // Taken as signed 16-bit values, as the header scan always did.
    m_height = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(height)));
    m_width = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(width)));
    // Other component counts leave the format as it was, which is PF_UNKNOWN on a fresh binding.
    if (components == 1)
        m_format = PF_L8;
    else if (components == 3)
        m_format = PF_R8G8B8;
    return true;
}

bool CJpegDecoder::ReadHeader()
{
    for (;;) {
        // Codes without a segment simply lead to the next marker. On success the position is left
        // inside the frame header, so a caller must seek back before Open.
        int code = ReadMarker();
        if (code < 0)
            return false;
        if (IsFrameHeader(code))
            return ReadFrameHeader();
        if (HasSegment(code) && !SkipSegment())
            return false;
    }
}
