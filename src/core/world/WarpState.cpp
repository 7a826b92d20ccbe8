// The current level, decor, scene and panorama view kept in the scripts' globals and brought
// back from them.

#include "core/world/WarpState.h"

#include "core/Core.h"
#include "core/world/Scene.h"
#include "foundation/DebugLog.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector.h"
#include "script/LuaRun.h"
#include "script/ScriptGlobals.h"

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace {

// The saved view's globals, in the order SaveWarpState sets them.
constexpr const char* LevelFileGlobal = "CurLevelFile";
// The four names are written by both Save and SetGlobals and read back by Restaure, so a changed
// spelling here moves the writers and the reader together.
constexpr const char* LevelGlobal = "CurLevel";
constexpr const char* DecorGlobal = "CurDecor";
constexpr const char* SceneGlobal = "CurScene";
// The index in each array is the component's index: 0 to 3 for x, y, z and w here, 0 to 2 for x, y
// and z in the translation. SetViewGlobals and RestaureOrientation both rely on it.
constexpr std::array<const char*, 4> QuaternionGlobals = {"CurViewQuaternion0", "CurViewQuaternion1",
                                                          "CurViewQuaternion2", "CurViewQuaternion3"};
constexpr std::array<const char*, 3> TranslationGlobals = {"CurViewTranslation0", "CurViewTranslation1",
                                                           "CurViewTranslation2"};
constexpr const char* FovGlobal = "CurViewFOV";

// Only a panorama scene's view is saved and restored.
constexpr std::uint32_t PanoramaSceneType = 0;

// Save and SetGlobals both go through here, so a view is stored whole: four rotation numbers,
// three position numbers and the field of view, under the eight names RestaureOrientation reads.
void SetViewGlobals(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    const std::array<float, 4> quaternion = {rotation.x, rotation.y, rotation.z, rotation.w};
    for (std::size_t i = 0; i < QuaternionGlobals.size(); ++i)
        ScriptSetGlobalNumber(QuaternionGlobals[i], quaternion[i]);
    const std::array<float, 3> translation = {position.x, position.y, position.z};
    for (std::size_t i = 0; i < TranslationGlobals.size(); ++i)
        ScriptSetGlobalNumber(TranslationGlobals[i], translation[i]);
    ScriptSetGlobalNumber(FovGlobal, fieldOfView);
}

// The global's text when it is one (Lua takes a number for a text too), else false. Read
// raw: the core runs this body outside any protected call, where a metamethod's error would
// end the process.
bool GlobalText(const char* name, std::string& text)
{
    lua_State* state = GetSharedLuaState();
    if (!state)
        return false;
    LuaRun::GetGlobal(state, name);
    // The type has to be tested while the value is still on the stack; the pop that follows leaves
    // the stack balanced on both ways out.
    const bool isText = lua_isstring(state, -1) != 0;
    lua_pop(state, 1);
    if (!isText)
        return false;
    ScriptGetGlobalString(name, text);
    return true;
}

// The value starts at zero, so a read that leaves it untouched yields 0.0 and not an indeterminate
// number.
float GlobalNumber(const char* name)
{
    float value = 0.0f;
    ScriptGetGlobalNumber(name, value);
    return value;
}

} // namespace

namespace WarpState {

// The four names are stored before the scene is looked at, so they are up to date even when there
// is no scene or it is no panorama. The result is 0 on each path, so a caller cannot tell from it
// whether a view was stored.
int Save()
{
    CCore* core = CCore::GetInstance();
    ScriptSetGlobalString(LevelFileGlobal, core->GetCurLevelFileName());
    ScriptSetGlobalString(LevelGlobal, core->GetCurLevelName());
    ScriptSetGlobalString(DecorGlobal, core->GetCurDecorName());
    ScriptSetGlobalString(SceneGlobal, core->GetCurSceneName());
    CScene* scene = core->GetCurScenePtr();
    if (!scene) {
        DebugLog("Bad scene ptr : savewarpstate");
        return 0;
    }
    // Outside a panorama the eight view globals keep what they held, so they may belong to an
    // earlier scene than the names just written.
    if (scene->GetSceneType() != PanoramaSceneType)
        return 0;
    CQuaternion rotation;
    C3DVector position;
    scene->GetCameraRotation(rotation);
    scene->GetCameraPosition(position);
    const float fieldOfView = scene->GetCameraFov();
    SetViewGlobals(rotation, position, fieldOfView);
    return 0;
}

// Fills the same twelve globals as Save, but from the arguments and without asking the core for a
// scene, so the view is written whatever the scene's type.
void SetGlobals(const char* levelFile, const char* level, const char* decor, const char* scene,
                const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    ScriptSetGlobalString(LevelFileGlobal, levelFile);
    ScriptSetGlobalString(LevelGlobal, level);
    ScriptSetGlobalString(DecorGlobal, decor);
    ScriptSetGlobalString(SceneGlobal, scene);
    SetViewGlobals(rotation, position, fieldOfView);
}

// Gives -1 when the level file global holds no text or the core does not accept the load, and 0
// once the load is posted, even if no selection follows it.
int Restaure()
{
    CCore* core = CCore::GetInstance();
    std::string levelFile;
    // The short circuit keeps PostLoadLevel from being called with an empty name when the global
    // is not text.
    if (!GlobalText(LevelFileGlobal, levelFile) || !core->PostLoadLevel(levelFile.c_str()))
        return -1;
    std::string level, decor, scene;
    // The selection needs all three names. If one is missing, the load stays posted alone.
    if (GlobalText(LevelGlobal, level) && GlobalText(DecorGlobal, decor) && GlobalText(SceneGlobal, scene))
        core->PostSetCurLevel(level.c_str(), decor.c_str(), scene.c_str(), "");
    return 0;
}

// The type tested is that of the scene current at the time of the call, so the stored camera is
// applied only once a panorama has become current.
int RestaureOrientation()
{
    CCore* core = CCore::GetInstance();
    const CScene* scene = core->GetCurScenePtr();
    if (!scene) {
        DebugLog("Bad scene ptr : resaureorientation");
        return 0;
    }
    if (scene->GetSceneType() != PanoramaSceneType)
        return 0;
    // The numbers are passed in index order, matching the x, y, z, w order in which SetViewGlobals
    // stored them.
    const CQuaternion rotation(GlobalNumber(QuaternionGlobals[0]), GlobalNumber(QuaternionGlobals[1]),
                               GlobalNumber(QuaternionGlobals[2]), GlobalNumber(QuaternionGlobals[3]));
    const C3DVector position{GlobalNumber(TranslationGlobals[0]), GlobalNumber(TranslationGlobals[1]),
                             GlobalNumber(TranslationGlobals[2])};
    core->SetCurCamera(rotation, position, GlobalNumber(FovGlobal));
    return 0;
}

} // namespace WarpState
