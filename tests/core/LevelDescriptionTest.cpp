#include "levelpack/LevelDescription.h"

#include <gtest/gtest.h>

namespace {

using namespace LevelPack;

TEST(LevelDescriptionTest, DescribesTheSameFileAsTheWriter)
{
    const char* text = "# the hall\n"
                       "level Manor\n"
                       "decor Hall Hall.db\n"
                       "scene 0 Warp_1 Scp\\Room.scp 0.5\n"
                       "item Door CZoneItem 0102ff\n"
                       "item Mark CViewItem -\n"
                       "scenesound Wind.wav 80 -20 2 50 20\n"
                       "\n"
                       "scene 1 Empty \"\" 1\n"
                       "decorsound rain.wav 100 0 0 100 0\n";
    Level level;
    std::string error;
    ASSERT_TRUE(ParseDescription(text, level, error)) << error;
    const Level expected{"Manor",
                         {{"Hall",
                           {{0,
                             "Warp_1",
                             "Scp\\Room.scp",
                             0.5f,
                             {{"Door", "CZoneItem", {1, 2, 0xFF}}, {"Mark", "CViewItem", {}}},
                             {{"Wind.wav", 80, -20, 2, 50, 20}}},
                            {1, "Empty", "", 1.0f, {}, {}}},
                           {{"rain.wav", 100, 0, 0, 100, 0}},
                           "Hall.db"}}};
    EXPECT_EQ(WriteLevel(level), WriteLevel(expected));
}

TEST(LevelDescriptionTest, NamesTheLineItCannotRead)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"level A\nscene 0 S s 1\n", "line 2: scene before any decor"},
        {"decor D d\nitem I C 00\n", "line 2: item before any scene"},
        {"decor D d\nscene 0 S s 1\nitem I C 0g\n", "line 3: item wants a name, a class and the record's bytes in hex"},
        {"decor D d\nscene 0 S s\n", "line 2: scene wants a type, a name, a script and a volume"},
        {"decor D d\ndecorsound a.wav 1 2 3\n", "line 2: decorsound wants a name and five numbers"},
        {"level A B\n", "line 1: more than the record holds: B"},
        {"room A\n", "line 1: unknown record room"},
    };
    for (const Case& c : cases) {
        Level level;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, level, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
