#pragma once

// The page viewer's screen module, which the game opens for its menus, journal, credits and
// avatar screens, each with its own pair of scripts. The module only runs its script: its
// interface, made current while the module lives, does the screen's work.

#include "core/ScriptObject.h"

#include <memory>
#include <string>

class CInterface;
class CMediaViewer2Interface;

class CMediaViewer2 : public CScriptObject {
public:
    static constexpr const char* DefaultScript = "scp\\MediaViewer2.scp";
    static constexpr const char* DefaultInterfaceScript = "scp\\MediaViewer2Interface.scp";
    static constexpr float Depth = 100.0f;

    // Null for either script: its default.
    CMediaViewer2(const char* script, const char* interfaceScript);
    // Runs Destroy.
    ~CMediaViewer2() override;

    // The module's script, the interface made current with its own script (whose Initialize
    // runs first), then the module script's Initialize, whose result is returned; false when
    // the module's script cannot be made.
    bool Start() override;
    using CScriptObject::Create;
    // The interface goes, and the one current before the module is current again.
    void Destroy() override;
    void Update(std::uint32_t time) override { (void)time; }
    void Draw() override {}
    // Passed to the interface that was current before the module.
    void Release() override;
    void Refresh() override;
    void ReCreate() override {}
    bool PlayAnimSprite(const char* sprite, const char* animation, std::int32_t startFrame) override
    {
        (void)sprite;
        (void)animation;
        (void)startFrame;
        return false;
    }
    std::int32_t StopAnimSprite(const char* sprite) override
    {
        (void)sprite;
        return 0;
    }
    bool PauseAnimSprite(const char* sprite, bool pause) override
    {
        (void)sprite;
        (void)pause;
        return false;
    }
    // Makes the interface, current before its script runs; its Create's result.
    virtual bool CreateInterface();

    const std::string& GetModuleScript() const { return m_script; }
    const std::string& GetInterfaceScript() const { return m_interfaceScript; }
    CInterface* GetKeptInterface() const { return m_keptInterface; }
    CMediaViewer2Interface* GetInterface() const { return m_interface.get(); }

private:
    std::string m_script;
    std::string m_interfaceScript;
    CInterface* m_keptInterface = nullptr;
    std::unique_ptr<CMediaViewer2Interface> m_interface;
};
