/*
 * Checks how CTextLinks turns character ranges of a text into rectangles on the laid-out lines.
 * Links are added first, by pointer into the text; CTextManager::Process then makes a zone for
 * each visible line that a link touches, and FirstZone and NextZone walk through them. Links and
 * zones have separate lives: another Process replaces the zones and ClearZones drops them, while
 * the links stay.
 */
#include "display/text/TextLinks.h"
#include "display/text/TextManager.h"

#include "FakeRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Zone {
    int left, top, right, bottom, line;
    long position;
    int count;
    bool operator==(const Zone&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Zone& z)
{
    return out << "{" << z.left << "," << z.top << "," << z.right << "," << z.bottom << " line " << z.line << " @"
               << z.position << " x" << z.count << "}";
}

// Turns the zones' pointers into offsets, so text must be the same buffer that the links were
// added with. The zones are copied out as values, because the CTextLinks in LayOutLinks is gone
// once that function returns.
std::vector<Zone> Zones(CTextLinks& links, const char* text)
{
    std::vector<Zone> out;
    for (const TextLinkZone* z = links.FirstZone(); z; z = links.NextZone())
        out.push_back({z->left, z->top, z->right, z->bottom, z->lineIndex, z->position - text, z->charCount});
    return out;
}

TEST(TextLinksTest, OverlappingOrTouchingLinksAreRefused)
{
    const char* text = "aaaa bbbb cccc";
    CTextLinks links;
    // Takes characters 5 to 8, so a link that ends at 5 or starts at 9 touches it and is refused.
    // A gap of one character is enough.
    EXPECT_TRUE(links.AddLink(text + 5, 4, nullptr));
    EXPECT_FALSE(links.AddLink(text + 9, 2, nullptr)); // starts where the first ends
    EXPECT_FALSE(links.AddLink(text + 2, 3, nullptr)); // ends where the first starts
    EXPECT_FALSE(links.AddLink(text + 6, 1, nullptr));
    EXPECT_TRUE(links.AddLink(text + 10, 4, nullptr));
    EXPECT_TRUE(links.AddLink(text, 3, nullptr));
    EXPECT_EQ(links.LinkCount(), 3u);
    links.Clear();
    EXPECT_EQ(links.LinkCount(), 0u);
    EXPECT_EQ(links.FirstZone(), nullptr);
}

struct Settings {
    RECT box{0, 0, 75, 100};
    int hAlign = CTextManager::AlignLeft;
    bool clip = false;
    bool rightToLeft = false;
};

std::vector<Zone> LayOutLinks(const char* text, std::vector<std::pair<int, int>> ranges, const Settings& s)
{
    CTextManager manager;
    UseFakeRenderer(manager);
    manager.style.rightToLeft = s.rightToLeft;
    SetText(manager, text);
    manager.box = s.box;
    manager.horizontalAlign = s.hAlign;
    manager.clipBottom = s.clip;
    manager.draw = false;
    CTextLinks links;
    for (auto [start, count] : ranges)
        EXPECT_TRUE(links.AddLink(text + start, count, nullptr));
    EXPECT_TRUE(manager.Process(nullptr, nullptr, &links));
    return Zones(links, text);
}

TEST(TextLinksTest, ZonesFollowTheLaidOutCharacters)
{
    // "aaa bbb" and "ccc ddd" are the two lines of the 75-pixel box.
    const char* text = "aaa bbb ccc ddd";
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> ranges;
        Settings settings;
        std::vector<Zone> zones;
    };
    // A link over "bbb ccc" splits at the break, and the space at 7 belongs to neither zone. With
    // a bottom at 20, the line from 12 to 24 is clipped and gets no zone. Right to left, x is
    // counted back from the right edge: "bbb" lies 40 to 70 pixels in, so it spans 75 - 70 = 5 to
    // 75 - 40 = 35.
    const Case cases[] = {
        {"one line", {{4, 3}}, Settings{}, {{40, 0, 70, 12, 0, 4, 3}}},
        {"wrapped over two lines", {{4, 7}}, Settings{}, {{40, 0, 70, 12, 0, 4, 3}, {0, 12, 30, 24, 1, 8, 3}}},
        {"two links, lines in order",
         {{12, 3}, {0, 3}},
         Settings{},
         {{0, 0, 30, 12, 0, 0, 3}, {40, 12, 70, 24, 1, 12, 3}}},
        {"clipped line has no zone", {{4, 7}}, Settings{{0, 0, 75, 20}, 0, true, false}, {{40, 0, 70, 12, 0, 4, 3}}},
        {"justification widens the zone",
         {{0, 7}},
         Settings{{0, 0, 75, 100}, CTextManager::AlignJustified, false, false},
         {{0, 0, 75, 12, 0, 0, 7}}},
        {"right to left grows leftwards",
         {{4, 3}},
         Settings{{0, 0, 75, 100}, CTextManager::AlignNatural, false, true},
         {{5, 0, 35, 12, 0, 4, 3}}},
        {"right to left, second line",
         {{8, 3}},
         Settings{{0, 0, 75, 100}, CTextManager::AlignNatural, false, true},
         {{45, 12, 75, 24, 1, 8, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayOutLinks(text, c.ranges, c.settings), c.zones) << c.name;
}

TEST(TextLinksTest, EachLineHasZonesOfTheLinksOnItAlone)
{
    // Four lines of the 75-pixel box: "aaa bbb", "ccc ddd", "eee fff", "ggg hhh".
    const char* text = "aaa bbb ccc ddd eee fff ggg hhh";
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> ranges;
        std::vector<Zone> zones;
    };
    // The long link covers 15 characters, but its zones count 3 + 7 + 3 = 13, as the spaces at the
    // two breaks are left out.
    const Case cases[] = {
        {"links on the first and last lines only",
         {{28, 3}, {0, 3}},
         {{0, 0, 30, 12, 0, 0, 3}, {40, 36, 70, 48, 3, 28, 3}}},
        {"a link over three lines",
         {{4, 15}},
         {{40, 0, 70, 12, 0, 4, 3}, {0, 12, 70, 24, 1, 8, 7}, {0, 24, 30, 36, 2, 16, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayOutLinks(text, c.ranges, Settings{}), c.zones) << c.name;
}

TEST(TextLinksTest, EachProcessReplacesTheZonesAndKeepsTheLinks)
{
    const char* text = "aaa bbb ccc ddd";
    CTextManager manager;
    UseFakeRenderer(manager);
    SetText(manager, text);
    manager.box = {0, 0, 75, 100};
    manager.draw = false;
    CTextLinks links;
    links.AddLink(text + 4, 7, nullptr);
    ASSERT_TRUE(manager.Process(nullptr, nullptr, &links));
    // Run a second time to show that the two zones do not pile up to four.
    ASSERT_TRUE(manager.Process(nullptr, nullptr, &links));
    EXPECT_EQ(Zones(links, text).size(), 2u);
    // The text's 150 pixels now fit on one line, so the link becomes one zone of all 7 characters,
    // with the space included.
    manager.box = {0, 0, 200, 100};
    ASSERT_TRUE(manager.Process(nullptr, nullptr, &links));
    EXPECT_EQ(Zones(links, text), (std::vector<Zone>{{40, 0, 110, 12, 0, 4, 7}}));
    links.ClearZones();
    EXPECT_EQ(links.FirstZone(), nullptr);
    EXPECT_EQ(links.LinkCount(), 1u);
}

} // namespace
