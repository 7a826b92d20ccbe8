#pragma once

// The older menu screen's module: it runs its script and shows the menu interface, current
// while the module lives, over the interface that was current before.

#include "core/ScriptObject.h"

#include <memory>
#include <string>

class CInterface;
class CMenuInterface;

class CMenusModule : public CScriptObject {
public:
    static constexpr const char* Name = "Menus";
    static constexpr const char* Script = "scp\\Menus.scp";
    static constexpr const char* InterfaceScript = "scp\\MenusInterface.scp";
    static constexpr float Depth = 100.0f;

    // Keeps a copy of the name; null is "".
    explicit CMenusModule(const char* name);
    // Runs Destroy.
    ~CMenusModule() override;

    // The module's script, the menu interface made and made current, then the module script's
    // Initialize, whose result is returned; false when the module's script cannot be made.
    bool Start() override;
    using CScriptObject::Create;
    // The interface goes, and the one current before the module is current again.
    void Destroy() override;
    void Update(std::uint32_t time) override { (void)time; }
    void Draw() override {}
    // Passed to the interface that was current before the module, hidden under the menu.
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

    const std::string& GetModuleName() const { return m_moduleName; }
    CInterface* GetKeptInterface() const { return m_keptInterface; }
    CMenuInterface* GetInterface() const { return m_interface.get(); }

private:
    std::string m_moduleName;
    CInterface* m_keptInterface = nullptr;
    std::unique_ptr<CMenuInterface> m_interface;
};
