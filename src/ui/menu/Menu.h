#pragma once

// The scripted menu screen: named pages of which one is shown at a time, a script that makes
// them, and a sound bank of its own with an optional music stream, which the core pauses
// while a movie plays.

#include "core/ui/MenuBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CPage;

class CMenu : public CMenuBase {
public:
    static constexpr int PageTransition = 30;
    static constexpr const char* MusicName = "Music";

    CMenu();
    // Runs Destroy.
    ~CMenu() override;

    using CMenuBase::Create;
    // The bank, the script and the music stream, faded in when a music file is given; false,
    // after its line, when one cannot be made. The caller runs the script's Initialize.
    bool Create(const char* name, const char* scriptFile, const char* musicFile, float depth) override;
    void Destroy() override;
    // The bank's update, then the shown page's.
    void Update(std::uint32_t time) override;
    void Draw() override;
    void Release() override;
    void Refresh() override;
    void ReCreate() override;
    bool PlayAnimSprite(const char* sprite, const char* animation, std::int32_t startFrame) override;
    std::int32_t StopAnimSprite(const char* sprite) override;
    bool PauseAnimSprite(const char* sprite, bool pause) override;
    void PauseSound(const char* name) override;
    void ResumeSound(const char* name) override;
    void ForgetItem(const CItem* item) override;

    // Makes a page of a new name and adds it: null, after its line, when the name is taken
    // (nothing is made then) or the page cannot be created.
    CPage* CreatePage(const char* name, const char* picture, const char* buildScript, const char* pageScript);
    // Takes the page on success; on failure it stays the caller's.
    bool AddPage(const char* name, CPage* page);
    bool SupPage(const char* name);
    // Starts the page transition, then shows the page, building it again when it is built.
    bool ActivePage(const char* name);
    CPage* FindPagePtr(const char* name) const;
    void ChangeScriptPage(const char* name, const char* scriptFile);
    bool CreateActivePage();
    void DestroyActivePage();
    void OnEscape();

    CPage* GetActivePage() const { return m_activePage; }
    std::size_t GetPageCount() const { return m_pages.size(); }

private:
    CPage* Find(const char* name) const;
    void DestroyBank();

    std::map<std::string, std::unique_ptr<CPage>> m_pages;
    CPage* m_activePage = nullptr;
};
