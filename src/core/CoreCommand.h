#pragma once

#include "core/ScriptObject.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// One deferred operation of the core, queued by its Post operations and served at the start
// of the next frame. A start-module record owns its module until the core takes it, so a
// record that is never served deletes the module with the queue.
class CCoreCommand {
public:
    static constexpr std::uint32_t StartModule = 0;
    static constexpr std::uint32_t EndModule = 1;
    static constexpr std::uint32_t PlayVideo = 2;
    static constexpr std::uint32_t StopVideo = 3;
    static constexpr std::uint32_t LoadLevel = 4;
    static constexpr std::uint32_t SetCurLevel = 5;
    static constexpr std::uint32_t DestroyLevel = 6;
    static constexpr std::uint32_t DestroyAllLevel = 7;
    // Release and re-create every display resource around a reset of the device.
    static constexpr std::uint32_t ResetDisplay = 8;

    // The texts are copied in order.
    explicit CCoreCommand(std::uint32_t type, std::initializer_list<const char*> texts = {}) : type(type)
    {
        for (const char* text : texts)
            args.emplace_back(text);
    }
    CCoreCommand(std::uint32_t type, std::unique_ptr<CScriptObject> module) : type(type), module(std::move(module)) {}
    virtual ~CCoreCommand() = default;
    CCoreCommand(CCoreCommand&&) = default;
    CCoreCommand& operator=(CCoreCommand&&) = default;

    std::uint32_t type = 0;
    std::vector<std::string> args;
    std::unique_ptr<CScriptObject> module;
};
