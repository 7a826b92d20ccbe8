// The save-slot widget over the real core and its save manager: no slot without a manager,
// nothing drawn without a thumbnail, and the manager's thumbnail at the slot's rounded place.

#include "ui/widgets/SaveItem.h"

#include "WidgetCore.h"

#include "core/save/SaveManager.h"
#include "core/save/SaveStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr DWORD Backdrop = 0x102030;
constexpr DWORD Thumbnail = 0x20C040;

std::vector<DWORD> PaintOnBackdrop(CItem& item)
{
    CDisplay::BeginScene();
    CDisplay::Clear(1, CColor(0xFF000000 | Backdrop), 1.0f, 0);
    item.OnPaint();
    CDisplay::EndScene();
    return ScreenPixels();
}

// A stored thumbnail of one colour read into the manager, as selecting a saved game does.
bool LoadThumbnail(CSaveManager& saves, std::uint32_t width, std::uint32_t height)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    if (!file || !SaveStream::WriteU32(file.get(), width) || !SaveStream::WriteU32(file.get(), height))
        return false;
    for (std::uint32_t i = 0; i < width * height; ++i)
        if (!SaveStream::WriteU32(file.get(), 0xFF000000 | Thumbnail))
            return false;
    std::rewind(file.get());
    return saves.ReadThumbnail(file.get());
}

} // namespace

TEST(SaveItem, NeedsTheCoresSaveManager)
{
    WidgetCore folder({0, true});
    ASSERT_TRUE(folder.created) << folder.Log();
    CSaveItem item;
    EXPECT_EQ(item.GetKind(), ItemSave);
    EXPECT_FALSE(item.Create("Slot", 0.25f, 0.25f));
    EXPECT_EQ(item.GetSaveManager(), nullptr);
}

TEST(SaveItem, ShowsTheManagersThumbnailAtItsRoundedPlaceOnlyWhileOneIsLoaded)
{
    auto* saves = new CSaveManager;
    WidgetCore folder({0, true}, nullptr, saves);
    ASSERT_TRUE(folder.created) << folder.Log();
    ASSERT_EQ(saves->GetThumbnailWidth(), 160u);
    ASSERT_EQ(saves->GetThumbnailHeight(), 120u);

    // 640 x 0.2508 = 160.5 and 480 x 0.2511 = 120.5 round up; truncated they would not.
    CSaveItem item;
    ASSERT_TRUE(item.Create("Slot", 0.2508f, 0.2511f));
    EXPECT_EQ(item.GetSaveManager(), saves);
    EXPECT_FLOAT_EQ(item.GetWidth(), 160.0f / Width);
    EXPECT_FLOAT_EQ(item.GetHeight(), 120.0f / Height);

    // No saved game selected yet.
    EXPECT_FALSE(saves->IsThumbnailLoaded());
    EXPECT_EQ(CheckScreen(PaintOnBackdrop(item), Width, 0, 0, -1, -1, 0, Backdrop), "");

    ASSERT_TRUE(LoadThumbnail(*saves, 160, 120));
    EXPECT_EQ(CheckScreen(PaintOnBackdrop(item), Width, 161, 121, 161 + 159, 121 + 119, Thumbnail, Backdrop), "");
    item.SetVisible(false);
    EXPECT_EQ(CheckScreen(PaintOnBackdrop(item), Width, 0, 0, -1, -1, 0, Backdrop), "");

    // The slot keeps the size it was made with.
    ASSERT_TRUE(saves->CreateSurfaces(80, 60));
    EXPECT_FLOAT_EQ(item.GetWidth(), 160.0f / Width);
}
