/*
 * Keeps a Lua state open and runs script files and per-handle script objects in it. Create builds
 * the state in stages: libraries, prelude, tolua, then the API entries in two steps around the
 * debugger connection, and last the global script. Destroy takes it all down again. A call for a
 * handle goes through FindForward to its CScript and ends with ReleaseRetired, which deletes
 * scripts destroyed while their own Lua code was running. The API table and the handle counter are
 * shared by the whole process; the other state belongs to the host object.
 */
#include "script/ScriptManager.h"

#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "platform/win32/Confine.h"
#include "script/LuaDebugServer.h"
#include "script/LuaRun.h"
#include "script/ScriptLink.h"
#include "script/Prelude.h"
#include "script/Script.h"
#include "script/ScriptGlobals.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>

namespace {

// The header writes this status as a plain number because it only forward-declares lua_State; the
// build stops here if Lua's own code differs.
static_assert(CScriptManager::FileMissing == LUA_ERRFILE);

// Only a view. OpenApiStep and CloseApi both walk it, and pointers to its entries pass through
// Lua, so it has to stay the same while a state is open.
std::span<const ScriptApiEntry> g_api;
std::uint32_t g_handleCounter = 0;

// The libraries scripts get, in this order. io loses popen, and os is not opened: scripts
// are data and start no process.
int OpenLibraries(lua_State* state)
{
    const lua_CFunction libraries[] = {luaopen_base, luaopen_io,    luaopen_string,
                                       luaopen_math, luaopen_debug, luaopen_table};
    for (lua_CFunction open : libraries) {
        // Each opener runs as a Lua call, not as a plain C call, and its results are dropped. An
        // error in one unwinds to the lua_cpcall in OpenState.
        lua_pushcfunction(state, open);
        lua_call(state, 0, 0);
    }
    LuaRun::GetGlobal(state, "io");
    lua_pushstring(state, "popen");
    lua_pushnil(state);
    // The table lies under the key and the nil, hence -3. Storing nil removes the key.
    lua_rawset(state, -3);
    return 0;
}

int OpenTolua(lua_State* state)
{
    // The wrapper gives tolua_open the signature that lua_cpcall accepts, so an error while it
    // opens is caught.
    tolua_open(state);
    return 0;
}

int OpenEntry(lua_State* state)
{
    // lua_cpcall passes its pointer as the single argument. It is taken off the stack before the
    // entry runs, so that open starts with an empty one.
    const auto* entry = static_cast<const ScriptApiEntry*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    entry->open(state);
    return 0;
}

int CloseEntry(lua_State* state)
{
    const auto* entry = static_cast<const ScriptApiEntry*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    entry->close(state);
    return 0;
}

// An error outside every protected run ends the process; it is reported first.
int Panic(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    LuaRun::ReportError(message ? message : "unprotected error");
    return 0;
}

// Reports a failed protected step as the runtime reports an error.
bool Protected(lua_State* state, int status)
{
    if (status == 0)
        return true;
    const char* message = lua_tostring(state, -1);
    LuaRun::ReportError(message ? message : "?");
    // A failed lua_cpcall leaves just its error value on the stack; popping it brings the stack
    // back to its former height.
    lua_pop(state, 1);
    return false;
}

} // namespace

// Defined here because the members hold unique_ptr<CScript>, and deleting through them needs the
// complete class, which the header only declares.
CScriptManager::CScriptManager() = default;

CScriptManager::~CScriptManager() { Destroy(); }

void CScriptManager::SetApi(std::span<const ScriptApiEntry> entries) { g_api = entries; }

std::span<const ScriptApiEntry> CScriptManager::GetApi() { return g_api; }

//------------------------------------------------------------------------------------------
// Life of the host

bool CScriptManager::Create(const char* globalScript)
{
    // This also clears the root folder and the queued actions, so SetRootPath has to come after
    // Create, not before it.
    Destroy();
    if (!OpenState())
        return false;
    CScriptLink& core = CScriptLink::Get();
    // The server connects after the step 3 entries are open and before those of step 5. It is held
    // through the CLuaDebugServer link, and Destroy deletes it.
    if (core.IsDebuggerEnabled()) {
        auto* server = new CLuaDebugServer(core.GetWindowHandle());
        CLuaDebugServer::Set(server);
        server->Connect(m_state);
    }
    if (!OpenApiStep(5)) {
        Destroy();
        return false;
    }
    if (!globalScript)
        return true;
    m_globalScriptPath = globalScript;
    std::string shownPath;
    // From here on a failure leaves the state open and the path stored: Create answers false, yet
    // ReInit can run the same file again.
    const int status = RunScriptFile(m_globalScriptPath, shownPath);
    if (status == 0)
        return true;
    if (status != NotOpened) {
        DebugLog("%s", shownPath.c_str());
        DebugLog("\nErreur ( CScriptManager \\ Create ) : Création de table de script impossible !\n");
    }
    return false;
}

bool CScriptManager::OpenState()
{
    m_state = luaL_newstate();
    if (!m_state)
        return false;
    lua_atpanic(m_state, Panic);
    // The API's tables may reach the state through the shared pointer while they open.
    SetSharedLuaState(m_state);
    // The chain stops at the first stage that fails, and the half-built state is then closed by
    // Destroy.
    const bool opened = Protected(m_state, lua_cpcall(m_state, OpenLibraries, nullptr)) && OpenPrelude(m_state) == 0 &&
                        Protected(m_state, lua_cpcall(m_state, OpenTolua, nullptr)) && OpenApiStep(3);
    if (opened)
        return true;
    Destroy();
    return false;
}

bool CScriptManager::OpenApiStep(int step)
{
    // Opens the entries of one step in table order. With entries A (step 3), B (step 5) and C
    // (step 3), the call for 3 opens A and C, and the later call for 5 opens B. An entry without
    // an open function is passed over, and the first failure ends the walk.
    for (const ScriptApiEntry& entry : g_api) {
        if (entry.createStep != step || !entry.open)
            continue;
        if (!Protected(m_state, lua_cpcall(m_state, OpenEntry, const_cast<ScriptApiEntry*>(&entry))))
            return false;
    }
    return true;
}

void CScriptManager::CloseApi()
{
    // Walks the table backwards, whatever the steps were: A, B, C close as C, B, A. A close that
    // fails is reported and the walk goes on. Nothing records which entries were opened, so after
    // a failed Create a close function also runs for an entry whose open was never reached.
    for (auto entry = g_api.rbegin(); entry != g_api.rend(); ++entry) {
        if (entry->close)
            Protected(m_state, lua_cpcall(m_state, CloseEntry, const_cast<ScriptApiEntry*>(&*entry)));
    }
}

bool CScriptManager::ReInit()
{
    // The state is not rebuilt: globals and loaded scripts from before are still there when the
    // file runs again.
    if (!m_state || m_globalScriptPath.empty())
        return false;
    std::string shownPath;
    const int status = RunScriptFile(m_globalScriptPath, shownPath);
    if (status == 0)
        return true;
    if (status != NotOpened)
        DebugLog("CScriptManager::ReInit() : erreur lors de l'exécution de %s", shownPath.c_str());
    return false;
}

void CScriptManager::Destroy()
{
    // The debugger is told and disconnected while the state still exists. The link is emptied
    // before the delete, so Get() cannot hand out a dead server.
    if (CLuaDebugServer* server = CLuaDebugServer::Get()) {
        server->SendAndWait(CLuaDebugServer::CommandClosing, 0, nullptr);
        server->Disconnect();
        CLuaDebugServer::Set(nullptr);
        delete server;
    }
    // The scripts go while m_state is still open, so that their teardown can still reach Lua.
    m_retired.clear();
    m_scripts.clear();
    if (m_state) {
        // The close functions and the finalizers that lua_close runs may still look up the shared
        // pointer, so it becomes null only after both are done.
        SetSharedLuaState(m_state);
        CloseApi();
        lua_close(m_state);
        m_state = nullptr;
        SetSharedLuaState(nullptr);
    }
    m_rootPath.clear();
    m_actions.clear();
}

void CScriptManager::SetRootPath(const char* folder)
{
    if (!folder) {
        DebugLog("Erreur ( CScriptManager \\ SetRootPath ) : Argument invalide !\n");
        return;
    }
    // CreateScript hands this folder to each new script, so a change concerns only scripts created
    // later. A null argument leaves the former folder in place.
    m_rootPath = folder;
}

//------------------------------------------------------------------------------------------
// Script files

bool CScriptManager::ReadScriptFile(const std::string& path, std::string& shownPath, std::string& chunk,
                                    bool& looseFile) const
{
    CCoreLink& core = CCoreLink::Get();
    CFileManager& files = core.GetFileManager();
    looseFile = core.IsDeveloperMode();
    if (looseFile) {
        const std::string name = std::string("CMN\\CMN\\") + path;
        // Set before any check, so that RunScriptFile can name the file in its message even when
        // reading fails.
        shownPath = files.GetDataPath() + name;
        // A name that leaves the data folder fails as a missing file.
        const ConfinedPath confined = ConfinePath(files.GetDataPath(), name);
        // A folder opens as a stream and then throws on the first read.
        std::error_code error;
        if (!confined || !std::filesystem::is_regular_file(confined.hostPath, error))
            return false;
        // Binary mode keeps line ends untranslated; otherwise the bytes read would not match the
        // length taken from file_size.
        std::ifstream in(confined.hostPath, std::ios::binary);
        const std::uintmax_t size = std::filesystem::file_size(confined.hostPath, error);
        if (!in || error)
            return false;
        // Read by its length: a character at a time cost more than parsing a long script. A
        // file cut meanwhile gives what it still holds.
        chunk.resize(static_cast<std::size_t>(size));
        in.read(chunk.data(), static_cast<std::streamsize>(size));
        chunk.resize(static_cast<std::size_t>(in.gcount()));
        // Reaching the end early sets the stream's eof and fail bits but not bad. If a file of 100
        // bytes is cut to 60 before the read, chunk shrinks to 60 and the result is still true.
        return !in.bad();
    }
    shownPath = path;
    std::uint32_t id = 0;
    bool read = false;
    if (files.Open(id, path.c_str(), "rb")) {
        const std::int64_t size = files.GetRemainingSize(id);
        // Read counts in 32 bits, so a negative size or one above 2147483647 is refused before the
        // cast. Unlike the loose road, this one demands the full count: a short read is a failure.
        if (size >= 0 && size <= std::numeric_limits<std::int32_t>::max()) {
            chunk.resize(static_cast<std::size_t>(size));
            const auto count = static_cast<std::int32_t>(size);
            read = files.Read(id, chunk.data(), count) == count;
        }
    }
    files.Close(id);
    return read;
}

int CScriptManager::RunScriptFile(const std::string& path, std::string& shownPath)
{
    std::string chunk;
    bool looseFile = false;
    // The two roads fail differently: the file manager's gives a silent NotOpened, which Create
    // and ReInit do not log either, while a loose file is reported and gives LUA_ERRFILE.
    if (!ReadScriptFile(path, shownPath, chunk, looseFile)) {
        if (!looseFile)
            return NotOpened;
        // The runtime's file loader reports a file it cannot open.
        const std::string message = "cannot open " + shownPath;
        LuaRun::ReportError(message.c_str());
        return LUA_ERRFILE;
    }
    // Only loose files are told to the debugger link; they carry their path, so that it sees
    // a file source.
    if (!looseFile)
        return LuaRun::RunChunk(m_state, chunk, nullptr);
    // Lua takes a chunk name that starts with @ as a file name and shows the path in its error
    // messages.
    const std::string chunkName = "@" + shownPath;
    // Has to stay alive across RunChunk; it ends only after the status has been computed.
    CLuaDebugRun run(shownPath);
    return LuaRun::RunChunk(m_state, chunk, chunkName.c_str());
}

//------------------------------------------------------------------------------------------
// Scripts by handle

std::uint32_t CScriptManager::NewHandle()
{
    // The first call gives 0, the second 1. Once the counter has wrapped, a number may still be in
    // use; CreateScript refuses it then.
    const std::uint32_t handle = g_handleCounter;
    g_handleCounter = HandleAfter(handle);
    return handle;
}

bool CScriptManager::CreateScript(void* owner, std::uint32_t handle, const char* file)
{
    if (!m_state) {
        DebugLog("Erreur ( CScriptManager \\ CreateScript ) : Erreur objet LUA non ouvert !\n");
        return false;
    }
    if (!file) {
        DebugLog("Erreur ( CScriptManager \\ CreateScript ) : Argument invalide !\n");
        return false;
    }
    // The empty entry of a script that is still running its last call counts as well, so its
    // handle is refused until ReleaseRetired has removed it.
    if (m_scripts.contains(handle)) {
        DebugLog("Erreur ( CScriptManager \\ CreateScript ) : Handle de script déja utilisé !\n");
        return false;
    }
    const auto allocationFailed = [] {
        DebugLog("Erreur ( CScriptManager \\ CreateScript ) : Erreur d'allocation mémoire !\n");
        return false;
    };
    // Scripts create scripts (ExecuteScript): no exception may leave here through Lua's frames.
    try {
        // The nothrow form covers the memory of the object itself; the catch below covers what its
        // constructor, its loading and the map allocate.
        std::unique_ptr<CScript> script(new (std::nothrow) CScript(*this));
        if (!script)
            return allocationFailed();
        if (!script->Create(owner, file, m_rootPath.c_str())) {
            DebugLog("Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script '%s' !\n", file);
            return false;
        }
        // Registered only after loading succeeded: while script->Create runs, FindScript does not
        // yet know the handle, and a script that fails to load is deleted by the unique_ptr.
        m_scripts.emplace(handle, std::move(script));
        m_missingTold.erase(handle);
        return true;
    } catch (const std::bad_alloc&) {
        return allocationFailed();
    }
}

bool CScriptManager::DestroyScript(std::uint32_t handle)
{
    // Forgotten first, so that a later call with this handle is logged anew.
    m_missingTold.erase(handle);
    auto found = m_scripts.find(handle);
    // An empty entry means that the script was already destroyed during its own call, so a second
    // request is answered as not found.
    if (found == m_scripts.end() || !found->second) {
        DebugLog("Erreur ( CScriptManager \\ DestroyScript ) : Script introuvable !\n");
        return false;
    }
    if (found->second->IsRunning()) {
        // Moving the pointer out leaves the entry empty and keeps the object alive for the calls
        // still inside it. If script 7 destroys itself in its update, entry 7 stays empty until
        // ScriptUpdate reaches ReleaseRetired, which drops both once IsRunning() is false.
        m_retired.emplace_back(handle, std::move(found->second));
        return true;
    }
    m_scripts.erase(found);
    return true;
}

void CScriptManager::ReleaseRetired()
{
    for (auto retired = m_retired.begin(); retired != m_retired.end();) {
        // In nested calls the inner forward gets here while the outer one is still in the script;
        // that script is left for a later pass.
        if (retired->second->IsRunning()) {
            ++retired;
            continue;
        }
        auto entry = m_scripts.find(retired->first);
        // Only an empty entry is removed, so a live script under the same handle is never deleted
        // here.
        if (entry != m_scripts.end() && !entry->second)
            m_scripts.erase(entry);
        retired = m_retired.erase(retired);
    }
}

CScript* CScriptManager::FindScript(std::uint32_t handle) const
{
    auto found = m_scripts.find(handle);
    // Null stands both for an unknown handle and for an entry emptied by DestroyScript.
    return found == m_scripts.end() ? nullptr : found->second.get();
}

CScript* CScriptManager::FindForward(std::uint32_t handle, const char* operation, bool checkPointer)
{
    auto found = m_scripts.find(handle);
    // An unknown handle is logged once, under the operation that met it first. checkPointer
    // decides about an empty entry: with false it counts as unknown, with true it gets its own
    // message below, on every call. Null comes back in each of these cases.
    if (found == m_scripts.end() || (!found->second && !checkPointer)) {
        if (m_missingTold.insert(handle).second)
            DebugLog("Erreur ( CScriptManager \\ %s ) : Script introuvable !\n", operation);
        return nullptr;
    }
    if (!found->second)
        DebugLog("Erreur ( CScriptManager \\ %s ) : Pointeur de script invalide !\n", operation);
    return found->second.get();
}

bool CScriptManager::InitializeScript(std::uint32_t handle)
{
    CScript* script = FindForward(handle, "InitializeScript", false);
    if (!script)
        return false;
    // The pointer stays usable even if the script destroys itself in here, because DestroyScript
    // only retires a running script. The result is stored first, since ReleaseRetired may delete
    // the object; script must not be touched after that.
    const bool result = script->Initialize();
    ReleaseRetired();
    return result;
}

bool CScriptManager::UnInitializeScript(std::uint32_t handle)
{
    CScript* script = FindForward(handle, "UnInitializeScript", false);
    if (!script)
        return false;
    // This runs the script's own closing step only; the entry stays in m_scripts until
    // DestroyScript.
    const bool result = script->UnInitialize();
    ReleaseRetired();
    return result;
}

bool CScriptManager::ScriptUpdate(std::uint32_t handle, std::uint32_t time)
{
    CScript* script = FindForward(handle, "ScriptUpdate", false);
    if (!script)
        return false;
    const bool result = script->Update(time);
    ReleaseRetired();
    return result;
}

bool CScriptManager::ZoneClicNotifyScript(std::uint32_t handle, const char* zone, bool flagA, bool flagB)
{
    CScript* script = FindForward(handle, "ZoneClicNotifyScript", false);
    if (!script)
        return false;
    const bool result = script->ZoneClicNotify(zone, flagA, flagB);
    ReleaseRetired();
    return result;
}

void CScriptManager::SoundNotifyScript(std::uint32_t handle, const char* sound, bool flagA, bool flagB,
                                       std::uint8_t value)
{
    // Without a script the notification is dropped, and the caller gets no sign of it beyond the
    // log line.
    CScript* script = FindForward(handle, "SoundNotifyScript", false);
    if (!script)
        return;
    script->SoundNotify(sound, flagA, flagB, value);
    ReleaseRetired();
}

void CScriptManager::SpriteAnimNotifyScript(std::uint32_t handle, const char* textA, const char* textB, bool flagA,
                                            bool flagB, bool flagC)
{
    CScript* script = FindForward(handle, "SpriteAnimNotifyScript", false);
    if (!script)
        return;
    script->SpriteAnimNotify(textA, textB, flagA, flagB, flagC);
    ReleaseRetired();
}

void CScriptManager::SpriteNotifyScript(std::uint32_t handle, const char* sprite, bool flagA, bool flagB)
{
    // With true, a sprite notification for a script destroyed during its own call is logged as an
    // invalid pointer, not as a missing script.
    CScript* script = FindForward(handle, "SpriteNotifyScript", true);
    if (!script)
        return;
    script->SpriteNotify(sprite, flagA, flagB);
    ReleaseRetired();
}

bool CScriptManager::ActionNotifyScript(std::uint32_t handle, const char* name, const char* action, void* userValue,
                                        std::uint32_t number)
{
    CScript* script = FindForward(handle, "ActionNotifyScript", true);
    if (!script)
        return false;
    // FlushNotifications comes through here for each queued record that names a script, with the
    // record's valueA turned back into a pointer.
    const bool result = script->ActionNotify(name, action, userValue, number);
    ReleaseRetired();
    return result;
}

void CScriptManager::WidgetNotifyScript(std::uint32_t handle, const char* area, const char* event, const char* itemName,
                                        const char* parameter)
{
    CScript* script = FindForward(handle, "WidgetNotifyScript", true);
    if (!script)
        return;
    script->WidgetNotify(area, event, itemName, parameter);
    ReleaseRetired();
}
