// The core's message-box shortcuts, which the script functions of the same names reach.

#include "core/Core.h"

#include "core/ui/Interface.h"
#include "core/ui/MsgBox.h"

namespace {

// The shortcuts' boxes: box id 1, no size of their own, nobody waiting for the button.
constexpr std::int32_t ShortcutBoxId = 1;
constexpr float ShortcutWidth = 0.65f;
constexpr float ShortcutHeight = 0.2f;

void IgnoreButton(std::int32_t boxId, std::int32_t button, std::intptr_t userValue)
{
    (void)boxId;
    (void)button;
    (void)userValue;
}

std::uint32_t TypeOf(bool flagA, bool flagB) { return flagA && flagB ? 1 : 0; }

} // namespace

bool CCore::ShowMessageHBox(const char* picture, std::int32_t textId, bool flagA, bool flagB, std::uint32_t handle)
{
    if (picture)
        CMsgBox::SetBackground(picture);
    if (m_curInterface)
        m_curInterface->ShowMessageHBox(ShortcutBoxId, TypeOf(flagA, flagB), textId, ShortcutWidth, ShortcutHeight,
                                        IgnoreButton, 0, handle);
    return true;
}

bool CCore::ShowMessageTBox(const char* picture, const char* text, bool flagA, bool flagB, std::uint32_t handle)
{
    if (picture)
        CMsgBox::SetBackground(picture);
    if (m_curInterface)
        m_curInterface->ShowMessageTBox(ShortcutBoxId, TypeOf(flagA, flagB), text, ShortcutWidth, ShortcutHeight,
                                        IgnoreButton, 0, handle);
    return true;
}
