#pragma once

// Scheduler frames over a level of item classes, headless: the loaders the core registers,
// the core started over an interface with the cursors the level asks for, and the cursor
// calls of a frame.

#include "app/PanoramaServices.h"
#include "app/SpriteServices.h"
#include "core/CoreServices.h"
#include "core/Item.h"
#include "core/ui/Interface.h"

#include "core/SchedulerFrameFolder.h"
#include "support/SavedCameraControls.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// The camera's controls are a base listed first, so that they are put back after the core
// has gone: a screen that a test leaves open holds the world items' mouse switches off.
class ItemEndToEndFolder : private SavedCameraControls, public SchedulerFrameFolder {
public:
    // Leaves the loader of className out of the core's start-up when an earlier test has
    // registered it: the registry is the process's, and registering it again would stop the
    // core's start-up.
    static void SkipRegisteredLoader(CCoreServices& services, const char* className, CCoreServices::Loader slot)
    {
        if (CItem::FindLoader(className))
            services.loaders[slot] = nullptr;
    }

    // The panorama's and the sprite characters' services, as the program fills them.
    static void UsePanoramasAndSprites()
    {
        CCoreServices& services = CCoreServices::Get();
        RegisterPanoramaServices(services);
        RegisterSpriteServices(services);
        SkipRegisteredLoader(services, "CWarpItem", CCoreServices::WarpLoader);
        SkipRegisteredLoader(services, "CSpwItem", CCoreServices::SpwLoader);
    }

    // Starts the core over a 640 by 480 interface and gives it the cursors of those numbers.
    void StartCore(std::initializer_list<int> cursors)
    {
        ui = new CInterface(640, 480);
        CCoreCreateInfo info = MakeInfo(ui);
        ASSERT_TRUE(frameCore->Create(&info)) << Log();
        // The scene change's fade ends at once; while it runs no action reaches a script.
        for (RecordingFader& fader : frameCore->faders)
            fader.finished = true;
        for (const int k : cursors) {
            const std::string file = "Cur\\c" + std::to_string(k) + ".spr";
            Store(file, "sprite");
            ASSERT_TRUE(frameCore->Cursor(k, file.c_str())) << k;
        }
    }

    // Runs step until the scene of that name is current, ten times at most; false when it
    // never comes.
    template <typename Step>
    bool PassUntilScene(const char* name, Step step)
    {
        for (int i = 0; i < 10; ++i) {
            step();
            const char* current = frameCore->GetCurSceneName();
            if (current != nullptr && std::string(current) == name)
                return true;
        }
        return false;
    }
    bool PassUntilScene(const char* name)
    {
        return PassUntilScene(name, [this] { Pass(); });
    }

    // The calls that set a cursor, in order.
    static std::vector<std::string> Cursors(const std::vector<std::string>& calls)
    {
        std::vector<std::string> cursors;
        for (const std::string& call : calls)
            if (call.find("SetCursor") != std::string::npos)
                cursors.push_back(call);
        return cursors;
    }

    CInterface* ui = nullptr;
};
