/*
 * Checks how ParseDescription turns a level written as lines of text into the records of a
 * LevelPack::Level. Accepted texts are judged by bytes: the parsed level, or one item's record,
 * has to equal what the binary writers produce from values set up by hand. Refused texts are
 * judged by their exact message, which starts with the number of the bad line. Lines depend on
 * those before them, so a scene needs a decor, an item needs a scene, and an anim or tic belongs
 * to the sprite or anim above it.
 */
#include "levelpack/LevelDescription.h"
#include "levelpack/SpwRecordWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace LevelPack;

// The text holds the edge forms of the format: a # line and a blank line add nothing, the hex
// 0102ff becomes the bytes 1, 2 and 255, a lone - is an empty record and "" an empty script. The
// decorsound line stands below scene 1 but still lands in the decor's own list, not in the
// scene's.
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
    // Comparing the written bytes covers each value that reaches the file, down to the order of
    // scenes and items.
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
        {"decor D d\nscene 0 S s 1\nanim Idle l 0 0 0 3 -1 0 0\n", "line 3: anim without a sprite"},
        {"decor D d\nscene 0 S s 1\nsprite G g.spw 2 Idle\nwarp p p.tga\nanim Idle l 0 0 0 3 -1 0 0\n",
         "line 5: anim without a sprite"},
        {"decor D d\nscene 0 S s 1\nsprite G g.spw 2 Idle\ntic a_Blink 50 100\n", "line 4: tic before any anim"},
        {"decor D d\nscene 0 S s 1\nsprite G g.spw 2 Idle\nanim Idle lx 0 0 0 3 -1 0 0\n",
         "line 4: anim wants a name and its letters (d s l e S L E, or -)"},
        {"decor D d\nscene 0 S s 1\nsprite G g.spw 2 Idle\nanim Idle l 0 0 0 3\n",
         "line 4: anim wants seven frame numbers"},
        {"decor D d\nscene 2 S s 1\nfixedview View room.jpg\n",
         "line 3: fixedview wants a name, a background and a .db name"},
        {"decor D d\nscene 0 S s 1\nsprite G g.spw\n",
         "line 3: sprite wants a name, a sprite file, a cursor kind and a default animation"},
    };
    for (const Case& c : cases) {
        Level level;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, level, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(LevelDescriptionTest, DescribesASpriteCharacterWithItsAnimationsAndTics)
{
    // The tic follows Idle and so becomes part of that animation, not of Blink. The closing warp
    // line starts a second item, which shows that the sprite's record ends where the next item
    // begins.
    const char* text = "decor Hall Hall.db\n"
                       "scene 0 Warp_1 Scp\\Room.scp 1\n"
                       "sprite Guard Spw\\guard.spw 2 Idle\n"
                       "anim Idle dlL 0 0 0 7 -1 0 0\n"
                       "tic a_Blink 100 5000\n"
                       "anim Blink sE 8 11 0 0 0 0 0\n"
                       "warp pano p.tga\n";
    Level level;
    std::string error;
    ASSERT_TRUE(ParseDescription(text, level, error)) << error;
    SpwRecord sprite{"Guard", "Spw\\guard.spw", true, 2, {}, "Idle"};
    SpwAnimEntry idle;
    idle.name = "Idle";
    // These three flags come from the letters dlL; Blink's sE gives hasStart and notifyEnd
    // instead. Flags without a letter keep their defaults.
    idle.isDefault = idle.hasLoop = idle.notifyLoop = true;
    idle.frames = {0, 0, 0, 7, -1, 0, 0};
    idle.tics = {{"a_Blink", 100, 5000}};
    SpwAnimEntry blink;
    blink.name = "Blink";
    blink.hasStart = blink.notifyEnd = true;
    blink.frames = {8, 11, 0, 0, 0, 0, 0};
    sprite.anims = {idle, blink};
    std::vector<std::uint8_t> record;
    ByteWriter out(record);
    WriteSpwRecordBody(out, sprite);
    // Stops the test before the indexing below if an item is lacking. The two items are the
    // sprite, with its animations folded into it, and the warp.
    ASSERT_EQ(level.decors.at(0).scenes.at(0).items.size(), 2u);
    const Item& item = level.decors[0].scenes[0].items[0];
    EXPECT_EQ(item.name, "Guard");
    EXPECT_EQ(item.className, "CSpwItem");
    EXPECT_EQ(item.classRecord, record);
}

TEST(LevelDescriptionTest, DescribesAFixedViewAsItsThreeTexts)
{
    struct Case {
        const char* line;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"fixedview View Pics\\room.jpg Pics\\room.db\n", {"View", "Pics\\room.jpg", "Pics\\room.db"}},
        // An empty scene name: the view names its scene after the background.
        {"fixedview View room.jpg \"\"\n", {"View", "room.jpg", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Level level;
        std::string error;
        ASSERT_TRUE(
            ParseDescription(std::string("decor Room Room.db\nscene 2 View Scp\\Room.scp 1\n") + c.line, level, error))
            << error;
        std::vector<std::uint8_t> record;
        ByteWriter out(record);
        // Each text is a 32-bit length and then its bytes, without a closing zero. An empty text
        // is therefore four zero bytes and not left out, so the record holds three texts in either
        // case.
        for (const std::string& text : c.texts) {
            out.I32(static_cast<std::int32_t>(text.size()));
            out.Bytes(text.data(), text.size());
        }
        ASSERT_EQ(level.decors.at(0).scenes.at(0).items.size(), 1u);
        const Item& item = level.decors[0].scenes[0].items[0];
        EXPECT_EQ(item.name, "View");
        EXPECT_EQ(item.className, "CFixedViewItem");
        EXPECT_EQ(item.classRecord, record);
    }
}

} // namespace
