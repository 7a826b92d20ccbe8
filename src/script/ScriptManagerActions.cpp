#include "script/ScriptManager.h"

#include "foundation/DebugLog.h"
#include "script/ScriptLink.h"

#include <algorithm>
#include <cstdint>

void CScriptManager::PostActionNotify(std::uint32_t handle, const char* name, const char* action, std::uintptr_t valueA,
                                      std::uint32_t valueB)
{
    m_actions.push_back({handle, name ? name : "", action ? action : "", valueA, valueB});
}

void CScriptManager::FlushNotifications()
{
    // A flush started from inside a delivery would hand the same records out again.
    if (m_flushing)
        return;
    m_flushing = true;
    std::size_t position = 0;
    while (position < m_actions.size() && position < FlushBound) {
        // A copy: the hook and the script may post, and so grow the queue under the record.
        const CActionNotification record = m_actions[position];
        // The hook reads only the cursor number.
        CScriptLink::Get().SetCursor(record.handle, record.name.c_str(), record.action.c_str(),
                                     static_cast<std::uint32_t>(record.valueA), record.valueB);
        if (record.handle != CActionNotification::NoScript) {
            void* userValue = reinterpret_cast<void*>(record.valueA);
            ActionNotifyScript(record.handle, record.name.c_str(), record.action.c_str(), userValue, record.valueB);
        }
        ++position;
    }
    // The host may have been destroyed by a delivery.
    position = std::min(position, m_actions.size());
    if (position < m_actions.size())
        DebugLog("Erreur ( CScriptManager \\ FlushNotifications ) : plus de %zu notifications dans une image, "
                 "les suivantes attendent l'image suivante !\n",
                 FlushBound);
    m_actions.erase(m_actions.begin(), m_actions.begin() + static_cast<std::ptrdiff_t>(position));
    m_flushing = false;
}
