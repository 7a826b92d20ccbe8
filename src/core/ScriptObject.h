#pragma once

// The base of every engine object that owns a game script: screen modules, the menu screen,
// interfaces and scenes. It creates and destroys the object's script through the core's
// script host and declares what the core drives once a frame and around a display reset,
// and what the script functions on sprite animations reach.

#include <cstdint>
#include <string>

class CScriptManager;
class CSoundManagerEx;

class CScriptObject {
public:
    // The handle that stands for no script.
    static constexpr std::uint32_t NoScript = 0xFFFFFFFFu;

    CScriptObject() = default;
    // Runs the base Destroy; a derived destructor runs its own Destroy first.
    virtual ~CScriptObject();
    CScriptObject(const CScriptObject&) = delete;
    CScriptObject& operator=(const CScriptObject&) = delete;

    // Builds what the module shows when it becomes current; false in the base.
    virtual bool Start() { return false; }
    // Keeps name and depth, copies the core's screen size and creates the script of the file
    // (a null file keeps the one stored, an empty one creates none). False when the host
    // cannot create the script; the new handle stays stored.
    virtual bool Create(const char* name, const char* scriptFile, float depth);
    // Destroys the script once and clears the closing flag.
    virtual void Destroy();
    // time: game time in milliseconds.
    virtual void Update(std::uint32_t time) = 0;
    virtual void Draw() = 0;
    // Drops display resources before a display reset; Refresh makes them again after it.
    virtual void Release() {}
    virtual void Refresh() = 0;
    virtual void ReCreate() = 0;
    // The sprite-animation operations, which only scenes carry out; startFrame is a frame of
    // the sprite file, or -1 for the animation's own start.
    virtual bool PlayAnimSpriteNoTimeReset(const char* sprite, const char* animation, std::int32_t startFrame)
    {
        (void)sprite;
        (void)animation;
        (void)startFrame;
        return false;
    }
    virtual bool PlayAnimSprite(const char* sprite, const char* animation, std::int32_t startFrame) = 0;
    virtual std::int32_t StopAnimSprite(const char* sprite) = 0;
    virtual bool PauseAnimSprite(const char* sprite, bool pause) = 0;

    CScriptManager* GetScriptManager() const { return m_scriptManager; }
    std::uint32_t GetScriptHandle() const { return m_scriptHandle; }
    const std::string& GetScriptFile() const { return m_scriptFile; }
    bool IsClosing() const { return m_closing; }
    // Set by the core when the end of this object as the current module is posted, cleared
    // when that end is taken back.
    void SetClosing(bool closing = true) { m_closing = closing; }
    const std::string& GetName() const { return m_name; }
    float GetDepth() const { return m_depth; }
    CSoundManagerEx* GetSoundBank() const { return m_soundBank; }
    std::uint16_t GetScreenWidth() const { return m_screenWidth; }
    std::uint16_t GetScreenHeight() const { return m_screenHeight; }

protected:
    // The owner's bank; the base never fills it.
    CSoundManagerEx* m_soundBank = nullptr;

private:
    // Set while the object's script exists.
    CScriptManager* m_scriptManager = nullptr;
    std::uint32_t m_scriptHandle = NoScript;
    std::string m_scriptFile;
    bool m_closing = false;
    std::string m_name;
    float m_depth = 100.0f;
    std::uint16_t m_screenWidth = 640;
    std::uint16_t m_screenHeight = 480;
};
