#pragma once

// The profile screen's lines: a background, five labelled lines and one focus sprite that the
// line under the mouse holds. A press on a line is reported to the interface script. Nothing
// is drawn while the module's logos are still due.

#include "core/ui/Interface.h"

#include <array>
#include <cstdint>
#include <memory>

class CSprItem;
class CTxtItem;

class CProfilesInterface : public CInterface {
public:
    static constexpr int LineCount = 5;
    static constexpr std::uint8_t Font = 2;
    static constexpr std::uint32_t LabelColour = 0xFF000000u;
    static constexpr std::uint32_t LabelSecondColour = 0xFF808080u;
    static constexpr int MenuCursor = 14;

    CProfilesInterface(int width, int height);
    // Runs Destroy.
    ~CProfilesInterface() override;

    // The base's, then the background, the focus sprite, the five labels and their areas, then
    // the interface script's Initialize; false when the base's Create fails.
    bool Create(const char* script) override;
    // The labels and the focus sprite go, the focus taken out of the lines first.
    void Destroy() override;
    // The mouse and the script, and the menu cursor's number, every frame.
    void Update(std::uint32_t now) override;
    // The areas and the labels, once the logos are over.
    void Draw() override;
    // The base's, then the sprite and the labels drop their graphics.
    void Release() override;
    // The base's, then the sprite and the labels made again as Create made them.
    void Refresh() override;
    // Enter lends the focus sprite to the line, Leave takes it back, a press with either button
    // reports the line.
    void OnItemNotify(CLayoutArea* area, std::uint32_t event, std::uintptr_t parameter) override;

    // index 0 to 4.
    CLayoutArea* GetLineArea(int index) const { return m_areas[std::size_t(index)]; }
    CTxtItem* GetLabel(int index) const { return m_labels[std::size_t(index)].get(); }
    CSprItem* GetFocus() const { return m_focus.get(); }

private:
    void CreateFocus();
    void CreateLabel(int index);
    // The line's index, or -1 for any other area.
    int LineOf(const CLayoutArea* area) const;

    std::array<CLayoutArea*, LineCount> m_areas{};
    std::unique_ptr<CSprItem> m_focus;
    std::array<std::unique_ptr<CTxtItem>, LineCount> m_labels;
};
