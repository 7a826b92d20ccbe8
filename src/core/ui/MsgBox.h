#pragma once

// The engine's one message box: a sprite background carrying a text, with up to three sprite
// buttons under it, each with a label. All of its state is class-wide. An interface shows it
// and makes it modal (CInterface::ShowMessageHBox, ShowMessageTBox, CloseMessageBox); the
// box records that interface, so that destroying the box from any interface first takes it
// out of the one that shows it.

#include <array>
#include <cstdint>
#include <string>

class CButtonItemBase;
class CInterface;
class CLayoutArea;
class CLayoutContainer;

class CMsgBox {
public:
    // Told the box id, the button (1 to 3) released over and the show's user value.
    using Callback = void (*)(std::int32_t boxId, std::int32_t button, std::intptr_t userValue);
    // The four button settings the box types choose from.
    enum Setting : std::size_t { SettingA, SettingB, SettingC, SettingD, SettingCount };
    // The box types run from 0 to this.
    static constexpr std::uint32_t LastType = 3;
    static constexpr std::uint32_t TextColour = 0xFF000000u;
    static constexpr std::uint32_t ShadowColour = 0xFF808080u;

    struct ButtonSetting {
        std::string spriteFile;
        // -1: no button.
        std::int32_t labelId = -1;
    };

    CMsgBox() = delete;

    //-- The settings, which the game fills once at start-up
    static void SetBackground(const char* spriteFile);
    static const std::string& GetBackground();
    static void SetButton(Setting setting, const char* spriteFile, std::int32_t labelId);
    static const ButtonSetting& GetButton(Setting setting);

    //-- Showing
    // Builds the box of type (0 to 3) with the text of textId, or text; the two numbers are
    // not used: the box takes its size from its background. A type above 3 is refused with
    // one line before anything is stored or built, and false. A script handle of 0 stands
    // for the current interface's script.
    static bool ShowHBox(std::int32_t boxId, std::uint32_t type, std::int32_t textId, float width, float height,
                         Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle);
    static bool ShowTBox(std::int32_t boxId, std::uint32_t type, const char* text, float width, float height,
                         Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle);
    // False, with the line of the operation, for a type above 3.
    static bool CheckType(std::uint32_t type, const char* operation);
    // The box from its parts: a label id of -1 ends the buttons.
    static void Init(const char* text, const std::string& background, const std::array<ButtonSetting, 3>& buttons);
    static void InitFromId(std::int32_t textId, const std::string& background,
                           const std::array<ButtonSetting, 3>& buttons);
    // Takes the box out of the interface that shows it, then deletes its areas.
    static void Destroy();

    //-- Every frame and around a display reset
    static void Update(std::uint32_t time);
    static void Draw();
    static void Release();
    static void Refresh();
    // A release of either button over one of the box's buttons calls the callback.
    static void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter);

    //-- State
    static CLayoutContainer* GetArea();
    // Whether area is the box or one of its areas.
    static bool Holds(const CLayoutArea* area);
    static CButtonItemBase* GetButtonItem(std::size_t index);
    static std::int32_t GetBoxId();
    static std::uint32_t GetScriptHandle();
    static Callback GetCallback();
    static std::intptr_t GetUserValue();
    // The interface that showed the box last, until the box is destroyed.
    static void SetHost(CInterface* host);
    static CInterface* GetHost();

private:
    static void Store(std::int32_t boxId, Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle);
    static std::array<ButtonSetting, 3> ButtonsOf(std::uint32_t type, bool textBox);
    static void AddButton(CLayoutContainer& box, std::size_t index, std::uint32_t anchor, const ButtonSetting& setting);
};
