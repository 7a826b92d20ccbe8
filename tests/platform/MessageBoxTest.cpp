#include "platform/win32/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, WithoutADisplayWritesOneLineAndAnswersOk)
{
    struct Case {
        const char* text;
        const char* caption;
        UINT type;
        const char* line;
    };
    const Case cases[] = {
        {"Current version : \nA\nBigfile version : \nB", "BIGFILE FILE VERSION WARNING...", MB_OK,
         "BIGFILE FILE VERSION WARNING...: Current version :  A Bigfile version :  B\n"},
        {"Insert the disc", "Fendral", MB_OKCANCEL | MB_ICONEXCLAMATION, "Fendral: Insert the disc\n"},
        {nullptr, nullptr, MB_OK, ": \n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, c.text, c.caption, c.type), IDOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}
