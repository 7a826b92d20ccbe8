#pragma once

// Recording doubles of the upper classes the core makes through its factory slots (the mask's
// picture, the cursors' sprite widget, the menu screen, the print manager) and of the game's
// transitions. They note their calls in g_calls (CoreFolder.h); a widget's Create reads its
// file through the core's file manager once the core has one, so that missing and refused
// names fail as the real widgets do (the TGA picture shows a checkerboard in their place).

#include "CoreFolder.h"
#include "InertScriptObject.h"

#include "core/CoreServices.h"
#include "core/ui/Fader.h"
#include "core/ui/MenuBase.h"
#include "core/ui/PrintManagerBase.h"
#include "core/ui/SprItemBase.h"
#include "core/ui/TgaItemBase.h"

#include <cstdio>
#include <set>
#include <string>

// What the slots and doubles do: answer null, fail Create, read files through the core.
struct ServiceSwitches {
    bool failAllocation = false;
    bool failCreate = false;
    bool readFiles = false;
};
inline ServiceSwitches g_services;

// Whether the file can be opened through the core's file manager.
inline bool ReadThroughCore(const char* file)
{
    if (!g_services.readFiles)
        return true;
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    std::uint32_t id = 0;
    const bool opened = files.Open(id, file, "rb");
    files.Close(id);
    return opened;
}

class RecordingSprItem : public CSprItemBase {
public:
    ~RecordingSprItem() override { g_calls.push_back("~Spr " + GetName()); }
    bool Create(const char* name, const char* file, std::int32_t period, float x, float y, std::int32_t referenceWidth,
                std::int32_t referenceHeight, bool flag, std::int32_t flag2) override
    {
        char line[512];
        std::snprintf(line, sizeof line, "Spr::Create %s %s %d %g %g %d %d %d %d", name, file, period, x, y,
                      referenceWidth, referenceHeight, flag ? 1 : 0, flag2);
        g_calls.push_back(line);
        Init(name, x, y, 0.1f, 0.1f);
        return !g_services.failCreate && ReadThroughCore(file);
    }
    void Release() override { g_calls.push_back("Release " + GetName()); }
    void Refresh() override { g_calls.push_back("Refresh " + GetName()); }
    // The image's rectangle: the place in pixels on the core's screen, moved by the hot spot.
    void GetFrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) override
    {
        const CCore* core = CCore::GetInstance();
        left = static_cast<std::int32_t>(GetX() * static_cast<float>(core->GetScreenWidth())) - hotSpotX;
        top = static_cast<std::int32_t>(GetY() * static_cast<float>(core->GetScreenHeight())) - hotSpotY;
        width = frameWidth;
        height = frameHeight;
    }
    void UpdateTime(std::int32_t now) override
    {
        g_calls.push_back("Spr::UpdateTime " + GetName());
        CItem::UpdateTime(now);
    }
    void OnPaint() override { g_calls.push_back("Spr::OnPaint " + GetName()); }
    // The animation as the sprite file would leave it.
    void SetFrames(std::int32_t count, std::int32_t current, std::int32_t time, bool animating)
    {
        m_frameCount = count;
        m_curFrame = current;
        m_frameTime = time;
        m_animating = animating;
    }

    std::int32_t frameWidth = 32;
    std::int32_t frameHeight = 32;
    std::int32_t hotSpotX = 0;
    std::int32_t hotSpotY = 0;
};

class RecordingTgaItem : public CTgaItemBase {
public:
    ~RecordingTgaItem() override { g_calls.push_back("~Tga " + GetName()); }
    bool Create(const char* name, const char* file, Tarnwel::CSurface* surface, float x, float y,
                const std::uint32_t* colour) override
    {
        char line[512];
        std::snprintf(line, sizeof line, "Tga::Create %s %s %s %g %g %08X", name, file, surface ? "surface" : "null", x,
                      y, colour ? *colour : 0u);
        g_calls.push_back(line);
        Init(name, x, y, 1.0f, 1.0f);
        // A picture that cannot be read shows the widget's checkerboard: only a refused
        // Create fails.
        ReadThroughCore(file);
        return !g_services.failCreate;
    }
    void Reset() override
    {
        g_calls.push_back("Tga::Reset");
        CItem::Reset();
    }
    void OnPaint() override { g_calls.push_back("Tga::OnPaint"); }
};

class RecordingMenu : public Inert<CMenuBase> {
public:
    ~RecordingMenu() override { g_calls.push_back("~Menu"); }
    bool Create(const char* name, const char* scriptFile, const char* text, float depth) override
    {
        g_calls.push_back(std::string("Menu::Create ") + name + " " + scriptFile + " [" + text + "] " +
                          std::to_string(depth));
        return CScriptObject::Create(name, scriptFile, depth) && !g_services.failCreate;
    }
    void Destroy() override
    {
        g_calls.push_back("Menu::Destroy");
        CScriptObject::Destroy();
    }
    void Update(std::uint32_t) override { g_calls.push_back("Menu::Update"); }
    void Draw() override { g_calls.push_back("Menu::Draw"); }
    void PauseSound(const char* name) override { g_calls.push_back(std::string("Menu::PauseSound ") + name); }
    void ResumeSound(const char* name) override { g_calls.push_back(std::string("Menu::ResumeSound ") + name); }
};

class RecordingPrintManager : public CPrintManagerBase {
public:
    ~RecordingPrintManager() override { g_calls.push_back("~PrintManager"); }
    bool Release() override
    {
        g_calls.push_back("PrintManager::Release");
        return true;
    }
};

template <typename T, typename Base>
Base* NewRecording()
{
    if (g_services.failAllocation)
        return nullptr;
    return new T;
}

// A transition of the game's factory, owned by the test.
class RecordingFader : public IFader {
public:
    explicit RecordingFader(int number) : m_tag("Fader " + std::to_string(number) + " ") {}
    void Reset() override { g_calls.push_back(m_tag + "Reset"); }
    void Finish() override { g_calls.push_back(m_tag + "Start"); }
    void Update(std::uint32_t time) override { g_calls.push_back(m_tag + "Update " + std::to_string(time)); }
    bool Draw() override { return finished; }
    void SetEnabled(std::uint8_t enabled) override
    {
        g_calls.push_back(m_tag + "SetEnabled " + std::to_string(enabled));
    }
    void SetDuration(const CFaderDuration&) override {}

    bool finished = false;

private:
    std::string m_tag;
};

// A game core whose factory makes the recording faders of the numbers it is given, and
// null for any other number.
class TransitionCore : public TestCore {
public:
    using TestCore::TestCore;
    IFader* CreateTransition(int number) override
    {
        g_calls.push_back("CreateTransition " + std::to_string(number));
        for (RecordingFader& fader : faders)
            if (&fader - faders == number)
                return &fader;
        return nullptr;
    }
    void OnTransitionStopped(IFader* transition) override
    {
        g_calls.push_back(transition == &faders[0] ? "Stopped 0" : "Stopped other");
    }

    RecordingFader faders[3] = {RecordingFader(0), RecordingFader(1), RecordingFader(2)};
};

// Fills every factory slot with the recording doubles; each test starts with all switches off.
inline void FillServiceSlots()
{
    g_services = ServiceSwitches{};
    CCoreServices& services = CCoreServices::Get();
    services.newSprItem = NewRecording<RecordingSprItem, CSprItemBase>;
    services.newTgaItem = NewRecording<RecordingTgaItem, CTgaItemBase>;
    services.newMenu = NewRecording<RecordingMenu, CMenuBase>;
    services.newPrintManager = NewRecording<RecordingPrintManager, CPrintManagerBase>;
}
