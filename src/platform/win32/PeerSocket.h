#pragma once

// The Unix domain sockets that carry window messages between programs of one user. A window
// that other programs must find listens on a socket in a folder of the user's runtime
// folder; the folder is the user's alone (0700) and each socket is 0600, and a peer is
// accepted only when the kernel says it runs as our own user.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

namespace PeerSocket {

// The folder of the published windows: "fendral" in $XDG_RUNTIME_DIR, else
// "fendral-<uid>" in the system's temporary folder.
std::string DefaultFolder();
// The folder in use; tests put a folder of their own here ("" goes back to the default).
std::string Folder();
void SetFolder(const std::string& folder);
// Creates the folder with mode 0700, or checks that an existing one is a folder (not a
// link) of our own user with mode 0700. False when it cannot be used.
bool EnsureFolder(const std::string& folder);

// The user id of the program at the other end of a connected socket, as SO_PEERCRED gives
// it; tests put a source of their own here (null goes back to the kernel's).
using PeerUserSource = bool (*)(int socket, uid_t& user);
void SetPeerUserSource(PeerUserSource source);
bool IsOwnUser(int socket);

// A listening socket of mode 0600 at path (an old socket there is replaced), -1 on failure.
int Listen(const std::string& path);
// A connection to path, or -1 when nobody answers there or the listener is not our user.
// The connection never blocks (a listener that does not accept is nobody answering): its
// bytes go through SendSome.
int Connect(const std::string& path);
// The next waiting connection, or -1 when none is waiting or it comes from another user.
int Accept(int listener);
// The published sockets in the folder, in name order.
std::vector<std::string> ListSockets(const std::string& folder);

// Writes every byte; false when the connection is gone.
bool SendAll(int socket, std::span<const std::uint8_t> bytes);
// Writes what the socket takes without waiting: the count written (0 when it is full), or
// -1 when the connection is gone.
long SendSome(int socket, std::span<const std::uint8_t> bytes);
// Waits at most timeout milliseconds (-1 without limit) for bytes; 1 when some came, 0 when
// none, -1 when the connection ended or failed.
int Receive(int socket, std::vector<std::uint8_t>& bytes, int timeout);
void Close(int socket);

} // namespace PeerSocket
