#pragma once

// The debugger's side of the Lua debugger link: a window published under the client's
// title, to which the game connects. It acknowledges every message the game waits on,
// keeps what the game sent, and sends the client's commands. Everything runs on the thread
// that calls it; Serve must be called while the game waits for an answer.

#include "platform/win32/PeerFrame.h"
#include "script/LuaDebugRecord.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class LuaDebugClient {
public:
    struct Message {
        std::uint32_t command = 0;
        std::vector<std::uint8_t> bytes;
    };

    // Window handle the client gives itself in its frames.
    static constexpr std::uint32_t OwnWindow = 1;

    explicit LuaDebugClient(std::string title = "LuaDebug Client");
    ~LuaDebugClient();
    LuaDebugClient(const LuaDebugClient&) = delete;
    LuaDebugClient& operator=(const LuaDebugClient&) = delete;

    // Publishes the window in the folder of published windows; false when it cannot.
    bool Publish();
    // Serves the socket for at most timeout milliseconds (-1 without limit): takes the
    // game's connection, reads its messages and acknowledges them. False once the game is
    // gone after having come.
    bool Serve(int timeout);
    bool IsConnected() const { return m_connection >= 0; }
    // The sockets to wait on beside others (the listener and, once there, the connection).
    std::vector<int> Sockets() const;

    // The game's messages in arrival order; the caller takes them.
    std::deque<Message> received;

    void AddBreakpoint(const std::string& path, std::int32_t line);
    void RemoveBreakpoint(const std::string& path, std::int32_t line);
    void Read(const std::string& name);
    void Set(const std::string& name, const std::string& valueText);
    void StepOver();
    void StepInto();
    void Continue();
    // Tells the game the client closes, then closes the connection.
    void Close();
    // Closes without a word, as a client that died.
    void Drop();
    // Sends any command and bytes (the tests' malformed commands).
    bool Send(std::uint32_t command, const std::vector<std::uint8_t>& bytes);

private:
    void Take(std::vector<std::uint8_t>& bytes, bool& receipt);

    std::string m_title;
    std::string m_path;
    int m_listener = -1;
    int m_connection = -1;
    std::uint32_t m_game = 0;
    PeerFrame::Reader m_reader;
    std::size_t m_acknowledgements = 0;
};
