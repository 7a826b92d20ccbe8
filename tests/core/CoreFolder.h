#pragma once

// A game's core over a temporary program folder: "config.ini" and "report.log" in Bin/, the
// developer-mode data in Datas/ (a text database by the strtab writer and a global script),
// and doubles of the upper classes that record, in one list, when the core calls them.

#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/ui/Interface.h"
#include "platform/win32/ProfileStrings.h"
#include "strtab/StringTableWriter.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// What the doubles were called for, in order.
inline std::vector<std::string> g_calls;

// An interface whose three creation steps record their call and can fail.
class RecordingInterface : public CInterface {
public:
    RecordingInterface(int width, int height) : CInterface(width, height) {}
    ~RecordingInterface() override
    {
        g_calls.push_back("~Interface");
        if (onDelete)
            onDelete();
    }

    bool PreCreate(const char* script) override { return Step("PreCreate", script, preCreate); }
    bool Create(const char* script) override { return Step("Create", script, create); }
    bool PostCreate(const char* script) override { return Step("PostCreate", script, postCreate); }
    void ShowCursor(bool shown) override
    {
        g_calls.push_back(std::string(shown ? "ShowCursor 1 " : "ShowCursor 0 ") + tag);
    }
    void ClearHoveredArea() override { g_calls.push_back(std::string("ClearHoveredArea ") + tag); }
    void OnEndFrame(bool complete) override
    {
        g_calls.push_back(std::string(complete ? "Interface::OnEndFrame 1 " : "Interface::OnEndFrame 0 ") + tag);
    }
    void Update(std::uint32_t time) override
    {
        g_calls.push_back(std::string("Interface::Update ") + tag);
        CInterface::Update(time);
    }
    void Draw() override
    {
        g_calls.push_back(std::string("Interface::Draw ") + tag);
        CInterface::Draw();
    }

    bool preCreate = true;
    bool create = true;
    bool postCreate = true;
    void (*onDelete)() = nullptr;
    // Names the interface in the calls it records.
    const char* tag = "main";

private:
    static bool Step(const char* name, const char* script, bool result)
    {
        g_calls.push_back(std::string(name) + " " + script);
        return result;
    }
};

// The game's core, over its own program folder (an engine path ending with a separator).
class TestCore : public CCore {
public:
    explicit TestCore(const std::string& programFolder) : CCore(programFolder) {}

    bool OnCreateWindow() override
    {
        g_calls.push_back("OnCreateWindow");
        return createWindow;
    }
    void OnDropFiles(const std::vector<std::string>& files) override { dropped = files; }
    void OnCopyData(WPARAM wParam, LPARAM lParam) override
    {
        copied.push_back(wParam);
        copied.push_back(static_cast<WPARAM>(lParam));
    }

    bool createWindow = true;
    std::vector<std::string> dropped;
    std::vector<WPARAM> copied;
};

// Loader registrations that record their class and fail when told.
inline int g_failingLoader = -1;

template <int Index>
bool RecordLoader()
{
    static const char* const names[] = {"FixedView", "Warp", "Spw", "Zone", "View", "3DItem"};
    g_calls.push_back(std::string("Register ") + names[Index]);
    return Index != g_failingLoader;
}

inline void RecordCameraScreen(const float* r)
{
    g_calls.push_back("CameraScreen " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) +
                      " " + std::to_string(r[3]));
}

inline void RecordCameraDeadScreen(const float* r)
{
    g_calls.push_back("CameraDeadScreen " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " +
                      std::to_string(r[2]) + " " + std::to_string(r[3]));
}

inline const char* const GlobalScriptText = "GlobalRan = 1\n";

class CoreFolder {
public:
    CoreFolder()
    {
        g_calls.clear();
        g_failingLoader = -1;
        std::filesystem::create_directories(root.Path() + "/Bin");
        CCoreServices& services = CCoreServices::Get();
        m_services = services;
        services.loaders = {RecordLoader<0>, RecordLoader<1>, RecordLoader<2>,
                            RecordLoader<3>, RecordLoader<4>, RecordLoader<5>};
        services.setCameraScreen = RecordCameraScreen;
        services.setCameraDeadScreen = RecordCameraDeadScreen;
        Set("DEVMODE", "1");
        Set("LOG", "1");
        const std::vector<std::uint8_t> texts = WriteStringTable({{1, "Bonjour", ""}});
        root.Write("Datas/CMN/CMN/Txt/Fendral.bin", std::string(texts.begin(), texts.end()));
        root.Write("Datas/CMN/CMN/Scp/Global.scp", GlobalScriptText);
        font = FontDescriptor{"Times New Roman", 16, 400, 0, 0, 0};
    }
    ~CoreFolder()
    {
        CCore::SetInstance(nullptr);
        // The slots as the folder found them: the program's own registrations included.
        CCoreServices::Get() = m_services;
    }

    std::string ProgramFolder() const { return root.Path() + "/Bin/"; }
    std::string ConfigPath() const { return ProgramFolder() + "config.ini"; }
    std::string DataFolder() const { return root.Path() + "/Datas"; }

    void Set(const char* key, const char* value, const char* section = "OPTION") const
    {
        WritePrivateProfileStringA(section, key, value, ConfigPath().c_str());
    }
    std::string Get(const char* key, const char* section = "OPTION") const
    {
        char value[CCore::MemoSize] = "";
        GetPrivateProfileStringA(section, key, "", value, CCore::MemoSize, ConfigPath().c_str());
        return value;
    }

    // A new installed core reading the folder's configuration.
    TestCore& MakeCore()
    {
        auto* made = new TestCore(ProgramFolder());
        CCore::SetInstance(made);
        core = made;
        return *made;
    }

    // The creation info as the game fills it, with mainInterface or else a new recording
    // interface as the main interface.
    CCoreCreateInfo MakeInfo(CInterface* mainInterface = nullptr)
    {
        dataPath = DataFolder();
        if (!mainInterface) {
            interface = new RecordingInterface(1024, 768);
            mainInterface = interface;
        }
        CCoreCreateInfo info;
        info.developmentDataPath = dataPath.c_str();
        info.mainInterface = mainInterface;
        info.textDatabase = "Txt\\Fendral.bin";
        info.fontCount = 1;
        info.fonts = &font;
        return info;
    }

    // Runs Create with a fresh info; the core owns the interface whatever the result.
    bool Create()
    {
        CCoreCreateInfo info = MakeInfo();
        return core->Create(&info);
    }

    std::string Log() const { return root.Read("Bin/report.log"); }
    // The log written since the last call.
    std::string TakeLog()
    {
        const std::string text = Log();
        const std::string taken = text.substr(std::min(m_logStart, text.size()));
        m_logStart = text.size();
        return taken;
    }

    TempFolder root;
    TestCore* core = nullptr;
    RecordingInterface* interface = nullptr;
    std::string dataPath;
    FontDescriptor font{};

private:
    std::size_t m_logStart = 0;
    CCoreServices m_services;
};
