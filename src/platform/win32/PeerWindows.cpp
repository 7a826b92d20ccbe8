#include "platform/win32/PeerWindows.h"

#include "platform/win32/Kernel32.h"
#include "platform/win32/Messages.h"
#include "platform/win32/PeerFrame.h"
#include "platform/win32/PeerSocket.h"
#include "platform/win32/Window.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <poll.h>

namespace PeerWindows {

namespace {

struct Peer {
    int socket = -1;
    HWND handle = nullptr;
    std::uint32_t remote = 0; // the window's handle in its own program
    std::string title;
    std::string path;
    PeerFrame::Reader reader;
    // The bytes the socket has not taken yet, and the receipts not yet matched to a record.
    std::vector<std::uint8_t> outgoing;
    int receipts = 0;
};

struct Record {
    COPYDATASTRUCT data{};
    std::vector<std::uint8_t> bytes;
};

struct State {
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::unique_ptr<Record>> records;
    ULONG_PTR nextHandle = FirstHandle;
};

State& GetState()
{
    static State* state = new State;
    return *state;
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

Peer* FindPeer(HWND window)
{
    for (auto& peer : GetState().peers)
        if (peer->handle == window && peer->socket >= 0)
            return peer.get();
    return nullptr;
}

void ClosePeer(Peer& peer)
{
    PeerSocket::Close(peer.socket);
    peer.socket = -1;
}

void Sweep()
{
    std::erase_if(GetState().peers, [](const std::unique_ptr<Peer>& peer) { return peer->socket < 0; });
}

// False when the record names no window of ours: the peer does not keep to the link.
bool PostRecord(Peer& peer, PeerFrame::Frame& frame)
{
    HWND target = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(frame.window));
    if (!frame.window || IsPeerWindow(target) || !IsWindow(target)) {
        OutputDebugStringA(
            "Erreur ( PeerWindows \\ Poll ) : enregistrement pour une fenetre inconnue, connexion fermee !\n");
        ClosePeer(peer);
        return false;
    }
    auto record = std::make_unique<Record>();
    record->bytes = std::move(frame.bytes);
    record->data.dwData = frame.data;
    record->data.cbData = static_cast<DWORD>(record->bytes.size());
    record->data.lpData = record->bytes.empty() ? nullptr : record->bytes.data();
    PostMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(peer.handle), reinterpret_cast<LPARAM>(&record->data));
    GetState().records.push_back(std::move(record));
    return true;
}

// Writes what the socket takes of the peer's queue. False once the connection is closed.
bool Flush(Peer& peer)
{
    if (peer.outgoing.empty())
        return true;
    const long sent = PeerSocket::SendSome(peer.socket, peer.outgoing);
    if (sent < 0) {
        ClosePeer(peer);
        return false;
    }
    peer.outgoing.erase(peer.outgoing.begin(), peer.outgoing.begin() + sent);
    return true;
}

// Queues a frame and writes what the socket takes: the frame never waits on the peer. A peer
// that leaves more than MaxQueued bytes unread is closed. False once the connection is closed.
bool Queue(Peer& peer, const std::vector<std::uint8_t>& frame)
{
    if (peer.outgoing.size() + frame.size() > MaxQueued) {
        OutputDebugStringA("Erreur ( PeerWindows \\ Envoi ) : la fenetre ne lit plus, connexion fermee !\n");
        ClosePeer(peer);
        return false;
    }
    peer.outgoing.insert(peer.outgoing.end(), frame.begin(), frame.end());
    return Flush(peer);
}

// Takes every whole frame the peer has sent: records are posted and confirmed, receipts
// counted. A malformed frame closes the connection. False once it is closed.
bool Drain(Peer& peer)
{
    PeerFrame::Frame frame;
    for (;;) {
        const PeerFrame::Reader::Result result = peer.reader.Next(frame);
        if (result == PeerFrame::Reader::Result::NeedMore)
            return true;
        if (result == PeerFrame::Reader::Result::Malformed) {
            OutputDebugStringA("Erreur ( PeerWindows \\ Lecture ) : trame invalide, connexion fermee !\n");
            ClosePeer(peer);
            return false;
        }
        if (frame.kind == PeerFrame::KindReceipt)
            ++peer.receipts;
        if (frame.kind != PeerFrame::KindRecord)
            continue;
        if (!Queue(peer, PeerFrame::WriteReceipt()) || !PostRecord(peer, frame))
            return false;
    }
}

// Reads what waits on the connection. False once it is closed.
bool ReadPeer(Peer& peer)
{
    std::vector<std::uint8_t> bytes;
    if (PeerSocket::Receive(peer.socket, bytes, 0) < 0) {
        ClosePeer(peer);
        return false;
    }
    peer.reader.Append(bytes);
    return Drain(peer);
}

// What to wait for on the connection: its bytes, and room for its queue when it has one.
pollfd Waiting(const Peer& peer)
{
    return pollfd{peer.socket, static_cast<short>(POLLIN | (peer.outgoing.empty() ? 0 : POLLOUT)), 0};
}

// Serves what poll reported for the connection. False once it is closed.
bool Serve(Peer& peer, short events)
{
    if ((events & POLLOUT) && !Flush(peer))
        return false;
    if (events & ~POLLOUT)
        return ReadPeer(peer);
    return true;
}

bool ReadTitle(Peer& peer)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(TitleWait);
    PeerFrame::Frame frame;
    for (;;) {
        const PeerFrame::Reader::Result result = peer.reader.Next(frame);
        if (result == PeerFrame::Reader::Result::Frame)
            break;
        if (result == PeerFrame::Reader::Result::Malformed)
            return false;
        std::vector<std::uint8_t> bytes;
        const int left = MillisecondsLeft(end);
        if (left == 0 || PeerSocket::Receive(peer.socket, bytes, left) < 0)
            return false;
        peer.reader.Append(bytes);
    }
    if (frame.kind != PeerFrame::KindTitle)
        return false;
    peer.remote = frame.window;
    peer.title = frame.title;
    return true;
}

bool IsConnected(const std::string& path)
{
    for (const auto& peer : GetState().peers)
        if (peer->path == path && peer->socket >= 0)
            return true;
    return false;
}

void ConnectTo(const std::string& path)
{
    auto peer = std::make_unique<Peer>();
    peer->path = path;
    peer->socket = PeerSocket::Connect(path);
    if (peer->socket < 0)
        return;
    if (!ReadTitle(*peer)) {
        ClosePeer(*peer);
        return;
    }
    State& state = GetState();
    peer->handle = reinterpret_cast<HWND>(state.nextHandle++);
    state.peers.push_back(std::move(peer));
    // What came with the title is taken now: no new bytes may come to wake us for it.
    Drain(*state.peers.back());
}

} // namespace

std::vector<HWND> Refresh()
{
    Sweep();
    const std::string folder = PeerSocket::Folder();
    if (PeerSocket::EnsureFolder(folder))
        for (const std::string& path : PeerSocket::ListSockets(folder))
            if (!IsConnected(path))
                ConnectTo(path);
    return List();
}

std::vector<HWND> List()
{
    std::vector<HWND> windows;
    for (const auto& peer : GetState().peers)
        if (peer->socket >= 0)
            windows.push_back(peer->handle);
    return windows;
}

bool IsPeerWindow(HWND window) { return FindPeer(window) != nullptr; }

bool GetTitle(HWND window, std::string& title)
{
    const Peer* peer = FindPeer(window);
    if (!peer)
        return false;
    title = peer->title;
    return true;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Peer* peer = FindPeer(window);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!peer || message != WM_COPYDATA || !data)
        return FALSE;
    if (data->cbData > PeerFrame::MaxRecordBytes || (data->cbData && !data->lpData))
        return FALSE;
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data->lpData), data->cbData);
    const auto sender = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(reinterpret_cast<HWND>(wParam)));
    if (!Queue(*peer, PeerFrame::WriteRecord(peer->remote, sender, static_cast<std::uint32_t>(data->dwData), bytes)))
        return FALSE;
    // Records that cross ours meanwhile are queued, not served: no procedure runs in here.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ReceiptWait);
    while (peer->receipts == 0) {
        const int left = MillisecondsLeft(end);
        if (left == 0) {
            OutputDebugStringA("Erreur ( PeerWindows \\ Send ) : pas de reponse, connexion fermee !\n");
            ClosePeer(*peer);
            return FALSE;
        }
        pollfd entry = Waiting(*peer);
        // A peer may confirm the record and hang up in one go.
        if (poll(&entry, 1, left) > 0 && !Serve(*peer, entry.revents) && peer->receipts == 0)
            return FALSE;
    }
    --peer->receipts;
    return TRUE;
}

bool Poll(int timeout)
{
    Sweep();
    State& state = GetState();
    if (state.peers.empty())
        return false;
    std::vector<pollfd> entries;
    for (const auto& peer : state.peers)
        entries.push_back(Waiting(*peer));
    if (poll(entries.data(), entries.size(), timeout) <= 0)
        return true;
    // Posting runs no procedure, so the list stays as it is; a closed peer goes next time.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].revents)
            Serve(*state.peers[i], entries[i].revents);
    return true;
}

void ReleaseRecord(LPARAM record)
{
    std::erase_if(GetState().records, [record](const std::unique_ptr<Record>& stored) {
        return reinterpret_cast<LPARAM>(&stored->data) == record;
    });
}

void CloseAll()
{
    State& state = GetState();
    for (auto& peer : state.peers)
        ClosePeer(*peer);
    state.peers.clear();
}

} // namespace PeerWindows
