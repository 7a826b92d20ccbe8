#include "app/GameCallbacks.h"

#include "foundation/Application.h"
#include "foundation/DebugLog.h"
#include "support/CoreLinkDouble.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

TEST(GameCallbacksTest, RegisteredBeforeTheEntryRuns)
{
    EXPECT_NE(GetMainCallback(), nullptr);
    EXPECT_NE(GetShutdownCallback(), nullptr);
    EXPECT_NE(GetErrorCallback(), nullptr);
}

TEST(GameCallbacksTest, ErrorCallbackLogsTheTextAsIs)
{
    std::string path = testing::TempDir() + "report_game.log";
    CoreLinkDouble core;
    core.logEnabled = true;
    InitDebugLog(path.c_str(), true, false);
    std::runtime_error error("Direct X (E_FAIL) : 100% %s %n, CDisplay::Reset\n");
    GetErrorCallback()->Invoke(&error);
    InitDebugLog(nullptr, true, true);

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string log = text.str();
    std::remove(path.c_str());
    std::string expected = "Direct X (E_FAIL) : 100% %s %n, CDisplay::Reset\n";
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
    EXPECT_EQ(GameOnException(error), 0);
}

} // namespace
