#include "app/GameCallbacks.h"

#include "foundation/Application.h"
#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"
#include "game/Game.h"
#include "platform/win32/ReplaceFile.h"
#include "platform/win32/Time.h"
#include "support/CoreLinkDouble.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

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

// A save's road past a file size limit: the file replaced through a new one that cannot grow
// that far. The old file must stay and the process go on.
int WriteOverAFileSizeLimit(CApplication* application)
{
    const std::string path = testing::TempDir() + "limited_save.bin";
    std::ofstream(path) << "old";
    const rlimit small{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &small);
    int error = 0;
    const bool written = WriteFileReplacing(
        path, [](std::FILE* file) { return std::fwrite(std::string(4096, 'x').data(), 1, 4096, file) == 4096; }, error);
    std::fputs(written ? "[written]" : "[refused]", stderr);
    std::fputs(error == EFBIG ? "[too large]" : "[other reason]", stderr);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::fputs(text.str() == "old" ? "[old kept]" : "[old lost]", stderr);
    return GameShutdown(application);
}

// Started from a shell whose file size limit is low, with SIGXFSZ at its default action, the
// program does not die on a save that grows past the limit: the save fails with EFBIG.
TEST(GameCallbacksDeathTest, AFileSizeLimitFailsTheWriteAndTheProgramGoesOn)
{
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            TestClock clock;
            SetTestClock(&clock);
            SetShutdownCallback(CApplicationCallback(WriteOverAFileSizeLimit).Clone());
            GameMain(nullptr);
            std::exit(3);
        },
        testing::ExitedWithCode(0), "\\[refused\\]\\[too large\\]\\[old kept\\]$");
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
