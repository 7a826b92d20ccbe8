#pragma once

// The notebook over a started game on a 1024 x 768 screen: every sheet picture by the sprite
// writer (a square of the sheet's own colour, the rectos on the right page, the versos on the
// left, the empty ones grey), the three tools as core sprites of five images each, the page
// buttons, the cursor of the tool in hand, and the background by the JPEG writer. The
// notebook's scripts keep their action notifications; the page sound and the fade helper are
// Lua functions of the test data that note their calls in Events.

#include "ScreensFolder.h"

#include "core/ui/LayoutContainer.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/Carnet.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "game/screens/notebook/CarnetPages.h"
#include "ui/widgets/SprItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::uint8_t CarnetBackground[] = {200, 180, 120};
// Where a sheet's square lies: rectos right, versos left, in pixels of the 1024 x 768 screen.
inline constexpr int RectoX = 700;
inline constexpr int VersoX = 200;
inline constexpr int SheetY = 300;
inline constexpr int SheetSize = 40;
inline constexpr std::uint32_t EmptyRectoColour = 0xFF808080u;
inline constexpr std::uint32_t EmptyVersoColour = 0xFF404040u;
inline constexpr const char* Tools[] = {"Miroir", "Fusain", "Sanguine"};
inline constexpr std::int32_t ToolTextIds[] = {601, 602, 603};

inline std::uint32_t CarnetBackgroundPixel()
{
    return 0xFF000000u | std::uint32_t(CarnetBackground[0]) << 16 | std::uint32_t(CarnetBackground[1]) << 8 |
           CarnetBackground[2];
}
inline std::uint32_t RectoColour(int sheet) { return 0xFF000000u | std::uint32_t(sheet * 20) << 16 | 0x30u; }
inline std::uint32_t VersoColour(int sheet) { return 0xFF000000u | std::uint32_t(sheet * 20) << 8 | 0x50u; }
// Image i of a tool's sprite.
inline std::uint32_t ToolColour(int tool, int image)
{
    return 0xFF000000u | std::uint32_t(40 + 60 * tool) << 16 | std::uint32_t(30 * image) << 8 | 0x11u;
}

inline const char* const CarnetModuleScript = R"lua(
CARNET = {}
Events = Events or {}
function CARNET.Initialize() table.insert(Events, 'CARNET|Initialize') end
function CARNET.UnInitialize() end
function FLSoundEvent(object, name, value) table.insert(Events, 'sound|' .. name) end
function FadeUpdateHelper() end
)lua";

class CarnetFolder : public ScreensFolder {
public:
    CarnetFolder()
    {
        std::vector<StringTableEntry> texts = GameTexts;
        // Page texts of as many lines as their id's last digit says.
        for (int lines : {5, 6, 10}) {
            std::string text = "Line 1";
            for (int line = 2; line <= lines; ++line)
                text += "\r\nLine " + std::to_string(line);
            texts.push_back({std::uint32_t(900 + lines), text, ""});
        }
        WriteTexts(texts);
        Store("Scp\\Carnet.scp", CarnetModuleScript);
        Store("Scp\\CarnetInterface.scp", ActionRecordingScript("CARNETINTERFACE"));
        for (int sheet = 1; sheet <= 10; ++sheet) {
            StoreSprite("SPR\\Feuillet_" + std::to_string(sheet) + "_S.spr", {Square(RectoX, RectoColour(sheet))});
            StoreSprite("SPR\\Feuillet_" + std::to_string(sheet) + "_verso_S.spr",
                        {Square(VersoX, VersoColour(sheet))});
        }
        StoreSprite("SPR\\Feuillet_vide_S.spr", {Square(RectoX, EmptyRectoColour)});
        StoreSprite("SPR\\Feuillet_vide_verso_S.spr", {Square(VersoX, EmptyVersoColour)});
        for (const char* name : {"Spr\\I_carnet_debut.SPR", "Spr\\I_carnet_precedent.SPR", "Spr\\I_carnet_suivant.SPR",
                                 "Spr\\I_carnet_fin.SPR"})
            StoreSprite(name, NumberedImages(3, 30, 30));
        for (int tool = 0; tool < 3; ++tool) {
            std::vector<SprConv::SpriteFrame> images;
            for (int image = 0; image < 5; ++image)
                images.push_back(BandImage(40, 40, ToolColour(tool, image)));
            StoreSprite(std::string("Spr\\") + Tools[tool] + ".spr", images);
        }
        StoreSprite("spr\\c_atelier.spr", {BandImage(8, 8, 0xFFFFFFFFu)});
        const std::vector<std::uint8_t> background =
            FlatJpeg(ScreenWidth, ScreenHeight, CarnetBackground[0], CarnetBackground[1], CarnetBackground[2]);
        Store("Jpg\\I_fond_carnet.jpg", std::string(background.begin(), background.end()));
        StoreSound("WAV\\PrendreItem.wav", 1);
    }
    // The game goes first, while a notebook left open can still clear its pages through the
    // table.
    ~CarnetFolder()
    {
        CCore::SetInstance(nullptr);
        game = nullptr;
        // The table is the program's: the next game in the process finds the game's own pages.
        CarnetPages::Reset();
    }

    static SprConv::SpriteFrame Square(int x, std::uint32_t colour)
    {
        SprConv::SpriteFrame frame = BandImage(SheetSize, SheetSize, colour);
        frame.offsetX = x;
        frame.offsetY = SheetY;
        return frame;
    }

    // The tools as the scripts make them: core sprites whose short text is the slot's caption;
    // the player carries them, so the in-game interface finds them and the strip makes them
    // available.
    void MakeTools(bool carried = true)
    {
        for (int tool = 0; tool < 3; ++tool) {
            auto item = std::make_unique<CSprItem>();
            const std::string file = std::string("Spr\\") + Tools[tool] + ".spr";
            item->Create(Tools[tool], file.c_str(), -1, 0.0f, 0.0f, 1024, 768, true, 0);
            item->SetTextIds(ToolTextIds[tool], -1, -1);
            CSprItem* kept = item.get();
            ASSERT_TRUE(game->CreateItem(item.release()));
            if (!carried)
                continue;
            Band().AddItem(kept);
            CInventory::GetTab(0)[{tool, 0}] = CSlotEntry{Tools[tool], -1, 0, true};
        }
    }
    // Sheet states 1 to 10 and the spread position.
    static void SetSheets(const std::array<std::int32_t, 10>& states, int spread)
    {
        for (int i = 0; i < 10; ++i)
            *CInventory::GetSheetState(i) = states[std::size_t(i)];
        *CInventory::GetCurrentSheet() = spread;
    }

    // "Carnet" made by the factory (with the snapshot flag when asked) and started at the next
    // frame.
    CCarnet* OpenCarnet(bool snapshot = false)
    {
        auto* module = dynamic_cast<CCarnet*>(game->CreateModule("Carnet"));
        if (!module)
            return nullptr;
        module->SetSnapshot(snapshot);
        carnet = module;
        Frame();
        return module;
    }
    bool IsOpen() const { return carnet && game->GetCurModule() == carnet; }
    CCarnetInterface& Notebook() const { return *carnet->GetInterface(); }
    // The notebook ended at the next frame.
    void CloseCarnet()
    {
        if (!IsOpen())
            return;
        game->PostEndModule();
        Frame();
        carnet = nullptr;
    }
    static CLayoutArea* Slot(int column)
    {
        const auto found = CInventory::GetCarnetMap()->find({0, column});
        return found == CInventory::GetCarnetMap()->end() ? nullptr : found->second;
    }
    static std::string SlotName(int column)
    {
        const CLayoutArea* slot = Slot(column);
        return slot ? slot->GetName() : "";
    }
    static std::int32_t SlotFrame(int column)
    {
        const CLayoutArea* slot = Slot(column);
        const auto* item = slot ? dynamic_cast<const CSprItem*>(slot->item) : nullptr;
        return item ? item->GetCurFrame() : -1;
    }
    // A pixel's colour without its unused top byte, as the sprites' colours are written.
    static std::uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y) | 0xFF000000u; }
    // Within the JPEG encoder's step or two on each channel.
    static bool SameColour(std::uint32_t a, std::uint32_t b)
    {
        for (int shift : {0, 8, 16})
            if (!Near(int(a >> shift & 0xFF), int(b >> shift & 0xFF)))
                return false;
        return true;
    }
    static std::uint32_t RectoPixel() { return Pixel(RectoX + SheetSize / 2, SheetY + SheetSize / 2); }
    static std::uint32_t VersoPixel() { return Pixel(VersoX + SheetSize / 2, SheetY + SheetSize / 2); }

    CCarnet* carnet = nullptr;
};
