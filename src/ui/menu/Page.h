#pragma once

// One page of the menu screen: a background picture and the widgets that its build script
// makes each time the page is shown, plus an optional page script that lives as long as the
// page, is updated while the page is shown and receives its notifications. The widgets belong
// to the core's item list; the page only lists them, in the order they were added.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CItem;
class CJpegItem;
class CScriptManager;
namespace Tarnwel {
class CSurface;
} // namespace Tarnwel

class CPage {
public:
    static constexpr std::uint32_t NoScript = 0xFFFFFFFFu;
    // The cursor entry the core shows over a built page.
    static constexpr int MenuCursor = 14;

    CPage();
    // Runs Reset.
    virtual ~CPage();
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // time: milliseconds. The widgets by index, so that a script may add or remove widgets
    // during the pass; then the page script.
    virtual void Update(std::uint32_t time);
    virtual void Draw();
    virtual void Refresh();
    virtual void Release();
    // Reset, then Create again with what the page keeps.
    virtual void ReCreate();

    // Keeps the page's files and creates and initialises the page script (none for an empty
    // file); false for a null name, picture or surface, or a page script that cannot be made.
    // The surface is only tested.
    bool Create(const char* name, const char* picture, Tarnwel::CSurface* surface, const char* buildScript,
                const char* pageScript, void* owner);
    // Makes the background and runs the build script once; false, after its line, when either
    // fails (the page then stays not built).
    bool Activate();
    void Deactivate();
    // The background, the page script and the widgets go; the built flag stays.
    void Reset();
    // Every widget destroyed through the core.
    void ClearItems();
    // Appends the item (which may be null) unless a listed one has that name.
    bool AddItem(const char* name, CItem* item);
    bool SupItem(const char* name);
    CItem* FindItemPtr(const char* name) const;
    void ChangeScript(const char* scriptFile);
    // Posts ("Keyboard", "Esc") to the page script.
    void OnEscape();
    // The core destroys the item: its entries become null.
    void ForgetItem(const CItem* item);

    std::uint32_t GetScriptHandle() const { return m_scriptHandle; }
    void SetScriptHandle(std::uint32_t handle) { m_scriptHandle = handle; }
    bool IsBuilt() const { return m_built; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetPictureFile() const { return m_pictureFile; }
    const std::string& GetBuildScript() const { return m_buildScript; }
    const std::string& GetPageScript() const { return m_pageScript; }
    CJpegItem* GetBackground() const { return m_background.get(); }
    const std::vector<CItem*>& GetItems() const { return m_items; }

private:
    bool HasScript() const { return m_scriptManager && m_scriptHandle != NoScript; }
    void DestroyPageScript();
    bool CreatePageScript();

    std::string m_pictureFile;
    std::unique_ptr<CJpegItem> m_background;
    std::vector<CItem*> m_items;
    void* m_owner = nullptr;
    std::string m_name;
    std::uint32_t m_scriptHandle = NoScript;
    CScriptManager* m_scriptManager = nullptr;
    std::string m_buildScript;
    std::string m_pageScript;
    bool m_built = false;
};
