#pragma once

// The older journal screen's module: it runs its script and shows the journal interface,
// current while the module lives, over the interface that was current before.

#include "core/ScriptObject.h"

#include <memory>

class CInterface;
class CJournalInterface;

class CJournal : public CScriptObject {
public:
    static constexpr const char* Name = "Journal";
    static constexpr const char* Script = "scp\\Journal.scp";
    static constexpr const char* InterfaceScript = "scp\\JournalInterface.scp";
    static constexpr float Depth = 100.0f;

    // Tells the journal it is being shown.
    CJournal();
    // Runs Destroy.
    ~CJournal() override;

    // The module's script, the journal interface made and made current, then the module
    // script's Initialize, whose result is returned; false when the module's script cannot
    // be made.
    bool Start() override;
    using CScriptObject::Create;
    // The interface goes, and the one current before the module is current again.
    void Destroy() override;
    void Update(std::uint32_t time) override { (void)time; }
    void Draw() override {}
    void Refresh() override {}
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
    CJournalInterface* GetInterface() const { return m_interface.get(); }

private:
    CInterface* m_keptInterface = nullptr;
    std::unique_ptr<CJournalInterface> m_interface;
};
