/*
 * Runs the debug log and the debug stream and checks the bytes that come out. The log tests
 * install a CoreLinkDouble with its log switch on, call InitDebugLog to pick a file or the
 * debugger output, then call DebugLog and read back the file or the captured stderr. The order
 * matters: the switch must be on before InitDebugLog, which leaves the file alone otherwise. The
 * stream tests put Record in as the output function and look at what it gathered in g_outputs.
 */
#include "foundation/DebugLog.h"

#include "support/CoreLinkDouble.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

constexpr const char Rule[] = "//=========================================//";

class DebugLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path =
            testing::TempDir() + "report_" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        std::remove(m_path.c_str());
        // The core passes the path in the engine's backslash form.
        m_enginePath = m_path;
        // The tests read through m_path, so InitDebugLog must turn this form back into the same
        // file.
        for (char& c : m_enginePath)
            if (c == '/')
                c = '\\';
    }
    void TearDown() override
    {
        std::remove(m_path.c_str());
        // Back to the start-up state, so that later tests never write to a stale path.
        CoreLinkDouble core;
        // With the switch off InitDebugLog leaves the log as it was, so a double with the switch
        // on is needed even for this clean-up.
        core.logEnabled = true;
        InitDebugLog(nullptr, true, true);
    }

    // The text after the five-line header.
    std::string Body()
    {
        std::string text = ReadFile(m_path);
        // The position ends just past the fifth line end, so a file with nothing but the header
        // gives an empty text.
        size_t at = 0;
        for (int i = 0; i < 5 && at != std::string::npos; ++i)
            at = text.find('\n', at) + 1;
        return text.substr(at);
    }

    std::string m_path;
    std::string m_enginePath;
};

TEST_F(DebugLogTest, HeaderHasFiveLinesOfTheRuleWidth)
{
    CoreLinkDouble core;
    core.logEnabled = true;
    ASSERT_TRUE(InitDebugLog(m_enginePath.c_str(), true, false));
    auto lines = Lines(ReadFile(m_path));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], Rule);
    EXPECT_EQ(lines[1].size(), 45u);
    EXPECT_EQ(lines[1].substr(0, 2), "//");
    EXPECT_EQ(lines[1].substr(43), "//");
    EXPECT_EQ(lines[2], Rule);
    EXPECT_EQ(lines[3].rfind("// Debugging : ", 0), 0u);
    EXPECT_EQ(lines[3].size(), 15u + 24u); // ctime's text without its line end
    EXPECT_EQ(lines[4], Rule);
}

TEST_F(DebugLogTest, EachCallAppendsOneLine)
{
    CoreLinkDouble core;
    core.logEnabled = true;
    InitDebugLog(m_enginePath.c_str(), true, false);
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"abc", "abc\n"},
        {"abc\n", "abc\n"},
        {"", "\n"}, // an empty text still gets its line end
        {"two\nlines", "two\nlines\n"},
    };
    std::string expected;
    // Each text goes through "%s", so even the empty one has a format that is not empty; the line
    // end is added only where the text has none at its end.
    for (const Case& c : cases) {
        DebugLog("%s", c.text);
        expected += c.expected;
    }
    DebugLog("Erreur( %s ) : %d fichier(s) !\n", "CTest \\ Run", 3);
    expected += "Erreur( CTest \\ Run ) : 3 fichier(s) !\n";
    EXPECT_EQ(Body(), expected);
}

TEST_F(DebugLogTest, EmptyFormatWritesNothing)
{
    CoreLinkDouble core;
    core.logEnabled = true;
    InitDebugLog(m_enginePath.c_str(), true, false);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    // Here the format itself is empty, and then not even a line end is written.
    DebugLog("");
#pragma GCC diagnostic pop
    EXPECT_EQ(Body(), "");
}

TEST_F(DebugLogTest, SecondInitEmptiesTheFileAgain)
{
    CoreLinkDouble core;
    core.logEnabled = true;
    InitDebugLog(m_enginePath.c_str(), true, false);
    DebugLog("first run");
    InitDebugLog(m_enginePath.c_str(), true, false);
    EXPECT_EQ(Lines(ReadFile(m_path)).size(), 5u);
    EXPECT_EQ(Body(), "");
}

TEST_F(DebugLogTest, SilentWhileTheCoreSwitchIsOff)
{
    {
        CoreLinkDouble core;
        core.logEnabled = true;
        InitDebugLog(m_enginePath.c_str(), true, false);
        DebugLog("kept");
    }
    // The double is gone, so the plain core answers with its switch off. Both outputs are asked
    // for below, to show that neither gets the text and that the file is not emptied.
    std::string before = ReadFile(m_path);
    testing::internal::CaptureStderr();
    InitDebugLog(m_enginePath.c_str(), true, true);
    DebugLog("dropped");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadFile(m_path), before);
}

TEST_F(DebugLogTest, DebuggerOutputGetsTheLineEndToo)
{
    CoreLinkDouble core;
    core.logEnabled = true;
    InitDebugLog(nullptr, false, true);
    testing::internal::CaptureStderr();
    DebugLog("x=%d", 7);
    DebugLog("y\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "x=7\ny\n");
}

TEST_F(DebugLogTest, OversizedTextIsCutWithAMarker)
{
    CoreLinkDouble core;
    core.logEnabled = true;
    InitDebugLog(m_enginePath.c_str(), true, false);
    std::string huge(100000, 'z');
    DebugLog("%s", huge.c_str());
    std::string body = Body();
    // 65532 letters and the three dots make 65535 characters, and the line end comes on top of
    // them.
    ASSERT_EQ(body.size(), 65535u + 1u);
    EXPECT_EQ(body.substr(65532), "...\n");
    EXPECT_EQ(body.find_first_not_of('z'), 65532u);
}

TEST_F(DebugLogTest, ConcurrentCallsKeepWholeLines)
{
    CoreLinkDouble core;
    core.logEnabled = true;
    InitDebugLog(m_enginePath.c_str(), true, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                DebugLog("thread %d line %d", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    auto lines = Lines(Body());
    // 4 threads with 50 calls make 200 lines. Two calls mixed into each other could leave a line
    // that does not start with "thread ".
    ASSERT_EQ(lines.size(), 200u);
    for (const auto& line : lines)
        EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
}

// ---------------------------------------------------------------------------------------

std::vector<std::string> g_outputs;

// Copies the text, so each entry in g_outputs is one call and the size counts the calls.
void Record(const char* text) { g_outputs.emplace_back(text); }

class DebugStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_outputs.clear();
        // The function found here goes back in TearDown, so Record does not stay installed for
        // other tests.
        m_previous = SetDebugOutputFunction(Record);
    }
    void TearDown() override { SetDebugOutputFunction(m_previous); }

    DebugOutputFunction m_previous = nullptr;
};

TEST_F(DebugStreamTest, HandsOnFinishedLinesOnly)
{
    DebugStream << 'a' << 'b' << '\n';
    EXPECT_EQ(g_outputs, std::vector<std::string>{"ab\n"});
    DebugStream << "Loading : "
                << "pic.jpg";
    // A flush without a line end hands nothing on: the count stays at the one line from above.
    // std::endl then brings the line end that finishes the text.
    DebugStream.flush();
    EXPECT_EQ(g_outputs.size(), 1u);
    DebugStream << std::endl;
    EXPECT_EQ(g_outputs.back(), "Loading : pic.jpg\n");
}

TEST_F(DebugStreamTest, LongLineIsHandedOnInPieces)
{
    DebugStream << std::string(1500, 'q') << '\n';
    // 1500 letters are cut after 1023, which leaves 477 and the line end for the second call.
    ASSERT_EQ(g_outputs.size(), 2u);
    EXPECT_EQ(g_outputs[0], std::string(1023, 'q'));
    EXPECT_EQ(g_outputs[1], std::string(477, 'q') + "\n");
}

TEST_F(DebugStreamTest, ReplacingReturnsThePreviousFunction)
{
    EXPECT_EQ(SetDebugOutputFunction(Record), Record);
    EXPECT_EQ(GetDebugOutputFunction(), Record);
}

TEST_F(DebugStreamTest, WritesWhateverTheLogSwitch)
{
    ASSERT_FALSE(CCoreLink::Get().IsLogEnabled());
    DebugStream << "Missing : x.tga\n";
    EXPECT_EQ(g_outputs, std::vector<std::string>{"Missing : x.tga\n"});
}

} // namespace
