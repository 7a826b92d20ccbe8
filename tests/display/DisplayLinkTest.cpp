/*
 * Checks the display link in its two states: the plain object that answers when no core exists,
 * and a core that has put itself in its place. The plain object must give the default constants,
 * null surfaces and pools, and two usable cameras. A core takes over both the core link and the
 * display link while it lives, and both return to the earlier objects when it is destroyed.
 */
#include "display/DisplayLink.h"

#include "display/surface/PixelFormat.h"
#include "foundation/Camera.h"
#include "foundation/CoreLink.h"
#include "support/LinkDouble.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayLinkTest, ThePlainCoreAnswersWhatTheCoreStartsFrom)
{
    // The core's constructor starts from the same constants, so a change shows here.
    EXPECT_EQ(CDisplayLink::DefaultScreenWidth, 640u);
    EXPECT_EQ(CDisplayLink::DefaultScreenHeight, 480u);
    EXPECT_EQ(CDisplayLink::DefaultDisplayPixelFormat, unsigned(PF_R5G6B5));
    EXPECT_EQ(CDisplayLink::DefaultSpriteTextureFormat, CDisplayLink::DefaultDisplayPixelFormat);
    EXPECT_FALSE(CDisplayLink::DefaultHardwareRendering);

    CDisplayLink& plain = CDisplayLink::Get();
    EXPECT_EQ(plain.GetScreenWidth(), CDisplayLink::DefaultScreenWidth);
    EXPECT_EQ(plain.GetScreenHeight(), CDisplayLink::DefaultScreenHeight);
    EXPECT_EQ(plain.GetDisplayPixelFormat(), CDisplayLink::DefaultDisplayPixelFormat);
    EXPECT_EQ(plain.GetSpriteTextureFormat(), CDisplayLink::DefaultSpriteTextureFormat);
    EXPECT_EQ(plain.IsHardwareRendering(), CDisplayLink::DefaultHardwareRendering);
    EXPECT_EQ(plain.GetScreenSurface(), nullptr);
    EXPECT_EQ(plain.GetTextSurface(), nullptr);
    // The sizes include zero, powers of two and values between and beyond them, so null is the
    // answer whatever the size.
    for (unsigned size : {0u, 16u, 17u, 128u, 256u, 1000u}) {
        EXPECT_EQ(plain.GetTextTile(size), nullptr) << size;
        EXPECT_EQ(plain.GetSpriteTexturePool(size), nullptr) << size;
    }
    // Two cameras of one size, so hardware positions are not scaled; any other index is the
    // second.
    EXPECT_NE(&plain.GetCamera(0), &plain.GetCamera(1));
    EXPECT_EQ(&plain.GetCamera(7), &plain.GetCamera(1));
    EXPECT_EQ(plain.GetCamera(0).GetWidth(), plain.GetCamera(1).GetWidth());
    EXPECT_EQ(plain.GetCamera(0).GetHeight(), plain.GetCamera(1).GetHeight());
}

TEST(DisplayLinkTest, OneCoreInstallsItselfAsEveryLinkUntilItGoes)
{
    // Keeps the addresses, not the answers, so the end of the test can tell that the very same
    // plain objects are back.
    CCoreLink* plainCore = &CCoreLink::Get();
    CDisplayLink* plainDisplay = &CDisplayLink::Get();
    {
        // The inner scope sets the core's lifetime: its destructor has run before the checks that
        // follow the closing brace.
        LinkDouble core;
        core.hardwareRendering = true;
        core.developerMode = true;
        EXPECT_EQ(&CCoreLink::Get(), static_cast<CCoreLink*>(&core));
        EXPECT_EQ(&CDisplayLink::Get(), static_cast<CDisplayLink*>(&core));
        EXPECT_TRUE(CDisplayLink::Get().IsHardwareRendering());
        EXPECT_TRUE(CCoreLink::Get().IsDeveloperMode());
    }
    EXPECT_EQ(&CCoreLink::Get(), plainCore);
    EXPECT_EQ(&CDisplayLink::Get(), plainDisplay);
    EXPECT_FALSE(CDisplayLink::Get().IsHardwareRendering());
}

} // namespace
