#pragma once

// What the end-to-end tests over a running core share: a Lua expression's value read back
// through the script host, and the sound layer's output stepped by the test with the
// loudest sample of a step.

#include "platform/dsound/SoundOutput.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The value of a Lua expression as text, "nil" when it is none, "failed" when it raises.
inline std::string LuaValue(CScriptManager& scripts, const std::string& expression)
{
    if (scripts.ExecuteString(("LuaResult = " + expression).c_str()) != 0)
        return "failed";
    lua_State* state = scripts.GetLuaState();
    lua_getglobal(state, "LuaResult");
    const std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "nil";
    lua_pop(state, 1);
    return text;
}

// The mixer's output is stepped by the test; set before the core starts its sound library.
struct SteppedSound {
    static constexpr DWORD Rate = 22050;

    SteppedSound()
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, Rate);
        DSoundOutput::SetMasterGain(1.0f);
    }
    ~SteppedSound()
    {
        for (auto setter :
             {&CSound::SetSfxFactor, &CSound::SetVoiceFactor, &CSound::SetAmbientFactor, &CSound::SetSfx3dFactor})
            setter(1.0f);
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
    }

    // The loudest sample of a tenth of a second of the mix.
    static int Peak()
    {
        std::vector<std::int16_t> out(2 * Rate / 10);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), Rate / 10));
        int peak = 0;
        for (std::int16_t sample : out)
            peak = std::max(peak, std::abs(int(sample)));
        return peak;
    }
};
