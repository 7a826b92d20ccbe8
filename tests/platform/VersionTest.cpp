#include "platform/win32/Version.h"

#include <gtest/gtest.h>

TEST(VersionTest, AnswersTheNtFamilyForAFullRecord)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_EQ(sizeof info, 148u);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GE(info.dwMajorVersion, 5u);

    OSVERSIONINFOA small{};
    small.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&small));
    EXPECT_FALSE(GetVersionExA(nullptr));
}
