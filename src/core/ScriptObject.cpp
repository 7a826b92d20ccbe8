#include "core/ScriptObject.h"

#include "core/Core.h"
#include "script/ScriptManager.h"

CScriptObject::~CScriptObject() { CScriptObject::Destroy(); }

bool CScriptObject::Create(const char* name, const char* scriptFile, float depth)
{
    if (scriptFile)
        m_scriptFile = scriptFile;
    m_name = name ? name : "";
    m_depth = depth;
    CCore& core = *CCore::GetInstance();
    m_screenWidth = std::uint16_t(core.GetScreenWidth());
    m_screenHeight = std::uint16_t(core.GetScreenHeight());
    m_scriptManager = &core.GetScriptManager();
    if (m_scriptFile.empty()) {
        m_scriptHandle = NoScript;
        return true;
    }
    m_scriptHandle = CScriptManager::NewHandle();
    // The host writes its own line when the script cannot be made.
    return m_scriptManager->CreateScript(this, m_scriptHandle, m_scriptFile.c_str());
}

void CScriptObject::Destroy()
{
    // The handle keeps its value: the cleared manager is what marks the script gone.
    if (m_scriptManager && m_scriptHandle != NoScript) {
        m_scriptManager->DestroyScript(m_scriptHandle);
        m_scriptManager = nullptr;
    }
    m_closing = false;
}
