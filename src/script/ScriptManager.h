#pragma once

#include "script/ActionNotification.h"
#include "script/ScriptApiEntry.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CScript;
struct lua_State;

// The script host: the one Lua state of the program, the global script, the loaded scripts
// of the scripted objects by handle, the forwards of the engine's notifications to them, the
// queue of deferred action notifications, and calls of Lua functions by name. The core holds
// the one host as a member object and calls it directly; main thread only.
class CScriptManager {
public:
    // Lua type codes of SetValueWithName and GetValueWithName.
    static constexpr int TypeNil = 0;
    static constexpr int TypeNumber = 1;
    static constexpr int TypeText = 2;
    // One flush delivers at most this many records; the rest wait for the next frame.
    static constexpr std::size_t FlushBound = 10000;
    // RunScriptFile's status when the file manager cannot open or read the file, and the
    // runtime's for a loose file that cannot be opened.
    static constexpr int NotOpened = -1;
    static constexpr int FileMissing = 6;

    CScriptManager();
    virtual ~CScriptManager();
    CScriptManager(const CScriptManager&) = delete;
    CScriptManager& operator=(const CScriptManager&) = delete;

    // The program's script API tables, in order; set once at the program's one registration
    // point, read by every Create. Not owned: the table lives for the whole run.
    static void SetApi(std::span<const ScriptApiEntry> entries);
    static std::span<const ScriptApiEntry> GetApi();

    //-- Life of the host

    // Opens the state with the libraries, the prelude, tolua and the API, then runs the
    // global script (none for a null path). Closes whatever was open first.
    bool Create(const char* globalScript);
    // Runs the stored global script again in the open state.
    bool ReInit();
    // Deletes every script, closes the API and the state, drops queued actions. The handle
    // counter and the global script path survive.
    void Destroy();
    void SetRootPath(const char* folder);
    const std::string& GetRootPath() const { return m_rootPath; }
    lua_State* GetLuaState() const { return m_state; }

    //-- Scripts by handle

    // Process-wide, from 0; never hands out the no-script value.
    static std::uint32_t NewHandle();
    // The handle drawn after this one: the counter steps over the no-script value.
    static constexpr std::uint32_t HandleAfter(std::uint32_t handle)
    {
        return handle + 1 == CActionNotification::NoScript ? 0 : handle + 1;
    }
    bool CreateScript(void* owner, std::uint32_t handle, const char* file);
    // A script whose Lua call is under way is unloaded at once (its handle stays taken by an
    // empty entry) and deleted, with the entry, when the outermost call into it returns.
    bool DestroyScript(std::uint32_t handle);
    // The loaded script of the handle, or null.
    CScript* FindScript(std::uint32_t handle) const;
    bool InitializeScript(std::uint32_t handle);
    bool UnInitializeScript(std::uint32_t handle);
    bool ScriptUpdate(std::uint32_t handle, std::uint32_t time);
    bool ZoneClicNotifyScript(std::uint32_t handle, const char* zone, bool flagA, bool flagB);
    void SoundNotifyScript(std::uint32_t handle, const char* sound, bool flagA, bool flagB, std::uint8_t value);
    void SpriteAnimNotifyScript(std::uint32_t handle, const char* textA, const char* textB, bool flagA, bool flagB,
                                bool flagC);
    void SpriteNotifyScript(std::uint32_t handle, const char* sprite, bool flagA, bool flagB);
    bool ActionNotifyScript(std::uint32_t handle, const char* name, const char* action, void* userValue,
                            std::uint32_t number);
    // The item reaches the host as its name ("" for none): items live above the host.
    void WidgetNotifyScript(std::uint32_t handle, const char* area, const char* event, const char* itemName,
                            const char* parameter);

    //-- Deferred action notifications

    // Copies both texts into a new record at the end of the queue.
    void PostActionNotify(std::uint32_t handle, const char* name, const char* action, std::uintptr_t valueA,
                          std::uint32_t valueB);
    // Delivers the queue in order, records posted meanwhile included, up to FlushBound.
    void FlushNotifications();
    std::size_t GetPendingActionCount() const { return m_actions.size(); }

    //-- Lua functions by name, globals and Lua text

    // Calls the script table's function with one value per format character ("d" double,
    // "f" float, "i" int, "s" text); true when it answered a number other than 0.
    bool Notify(std::uint32_t handle, const char* function, const char* format, ...);
    // The same with a global function.
    bool Notify(const char* function, const char* format, ...);
    bool SetValueWithName(const char* name, int type, const void* value);
    // type is one of the codes; number is set for TypeNumber, text for TypeText.
    bool GetValueWithName(const char* name, int& type, float& number, std::string& text);
    int ExecuteString(const char* text);
    // Hands the open save file to the global script's LoadGlobalArray or SaveGlobalArray;
    // false when the function is missing or its call fails.
    bool LoadGlobalArray(std::FILE* file);
    bool SaveGlobalArray(std::FILE* file, const char* name);
    // The save file of the save-array call under way, which its primitives read and write;
    // null outside one.
    std::FILE* GetSaveArrayStream() const { return m_saveArrayStream; }
    // A primitive that could not write or read its field fails the call under way.
    void FailSaveArray() { m_saveArrayFailed = true; }

    //-- For the scripts

    // Reads a script file whole by the road of the developer flag: in developer mode the
    // loose file data folder + "CMN\\CMN\\" + path (shownPath is that built path), else
    // through the file manager (shownPath is the path). False when it cannot be read.
    bool ReadScriptFile(const std::string& path, std::string& shownPath, std::string& chunk, bool& looseFile) const;
    // Loads and runs a script file as one chunk; the runtime's status (a missing file is
    // FileMissing, reported as the runtime reports one in developer mode; NotOpened without a
    // line through the file manager).
    int RunScriptFile(const std::string& path, std::string& shownPath);

private:
    struct ApiOpen;
    bool OpenState();
    bool OpenApiStep(int step);
    void CloseApi();
    bool CallNamed(const char* function, const char* format, std::va_list values);
    // Calls the global save-array function with the file and, when name is not null, the name.
    bool CallSaveArray(const char* function, std::FILE* file, const char* name, const char* failure);
    void ReleaseRetired();
    // The script of the handle for a call into it. A handle without script is told once: its
    // owner calls it again every frame.
    CScript* FindForward(std::uint32_t handle, const char* operation, bool checkPointer);

    std::string m_rootPath;
    // An entry without script belongs to a script destroyed during its own call.
    std::map<std::uint32_t, std::unique_ptr<CScript>> m_scripts;
    std::vector<CActionNotification> m_actions;
    std::string m_globalScriptPath;
    lua_State* m_state = nullptr;
    bool m_flushing = false;
    std::FILE* m_saveArrayStream = nullptr;
    bool m_saveArrayFailed = false;
    // Scripts destroyed while a call into them was under way, with their handles.
    std::vector<std::pair<std::uint32_t, std::unique_ptr<CScript>>> m_retired;
    // The handles without script already told, until they are destroyed or made again.
    std::set<std::uint32_t> m_missingTold;
};
