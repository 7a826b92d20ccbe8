#pragma once

// The debugger on a second thread of a test, as the debugger program would run beside the
// game. It runs the actions the test hands it, and at each stop the next list of actions the
// test planned (continue when none is left).

#include "luadebug/LuaDebugClient.h"
#include "platform/win32/Messages.h"
#include "script/LuaDebugServer.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace LuaDebugTest {

using Action = std::function<void(LuaDebugClient&)>;

class LuaDebugClientThread {
public:
    LuaDebugClientThread()
    {
        m_ready = m_client.Publish();
        m_thread = std::thread([this] { Run(); });
    }
    ~LuaDebugClientThread()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Ready() const { return m_ready; }

    // Runs the action on the client's thread, serving the game's messages meanwhile.
    void Do(Action action)
    {
        std::atomic<bool> done{false};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_actions.push_back([&done, action](LuaDebugClient& client) {
                action(client);
                done = true;
            });
        }
        MSG message;
        while (!done)
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
    }
    void PlanStop(std::vector<Action> actions)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_plan.push_back(std::move(actions));
    }
    std::vector<LuaDebugClient::Message> Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // The client collects what it received after serving, so a message the game has sent
    // may not be listed yet: waits for one of the command, serving the game meanwhile.
    bool AwaitReceived(std::uint32_t command, const std::string& containing = "")
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& message : Received())
                if (message.command == command && Text(message).find(containing) != std::string::npos)
                    return true;
            MSG pending;
            if (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&pending);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The path the game announced for the script whose lower-cased name is given.
    std::string AwaitRunPath(const std::string& name)
    {
        if (!AwaitReceived(CLuaDebugServer::CommandRun, name))
            return {};
        std::string path;
        for (const auto& message : Received())
            if (message.command == CLuaDebugServer::CommandRun && Text(message).find(name) != std::string::npos)
                path = Text(message);
        return path;
    }
    std::vector<std::int32_t> StopLines()
    {
        std::vector<std::int32_t> lines;
        for (const auto& message : Received())
            if (message.command == CLuaDebugServer::CommandStopped)
                lines.push_back(LuaDebugRecord::ReadPosition(message.bytes)->line);
        return lines;
    }
    std::vector<LuaDebugRecord::Variable> Replies()
    {
        std::vector<LuaDebugRecord::Variable> replies;
        for (const auto& message : Received())
            if (message.command == CLuaDebugServer::CommandVariable)
                replies.push_back(*LuaDebugRecord::ReadVariable(message.bytes));
        return replies;
    }

    // Serves until the game has answered a read or set (its command 1 follows each reply).
    static void AwaitReply(LuaDebugClient& client)
    {
        for (int turn = 0; turn < 500 && client.IsConnected(); ++turn) {
            client.Serve(10);
            for (const auto& message : client.received)
                if (message.command == CLuaDebugServer::CommandAcknowledge)
                    return;
        }
    }

private:
    static std::string Text(const LuaDebugClient::Message& message)
    {
        const auto* bytes = reinterpret_cast<const char*>(message.bytes.data());
        return std::string(bytes, strnlen(bytes, message.bytes.size()));
    }
    void Run()
    {
        while (!m_stop) {
            m_client.Serve(5);
            Collect();
            Action action;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_actions.empty()) {
                    action = std::move(m_actions.front());
                    m_actions.pop_front();
                }
            }
            if (action)
                action(m_client);
            while (m_stops > 0) {
                --m_stops;
                RunStop();
            }
        }
    }
    void RunStop()
    {
        std::vector<Action> actions;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_plan.empty()) {
                actions = std::move(m_plan.front());
                m_plan.pop_front();
            }
        }
        if (actions.empty())
            actions.push_back([](LuaDebugClient& client) { client.Continue(); });
        for (const Action& action : actions) {
            action(m_client);
            Collect();
        }
    }
    void Collect()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& message : m_client.received) {
            if (message.command == CLuaDebugServer::CommandStopped)
                ++m_stops;
            m_received.push_back(std::move(message));
        }
        m_client.received.clear();
    }

    LuaDebugClient m_client;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<Action> m_actions;
    std::deque<std::vector<Action>> m_plan;
    std::vector<LuaDebugClient::Message> m_received;
    int m_stops = 0;
    std::thread m_thread;
};

// A read, then the wait for its answer.
inline Action Read(const std::string& name)
{
    return [name](LuaDebugClient& client) {
        client.Read(name);
        LuaDebugClientThread::AwaitReply(client);
    };
}

// A set, then the wait for its answer.
inline Action Set(const std::string& name, const std::string& value)
{
    return [name, value](LuaDebugClient& client) {
        client.Set(name, value);
        LuaDebugClientThread::AwaitReply(client);
    };
}

} // namespace LuaDebugTest
