#pragma once

// The game's message box: a popup with a message and up to three captioned buttons put over
// the screen that was current, whose script hears which button was chosen. The game makes it
// for its "MsgBox" command and hands it the four text ids before it starts.

#include "game/screens/ScreenModule.h"

#include <cstdint>

class CMsgBoxInterface;

class CMsgBoxModule : public CScreenModule {
public:
    static constexpr const char* Script = "scp\\MsgBox.scp";
    static constexpr const char* InterfaceScript = "scp\\MsgboxInterface.scp";
    // A text id that leaves its button or the message out.
    static constexpr std::int32_t None = -1;

    // The ids in the order of the game command's numbers.
    void SetParams(std::int32_t message, std::int32_t button1, std::int32_t button2, std::int32_t button3);
    // The module's script, then the interface made current over the kept one, then the module
    // script's Initialize, whose result is returned; false when the module's script cannot be
    // made.
    bool Start() override;
    // The screen below first, so that it stays on screen under the box.
    void Draw() override;

    std::int32_t GetMessageId() const { return m_message; }
    // index 0 to 2.
    std::int32_t GetButtonId(int index) const { return m_buttons[index]; }
    CMsgBoxInterface* GetInterface() const;

private:
    std::int32_t m_buttons[3] = {None, None, None};
    std::int32_t m_message = None;
};
