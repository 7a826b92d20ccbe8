// What the core's current scene changes for its neighbours: the interface's events go to the
// scene's script first, and long sprite reads serve the current decor's clock.

#include "InterfaceDoubles.h"

#include "core/Item.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "display/sprite/Spr.h"
#include "levelpack/LevelWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The core starts without a current decor. SelectScene adds one, so a test can compare the same
// core before and after.
class CoreSceneEventsTest : public testing::Test, public InterfaceFolder {
protected:
    // Level "A": decor "Hall" with one scene "Door" that runs "Scp\\Other.scp".
    void SelectScene()
    {
        const LevelPack::Level level{
            "A", {{"Hall", {{CScene::TypeWarp, "Door", "Scp\\Other.scp", 1.0f, {}, {}}}, {}, "Hall.db"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\a.lvl", std::string(bytes.begin(), bytes.end()));
        // The load and the choice of level are only posted here. ServeCommands has to carry them
        // out before the decor and the scene can be chosen by name.
        itemCore->PostLoadLevel("Lvl\\a.lvl");
        itemCore->PostSetCurLevel("A", "Hall", "Door", "");
        itemCore->ServeCommands();
        ASSERT_TRUE(itemCore->SetCurDecor("Hall"));
        ASSERT_TRUE(itemCore->SetCurScene("Door"));
        ASSERT_TRUE(itemCore->GetCurLevel()->ActiveCurScene());
        ASSERT_NE(itemCore->GetCurScenePtr(), nullptr);
    }
};

TEST_F(CoreSceneEventsTest, TheCurrentScenesScriptHearsTheInterfacesEventsFirst)
{
    CInterface ui(640, 480);
    ASSERT_TRUE(ui.Create("Scp\\Interface.scp"));
    std::unique_ptr<CItem> item(new CItem(ItemText));
    item->Init("Key", 0.0f, 0.0f, 0.1f, 0.1f);

    ui.StartDrag(item.get());
    // Reading the events also empties the record, so the comparison below holds only what UndoDrag
    // caused.
    Events();
    ui.UndoDrag();
    EXPECT_EQ(Events(), Strings{"INTERFACE |UndoDrag|Key|1"});

    SelectScene();
    Events();
    ui.UndoDrag();
    // There is no second StartDrag: the item is still the dragged one after the first undo, so
    // both scripts are told of the same "Key".
    EXPECT_EQ(Events(), (Strings{"OTHER |UndoDrag|Key|1", "INTERFACE |UndoDrag|Key|1"}));
    // The item is declared after ui and is therefore destroyed first; ui must let go of it before
    // that.
    ui.StartDrag(nullptr);
}

TEST_F(CoreSceneEventsTest, ASpriteReadOfThreePiecesWorksWithAndWithoutADecor)
{
    // Three pieces of at most 256,000 bytes each.
    const std::string bytes(2 * 256000 + 10, 'x');
    Store("Spr\\big.spr", bytes);
    // The pass without a decor has to come first, since SelectScene leaves its decor current.
    for (bool withDecor : {false, true}) {
        SCOPED_TRACE(withDecor);
        if (withDecor)
            SelectScene();
        EXPECT_EQ(itemCore->GetCurDecorPtr() != nullptr, withDecor);
        std::uint32_t id = 0;
        ASSERT_TRUE(Files().Open(id, "Spr\\big.spr", "rb"));
        std::vector<char> buffer(bytes.size());
        EXPECT_EQ(CSpr::ReadSpriteCB(id, buffer.data(), LONG(buffer.size()), &Files()), LONG(bytes.size()));
        Files().Close(id);
    }
}

} // namespace
