/*
 * Opens, checks and serves the Unix domain sockets between programs of one user. A publisher makes
 * the folder fit with EnsureFolder, then calls Listen and Accept; a client finds the paths with
 * ListSockets and calls Connect. Both ends pass through IsOwnUser before a descriptor is handed
 * out, and a refused one is closed here. A returned descriptor belongs to the caller, who ends it
 * with Close. The folder and the user source are the state shared by these functions.
 */
#include "platform/win32/PeerSocket.h"

#include "platform/win32/Kernel32.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace PeerSocket {

namespace {

std::string g_folder;
// Tests set it while a listener of theirs accepts on another thread.
std::atomic<PeerUserSource> g_userSource{nullptr};

bool KernelPeerUser(int socket, uid_t& user)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    user = credentials.uid;
    return true;
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and the path must be shorter than sun_path, so a NUL always follows
    // it. With Linux's 108 bytes, a path of 107 fits and one of 108 is refused.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int NewSocket(int flags = 0) { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0); }

} // namespace

std::string DefaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored, as it would name a different folder in each program's working
    // folder.
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/fendral";
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        temp = "/tmp";
    return (temp / ("fendral-" + std::to_string(getuid()))).string();
}

std::string Folder() { return g_folder.empty() ? DefaultFolder() : g_folder; }

void SetFolder(const std::string& folder) { g_folder = folder; }

bool EnsureFolder(const std::string& folder)
{
    // An existing folder is no failure yet: the checks below decide whether it can be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    // lstat looks at the name itself, so a link to a folder fails S_ISDIR.
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    return status.st_uid == getuid() && (status.st_mode & 0777) == 0700;
}

void SetPeerUserSource(PeerUserSource source) { g_userSource.store(source); }

bool IsOwnUser(int socket)
{
    uid_t user = 0;
    // Loaded once, so the pointer tested is the one called even if another thread changes it in
    // between.
    const PeerUserSource source = g_userSource.load();
    const bool known = source ? source(socket, user) : KernelPeerUser(socket, user);
    // A peer whose user cannot be found out counts as a stranger.
    return known && user == getuid();
}

int Listen(const std::string& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return -1;
    const int listener = NewSocket();
    if (listener < 0)
        return -1;
    // bind fails on a path that exists, even when the program that made the socket has ended.
    unlink(path.c_str());
    // The socket is made 0600 before anyone may connect: the folder is ours alone meanwhile.
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(listener, 4) != 0 ||
        fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK) != 0) {
        close(listener);
        return -1;
    }
    return listener;
}

int Connect(const std::string& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return -1;
    // A Unix stream connect succeeds or fails at once, so no pending connect has to be followed
    // up. The descriptor stays non-blocking afterwards.
    const int connection = NewSocket(SOCK_NONBLOCK);
    if (connection < 0)
        return -1;
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(connection);
        return -1;
    }
    if (!IsOwnUser(connection)) {
        OutputDebugStringA("Erreur ( PeerSocket \\ Connect ) : fenetre d'un autre utilisateur refusee !\n");
        close(connection);
        return -1;
    }
    return connection;
}

int Accept(int listener)
{
    // The listener is non-blocking, so this returns at once when nobody waits. On Linux the new
    // connection does not inherit that flag and blocks.
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return -1;
    if (!IsOwnUser(connection)) {
        OutputDebugStringA("Erreur ( PeerSocket \\ Accept ) : connexion d'un autre utilisateur refusee !\n");
        close(connection);
        return -1;
    }
    return connection;
}

std::vector<std::string> ListSockets(const std::string& folder)
{
    std::vector<std::string> sockets;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_socket(error))
            sockets.push_back(entry.path().string());
    std::sort(sockets.begin(), sockets.end());
    return sockets;
}

// Meant for a blocking socket: on a non-blocking one a full buffer gives EAGAIN, which returns
// false here.
bool SendAll(int socket, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error; otherwise SIGPIPE would by
        // default end the program.
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // send may take only a part: of 10000 bytes with 8192 taken, the next turn offers the
        // remaining 1808.
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

long SendSome(int socket, std::span<const std::uint8_t> bytes)
{
    for (;;) {
        // MSG_DONTWAIT holds for this call alone, so a blocking socket does not wait here either.
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return static_cast<long>(sent);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

int Receive(int socket, std::vector<std::uint8_t>& bytes, int timeout)
{
    pollfd entry{socket, POLLIN, 0};
    const int ready = poll(&entry, 1, timeout);
    // A signal ends the wait early and counts as no bytes, so a caller with a deadline works out
    // the time left and calls again.
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    std::uint8_t buffer[8192];
    // One read per call, so a large record arrives over several calls. A hang-up also wakes poll,
    // and recv then tells what happened.
    const ssize_t count = recv(socket, buffer, sizeof(buffer), 0);
    if (count < 0)
        return errno == EINTR || errno == EAGAIN ? 0 : -1;
    // Zero bytes means the peer closed its end; what it sent before that has been handed out by
    // earlier calls.
    if (count == 0)
        return -1;
    // Appended: what the caller already had in bytes is kept.
    bytes.insert(bytes.end(), buffer, buffer + count);
    return 1;
}

void Close(int socket)
{
    if (socket >= 0)
        close(socket);
}

} // namespace PeerSocket
