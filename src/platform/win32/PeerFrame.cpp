/*
 * Turns window messages into length-prefixed frames and cuts a received byte stream back into
 * them. Each writer builds its body first, so Framed can put the body's size in front of it. On
 * the other side Append gathers bytes as they come and Next takes one frame off the front per
 * call, so a caller repeats Next until it returns NeedMore. Bytes leave the pending buffer only
 * with a whole, valid frame.
 */
#include "platform/win32/PeerFrame.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

namespace PeerFrame {

namespace {

std::vector<std::uint8_t> Framed(std::uint32_t kind, const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> out;
    ByteWriter writer(out);
    writer.U32(kind);
    writer.U32(static_cast<std::uint32_t>(body.size()));
    writer.Bytes(body.data(), body.size());
    return out;
}

} // namespace

std::vector<std::uint8_t> WriteTitle(std::uint32_t window, std::string_view title)
{
    // A longer title is cut, not refused, since ReadBody rejects one over MaxTitle: 300 bytes go
    // out as 255.
    title = title.substr(0, MaxTitle);
    std::vector<std::uint8_t> body;
    ByteWriter writer(body);
    writer.U32(window);
    writer.U32(static_cast<std::uint32_t>(title.size()));
    writer.Text(title);
    return Framed(KindTitle, body);
}

// The size is not checked here, so the caller keeps bytes within MaxRecordBytes, or the receiving
// Reader turns malformed.
std::vector<std::uint8_t> WriteRecord(std::uint32_t window, std::uint32_t sender, std::uint32_t data,
                                      std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> body;
    ByteWriter writer(body);
    writer.U32(window);
    writer.U32(sender);
    writer.U32(data);
    writer.U32(static_cast<std::uint32_t>(bytes.size()));
    writer.Bytes(bytes);
    return Framed(KindRecord, body);
}

std::vector<std::uint8_t> WriteReceipt() { return Framed(KindReceipt, {}); }

void Reader::Append(std::span<const std::uint8_t> bytes)
{
    if (!m_malformed)
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
}

Reader::Result Reader::Next(Frame& frame)
{
    if (m_malformed)
        return Result::Malformed;
    ByteReader header(m_pending);
    const std::uint32_t kind = header.U32();
    const std::uint32_t length = header.U32();
    if (header.Failed())
        return Result::NeedMore;
    // Judged on the header alone, before waiting for the body, so an oversized length is never
    // waited for.
    if (length > MaxBody || kind < KindTitle || kind > KindReceipt) {
        m_malformed = true;
        return Result::Malformed;
    }
    if (header.Left() < length)
        return Result::NeedMore;
    frame = Frame{};
    frame.kind = kind;
    if (!ReadBody(kind, header.Bytes(length), frame)) {
        m_malformed = true;
        return Result::Malformed;
    }
    // Dropped last, once ReadBody has copied the body into frame. A title "abc" has a body of 4 +
    // 4 + 3 = 11 bytes, so 19 go.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(HeaderSize + length));
    return Result::Frame;
}

bool Reader::ReadBody(std::uint32_t kind, std::span<const std::uint8_t> body, Frame& frame)
{
    ByteReader reader(body);
    if (kind == KindReceipt)
        return body.empty();
    if (kind == KindTitle) {
        frame.window = reader.U32();
        const std::uint32_t length = reader.U32();
        // The inner length must fill the body exactly; trailing bytes make the frame malformed
        // too.
        if (reader.Failed() || length > MaxTitle || length != reader.Left())
            return false;
        frame.title = reader.Text(length);
        return !reader.Failed();
    }
    frame.window = reader.U32();
    frame.sender = reader.U32();
    frame.data = reader.U32();
    const std::uint32_t count = reader.U32();
    if (reader.Failed() || count > MaxRecordBytes || count != reader.Left())
        return false;
    const std::span<const std::uint8_t> bytes = reader.Bytes(count);
    frame.bytes.assign(bytes.begin(), bytes.end());
    return !reader.Failed();
}

} // namespace PeerFrame
