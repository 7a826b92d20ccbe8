#pragma once

// One item the page viewer's script declared: a plain record until its page is shown, when
// Build turns it into a widget held in a layout area of its own. The record owns that area
// (and through it the widget) from then on; records are moved, never copied, so a built
// area belongs to exactly one record.

#include <cstdint>
#include <memory>
#include <string>

class CLayoutArea;
class CSprItem;

class CMVItem {
public:
    enum Kind : std::int32_t { Text, Picture, Sprite, Button, Slider, ListBox, SaveSlot };
    // What the alignment word of a text gives.
    enum Alignment : std::uint32_t { AlignLeft = 0, AlignRight = 1, AlignCentre = 2, AlignNone = 4 };

    static constexpr std::int32_t NoText = -1;
    static constexpr std::int32_t Unset = -1;
    static constexpr std::uint32_t DefaultTextColour = 0xFF000000u;
    static constexpr std::uint32_t DefaultActiveColour = 0xFFFFFF00u;
    static constexpr std::uint32_t DefaultInactiveColour = 0xFFFA0000u;
    static constexpr std::uint32_t DefaultDisabledColour = 0xFF969696u;
    static constexpr std::uint32_t DefaultFocusColour = 0xFFFFFFFFu;
    // Names that stand for no name: the item then gets one made of its index and is inactive.
    static bool IsNoName(const std::string& name);

    // name: the script's, or one standing for none.
    CMVItem(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t captionId, const std::string& name,
            std::int32_t index);
    // Destroys the area.
    ~CMVItem();
    CMVItem(CMVItem&& other) noexcept;
    CMVItem& operator=(CMVItem&& other) noexcept;
    CMVItem(const CMVItem&) = delete;
    CMVItem& operator=(const CMVItem&) = delete;

    // The widget of the record's kind in a new area, which the record keeps (the previous one
    // destroyed first); null when nothing could be made, or for a kind outside the seven. A
    // widget whose own creation fails (a missing file) still gets its area.
    CLayoutArea* Build(std::uint32_t scriptHandle, std::uint32_t notifyTarget);
    // Deletes the area and its widget. An area still in an interface's tree must have been
    // taken out of it first; the deletion waits for the end of the running update, which may
    // still hold it.
    void DestroyArea();
    CLayoutArea* GetArea() const { return m_area.get(); }
    // The area's enabled state and its widget's follow the record's active field.
    void ApplyActive();

    //-- The declared fields, which the command language sets
    std::int32_t kind;
    std::int32_t x;
    std::int32_t y;
    std::int32_t captionId;
    std::string name;
    bool active;
    std::int32_t textId = NoText;
    std::int32_t width = Unset;
    std::int32_t height = Unset;
    std::uint32_t font = 0;
    std::uint32_t textColour = DefaultTextColour;
    std::uint32_t alignment = AlignNone;
    std::string file;
    std::int32_t framePeriod = Unset;
    std::int32_t frame = 0;
    std::int32_t value = Unset;
    std::int32_t trackWidth = Unset;
    std::uint32_t activeColour = DefaultActiveColour;
    std::uint32_t inactiveColour = DefaultInactiveColour;
    std::uint32_t disabledColour = DefaultDisabledColour;
    std::uint32_t focusColour = DefaultFocusColour;
    std::int32_t listSliderX = Unset;
    std::int32_t listSliderY = Unset;
    std::int32_t listSliderWidth = Unset;
    std::int32_t listSliderHeight = Unset;
    std::string listSliderUp;
    std::string listSliderThumb;
    std::string listSliderDown;
    std::int32_t index;

private:
    // The widget of the kind, created from the fields, and the area's rectangle in screen
    // fractions (a negative size: the widget's own); fx, fy: the declared place as fractions.
    struct Made;
    Made MakeText(float fx, float fy) const;
    Made MakePicture(float fx, float fy) const;
    Made MakeSprite(float fx, float fy) const;
    Made MakeButton(float fx, float fy) const;
    Made MakeSlider(float fx, float fy) const;
    Made MakeListBox(float fx, float fy, std::uint32_t scriptHandle, std::uint32_t notifyTarget) const;
    Made MakeSaveSlot(float fx, float fy) const;
    Made MakeWidget(std::uint32_t scriptHandle, std::uint32_t notifyTarget) const;
    // The name of the kind's widget: its prefix and the index.
    std::string WidgetName(const char* prefix) const;

    std::unique_ptr<CLayoutArea> m_area;
};

// The rectangle (left, top, width, height, in pixels) that covers every frame of the sprite
// at its place; the frame shown before is shown again after. -1, -1, 0, 0 without frames.
struct CSpriteBounds {
    std::int32_t left = -1;
    std::int32_t top = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
};
CSpriteBounds GetSpriteBounds(CSprItem& sprite);
