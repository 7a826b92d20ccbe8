/*
 * Runs the debugger's end of a socket link to a game. Publish opens the listener, Serve accepts
 * one connection and then reads from it, and Take splits the bytes into frames and queues records
 * in received. Commands go through Send, which waits for the game's receipt and meanwhile feeds
 * Take with whatever arrives. Acknowledgements owed are only counted in Take and go out from
 * Serve, so the owner has to keep calling it.
 */
#include "luadebug/LuaDebugClient.h"

#include "platform/win32/PeerFrame.h"
#include "platform/win32/PeerSocket.h"
#include "platform/win32/PeerWindows.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <poll.h>
#include <unistd.h>

using namespace LuaDebugRecord;

namespace {

// Commands of the game that wait for the client's acknowledgement: hello, run, variable, closing.
bool WaitsForAcknowledgement(std::uint32_t command)
{
    // Command 5, the stop position, is not waited on. Command 1 is the acknowledgement itself;
    // answering it would set off an endless exchange.
    return command == 2 || command == 3 || command == 4 || command == 6;
}

std::vector<std::uint8_t> PositionBytes(const std::string& path, std::int32_t line)
{
    return WritePosition({path, line});
}

std::vector<std::uint8_t> VariableBytes(const std::string& name, const std::string& valueText)
{
    Variable request;
    request.name = name;
    // Longer text is cut to ValueField - 1 bytes, so the last byte of the field is never
    // overwritten.
    const std::size_t length = std::min(valueText.size(), ValueField - 1);
    std::copy(valueText.begin(), valueText.begin() + static_cast<std::ptrdiff_t>(length), request.value.begin());
    return WriteVariable(request);
}

// Together with the process id this gives each published client its own path: process 4211 gets
// luadebug-4211-0, then luadebug-4211-1.
std::atomic<int> g_published{0};

} // namespace

LuaDebugClient::LuaDebugClient(std::string title) : m_title(std::move(title)) {}

// Closing the listener does not remove its socket file, hence the unlink; the path is empty when
// Publish never got to choose one.
LuaDebugClient::~LuaDebugClient()
{
    Drop();
    PeerSocket::Close(m_listener);
    if (!m_path.empty())
        unlink(m_path.c_str());
}

bool LuaDebugClient::Publish()
{
    const std::string folder = PeerSocket::Folder();
    // A repeated call keeps the existing listener and reports success.
    if (m_listener >= 0 || !PeerSocket::EnsureFolder(folder))
        return m_listener >= 0;
    m_path = folder + "/luadebug-" + std::to_string(getpid()) + "-" + std::to_string(g_published++);
    m_listener = PeerSocket::Listen(m_path);
    return m_listener >= 0;
}

std::vector<int> LuaDebugClient::Sockets() const
{
    std::vector<int> sockets;
    if (m_listener >= 0)
        sockets.push_back(m_listener);
    if (m_connection >= 0)
        sockets.push_back(m_connection);
    return sockets;
}

bool LuaDebugClient::Serve(int timeout)
{
    if (m_connection < 0) {
        if (m_listener < 0)
            return false;
        pollfd entry{m_listener, POLLIN, 0};
        // No game yet is not an error: a timeout returns true, so the caller goes on polling.
        if (poll(&entry, 1, timeout) <= 0)
            return true;
        m_connection = PeerSocket::Accept(m_listener);
        if (m_connection >= 0 && !PeerSocket::SendAll(m_connection, PeerFrame::WriteTitle(OwnWindow, m_title)))
            Drop();
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (PeerSocket::Receive(m_connection, bytes, timeout) < 0) {
        Drop();
        return false;
    }
    // Needed only for Take's signature; a receipt matters just to a waiting Send.
    bool receipt = false;
    Take(bytes, receipt);
    // The count drops before Send, since Send may take further messages and raise it again. With
    // two owed and one more arriving during the first Send, three go out.
    while (m_acknowledgements > 0 && m_connection >= 0) {
        --m_acknowledgements;
        Send(1, {});
    }
    return m_connection >= 0;
}

// Keeps the game's records, confirming each; acknowledgements wait for Serve, so that no
// send starts inside another.
void LuaDebugClient::Take(std::vector<std::uint8_t>& bytes, bool& receipt)
{
    // A read may end inside a frame; the reader keeps the rest until the next call.
    m_reader.Append(bytes);
    PeerFrame::Frame frame;
    for (;;) {
        const PeerFrame::Reader::Result result = m_reader.Next(frame);
        if (result == PeerFrame::Reader::Result::NeedMore)
            return;
        if (result == PeerFrame::Reader::Result::Malformed) {
            Drop();
            return;
        }
        if (frame.kind == PeerFrame::KindReceipt)
            receipt = true;
        if (frame.kind != PeerFrame::KindRecord)
            continue;
        // The receipt goes out before the record is queued; if it cannot be sent, the record is
        // discarded with the connection.
        if (!PeerSocket::SendAll(m_connection, PeerFrame::WriteReceipt())) {
            Drop();
            return;
        }
        // Send addresses its frames to this window and refuses to send until a first record has
        // set it.
        m_game = frame.sender;
        if (WaitsForAcknowledgement(frame.data))
            ++m_acknowledgements;
        received.push_back({frame.data, std::move(frame.bytes)});
    }
}

bool LuaDebugClient::Send(std::uint32_t command, const std::vector<std::uint8_t>& bytes)
{
    if (m_connection < 0 || m_game == 0)
        return false;
    if (!PeerSocket::SendAll(m_connection, PeerFrame::WriteRecord(m_game, OwnWindow, command, bytes))) {
        Drop();
        return false;
    }
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole wait, so a stream of other messages cannot prolong it: each
    // Receive gets only the time left.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(PeerWindows::ReceiptWait);
    bool receipt = false;
    while (!receipt && m_connection >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        std::vector<std::uint8_t> got;
        if (left <= 0 || PeerSocket::Receive(m_connection, got, static_cast<int>(left)) < 0) {
            Drop();
            return false;
        }
        Take(got, receipt);
    }
    return receipt;
}

void LuaDebugClient::AddBreakpoint(const std::string& path, std::int32_t line) { Send(3, PositionBytes(path, line)); }

void LuaDebugClient::RemoveBreakpoint(const std::string& path, std::int32_t line)
{
    Send(7, PositionBytes(path, line));
}

// The value is not returned here; it arrives later as a message in received.
void LuaDebugClient::Read(const std::string& name) { Send(5, VariableBytes(name, "")); }

void LuaDebugClient::Set(const std::string& name, const std::string& valueText)
{
    Send(6, VariableBytes(name, valueText));
}

void LuaDebugClient::StepOver() { Send(8, {}); }

void LuaDebugClient::StepInto() { Send(9, {}); }

void LuaDebugClient::Continue() { Send(10, {}); }

void LuaDebugClient::Close()
{
    // Send returns after the receipt or a failure, so the game has had its chance to take the
    // message before the connection closes.
    Send(2, {});
    Drop();
}

// The fresh reader discards any half-received frame, so the next connection starts on a frame
// border. The listener stays open, and Serve can accept again.
void LuaDebugClient::Drop()
{
    PeerSocket::Close(m_connection);
    m_connection = -1;
    m_reader = PeerFrame::Reader();
}
