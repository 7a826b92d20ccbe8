#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

class CScriptManager;
struct lua_State;

// One loaded script of a scripted object: a global Lua table named after the script file,
// made when the file runs, whose functions the engine calls when something happens to the
// owner. Every operation leaves the Lua stack as it found it.
class CScript {
public:
    // The script reaches its host, and the host's Lua state, through host.
    explicit CScript(CScriptManager& host);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // The table name of a script file: the base name after the last backslash, upper-cased,
    // less its last four characters (a base name shorter than four is used whole).
    static std::string TableName(const std::string& file);

    // Loads and runs the file once; false when it does not load, run or define its table.
    bool Create(void* owner, const char* file, const char* rootFolder);
    // Sets the table's field "this" to the script and runs "NAME.Initialize()".
    bool Initialize();
    bool UnInitialize();
    // False only when Update answered 0, nil or nothing.
    bool Update(std::uint32_t time);
    bool ZoneClicNotify(const char* zone, bool flagA, bool flagB);
    void SoundNotify(const char* sound, bool flagA, bool flagB, std::uint8_t value);
    void SpriteAnimNotify(const char* textA, const char* textB, bool flagA, bool flagB, bool flagC);
    void SpriteNotify(const char* sprite, bool flagA, bool flagB);
    // False only when ActionNotify answered a number 0.
    bool ActionNotify(const char* name, const char* action, void* userValue, std::uint32_t number);
    // The item arrives as its name ("" for none).
    void WidgetNotify(const char* area, const char* event, const char* itemName, const char* parameter);
    // Calls the table's function by name with one value per format character (the host's
    // Notify); true when it answered a number other than 0.
    bool Notify(const char* function, const char* format, std::va_list values);
    void* GetOwner() const { return m_owner; }
    void Destroy();

    const std::string& GetName() const { return m_name; }
    const std::string& GetPath() const { return m_path; }
    // True while a call into the script is under way (nested calls included).
    bool IsRunning() const { return m_callDepth > 0; }

private:
    enum class Lookup { Function, Missing, NotTable };
    static constexpr int NoReference = -2; // LUA_NOREF
    class CallScope;

    lua_State* State() const;
    // Pushes the table's function, or nothing. The per-frame lookup reads its two names from
    // references made at loading, which spares hashing them every frame.
    Lookup PushFunction(const char* function) const;
    Lookup PushUpdate() const;
    Lookup PushField(int fieldRef, const char* function) const;
    void ReleaseReferences();
    void LogFailure(const char* operation) const;
    bool RunTableText(const char* format);
    int CallFunction(int nargs, int nresults);

    CScriptManager& m_host;
    std::string m_name;
    std::string m_path;
    bool m_hasZoneClicNotify = false;
    bool m_hasSoundNotify = false;
    bool m_hasSpriteAnimNotify = false;
    bool m_hasSpriteNotify = false;
    bool m_hasActionNotify = false;
    bool m_hasWidgetNotify = false;
    void* m_owner = nullptr;
    bool m_loaded = false;
    int m_callDepth = 0;
    // Registry references to the table name and "Update", in the state they were made in.
    lua_State* m_referenceState = nullptr;
    int m_nameRef = NoReference;
    int m_updateRef = NoReference;
};
