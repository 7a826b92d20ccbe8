// The message box, mask and colour filter family through the real host and widgets: the
// handle rules, the second layout only for both flags, the kept background, closing with and
// without a box, and the mask laid again.

#include "GuardLevel.h"
#include "ScriptCore.h"

#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "core/ui/Interface.h"
#include "core/ui/MsgBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MessageBoxFunctions : public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(created) << TakeLog();
        RegisterWidgetServices(CCoreServices::Get());
        root.Write("Datas/CMN/CMN/Spr/Box.spr", SquareSprite(1, 16));
        // An interface with its own root, for the box to attach to.
        ASSERT_TRUE(screen.Create(""));
        core->SetCurInterface(&screen);
        // The game's buttons: one for the first layout, two for the second.
        for (auto setting : {CMsgBox::SettingC, CMsgBox::SettingD}) {
            saved.push_back(CMsgBox::GetButton(setting));
            CMsgBox::SetButton(setting, "Spr\\Box.spr", 1);
        }
    }
    void TearDown() override
    {
        core->SetCurInterface(ui);
        CMsgBox::SetButton(CMsgBox::SettingC, saved[0].spriteFile.c_str(), saved[0].labelId);
        CMsgBox::SetButton(CMsgBox::SettingD, saved[1].spriteFile.c_str(), saved[1].labelId);
    }

    std::vector<CMsgBox::ButtonSetting> saved;

    CInterface screen{1024, 768};
};

TEST_F(MessageBoxFunctions, HandlesFlagsAndTheKeptBackground)
{
    EXPECT_EQ(RunLua("return ShowMessageTBox(-1, 'Spr\\\\Box.spr', 'Hello', 1, 1)"), "-1");
    EXPECT_EQ(RunLua("return ShowMessageHBox(4294967295, 'Spr\\\\Box.spr', 1, 1, 1)"), "-1");
    EXPECT_FALSE(screen.IsMessageBoxOpen());
    EXPECT_NE(CMsgBox::GetBackground(), "Spr\\Box.spr");
    struct Case {
        const char* call;
        bool second;
    };
    const std::vector<Case> cases = {{"ShowMessageTBox(5, 'Spr\\\\Box.spr', 'Hello', 1, 0)", false},
                                     {"ShowMessageTBox(5, nil, 'Hello', 0, 1)", false},
                                     {"ShowMessageTBox(5, nil, 'Hello', 2, -1)", true},
                                     {"ShowMessageHBox(5, nil, 1, 0, 0)", false},
                                     {"ShowMessageHBox(5, nil, 1, 1, 1)", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(RunLua(std::string("return ") + c.call), "0") << c.call;
        ASSERT_TRUE(screen.IsMessageBoxOpen()) << c.call << TakeLog();
        // The nil sprites kept the first box's background.
        EXPECT_EQ(CMsgBox::GetBackground(), "Spr\\Box.spr") << c.call;
        EXPECT_EQ(CMsgBox::GetScriptHandle(), 5u);
        EXPECT_EQ(CMsgBox::GetButtonItem(1) != nullptr, c.second) << c.call;
        EXPECT_EQ(RunLua("return CloseMessageBox()"), "0");
        EXPECT_FALSE(screen.IsMessageBoxOpen());
    }
    // Handle 0 stands for the interface's own script.
    EXPECT_EQ(RunLua("return ShowMessageTBox(0, nil, 'Hello', 0, 0)"), "0");
    EXPECT_EQ(CMsgBox::GetScriptHandle(), screen.GetScriptHandle());
    EXPECT_EQ(RunLua("return CloseMessageBox()"), "0");
    // Closing again changes nothing.
    EXPECT_EQ(RunLua("return CloseMessageBox()"), "0");
    EXPECT_FALSE(screen.IsMessageBoxOpen());
    TakeLog();
}

TEST_F(MessageBoxFunctions, WithoutInterfaceNothingOpens)
{
    core->SetCurInterface(nullptr);
    EXPECT_EQ(RunLua("return ShowMessageTBox(5, nil, 'Hello', 0, 0)"), "-1");
    EXPECT_EQ(RunLua("return ShowMessageHBox(5, nil, 1, 0, 0)"), "-1");
    EXPECT_EQ(RunLua("return CloseMessageBox()"), "-1");
    EXPECT_FALSE(screen.IsMessageBoxOpen());
}

TEST_F(MessageBoxFunctions, MaskIsLaidAgainAndColourFiltersDoNothing)
{
    EXPECT_EQ(RunLua("return select('#', CreateMask('Pic\\\\Absent.tga'))"), "0");
    CTgaItemBase* first = core->GetMask();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(RunLua("CreateMask('Pic\\\\Absent.tga') return 0"), "0");
    EXPECT_NE(core->GetMask(), nullptr);
    EXPECT_EQ(RunLua("return select('#', DestroyMask())"), "0");
    EXPECT_EQ(core->GetMask(), nullptr);
    EXPECT_EQ(RunLua("return select('#', CreateColorFilter(1, 2, 3))"), "0");
    EXPECT_EQ(RunLua("return select('#', DestroyColorFilter())"), "0");
    TakeLog();
}

} // namespace
