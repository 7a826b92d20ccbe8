#pragma once

// Checks that a call throws CDirectXException with a text naming where it failed.

#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

inline void ExpectDirectXException(const std::function<void()>& call, const char* text)
{
    try {
        call();
        ADD_FAILURE() << "no exception: " << text;
    } catch (const Tarnwel::CDirectXException& e) {
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
}
