#pragma once

// The bodies of the script functions SaveWarpState, RestaureWarpState and RestaureOrientation,
// which the core also runs without a script: the current level, decor, scene and panorama view
// kept in the scripts' globals, and brought back from them. Each answers as its script function.

class C3DVector;
class CQuaternion;

namespace WarpState {

// The current level, decor, scene and, in a panorama, view into the globals.
int Save();
// The given level, decor, scene and view into the globals.
void SetGlobals(const char* levelFile, const char* level, const char* decor, const char* scene,
                const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
// Posts the load and the selection of the level, decor and scene the globals hold.
int Restaure();
// In a panorama, the camera the globals hold as the pending camera.
int RestaureOrientation();

} // namespace WarpState
