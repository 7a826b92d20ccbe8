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

void PostRecord(Peer& peer, PeerFrame::Frame& frame)
{
    HWND target = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(frame.window));
    if (!frame.window || IsPeerWindow(target) || !IsWindow(target)) {
        OutputDebugStringA("Erreur ( PeerWindows \\ Poll ) : enregistrement pour une fenetre inconnue ignore !\n");
        return;
    }
    auto record = std::make_unique<Record>();
    record->bytes = std::move(frame.bytes);
    record->data.dwData = frame.data;
    record->data.cbData = static_cast<DWORD>(record->bytes.size());
    record->data.lpData = record->bytes.empty() ? nullptr : record->bytes.data();
    PostMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(peer.handle), reinterpret_cast<LPARAM>(&record->data));
    GetState().records.push_back(std::move(record));
}

// Takes every whole frame the peer has sent: records are posted and confirmed, receipts
// counted. A malformed frame closes the connection. False once it is closed.
bool Drain(Peer& peer, int* receipts)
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
        if (frame.kind == PeerFrame::KindReceipt && receipts)
            ++*receipts;
        if (frame.kind != PeerFrame::KindRecord)
            continue;
        if (!PeerSocket::SendAll(peer.socket, PeerFrame::WriteReceipt())) {
            ClosePeer(peer);
            return false;
        }
        PostRecord(peer, frame);
    }
}

// Reads what waits on the connection for at most timeout milliseconds. False once closed.
bool ReadPeer(Peer& peer, int timeout, int* receipts)
{
    std::vector<std::uint8_t> bytes;
    const int got = PeerSocket::Receive(peer.socket, bytes, timeout);
    if (got < 0) {
        ClosePeer(peer);
        return false;
    }
    peer.reader.Append(bytes);
    return Drain(peer, receipts);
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
    if (!PeerSocket::SendAll(peer->socket, PeerFrame::WriteRecord(peer->remote, sender,
                                                                  static_cast<std::uint32_t>(data->dwData), bytes))) {
        ClosePeer(*peer);
        return FALSE;
    }
    // Records that cross ours meanwhile are queued, not served: no procedure runs in here.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ReceiptWait);
    int receipts = 0;
    while (receipts == 0) {
        const int left = MillisecondsLeft(end);
        if (left == 0) {
            OutputDebugStringA("Erreur ( PeerWindows \\ Send ) : pas de reponse, connexion fermee !\n");
            ClosePeer(*peer);
            return FALSE;
        }
        // A peer may confirm the record and hang up in one go.
        if (!ReadPeer(*peer, left, &receipts))
            return receipts ? TRUE : FALSE;
    }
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
        entries.push_back(pollfd{peer->socket, POLLIN, 0});
    if (poll(entries.data(), entries.size(), timeout) <= 0)
        return true;
    // Posting runs no procedure, so the list stays as it is; a closed peer goes next time.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].revents)
            ReadPeer(*state.peers[i], 0, nullptr);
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
