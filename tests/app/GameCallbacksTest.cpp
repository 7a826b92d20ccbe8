#include "app/GameCallbacks.h"

#include "foundation/Application.h"
#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"
#include "game/Game.h"
#include "platform/win32/Time.h"
#include "support/CoreLinkDouble.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// Whether the game is the installed core, told without making a plain core.
void PrintWhetherTheGameIsInstalled()
{
    std::fputs(dynamic_cast<CGame*>(&CCoreLink::Get()) ? "[game]" : "[gone]", stderr);
}

int NotedShutdown(CApplication* application)
{
    PrintWhetherTheGameIsInstalled();
    std::fputs("[shutdown]", stderr);
    const int result = GameShutdown(application);
    PrintWhetherTheGameIsInstalled();
    return result;
}

// Beside the test program there is no configuration and no data: the game does not start,
// and the program ends with code 0 after the shutdown callback has deleted the game. The log
// is off, yet the failing step's line is on the error output.
TEST(GameCallbacksDeathTest, AGameThatDoesNotStartEndsTheProgramAfterTheShutdown)
{
    EXPECT_EXIT(
        {
            TestClock clock;
            SetTestClock(&clock);
            SetShutdownCallback(CApplicationCallback(NotedShutdown).Clone());
            GameMain(nullptr);
            std::fputs("[returned]", stderr);
            std::exit(3);
        },
        testing::ExitedWithCode(0), "^Erreur\\( CCore \\\\ Create \\) : [^\n]*\n\\[game\\]\\[shutdown\\]\\[gone\\]$");
}

// Without a game the shutdown makes no core of its own.
TEST(GameCallbacksTest, ShutdownWithoutAGameMakesNone)
{
    TestClock clock;
    SetTestClock(&clock);
    CCore::SetInstance(nullptr);
    EXPECT_EQ(GameShutdown(nullptr), 0);
    EXPECT_EQ(dynamic_cast<CCore*>(&CCoreLink::Get()), nullptr);
    // The pause is taken on the test clock.
    EXPECT_EQ(clock.now.load(), 1000u);
    SetTestClock(nullptr);
}

} // namespace
