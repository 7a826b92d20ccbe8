#pragma once

// Recording doubles of the widgets an interface and the message box make through the core's
// factory slots (text, button, background sprite) and of the scene items' class-wide hooks,
// and an interface fixture: a core over a temporary folder with the script host open, a
// string table, a cursor sprite, and interface scripts whose WidgetNotify appends every event
// to the global table Events as "area|event|item|parameter".

#include "ItemFolder.h"
#include "core/FrameInput.h"
#include "ServiceDoubles.h"

#include "core/CoreServices.h"
#include "core/ui/ButtonItemBase.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "core/ui/MsgBox.h"
#include "core/ui/TxtItemBase.h"
#include "display/input/Input.h"
#include "strtab/StringTableWriter.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Texts measure 0.01 of the screen a character and 0.05 high.
class RecordingTxtItem : public CTxtItemBase {
public:
    ~RecordingTxtItem() override { g_calls.push_back("~Txt " + GetName()); }
    bool Create(const char* name, const char* text, std::uint8_t font, const std::uint32_t* colour, float x, float y,
                std::uint32_t horizontal, std::uint32_t vertical, float width, float height) override
    {
        char line[512];
        std::snprintf(line, sizeof line, "Txt::Create %s [%s] %u %08X %g %g %u %u %g %g", name, text, font,
                      colour ? *colour : 0u, x, y, horizontal, vertical, width, height);
        g_calls.push_back(line);
        shown = text;
        Init(name, x, y, width > 0 ? width : 0.01f * static_cast<float>(std::strlen(text)),
             height > 0 ? height : 0.05f);
        return true;
    }
    void OnPaint() override
    {
        char line[512];
        std::snprintf(line, sizeof line, "Txt::OnPaint %s [%s] %g %g", GetName().c_str(), shown.c_str(), GetX(),
                      GetY());
        g_calls.push_back(line);
    }

    std::string shown;
};

// Buttons are 0.2 by 0.1 of the screen.
class RecordingButtonItem : public CButtonItemBase {
public:
    ~RecordingButtonItem() override { g_calls.push_back("~Button " + GetName()); }
    bool Create(const char* name, const char* spriteFile, const char* text, std::uint8_t font, float gap, float x,
                float y, std::int32_t referenceWidth, std::int32_t referenceHeight, float textOffset,
                std::int32_t placement) override
    {
        char line[512];
        std::snprintf(line, sizeof line, "Button::Create %s %s %s %u %g %g %g %d %d %g %d", name, spriteFile,
                      text ? text : "null", font, gap, x, y, referenceWidth, referenceHeight, textOffset, placement);
        g_calls.push_back(line);
        Init(name, x, y, 0.2f, 0.1f);
        return true;
    }
};

// The box's background: 0.5 by 0.4 of the screen.
class BackgroundSprItem : public CSprItemBase {
public:
    ~BackgroundSprItem() override { g_calls.push_back("~Spr " + GetName()); }
    bool Create(const char* name, const char* file, std::int32_t period, float x, float y, std::int32_t referenceWidth,
                std::int32_t referenceHeight, bool flag, std::int32_t flag2) override
    {
        char line[512];
        std::snprintf(line, sizeof line, "Spr::Create %s %s %d %g %g %d %d %d %d", name, file, period, x, y,
                      referenceWidth, referenceHeight, flag ? 1 : 0, flag2);
        g_calls.push_back(line);
        Init(name, x, y, 0.5f, 0.4f);
        return true;
    }
    void GetFrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height) override
    {
        left = top = width = height = 0;
    }
};

inline void RecordZoneNotify(bool on) { g_calls.push_back(on ? "Zone::EnableNotify 1" : "Zone::EnableNotify 0"); }
inline void RecordSpwNotify(bool on) { g_calls.push_back(on ? "Spw::EnableNotify 1" : "Spw::EnableNotify 0"); }

// The events the recording scripts have put in their global "Events" table since the last
// call, which empties it.
inline std::vector<std::string> TakeScriptEvents(CScriptManager& scripts)
{
    std::vector<std::string> events;
    lua_State* state = scripts.GetLuaState();
    lua_getglobal(state, "Events");
    if (lua_istable(state, -1))
        for (int i = 1; i <= static_cast<int>(lua_objlen(state, -1)); ++i) {
            lua_rawgeti(state, -1, i);
            events.emplace_back(lua_tostring(state, -1));
            lua_pop(state, 1);
        }
    lua_pop(state, 1);
    scripts.ExecuteString("Events = {}");
    return events;
}

// The script of an interface whose table is name.
inline std::string RecordingScript(const std::string& name)
{
    return name + " = {}\nEvents = Events or {}\nfunction " + name + ".Initialize() end\nfunction " + name +
           ".WidgetNotify(area, event, item, parameter)\n  table.insert(Events, '" + name +
           " ' .. area .. '|' .. event .. '|' .. item .. '|' .. parameter)\nend\n";
}

// The script of an interface whose table is name: it notes every event in Events as
// "area|event|parameter" and, at the first event of the kind that the global ActOn names,
// calls the Lua function action (the test clears the global Acted for another round).
inline std::string ActingScript(const std::string& name, const std::string& action)
{
    return name + " = {}\nEvents = Events or {}\nfunction " + name +
           ".WidgetNotify(area, event, item, parameter)\n"
           "  table.insert(Events, area .. '|' .. event .. '|' .. parameter)\n"
           "  if event == ActOn and not Acted then Acted = 1 " +
           action + "() end\nend\n";
}

// The interface that the Lua function ReloadInterface reloads, as ReInitGame reloads the main
// interface from a handler.
inline CInterface* g_reloaded = nullptr;

inline int ReloadFromScript(lua_State*)
{
    g_reloaded->Reload();
    return 0;
}

// The message box's callback calls, as "box button user".
inline std::vector<std::string> g_boxCalls;
inline void RecordBoxButton(std::int32_t boxId, std::int32_t button, std::intptr_t userValue)
{
    g_boxCalls.push_back(std::to_string(boxId) + " " + std::to_string(button) + " " + std::to_string(userValue));
}

class InterfaceFolder : public ItemFolder {
public:
    // Texts: 7 the message, 185 and 186 the game's labels, 40 a caption.
    InterfaceFolder()
    {
        FillServiceSlots();
        CCoreServices& services = CCoreServices::Get();
        services.newTxtItem = NewRecording<RecordingTxtItem, CTxtItemBase>;
        services.newButtonItem = NewRecording<RecordingButtonItem, CButtonItemBase>;
        services.enableZoneNotify = RecordZoneNotify;
        services.enableSpwNotify = RecordSpwNotify;
        services.setCameraScreen = RecordCameraScreen;
        const std::vector<std::uint8_t> texts =
            WriteStringTable({{7, "Message", ""}, {40, "Astuce", ""}, {185, "Oui", ""}, {186, "Non", ""}});
        itemCore->GetStringManager().LoadFromMemory(texts);
        itemCore->AllocTabCursor();
        Store("Scp\\Interface.scp", RecordingScript("INTERFACE"));
        Store("Scp\\Other.scp", RecordingScript("OTHER"));
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        g_boxCalls.clear();
        g_calls.clear();
    }
    ~InterfaceFolder()
    {
        CMsgBox::Destroy();
        for (CMsgBox::Setting s : {CMsgBox::SettingA, CMsgBox::SettingB, CMsgBox::SettingC, CMsgBox::SettingD})
            CMsgBox::SetButton(s, "", -1);
        CMsgBox::SetBackground("");
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }

    // The game's settings of the box.
    static void SetGameBoxSettings()
    {
        CMsgBox::SetBackground("spr\\I_popup_H.SPR");
        CMsgBox::SetButton(CMsgBox::SettingA, "spr\\I_popup_H_boutonG.SPR", 185);
        CMsgBox::SetButton(CMsgBox::SettingB, "spr\\I_popup_H_boutonD.SPR", 186);
        CMsgBox::SetButton(CMsgBox::SettingC, "spr\\I_popup_H_boutonD.SPR", 186);
        CMsgBox::SetButton(CMsgBox::SettingD, "spr\\I_popup_H_boutonG.SPR", 185);
        CCoreServices::Get().newSprItem = NewRecording<BackgroundSprItem, CSprItemBase>;
    }

    // One frame: the mouse at (x, y) pixels of the 640 by 480 screen with the buttons held,
    // then the interface's update.
    void Frame(CInterface& ui, int x, int y, bool left, bool right, std::uint32_t time)
    {
        g_mouse.x = x;
        g_mouse.y = y;
        CFrameInput::Get().Sample();
        itemCore->GetPreviousMouseButtons() = itemCore->GetMouseButtons();
        itemCore->GetMouseButtons() = CMouseButtons{left, right, false};
        ui.Update(time);
    }

    // The events recorded since the last call.
    std::vector<std::string> Events() { return TakeScriptEvents(Scripts()); }
};
