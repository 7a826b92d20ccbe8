#include "core/Core.h"

#include "core/CoreServices.h"
#include "core/save/SaveManager.h"
#include "core/ui/Interface.h"
#include "display/device/Window.h"
#include "display/input/Input.h"
#include "display/sprite/SprLib.h"
#include "foundation/DebugLog.h"
#include "foundation/Processor.h"
#include "platform/gdi/CodePage.h"
#include "platform/win32/Keyboard.h"
#include "platform/win32/Window.h"

#include <string>
#include <strings.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// What LOC selects; the process locale stays "C", so the locale name is not applied.
struct Language {
    const char* code;
    int languageIndex;
    DWORD charSet;
    int codePage;
    // The keyboard layout's language word, from which saves choose their date order.
    WORD layoutLanguage;
};

constexpr Language Languages[] = {
    {"FR", 0, 0, 1252, 0x040C},   {"UK", 1, 0, 1252, 0x0809},  {"US", 2, 0, 1252, 0x0409}, {"JP", 4, 128, 932, 0x0411},
    {"RU", 3, 204, 1251, 0x0419}, {"GE", 5, 0, 1252, 0x0407},  {"IT", 6, 0, 1252, 0x0410}, {"SP", 7, 0, 1252, 0x0C0A},
    {"HU", 8, 238, 1250, 0x040E}, {"TW", 9, 136, 950, 0x0404},
};
// Any other language is French, language index 0.
constexpr WORD DefaultLayoutLanguage = 0x040C;

constexpr const char* LoaderNames[CCoreServices::LoaderCount] = {"CFixedView", "CWarpItem", "CSpwItem",
                                                                 "CZoneItem",  "CViewItem", "C3DItem"};

constexpr float CameraScreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float CameraDeadScreen[4] = {0.1f, 0.9f, 0.1f, 0.9f};

constexpr const char* GlobalScript = "Scp\\Global.scp";
constexpr const char* InterfaceScript = "Scp\\Interface.scp";
constexpr const char* ManifestName = "INS\\Install.ins";
constexpr const char* WindowTitle = "Orbel";
// Thumbnails are a quarter of the screen unless the game gives their size.
constexpr float ThumbnailScale = 0.25f;

// Each scene and screen makes and frees pictures, textures and screen copies of a few
// megabytes. Left to itself the allocator hands those back to the system, and the next scene
// pays again for fresh pages, each faulted in and zeroed: the heap keeps them instead.
void KeepFreedPictureMemory()
{
#if defined(__GLIBC__)
    constexpr int MappedFrom = 16 << 20;
    constexpr int TrimmedFrom = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, MappedFrom);
    mallopt(M_TRIM_THRESHOLD, TrimmedFrom);
#endif
}

} // namespace

bool CCore::Create(const CCoreCreateInfo* info)
{
    if (m_created) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur l'objet Core ne peut être instancié qu'une fois !\n");
        return false;
    }
    if (!info || !info->mainInterface) {
        DebugLog("Erreur( CCore \\ Create ) : le pointeur sur interface est nul !\n");
        return false;
    }
    KeepFreedPictureMemory();
    m_curInterface = info->mainInterface;
    m_mainInterface = info->mainInterface;
    // Owned from here, as the interfaces are, so that a start-up failing before its
    // thumbnails are made still deletes it. A Create again after a failed one may hand the
    // manager already held.
    if (info->saveManager != m_saveManager.get())
        m_saveManager.reset(info->saveManager);

    InitialisalizeLoader();

    std::string log;
    GetMemoVar("LOG", log);
    m_log = log == "1";
    if (!InitDebugLog((m_programFolder + "report.log").c_str(), true, true))
        DebugLog("Erreur( Tarnwel \\ OnInitialize ) : Création log impossible.\n");

    ApplyLanguage();
    ApplyDataset();

    if (!SetUpFileManager(*info)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur création file manager !\n");
        return false;
    }
    if (!m_strings.Load(info->textDatabase)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !\n");
        return false;
    }

    AllocTabCursor();
    SetMousePosition(m_mainInterface->GetWidth() * 0.5f, m_mainInterface->GetHeight() * 0.5f);

    std::string centerMouse;
    GetMemoVar("bCenterMouse", centerMouse);
    m_centeredViewAllowed = centerMouse == "1";

    if (!OnCreateWindow())
        return false;
    if (!CreateDisplay()) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur creation fenetre !\n");
        return false;
    }
    CreateSpriteTexturePool();
    InitializeSprLib();
    m_centeredView = m_centeredViewAllowed;
    StartFrameTask();

    CCallback::Assign(g_keyboard.keyUpSlot, CFunctionCallback<void*>(OnKeyReleased).Clone());

    // The font manager takes at most 255 fonts; a longer table cannot be handed over.
    if (info->fontCount > 255 || (info->fontCount > 0 && !info->fonts) ||
        !m_fonts.Create(static_cast<BYTE>(info->fontCount), info->fonts, m_charSet)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur creation gestionnaire de font. !\n");
        return false;
    }
    if (!CreateSoundBank())
        return false;

    if (!CreateSaveSurfaces(*info)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur creation sauvegarde !\n");
        return false;
    }

    if (!m_scripts.Create(GlobalScript)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur creation script manager. !\n");
        return false;
    }

    const CCoreServices& services = CCoreServices::Get();
    if (services.setCameraScreen)
        services.setCameraScreen(CameraScreen);
    if (services.setCameraDeadScreen)
        services.setCameraDeadScreen(CameraDeadScreen);

    if (!CreateInterface())
        return false;
    m_created = true;
    m_recorder = std::make_unique<CInputRecorder>();
    m_world = std::make_unique<C3DWorld>();
    m_world->Initialize();

    ConfigureCameras();
    m_processorClock = GetCPUSpeed();
    SetWindowTextA(m_window, WindowTitle);
    ResetDisplay();

    m_activationCallback = CFunctionCallback<void*>(OnActivationChanged).Clone();
    SetActivationCallback(m_activationCallback, this);
    return true;
}

int CCore::OnKeyReleased(void*)
{
    if (s_instance)
        s_instance->OnKeyEvent();
    return 0;
}

int CCore::OnActivationChanged(void* core)
{
    if (core && core == s_instance)
        s_instance->OnDeviceLost();
    return 0;
}

bool CCore::InitialisalizeLoader()
{
    const CCoreServices& services = CCoreServices::Get();
    for (std::size_t i = 0; i < CCoreServices::LoaderCount; ++i) {
        if (!services.loaders[i] || services.loaders[i]())
            continue;
        DebugLog("Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader %s. !\n", LoaderNames[i]);
        return false;
    }
    return true;
}

void CCore::ApplyLanguage()
{
    std::string code;
    GetMemoVar("LOC", code);
    for (const Language& language : Languages) {
        if (strcasecmp(code.c_str(), language.code) != 0)
            continue;
        m_files.SetLanguageIndex(language.languageIndex);
        m_charSet = language.charSet;
        MbSetCodePage(language.codePage);
        SetKeyboardLayoutLanguage(language.layoutLanguage);
        return;
    }
    m_files.SetLanguageIndex(0);
    SetKeyboardLayoutLanguage(DefaultLayoutLanguage);
}

void CCore::ApplyDataset()
{
    // 0 "LOW\\", 1 "MED\\", 2 "HIG\\"; any other level keeps the file manager's own.
    const int level = ReadNumber("dataset", "");
    if (level >= 0 && level <= 2)
        m_files.SetQualityIndex(level + 1);
}

bool CCore::SetUpFileManager(const CCoreCreateInfo& info)
{
    m_files.SetVolumeCallback(OnVolumeRequest, this);
    m_files.SetDiscFolder("datas");
    if (m_developerMode) {
        m_files.SetDataPath(info.developmentDataPath);
        return m_files.LoadManifest(nullptr);
    }
    m_files.SetDataPath(m_dataFolder.c_str());
    return m_files.LoadManifest(ManifestName);
}

bool CCore::CreateSaveSurfaces(const CCoreCreateInfo& info)
{
    if (!m_saveManager)
        return true;
    if (info.thumbnailWidth != 0 && info.thumbnailHeight != 0)
        return m_saveManager->CreateSurfaces(info.thumbnailWidth, info.thumbnailHeight);
    return m_saveManager->CreateSurfaces(ThumbnailScale);
}

bool CCore::CreateInterface()
{
    if (!m_mainInterface->PreCreate(InterfaceScript)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur precreate interface !\n");
        return false;
    }
    if (!m_mainInterface->Create(InterfaceScript)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur allocation interface !\n");
        return false;
    }
    if (!m_mainInterface->PostCreate(InterfaceScript)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur postcreate interface !\n");
        return false;
    }
    return true;
}
