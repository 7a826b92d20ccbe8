/*
 * Checks which core CCoreLink::Get() answers with. With nothing installed it is a plain core that
 * gives the default switches; while a CoreLinkDouble lives, Get() returns that double, and once it
 * is destroyed the same plain core is back.
 */
#include "foundation/CoreLink.h"

#include "support/CoreLinkDouble.h"

#include <gtest/gtest.h>

namespace {

TEST(CoreLinkTest, ThePlainCoreAnswersWhatTheCoreStartsFrom)
{
    // The core's constructor starts from the same constants, so a change shows here.
    EXPECT_FALSE(CCoreLink::DefaultLogEnabled);
    EXPECT_FALSE(CCoreLink::DefaultDeveloperMode);

    CCoreLink& plain = CCoreLink::Get();
    EXPECT_EQ(plain.IsLogEnabled(), CCoreLink::DefaultLogEnabled);
    EXPECT_EQ(plain.IsDeveloperMode(), CCoreLink::DefaultDeveloperMode);
    EXPECT_EQ(&plain.GetFileManager(), &CCoreLink::Get().GetFileManager());
}

TEST(CoreLinkTest, AnInstalledCoreAnswersUntilItIsUninstalled)
{
    // Kept to show later that the same object returns, not a new one.
    CCoreLink* plain = &CCoreLink::Get();
    {
        CoreLinkDouble core;
        core.developerMode = true;
        EXPECT_EQ(&CCoreLink::Get(), &core);
        EXPECT_TRUE(CCoreLink::Get().IsDeveloperMode());
        EXPECT_EQ(&CCoreLink::Get().GetFileManager(), &core.files);
    }
    EXPECT_EQ(&CCoreLink::Get(), plain);
    EXPECT_FALSE(CCoreLink::Get().IsDeveloperMode());
}

} // namespace
