#pragma once

// A scripted object of the tests that has nothing to update, draw or animate: the operations a
// test double does not exercise, over the base it doubles.

#include "core/ScriptObject.h"

#include <cstdint>

template <typename Base = CScriptObject>
class Inert : public Base {
public:
    using Base::Base;
    void Update(std::uint32_t) override {}
    void Draw() override {}
    void Refresh() override {}
    void ReCreate() override {}
    bool PlayAnimSprite(const char*, const char*, std::int32_t) override { return false; }
    std::int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }
};
