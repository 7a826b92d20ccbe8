/*
 * Checks how MessageBoxA behaves without a display: it writes caption and text to stderr as one
 * line and picks its answer from the button type. Stderr is captured around each call so that the
 * exact output can be compared. An installed answer function can reply in place of the user.
 */
#include "platform/win32/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageBox, WithoutADisplayWritesOneLineAndAnswersOk)
{
    struct Case {
        const char* text;
        const char* caption;
        UINT type;
        const char* line;
    };
    // Each line break in the text turns into a space, so ": \nA" comes out with two spaces before
    // the A. Null text and caption count as empty, which leaves just the separator.
    const Case cases[] = {
        {"Current version : \nA\nBigfile version : \nB", "BIGFILE FILE VERSION WARNING...", MB_OK,
         "BIGFILE FILE VERSION WARNING...: Current version :  A Bigfile version :  B\n"},
        {nullptr, nullptr, MB_OK, ": \n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, c.text, c.caption, c.type), IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

TEST(MessageBox, WithoutADisplayABoxWithCancelAnswersCancel)
{
    struct Case {
        const char* text;
        const char* caption;
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {"Lua Debugger client cannot be found.", "Lua Debugger Server",
         MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_SETFOREGROUND, IDCANCEL},
        {"Lua Debugger client cannot be found.", "Lua Debugger Server", MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND,
         IDOK},
        // Nobody can insert a volume there: the request ends instead of asking forever.
        {"Insert the disc", "Fendral", MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, c.text, c.caption, c.type), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.caption) + ": " + c.text + "\n");
    }
}

TEST(MessageBox, AnAnswerFunctionStandsInForTheUser)
{
    struct Seen {
        std::string text;
        UINT type = 0;
    } seen;
    // The lambda captures nothing so that it can be passed as a plain function; its state travels
    // through context.
    auto answer = [](LPCSTR text, LPCSTR, UINT type, void* context) {
        auto* into = static_cast<Seen*>(context);
        into->text = text;
        into->type = type;
        return IDRETRY;
    };
    SetMessageBoxAnswer(answer, &seen);
    EXPECT_EQ(MessageBoxA(nullptr, "again?", "Caption", 0x10035), IDRETRY);
    // The answer function stays installed past this test and its context points at the local seen,
    // so it has to be removed here.
    SetMessageBoxAnswer(nullptr, nullptr);
    EXPECT_EQ(seen.text, "again?");
    EXPECT_EQ(seen.type, 0x10035u);
}
