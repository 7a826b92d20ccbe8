#pragma once

// One level of the world, as read from its level file: its decors by name, one of them
// current and active, and the questions the core asks about the current decor and scene,
// which answer false or null without a line while no decor is current and active.

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <map>
#include <memory>
#include <string>

class CDecor;
class CScene;

class CLevel {
public:
    CLevel() = default;
    // Runs DestroyDecors.
    virtual ~CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    // Reads the level file through the core's file manager into a new level, handed to the
    // caller (who owns it) even when the read fails, and the level's name as stored. The file
    // is closed in every case. False when it cannot be opened or a decor fails.
    static bool Load(const char* fileName, std::string& levelName, std::unique_ptr<CLevel>& level);
    // Keeps the level's name and its file. Returns true.
    bool Create(const char* name, const char* fileName);
    // Takes the decor; false without a line when the name is taken (the decor is deleted).
    bool AddDecor(const std::string& name, std::unique_ptr<CDecor> decor);
    // Makes the decor current and activates it, after deactivating the one before; true
    // and nothing else for the current decor's name, false for an unknown one.
    bool SetCurDecor(const char* name);
    // Deactivates the current decor; the level is left without one. Returns true.
    bool DeactivateCurDecor();
    // Deletes every decor.
    void DestroyDecors();

    //-- The current decor
    bool SetCurScene(const char* name);
    bool SetCameraView(const char* view, bool smooth);
    void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
    bool ActiveCurScene();
    bool UnActiveCurScene();
    // Keeps the current level, decor, scene and view in the scripts' globals.
    void SaveWarpState();
    CDecor* GetCurDecorPtr() const;
    CScene* GetCurScenePtr() const;
    const char* GetCurDecorName() const;
    // The current decor's ".db" name.
    const char* GetCurDecorShortCut() const;
    // Null also while the decor has no active current scene.
    const char* GetCurSceneName() const;

    const char* GetName() const { return m_name.c_str(); }
    const char* GetFileName() const { return m_fileName.c_str(); }
    bool IsDecorActive() const { return m_decorActive; }
    const std::map<std::string, std::unique_ptr<CDecor>>& GetDecors() const { return m_decors; }

private:
    using DecorMap = std::map<std::string, std::unique_ptr<CDecor>>;

    // The current decor when it is active, else null.
    CDecor* ActiveDecor() const;

    DecorMap m_decors;
    DecorMap::iterator m_curDecor = m_decors.end();
    bool m_decorActive = false;
    std::string m_fileName;
    std::string m_name;
};
