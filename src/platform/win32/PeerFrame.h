#pragma once

// The frames that carry window messages between programs over a stream socket. Each frame
// is a kind and a body length (32-bit little-endian) followed by the body:
//   title:   the publisher's window handle and its title, sent once to whoever connects;
//   record:  the receiving program's window, the sending window, dwData, cbData and the
//            bytes of one WM_COPYDATA;
//   receipt: no body; tells the sender of a record that it arrived.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PeerFrame {

constexpr std::uint32_t KindTitle = 1;
constexpr std::uint32_t KindRecord = 2;
constexpr std::uint32_t KindReceipt = 3;

constexpr std::size_t HeaderSize = 8;
constexpr std::size_t MaxTitle = 255;
constexpr std::size_t MaxRecordBytes = 65536;
constexpr std::size_t RecordHeaderSize = 16;
// No body is larger: a frame announcing more is refused before anything is allocated.
constexpr std::size_t MaxBody = RecordHeaderSize + MaxRecordBytes;

struct Frame {
    std::uint32_t kind = 0;
    std::uint32_t window = 0; // title: the publisher's; record: the receiving program's
    std::uint32_t sender = 0;
    std::uint32_t data = 0;
    std::string title;
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> WriteTitle(std::uint32_t window, std::string_view title);
std::vector<std::uint8_t> WriteRecord(std::uint32_t window, std::uint32_t sender, std::uint32_t data,
                                      std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WriteReceipt();

// Cuts the bytes of one stream into frames. Once a frame is malformed the reader stays so:
// the connection is to be closed.
class Reader {
public:
    enum class Result { Frame, NeedMore, Malformed };

    void Append(std::span<const std::uint8_t> bytes);
    Result Next(Frame& frame);
    // The size of every pending byte: a peer that sends no whole frame cannot grow it past
    // one frame.
    std::size_t Pending() const { return m_pending.size(); }

private:
    static bool ReadBody(std::uint32_t kind, std::span<const std::uint8_t> body, Frame& frame);

    std::vector<std::uint8_t> m_pending;
    bool m_malformed = false;
};

} // namespace PeerFrame
