#pragma once

// What the game's small screen modules share: the interface that was current when the module
// started, kept to be made current again when the module goes, and the hooks a module answers
// with nothing. Passing a display reset on to the kept interface lets the screen below keep
// being drawn under the module's own.

#include "core/ui/Interface.h"

#include <memory>

class CScreenModule : public CScriptObject {
public:
    static constexpr float Depth = 100.0f;

    CScreenModule() = default;
    // Runs Destroy.
    ~CScreenModule() override;

    using CScriptObject::Create;
    // The own interface goes, and the kept one is current again.
    void Destroy() override;
    void Update(std::uint32_t time) override { (void)time; }
    void Draw() override {}
    // Passed to the kept interface.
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

    CInterface* GetKeptInterface() const { return m_keptInterface; }

protected:
    // Keeps the core's current interface.
    void KeepCurrentInterface();
    // Takes the interface over and makes it the core's current one.
    void MakeCurrent(std::unique_ptr<CInterface> interface);
    CInterface* OwnInterface() const { return m_interface.get(); }
    // Whether the own interface is there with its script, when it names one. A screen whose
    // script did not load has nothing to show or to click: the interface then goes, the kept
    // one is current again, and the module's Start answers false.
    bool CheckInterfaceScript();

private:
    void DropInterface();

    CInterface* m_keptInterface = nullptr;
    std::unique_ptr<CInterface> m_interface;
};

// The world under a screen keeps its time: the current decor's and scene's clocks.
void UpdateWorldClocks();
// An area of the screen's root taken out of it and handed to the core's retired objects, with
// its item, since a click on it may be what is running; the hover forgets it. Nothing for null.
void RetireArea(CInterface& screen, CLayoutArea* area);
