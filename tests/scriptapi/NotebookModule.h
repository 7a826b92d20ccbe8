#pragma once

// What the script family tests share: a screen module of the script "Scp\\Notebook.scp",
// which the test cores' factories make under the name "Notebook", and the demo's global
// script read from the source tree.

#include "core/Core.h"
#include "core/CoreFolder.h"
#include "core/InertScriptObject.h"
#include "script/ScriptManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Start makes and initialises its script, Update updates it; its deletion is noted in g_calls.
class NotebookModule : public Inert<CScriptObject> {
public:
    ~NotebookModule() override { g_calls.push_back("~Notebook"); }
    bool Start() override
    {
        return Create("Notebook", "Scp\\Notebook.scp", 50.0f) &&
               CCore::GetInstance()->GetScriptManager().InitializeScript(GetScriptHandle());
    }
    void Update(std::uint32_t time) override
    {
        CCore::GetInstance()->GetScriptManager().ScriptUpdate(GetScriptHandle(), time);
    }
};

inline CScriptObject* MakeNotebook(const char* name)
{
    return name && std::string(name) == "Notebook" ? new NotebookModule : nullptr;
}

inline std::string DemoGlobalScript()
{
    const std::filesystem::path source(__FILE__);
    std::ifstream in(source.parent_path() / "../../data/CMN/CMN/Scp/Global.scp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
