/*
 * Checks the tables that tie engine key codes to names, DirectInput scan codes and virtual keys,
 * and the translation built from them. SetKeyTranslation() copies a table into the global
 * g_keyboard, which then maps codes both ways, and sets the function behind KeyToAscii(). Since
 * g_keyboard outlives each call, the translation test depends on the order in which it installs
 * its tables.
 */
#include "display/input/KeyTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(KeyTableTest, TablesAreWholeOrderedAndNamedOnce)
{
    auto directInput = GetDirectInputKeyPairs();
    auto virtualKeys = GetVirtualKeyPairs();
    ASSERT_EQ(directInput.size(), 123u);
    ASSERT_EQ(virtualKeys.size(), 123u);
    std::set<std::string> names;
    std::set<DWORD> scanCodes;
    // Engine code n sits at index n - 1. Code 0 is the "unknown" key, and 124 already lies past
    // the table.
    for (DWORD code = 1; code <= 123; ++code) {
        EXPECT_EQ(directInput[code - 1].engineCode, code);
        EXPECT_EQ(virtualKeys[code - 1].engineCode, code);
        const char* name = GetKeyName(code);
        ASSERT_NE(name, nullptr) << code;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(GetKeyCode(name), code) << name;
        // Only the three generic modifiers repeat a scan code (of their left keys).
        if (code < 121) {
            EXPECT_TRUE(scanCodes.insert(directInput[code - 1].deviceCode).second) << name;
        }
    }
    EXPECT_STREQ(GetKeyName(0), "unknown");
    EXPECT_EQ(GetKeyName(124), nullptr);
    EXPECT_EQ(GetKeyCode(nullptr), 0u);

    struct Case {
        DWORD code;
        const char* name;
        DWORD scan;
        DWORD virtualKey;
    } cases[] = {
        {1, "escape", 0x01, 0x1B},         {62, "f4", 0x3E, 0x73},     {84, "f11", 0x57, 0x7A},
        {103, "rightControl", 0x9D, 0xA3}, {117, "erase", 0xD3, 0x2E}, {121, "control", 0x1D, 0x11},
        {122, "alt", 0x38, 0x12},          {123, "shift", 0x2A, 0x10}, {12, "minus", 0x0C, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetKeyName(c.code), c.name);
        EXPECT_EQ(directInput[c.code - 1].deviceCode, c.scan) << c.name;
        EXPECT_EQ(virtualKeys[c.code - 1].deviceCode, c.virtualKey) << c.name;
    }
    EXPECT_EQ(GetKeyCode("F4"), 0u);
}

TEST(KeyTableTest, TranslationMapsSharedCodesBackToTheHighestEngineCode)
{
    // Starts from an empty block, because entries from an earlier installation would otherwise
    // survive.
    g_keyboard = KeyboardBlock{};
    auto virtualKeys = GetVirtualKeyPairs();
    SetKeyTranslation(virtualKeys.data(), virtualKeys.size(), VirtualKeyToAscii);
    // Every virtual-key-less key shares 0xFF; the last of them is "unlabeled".
    EXPECT_EQ(g_keyboard.engineCode[0xFF], 106u);
    EXPECT_EQ(g_keyboard.engineCode[0x11], 121u);

    auto directInput = GetDirectInputKeyPairs();
    SetKeyTranslation(directInput.data(), directInput.size(), NoKeyCharacter);
    // Left control (0x1D) shares its scan code with the generic "control", and the later pair
    // wins, giving 121. The last two rows come from the virtual-key table installed before: the
    // second call overwrites entries but does not clear the rest.
    struct Case {
        DWORD deviceCode;
        DWORD engineCode;
    } cases[] = {{0x1D, 121},
                 {0x9D, 103},
                 {0x38, 122},
                 {0x2A, 123},
                 {0x3E, 62},
                 {0x00, 0},
                 // Device codes the new table leaves unused keep the old reverse entries.
                 {0xFF, 106},
                 {0xA3, 103}};
    for (const Case& c : cases)
        EXPECT_EQ(g_keyboard.engineCode[c.deviceCode], c.engineCode) << std::hex << c.deviceCode;
    EXPECT_EQ(g_keyboard.deviceCode[62], 0x3Eu);
    EXPECT_EQ(g_keyboard.deviceCode[0], 0u);
    EXPECT_EQ(KeyToAscii(), 0);

    // Each pair has 600 on one side, outside the arrays. Both must be dropped, so engine code 1
    // keeps scan code 0x01.
    const KeyTranslationPair outside[] = {{600, 1}, {1, 600}};
    SetKeyTranslation(outside, 2, nullptr);
    EXPECT_EQ(g_keyboard.deviceCode[1], 0x01u);
    EXPECT_EQ(KeyToAscii(), 0);
}

TEST(KeyTableTest, MouseButtonNames)
{
    // The button codes are single bits, and 8 has no name. Names are matched with their case, so
    // "Left" gives 0.
    struct Case {
        DWORD button;
        const char* name;
    } cases[] = {{1, "left"}, {2, "right"}, {4, "middle"}, {16, "up"}, {32, "down"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(GetMouseButtonName(c.button), c.name);
        EXPECT_EQ(GetMouseButtonCode(c.name), c.button);
    }
    EXPECT_EQ(GetMouseButtonName(8), nullptr);
    EXPECT_EQ(GetMouseButtonName(0), nullptr);
    EXPECT_EQ(GetMouseButtonCode("Left"), 0u);
}

} // namespace
