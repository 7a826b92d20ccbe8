/*
 * Builds a menu page by running a build script that fills the widget list, and keeps a separate
 * page script for updates and the escape key. Create stores the files and starts the page script,
 * Activate makes the background and the widgets, Deactivate drops those two, and Reset drops the
 * page script as well. The list holds plain pointers to items that the core destroys, and an entry
 * turns null when its item goes, so code walking the list must expect nulls.
 */
#include "ui/menu/Page.h"

#include "core/Core.h"
#include "core/Item.h"
#include "foundation/DebugLog.h"
#include "script/ScriptManager.h"
#include "ui/widgets/JpegItem.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr std::size_t LineSize = 256;

// A null entry matches no name, not even the empty one.
bool Named(const CItem* item, std::string_view name) { return item && item->GetName() == name; }

} // namespace

CPage::CPage() = default;

CPage::~CPage() { Reset(); }

bool CPage::Create(const char* name, const char* picture, Tarnwel::CSurface* surface, const char* buildScript,
                   const char* pageScript, void* owner)
{
    // Tested before Reset, so that a refused call leaves the page as it was.
    if (!name || !picture || !surface)
        return false;
    Reset();
    m_name = name;
    m_buildScript = buildScript ? buildScript : "";
    m_pageScript = pageScript ? pageScript : "";
    m_owner = owner;
    m_pictureFile = picture;
    m_scriptManager = &CCore::GetInstance()->GetScriptManager();
    if (m_pageScript.empty()) {
        // With this handle HasScript is false, and Update and OnEscape leave the script manager
        // alone.
        m_scriptHandle = NoScript;
        return true;
    }
    m_scriptHandle = CScriptManager::NewHandle();
    return CreatePageScript();
}

bool CPage::CreatePageScript()
{
    // The caller sets m_scriptHandle first. A failure keeps that handle, so DestroyPageScript and
    // ChangeScript look the script up before destroying it.
    if (!m_scriptManager->CreateScript(m_owner, m_scriptHandle, m_pageScript.c_str())) {
        DebugLog("Erreur( CPage \\ Create ) : Erreur creation script !");
        return false;
    }
    m_scriptManager->InitializeScript(m_scriptHandle);
    return true;
}

void CPage::DestroyPageScript()
{
    if (m_scriptHandle == NoScript)
        return;
    // A script that could not be made left its handle without a script.
    if (m_scriptManager->FindScript(m_scriptHandle))
        m_scriptManager->DestroyScript(m_scriptHandle);
    m_scriptHandle = NoScript;
}

bool CPage::Activate()
{
    // Lowered first and raised only after the build script has run, so that each early return
    // leaves the page not built. The widget list is not emptied here: starting from an empty page
    // takes a Deactivate before.
    m_built = false;
    CCore& core = *CCore::GetInstance();
    m_background = std::make_unique<CJpegItem>();
    if (!m_background->Create("Background", m_pictureFile.c_str(), core.GetScreenSurface(), 0.0f, 0.0f)) {
        DebugLog("Erreur( CPage \\ Create ) : Erreur création item !");
        return false;
    }
    const std::uint32_t handle = CScriptManager::NewHandle();
    if (handle == NoScript) {
        DebugLog("Erreur( CPage \\ Create ) : Erreur handle de script invalide !");
        return false;
    }
    CScriptManager& scripts = core.GetScriptManager();
    if (!scripts.CreateScript(nullptr, handle, m_buildScript.c_str())) {
        DebugLog("Erreur( CGame \\ CreateMainPage ) : Erreur création MainPage !");
        return false;
    }
    // The build script does its work in Initialize: it makes the widgets and lists them here.
    scripts.InitializeScript(handle);
    scripts.DestroyScript(handle);
    m_built = true;
    core.SetMenuCursor(MenuCursor);
    return true;
}

void CPage::Deactivate()
{
    m_built = false;
    m_background.reset();
    ClearItems();
}

void CPage::Reset()
{
    if (m_background) {
        m_background->Reset();
        m_background.reset();
    }
    // Fetched here too: SetScriptHandle can give a handle to a page that Create has not given a
    // manager, and DestroyPageScript uses the manager untested.
    m_scriptManager = &CCore::GetInstance()->GetScriptManager();
    // The page script goes before the widgets, so it is no longer there while they are destroyed.
    DestroyPageScript();
    ClearItems();
}

void CPage::ClearItems()
{
    CCore& core = *CCore::GetInstance();
    // By index: each destruction clears the item from every page, this one included.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (CItem* item = m_items[i]) {
            // Nulled before the destruction, so that a nested call that walks the list does not
            // meet the item again.
            m_items[i] = nullptr;
            core.DestroyItem(item);
        }
    m_items.clear();
}

bool CPage::AddItem(const char* name, CItem* item)
{
    const std::string_view wanted = name ? name : "";
    for (const CItem* listed : m_items)
        if (Named(listed, wanted)) {
            DebugLog("Erreur( CPage \\ AddItem ) : Erreur item existant !");
            return false;
        }
    // The name given is only compared, not stored: later lookups go by the item's own GetName.
    m_items.push_back(item);
    return true;
}

bool CPage::SupItem(const char* name)
{
    const std::string_view wanted = name ? name : "";
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!Named(m_items[i], wanted))
            continue;
        CItem* item = m_items[i];
        m_items[i] = nullptr;
        CCore::GetInstance()->DestroyItem(item);
        // The destruction may have emptied the list. If entry 2 of 3 was being removed and the
        // size is now 0, there is nothing left to erase.
        if (i < m_items.size())
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    DebugLog("Erreur( CPage \\ SupItem ) : Erreur item inexistant !");
    return false;
}

CItem* CPage::FindItemPtr(const char* name) const
{
    const std::string_view wanted = name ? name : "";
    for (CItem* item : m_items)
        if (Named(item, wanted))
            return item;
    char line[LineSize];
    std::snprintf(line, sizeof line, "Erreur( CPage \\ FindItemPtr ) : Erreur item %s introuvable !", name ? name : "");
    DebugLog("%s", line);
    return nullptr;
}

// Entries are nulled, not erased, so that the indexes of a running pass hold. If B in A, B, C goes
// during its own update at index 1, C stays at index 2 and is updated next; an erase would move it
// to 1 and the pass would miss it.
void CPage::ForgetItem(const CItem* item)
{
    for (CItem*& listed : m_items)
        if (listed == item)
            listed = nullptr;
}

// A page that has a handle keeps it for the new script, so whoever holds the handle reaches the
// new one. An empty file only ends the old script.
void CPage::ChangeScript(const char* scriptFile)
{
    m_pageScript = scriptFile ? scriptFile : "";
    m_scriptManager = &CCore::GetInstance()->GetScriptManager();
    if (m_pageScript.empty()) {
        DestroyPageScript();
        return;
    }
    // A page made without a page script gets a handle of its own for the new one.
    if (m_scriptHandle == NoScript)
        m_scriptHandle = CScriptManager::NewHandle();
    else if (m_scriptManager->FindScript(m_scriptHandle))
        m_scriptManager->DestroyScript(m_scriptHandle);
    CreatePageScript();
}

void CPage::OnEscape()
{
    if (HasScript())
        m_scriptManager->PostActionNotify(m_scriptHandle, "Keyboard", "Esc", 0, 0);
}

void CPage::Update(std::uint32_t time)
{
    // The size is read again at every step: a widget's update may run a script that adds or
    // removes widgets, or empties the page.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (CItem* item = m_items[i])
            item->UpdateTime(static_cast<std::int32_t>(time));
    // Tested after the widgets, whose scripts may have changed or removed the page script.
    if (HasScript())
        m_scriptManager->ScriptUpdate(m_scriptHandle, time);
}

void CPage::Draw()
{
    if (m_background)
        m_background->OnPaint();
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (CItem* item = m_items[i])
            item->OnPaint();
}

void CPage::Release()
{
    if (m_background)
        m_background->Release();
    for (CItem* item : m_items)
        if (item)
            item->Release();
}

void CPage::Refresh()
{
    if (m_background)
        m_background->Refresh();
    for (CItem* item : m_items)
        if (item)
            item->Refresh();
}

void CPage::ReCreate()
{
    Reset();
    // Create assigns these members from its arguments, so it is given copies and not pointers into
    // the strings being overwritten.
    const std::string name = m_name;
    const std::string picture = m_pictureFile;
    const std::string build = m_buildScript;
    const std::string pageScript = m_pageScript;
    // This starts the page script again; the background and the widgets are made by Activate.
    Create(name.c_str(), picture.c_str(), CCore::GetInstance()->GetScreenSurface(), build.c_str(), pageScript.c_str(),
           m_owner);
}
