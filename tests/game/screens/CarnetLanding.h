/*
 * Runs the notebook inside a started game whose level holds one panorama scene, with time and
 * mouse input driven by the test. The constructor writes the panorama faces, the script and the
 * level file; Start must then be called before anything else, as it starts the game, enters the
 * scene and makes the tools. After that, input is pushed as SDL events and takes effect in the
 * passes that follow, each of which first moves the clock on by 20.
 */
#pragma once

// The notebook as the program runs it, headless: the game started over a panorama landing
// written by levelpack, frames run by scheduler passes on the software device with the mouse
// fed as SDL events. The landing's script opens the notebook.

#include "CarnetFolder.h"

#include "../SchedulerPasses.h"

#include "app/PanoramaServices.h"
#include "items/PanoramaFixture.h"
#include "items/WarpItem.h"
#include "levelpack/WarpRecordWriter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

inline constexpr int LandingFaceSide = 64;

inline const char* const CarnetLandingScript = R"lua(
LANDING = {}
function LANDING.Initialize() end
function LANDING.UnInitialize() end
function LANDING.OpenNotebook() StartPuzzle('Carnet') end
)lua";

// The picture name has the same form as the files the constructor stores, with "zz" standing where
// those have a face code.
inline LevelPack::Item LandingPanoramaItem()
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\n0zz0000.tga");
    return item;
}

class CarnetLanding : public CarnetFolder, public SchedulerPasses {
public:
    CarnetLanding() : SchedulerPasses(g_gameSeconds)
    {
        RegisterPanoramaServices(CCoreServices::Get());
        for (const char* code : FaceCodes)
            Store(std::string("Warp\\n0") + code + "0000.tga",
                  FlatTga(LandingFaceSide, LandingFaceSide, {0x80, 0x80, 0x80}));
        Store("Scp\\Landing.scp", CarnetLandingScript);
        const LevelPack::Level level{
            "Manor",
            {{"Hall", {{CScene::TypeWarp, "Landing", "Scp\\Landing.scp", 1.0f, {LandingPanoramaItem()}, {}}}, {}, ""}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\manor.lvl", std::string(bytes.begin(), bytes.end()));
    }
    // Runs before the base destructor takes the game down, so the faces are released while the
    // game still exists.
    ~CarnetLanding() { CWarpItem::ReleaseFaces(); }

    void Start(const char* resolution = "2")
    {
        Set("bScreenResolution", resolution);
        ASSERT_TRUE(StartGame()) << Log();
        game->PostLoadLevel("Lvl\\manor.lvl");
        game->PostSetCurLevel("Manor", "Hall", "Landing", "");
        // The level and scene changes are only posted above; these passes carry them out.
        Passes(3);
        ASSERT_NE(game->GetCurScenePtr(), nullptr) << Log();
        // The limit of 100 passes ends the wait even if the transition never does.
        for (int i = 0; i < 100 && game->IsTransitionRunning(); ++i)
            Passes(1);
        MakeTools();
        // Reads the events noted so far and drops them.
        Events();
    }
    void Passes(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.now += 20;
            Pass();
        }
    }
    void Send(SDL_Event event) { Push(game->GetWindowHandle(), event); }
    void MoveMouse(int x, int y)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        // The event carries a relative motion: with the mouse at 100 and a target of 512, xrel is
        // 412.
        motion.motion.xrel = x - int(g_mouse.x);
        motion.motion.yrel = y - int(g_mouse.y);
        Send(motion);
        Passes(1);
    }
    void Button(Uint8 button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        Send(event);
        Passes(1);
    }
    void ClickOn(const CLayoutArea& area, Uint8 button = SDL_BUTTON_LEFT, const CLayoutArea* parent = nullptr)
    {
        MoveMouse(MiddleX(area, parent), MiddleY(area, parent));
        // A second pass with the mouse at rest comes before the press.
        Passes(1);
        Button(button, true);
        Button(button, false);
    }
    // Null while another interface is current.
    CCarnetInterface* Current() const { return dynamic_cast<CCarnetInterface*>(game->GetCurInterface()); }
};
