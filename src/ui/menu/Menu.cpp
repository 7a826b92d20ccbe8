/*
 * Keeps the menu's pages by name, passes the frame calls to the one shown and runs a sound bank
 * registered with the core. Scripts reached from an update, a page build or a sound can call back
 * in here to switch or remove pages, so pages and the bank are taken out of the members first and
 * destroyed afterwards. m_pages owns the pages and m_activePage only points at one of them, so
 * whatever takes a page out of the map must clear that pointer too.
 */
#include "ui/menu/Menu.h"

#include "core/Core.h"
#include "core/RetiredObjects.h"
#include "foundation/DebugLog.h"
#include "sound/SoundManagerEx.h"
#include "ui/menu/Page.h"

#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t LineSize = 256;
constexpr int MusicFadeIn = 1000;
constexpr std::uint32_t FullVolume = 100;

} // namespace

CMenu::CMenu() = default;

CMenu::~CMenu() { CMenu::Destroy(); }

bool CMenu::Create(const char* name, const char* scriptFile, const char* musicFile, float depth)
{
    // The pointer is about to be overwritten: a bank left by an earlier Create has to be
    // unregistered and retired first.
    DestroyBank();
    m_soundBank = new CSoundManagerEx;
    CCore::GetInstance()->RegisterSoundManager(m_soundBank);
    if (!m_soundBank->Create()) {
        DebugLog("Erreur( CScreen \\ Create ) : Erreur appel fonction de création sound-manager !");
        return false;
    }
    // A failure from here on leaves the new bank registered; the next Create or Destroy takes it
    // down.
    if (!CScriptObject::Create(name, scriptFile, depth)) {
        DebugLog("Erreur( CScreen \\ Create ) : Erreur appel fonction de base invalide !");
        return false;
    }
    if (!musicFile || !*musicFile)
        return true;
    if (!m_soundBank->CreateStream(MusicName, musicFile, Ambient, false)) {
        DebugLog("Erreur( CHorse \\ Create ) : Erreur creation bkgnd !");
        return false;
    }
    m_soundBank->FadeInSound(MusicName, MusicFadeIn, 0, FullVolume, -1);
    return true;
}

void CMenu::DestroyBank()
{
    if (!m_soundBank)
        return;
    m_soundBank->DestroyAllSounds();
    CCore::GetInstance()->UnRegisterSoundManager(m_soundBank);
    // A script told of a sound by the bank's own update may end the menu screen.
    std::unique_ptr<CSoundManagerEx> bank(m_soundBank);
    // Nulled before the bank is retired, so that code running from then on finds no bank.
    m_soundBank = nullptr;
    CCore::Retire(bank);
}

void CMenu::Destroy()
{
    DestroyBank();
    // The pages leave the map before they go: their widgets' destruction asks every page
    // of the menu to forget them.
    std::map<std::string, std::unique_ptr<CPage>> pages;
    pages.swap(m_pages);
    // Cleared before the pages are destroyed, so that a call coming back into the menu meanwhile
    // finds no page shown.
    m_activePage = nullptr;
    pages.clear();
    CScriptObject::Destroy();
}

void CMenu::Update(std::uint32_t time)
{
    // Scripts run below may destroy widgets, pages or the bank: they go once the update is over.
    const CRetiredObjects::CScope scope(CCore::GetInstance()->GetRetiredObjects());
    if (m_soundBank)
        m_soundBank->Update(time);
    // Read again: a script told of a sound may have changed the shown page.
    if (m_activePage)
        m_activePage->Update(time);
}

void CMenu::Draw()
{
    if (m_activePage)
        m_activePage->Draw();
}

void CMenu::Release()
{
    if (m_activePage)
        m_activePage->Release();
}

void CMenu::Refresh()
{
    if (m_activePage)
        m_activePage->Refresh();
}

void CMenu::ReCreate()
{
    if (m_activePage)
        m_activePage->ReCreate();
}

bool CMenu::PlayAnimSprite(const char* sprite, const char* animation, std::int32_t startFrame)
{
    (void)sprite;
    (void)animation;
    (void)startFrame;
    return false;
}

std::int32_t CMenu::StopAnimSprite(const char* sprite)
{
    (void)sprite;
    return 0;
}

bool CMenu::PauseAnimSprite(const char* sprite, bool pause)
{
    (void)sprite;
    (void)pause;
    return false;
}

void CMenu::PauseSound(const char* name)
{
    // The pause is a stop. ResumeSound plays the sound at volume 100, whatever volume it had
    // before.
    if (m_soundBank && m_soundBank->HasSound(name))
        m_soundBank->StopSound(name);
}

void CMenu::ResumeSound(const char* name)
{
    if (!m_soundBank || !m_soundBank->HasSound(name))
        return;
    m_soundBank->SetSoundVolume(name, FullVolume);
    m_soundBank->PlaySound(name, -1, false);
}

// Asks the hidden pages as well, since any of them may list the item. AddPage accepts a null page,
// hence the test.
void CMenu::ForgetItem(const CItem* item)
{
    for (const auto& [name, page] : m_pages)
        if (page)
            page->ForgetItem(item);
}

CPage* CMenu::Find(const char* name) const
{
    // A null name is looked up as the empty key, the one AddPage files it under.
    const auto found = m_pages.find(name ? name : "");
    return found == m_pages.end() ? nullptr : found->second.get();
}

CPage* CMenu::CreatePage(const char* name, const char* picture, const char* buildScript, const char* pageScript)
{
    // Refused before anything is made: a page outside the map would run its script for
    // nothing and never go.
    if (Find(name)) {
        DebugLog("Erreur( CMenu \\ AddPage ) : Erreur page existant !");
        return nullptr;
    }
    auto page = std::make_unique<CPage>();
    if (!page->Create(name, picture, CCore::GetInstance()->GetScreenSurface(), buildScript, pageScript, this))
        return nullptr;
    // Create may have run the page script, which can take the name meanwhile, so AddPage tests it
    // again. On a refusal the local pointer still owns the page and destroys it.
    if (!AddPage(name, page.get()))
        return nullptr;
    return page.release();
}

bool CMenu::AddPage(const char* name, CPage* page)
{
    const std::string key = name ? name : "";
    if (m_pages.contains(key)) {
        DebugLog("Erreur( CMenu \\ AddPage ) : Erreur page existant !");
        return false;
    }
    m_pages.emplace(key, std::unique_ptr<CPage>(page));
    return true;
}

bool CMenu::SupPage(const char* name)
{
    const auto found = m_pages.find(name ? name : "");
    if (found == m_pages.end()) {
        DebugLog("Erreur( CMenu \\ SupPage ) : Erreur page inexistant !");
        return false;
    }
    // Moved out first, so that the erase drops an empty pointer and the page outlives its entry.
    std::unique_ptr<CPage> page = std::move(found->second);
    m_pages.erase(found);
    if (m_activePage == page.get())
        m_activePage = nullptr;
    // The page's own script or widgets may be what asked for its end.
    CCore::Retire(page);
    return true;
}

bool CMenu::ActivePage(const char* name)
{
    CCore::GetInstance()->StartTransition(PageTransition);
    CPage* page = Find(name);
    if (!page) {
        DebugLog("Erreur( CMenu \\ ActivePage ) : Erreur page inexistant !");
        return false;
    }
    // Asking for the page already shown rebuilds it: Deactivate lowers its built flag here, so the
    // test below finds it not built and activates it again.
    if (m_activePage && m_activePage->IsBuilt())
        m_activePage->Deactivate();
    m_activePage = page;
    if (!page->IsBuilt())
        page->Activate();
    // True means that the page was found and shown; a failed build is seen only in its IsBuilt.
    return true;
}

CPage* CMenu::FindPagePtr(const char* name) const
{
    if (CPage* page = Find(name))
        return page;
    char line[LineSize];
    // A long name is cut to fit the 256 bytes, the closing zero included. The line is then logged
    // through "%s", so a percent sign in the name is not read as a format.
    std::snprintf(line, sizeof line, "Erreur( CMenu \\ FindPagePtr ) : Erreur page %s inexistant !", name ? name : "");
    DebugLog("%s", line);
    return nullptr;
}

void CMenu::ChangeScriptPage(const char* name, const char* scriptFile)
{
    CPage* page = Find(name);
    if (!page) {
        DebugLog("Erreur( CMenu \\ ChangeScriptPage ) : Erreur page inexistant !");
        return;
    }
    page->ChangeScript(scriptFile);
}

bool CMenu::CreateActivePage()
{
    if (m_activePage)
        m_activePage->Activate();
    return true;
}

void CMenu::DestroyActivePage()
{
    // The page stays in the map and remains the active one, so CreateActivePage can build it
    // again.
    if (m_activePage && m_activePage->IsBuilt())
        m_activePage->Deactivate();
}

void CMenu::OnEscape()
{
    if (m_activePage)
        m_activePage->OnEscape();
}
