#pragma once

// What the sound banks read of the engine core, which sits above them. CCore implements this
// interface and installs itself; until then Get() answers with a plain core: empty memo
// variables, no interface script, no scene, and script notifications that go nowhere, so the
// result is never null. The file manager comes through the foundation's link.

#include <cstdint>
#include <string>

class CTransform;
struct Sound3DParams;

class CSoundLink {
public:
    // A script handle that names no script.
    static constexpr std::uint32_t NoScript = 0xFFFFFFFFu;

    virtual ~CSoundLink() = default;

    // The configuration key of section OPTION ("" when absent); true when not empty.
    virtual bool GetMemoVar(const char* key, std::string& value) const
    {
        (void)key;
        value.clear();
        return false;
    }
    // The script of the core's current interface; NoScript without one.
    virtual std::uint32_t GetCurInterfaceScript() const { return NoScript; }
    // The camera transform of the current scene while that scene carries 3D data; null
    // otherwise.
    virtual CTransform* GetSceneCameraTransform() { return nullptr; }
    // The 3D parameters of the named entity of the current scene's sprite character whose
    // sprite key is item; null when there is none.
    virtual Sound3DParams* FindSpwEntity(const char* item, const char* entity)
    {
        (void)item;
        (void)entity;
        return nullptr;
    }
    // Calls SoundNotify (name, flagA, flagB, value) of the script of that handle.
    virtual void SoundNotifyScript(std::uint32_t handle, const char* name, bool flagA, bool flagB, std::uint8_t value)
    {
        (void)handle;
        (void)name;
        (void)flagA;
        (void)flagB;
        (void)value;
    }
    // The file the sound trace is written to, beside the debug log; "" keeps no trace file.
    virtual std::string GetSoundTracePath() const { return {}; }

    // Returns the installed core, or the plain one when none is installed.
    static CSoundLink& Get();
    // Installs a core (or, with null, goes back to the plain one). Not owned.
    static void Install(CSoundLink* core);
};
