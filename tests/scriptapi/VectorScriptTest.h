#pragma once

// A script core whose host knows small helpers for the 3D value types: V and Q make vectors
// and quaternions that Clean deletes after each test, Text prints a vector.

#include "ScriptCore.h"

#include <gtest/gtest.h>

class VectorScriptTest : public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(created) << TakeLog();
        ASSERT_EQ(Host().ExecuteString(Helpers), 0);
    }
    void TearDown() override { Host().ExecuteString("Clean()"); }

private:
    static constexpr const char* Helpers = R"lua(
Made = {}
function V(...) local v = Vector3D:new(...) Made[#Made + 1] = v return v end
function Q(x, y, z, w) local q = Quaternion3D:new() Made[#Made + 1] = q
  if w then q.x, q.y, q.z, q.w = x, y, z, w end return q end
function Clean() for _, v in ipairs(Made) do pcall(v.delete, v) end Made = {} collectgarbage() end
function Text(v) return string.format('%.4g %.4g %.4g', v.x, v.y, v.z) end
)lua";
};
