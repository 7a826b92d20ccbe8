/*
 * Writes the files the inventory screen reads and gives tests the helpers to open, inspect and
 * close it. The constructor stores texts, scripts, pictures and sounds before a game starts; once
 * the game runs, MakeObjects creates the core items and OpenAtelier brings up the module. The
 * static helpers work on CInventory, which is shared by the whole process, so slots filled by Put
 * do not depend on a screen being open. Pictures get known colours and positions, so that a test
 * can tell from one pixel what was drawn there.
 */
#pragma once

// The inventory screen over a started game: every picture of the screen by the sprite writer,
// each placed at its area's design pixel (the portrait's accessories with a known opaque left
// half and a transparent right half), the background by the JPEG writer, the objects as core
// sprites with their text ids (drawn around their point), and the notebook of CarnetFolder for the snapshot opening.
// The screen's scripts and the interface script keep their action notifications in Events.

#include "game/screens/CarnetFolder.h"

#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "game/inventory/Inventory.h"
#include "game/inventory/InventoryBlock.h"
#include "game/screens/atelier/Atelier.h"
#include "game/screens/atelier/AtelierInterface.h"
#include "script/ScriptGlobals.h"
#include "ui/widgets/SprItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// Red, green and blue of the flat background picture.
inline constexpr std::uint8_t AtelierBackground[] = {30, 90, 60};
inline constexpr std::int32_t LanternText = 501;
inline constexpr std::int32_t LanternDescription = 502;
inline constexpr std::int32_t KeyText = 503;
// Its text begins with "~", which keeps it out of the text shown for an object.
inline constexpr std::int32_t HiddenDescription = 504;
inline constexpr std::int32_t LongText = 910;
// SlotX and SlotY add half of this, 32, to reach the middle of a slot.
inline constexpr int ObjectSide = 64;
// Image i of an object's sprite.
inline std::uint32_t ObjectColour(int object, int image)
{
    // Red tells the object and green the image: object 0, image 1 is red 200, green 60, blue 0x33,
    // so 0xFFC83C33. Keep object at 5 or below and image at 5 or below; image 6 would make green
    // 260, which runs into red.
    return 0xFF000000u | std::uint32_t(200 - 40 * object) << 16 | std::uint32_t(40 * image + 20) << 8 | 0x33u;
}
inline constexpr std::uint32_t AccessoryColour = 0xFFC0C020u;
inline constexpr int AccessorySide = 40;

class AtelierFolder : public CarnetFolder {
public:
    AtelierFolder()
    {
        // Starts from a copy of the game's texts, because WriteTexts is given the whole table and
        // not just the additions.
        std::vector<StringTableEntry> texts = GameTexts;
        texts.push_back({LanternText, "Lantern", ""});
        texts.push_back({LanternDescription, "An old lantern", ""});
        texts.push_back({KeyText, "Key", ""});
        texts.push_back({HiddenDescription, "~not shown", ""});
        for (std::uint32_t hint : {82u, 83u, 84u, 85u, 87u})
            texts.push_back({hint, "Hint " + std::to_string(hint), ""});
        // The first line has no break before it and the other nine do, which makes exactly ten
        // lines with no empty one at the end. The scrolling test counts on ten.
        std::string text = "Line 1";
        for (int line = 2; line <= 10; ++line)
            text += "\r\nLine " + std::to_string(line);
        texts.push_back({std::uint32_t(LongText), text, ""});
        WriteTexts(texts);
        Store("Scp\\Atelier.scp", ActionRecordingScript("ATELIER"));
        Store("Scp\\AtelierInterface.scp", ActionRecordingScript("ATELIERINTERFACE"));
        const std::vector<std::uint8_t> background =
            FlatJpeg(ScreenWidth, ScreenHeight, AtelierBackground[0], AtelierBackground[1], AtelierBackground[2]);
        Store("Jpg\\I_fond_inventaire.jpg", std::string(background.begin(), background.end()));
        StoreAreaSprites();
        // Each object has three images, because a slot shows image 1 at rest and image 2 while
        // pointed at; with distinct colours a pixel tells which one is drawn.
        for (int object = 0; object < 2; ++object) {
            std::vector<SprConv::SpriteFrame> images;
            for (int image = 0; image < 3; ++image)
                images.push_back(BandImage(ObjectSide, ObjectSide, ObjectColour(object, image)));
            // Drawn around their point, as the game's objects are, so that a slot centres them.
            StoreSprite(object == 0 ? "Spr\\lantern.spr" : "Spr\\key.spr", Centred(images));
        }
        for (int coins = 1; coins <= 3; ++coins)
            StoreSprite("Spr\\Or" + std::to_string(coins) + ".spr", {BandImage(20, 20, 0xFFE0C000u)});
        StoreSprite("spr\\c_action.spr", {BandImage(8, 8, 0xFF00FF00u)});
        StoreSprite("spr\\c_noaction.spr", {BandImage(8, 8, 0xFFFF0000u)});
        StoreSound("WAV\\PrendreItem.wav", 1);
        StoreSound("WAV\\Clic_Menu-Tel-Obj.wav", 1);
    }

    // Each screen picture at its area's design pixel.
    void StoreAreaSprites() const
    {
        // Positions are fractions of the 1024 x 768 design screen, sizes are pixels.
        struct Picture {
            const char* file;
            float x, y;
            int images, width, height;
        };
        const Picture pictures[] = {
            {"Spr\\Valdo.spr", 0.800781f, 0.145833f, 3, 120, 200},
            {"Spr\\Babou_Neutre.spr", 0.78418f, 0.164062f, 6, 30, 30},
            {"Spr\\Babou_Garde.spr", 0.78418f, 0.164062f, 6, 30, 30},
            {"Spr\\Babou_Pourpoint.spr", 0.78418f, 0.164062f, 6, 30, 30},
            {"Spr\\I_jauge.SPR", 0.0878906f, 0.140625f, 21, 60, 100},
            {"Spr\\I_jauge_ange.SPR", 0.147461f, 0.326823f, 4, 20, 20},
            {"Spr\\I_jauge_demon.SPR", 0.09375f, 0.326823f, 4, 20, 20},
            {"Spr\\I_jauge_chiffre1.SPR", 0.106445f, 0.371094f, 10, 19, 27},
            {"Spr\\I_jauge_chiffre2.SPR", 0.124023f, 0.371094f, 10, 19, 27},
            {"Spr\\I_jauge_chiffre3.SPR", 0.141602f, 0.371094f, 10, 19, 27},
            {"Spr\\i_argent_pieces.SPR", 0.841797f, 0.585938f, 1, 40, 40},
            {"Spr\\I_argent_plus.SPR", 0.883789f, 0.567708f, 4, 16, 16},
            {"Spr\\I_argent_moins.SPR", 0.883789f, 0.635417f, 4, 16, 16},
            {"Spr\\I_argent_chiffre1.SPR", 0.904297f, 0.602865f, 10, 13, 20},
            {"Spr\\I_argent_chiffre2.SPR", 0.917969f, 0.602865f, 10, 13, 20},
            {"spr\\retourmenu.spr", 0.84375f, 0.710938f, 4, 86, 85},
            {"SPR\\journal.SPR", 0.827148f, 0.398438f, 4, 155, 125},
            {"SPR\\i_onglet1.SPR", 0.0449219f, 0.451823f, 4, 61, 52},
            {"SPR\\i_onglet2.SPR", 0.0449219f, 0.519531f, 4, 61, 52},
            {"SPR\\i_onglet3.SPR", 0.0449219f, 0.585938f, 4, 61, 52},
            {"SPR\\i_onglet4.SPR", 0.0449219f, 0.653646f, 4, 61, 52},
            {"SPR\\i_onglet5.SPR", 0.0449219f, 0.720052f, 4, 61, 52},
            {"Spr\\I_Humeur.spr", 0.02f, 0.02f, 6, 30, 30},
        };
        for (const Picture& picture : pictures) {
            std::vector<SprConv::SpriteFrame> images = NumberedImages(picture.images, picture.width, picture.height);
            for (SprConv::SpriteFrame& image : images) {
                // Adding 0.5 rounds to the nearest pixel. The fractions are cut to six digits, so
                // 0.805664 * 1024 comes to just under 825 and would be truncated to 824 without
                // it.
                image.offsetX = int(picture.x * 1024.0f + 0.5f);
                image.offsetY = int(picture.y * 768.0f + 0.5f);
            }
            StoreSprite(picture.file, images);
        }
        // These three go through Accessory() and not the table, since hit tests need a picture
        // that is only partly opaque.
        for (const auto& [file, x, y] :
             {std::tuple{"Spr\\Tuba.spr", 0.836914f, 0.136719f}, std::tuple{"Spr\\apiculteur.SPR", 0.831055f, 0.13151f},
              std::tuple{"Spr\\Gant.spr", 0.805664f, 0.239583f}})
            StoreSprite(file, {Accessory(int(x * 1024.0f + 0.5f), int(y * 768.0f + 0.5f))});
    }
    // An accessory's picture: its left half opaque, its right half transparent.
    static SprConv::SpriteFrame Accessory(int x, int y)
    {
        SprConv::SpriteFrame frame = BandImage(AccessorySide, AccessorySide, AccessoryColour);
        // Clears columns 20 to 39 of every row to alpha 0. The picture keeps its full 40 x 40
        // size, so a point there is inside the area but on no opaque pixel.
        for (int row = 0; row < AccessorySide; ++row)
            for (int column = AccessorySide / 2; column < AccessorySide; ++column)
                frame.picture.pixels[std::size_t(row * AccessorySide + column)] = 0;
        frame.offsetX = x;
        frame.offsetY = y;
        return frame;
    }

    // A core sprite of the file with its text ids, as the scripts make the objects.
    void MakeObject(const char* name, const char* file, std::int32_t text, std::int32_t description = -1)
    {
        auto item = std::make_unique<CSprItem>();
        item->Create(name, file, -1, 0.0f, 0.0f, 1024, 768, true, 0);
        item->SetTextIds(text, description, -1);
        // release() hands the item over to the game. A failed ASSERT leaves only this helper, so
        // the test that called it goes on.
        ASSERT_TRUE(game->CreateItem(item.release()));
    }
    // Needs a started game. The key's picture serves for several objects, so tell them apart by
    // name and not by colour.
    void MakeObjects()
    {
        MakeObject("Lanterne", "Spr\\lantern.spr", LanternText, LanternDescription);
        MakeObject("Cle", "Spr\\key.spr", KeyText, HiddenDescription);
        MakeObject("Parchemin", "Spr\\key.spr", LongText);
        for (int coins = 1; coins <= 3; ++coins) {
            const std::string name = "Or" + std::to_string(coins);
            MakeObject(name.c_str(), ("Spr\\" + name + ".spr").c_str(), -1);
        }
        for (const char* sheet : {"Feuillet3", "Feuillet7Verso", "CarteRoulee"})
            MakeObject(sheet, "Spr\\key.spr", -1);
    }

    // "Atelier" made by the factory, started, and its notebook snapshot run and ended.
    CAtelier* OpenAtelier()
    {
        // The cast gives null both when the factory makes nothing and when it makes another kind
        // of module; atelier then keeps its former value.
        auto* module = dynamic_cast<CAtelier*>(game->CreateModule("Atelier"));
        if (!module)
            return nullptr;
        atelier = module;
        // Being current is not enough: the loop also waits for the commands posted at opening, up
        // to four frames in all.
        for (int i = 0; i < 4 && (game->GetCurModule() != atelier || !game->GetCommands().empty()); ++i)
            Frame();
        return IsAtelierOpen() ? atelier : nullptr;
    }
    bool IsAtelierOpen() const { return atelier && game->GetCurModule() == atelier; }
    // Call this only while atelier is set, for it is followed without a check.
    CAtelierInterface& Screen() const { return *atelier->GetInterface(); }
    // Does nothing when the screen is not the current module, so it can follow a test that has
    // already closed it. The end is only posted; the frame carries it out, after which the pointer
    // must not be used.
    void CloseAtelier()
    {
        if (!IsAtelierOpen())
            return;
        game->PostEndModule();
        Frame();
        atelier = nullptr;
    }
    // Gives null when the slot has no area. The areas are made again each frame, so look a slot up
    // anew after Frame() and do not keep the pointer.
    static CLayoutArea* SlotArea(int column, int row)
    {
        const auto found = CInventory::GetSlotAreaMap().find({column, row, 0});
        return found == CInventory::GetSlotAreaMap().end() ? nullptr : found->second;
    }
    static std::string SlotName(int column, int row)
    {
        const CLayoutArea* slot = SlotArea(column, row);
        return slot ? slot->GetName() : "";
    }
    // Gives -1 for a missing area, an empty slot or an object without a picture.
    static std::int32_t SlotFrame(int column, int row)
    {
        const CLayoutArea* slot = SlotArea(column, row);
        const auto* item = slot ? dynamic_cast<const CSprItem*>(slot->item) : nullptr;
        return item ? item->GetCurFrame() : -1;
    }
    // The middle of a slot in pixels of the 1024 x 768 screen.
    static int SlotX(int column) { return 154 + 95 * column + 32; }
    // Slots lie 95 pixels apart from 354 down: row 1 gives 354 + 95 + 32 = 481.
    static int SlotY(int row) { return 354 + 95 * row + 32; }
    // Gives the entry itself and not a copy, so writing to it changes the inventory.
    static CSlotEntry& Entry(int tab, int column, int row) { return CInventory::GetTab(tab)[{column, row}]; }
    // Replaces whatever the slot held. It changes only the inventory; an open screen shows it at
    // its next frame.
    static void Put(int tab, int column, int row, const char* object)
    {
        CInventory::GetTab(tab)[{column, row}] = CSlotEntry{object, -1, 0, true};
    }
    void SetGlobal(const char* name, float value) const { ScriptSetGlobalNumber(name, value); }

    // Not owned: the game ends and destroys the module.
    CAtelier* atelier = nullptr;
};
