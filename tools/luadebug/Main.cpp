// luadebug: a line-mode Lua debugger client. It publishes its window, prints what the game
// runs and where it stops, and reads commands from its standard input:
//   break PATH LINE | clear PATH LINE   add or remove a breakpoint (once the game is there)
//   get NAME | set NAME VALUE           read or set a variable (once a script stopped)
//   over | into | cont                  step over, step into, continue (once stopped)
//   quit                                tell the game and leave
// Commands wait in order until they can be done (a read also until its value came), so a
// whole session can be typed ahead.
// Options: --folder DIR (the folder of published windows), --title TEXT.
#include "luadebug/LuaDebugClient.h"

#include "base/ByteReader.h"
#include "platform/win32/PeerSocket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>

#include <poll.h>
#include <unistd.h>

using namespace LuaDebugRecord;

namespace {

struct Session {
    LuaDebugClient client;
    std::deque<std::string> lines;
    bool stopped = false;
    bool connected = false;
    bool quit = false;
    // A read waits for its answer before the next command goes.
    bool awaitingValue = false;

    explicit Session(const std::string& title) : client(title) {}
};

std::string Shown(const Variable& variable)
{
    ByteReader reader(variable.value.data(), variable.value.size());
    char text[64];
    switch (variable.kind) {
    case KindNumber:
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(reader.F32()));
        return text;
    case KindUserData:
        std::snprintf(text, sizeof(text), "userdata 0x%08x", reader.U32());
        return text;
    case KindNil:
        return "nil";
    case KindString:
        return "\"" + reader.Text(std::min<std::size_t>(variable.length, MaxString)) + "\"";
    default:
        return "?";
    }
}

void Print(Session& session, const LuaDebugClient::Message& message)
{
    switch (message.command) {
    case 1:
        session.awaitingValue = false;
        break;
    case 2:
        std::printf("connected\n");
        break;
    case 3:
        std::printf("closed\n");
        break;
    case 4:
        std::printf(
            "run %.*s\n",
            static_cast<int>(strnlen(reinterpret_cast<const char*>(message.bytes.data()), message.bytes.size())),
            reinterpret_cast<const char*>(message.bytes.data()));
        break;
    case 5:
        if (auto position = ReadPosition(message.bytes)) {
            session.stopped = true;
            std::printf("stopped %s %d\n", position->path.c_str(), position->line);
        }
        break;
    case 6:
        if (auto variable = ReadVariable(message.bytes))
            std::printf("value %s = %s\n", variable->name.c_str(), Shown(*variable).c_str());
        break;
    default:
        break;
    }
    std::fflush(stdout);
}

void PrintReceived(Session& session)
{
    while (!session.client.received.empty()) {
        session.connected = true;
        Print(session, session.client.received.front());
        session.client.received.pop_front();
    }
}

// Runs the first waiting command when it can be done; false when it must wait.
bool RunOne(Session& session)
{
    std::istringstream line(session.lines.front());
    std::string verb;
    line >> verb;
    LuaDebugClient& client = session.client;
    const bool needsStop = verb == "get" || verb == "set" || verb == "over" || verb == "into" || verb == "cont";
    if ((verb == "break" || verb == "clear") && !session.connected)
        return false;
    if ((needsStop && !session.stopped) || session.awaitingValue)
        return false;
    session.lines.pop_front();
    std::string name;
    std::int32_t number = 0;
    if (verb == "break" && line >> name >> number)
        client.AddBreakpoint(name, number);
    else if (verb == "clear" && line >> name >> number)
        client.RemoveBreakpoint(name, number);
    else if (verb == "get" && line >> name) {
        session.awaitingValue = true;
        client.Read(name);
    } else if (verb == "set" && line >> name) {
        std::string value;
        std::getline(line >> std::ws, value);
        client.Set(name, value);
    } else if (verb == "over" || verb == "into" || verb == "cont") {
        session.stopped = false;
        verb == "over" ? client.StepOver() : verb == "into" ? client.StepInto() : client.Continue();
    } else if (verb == "quit") {
        session.quit = true;
    } else if (!verb.empty()) {
        std::printf("unknown command: %s\n", verb.c_str());
        std::fflush(stdout);
    }
    return true;
}

// Reads what stdin has; false at its end.
bool ReadInput(std::string& partial, std::deque<std::string>& lines)
{
    char buffer[1024];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (count <= 0)
        return false;
    partial.append(buffer, static_cast<std::size_t>(count));
    for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
        lines.push_back(partial.substr(0, end));
        partial.erase(0, end + 1);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string title = "LuaDebug Client";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--folder")
            PeerSocket::SetFolder(argv[i + 1]);
        else if (option == "--title")
            title = argv[i + 1];
    }
    Session session(title);
    if (!session.client.Publish()) {
        std::fprintf(stderr, "luadebug: cannot publish the window in %s\n", PeerSocket::Folder().c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    bool input = true;
    std::string partial;
    while (!session.quit) {
        std::vector<pollfd> entries;
        if (input)
            entries.push_back(pollfd{STDIN_FILENO, POLLIN, 0});
        for (int socket : session.client.Sockets())
            entries.push_back(pollfd{socket, POLLIN, 0});
        poll(entries.data(), entries.size(), 100);
        if (input && entries[0].revents)
            input = ReadInput(partial, session.lines);
        const bool wasConnected = session.client.IsConnected();
        session.client.Serve(0);
        PrintReceived(session);
        while (!session.lines.empty() && RunOne(session))
            PrintReceived(session);
        if (wasConnected && !session.client.IsConnected()) {
            std::printf("lost\n");
            std::fflush(stdout);
            break;
        }
        if (!input && session.lines.empty() && !session.client.IsConnected())
            break;
    }
    if (session.client.IsConnected())
        session.client.Close();
    return 0;
}
