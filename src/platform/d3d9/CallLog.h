#pragma once

// A record of the calls made on a device, for tests: off by default, so that a running game
// keeps nothing; once switched on, every state, target, clear, copy, scene and draw call is
// kept with its arguments (floats as their bits, pointers as addresses) and its result.

#include "platform/win32/Types.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct D3D9Call {
    std::string method;
    std::vector<std::uint64_t> args;
    HRESULT result;
};

class CallLog {
public:
    void SetRecording(bool on) { m_recording = on; }
    bool IsRecording() const { return m_recording; }
    void Record(const char* method, std::initializer_list<std::uint64_t> args, HRESULT result)
    {
        if (m_recording)
            m_calls.push_back({method, args, result});
    }
    const std::vector<D3D9Call>& Calls() const { return m_calls; }
    // The recorded calls of one method, in order.
    std::vector<D3D9Call> CallsOf(std::string_view method) const
    {
        std::vector<D3D9Call> result;
        for (const D3D9Call& call : m_calls)
            if (call.method == method)
                result.push_back(call);
        return result;
    }
    void Clear() { m_calls.clear(); }

    static std::uint64_t Arg(float value) { return std::bit_cast<std::uint32_t>(value); }
    static std::uint64_t Arg(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

private:
    bool m_recording = false;
    std::vector<D3D9Call> m_calls;
};
